#pragma once

#include "standalone/disk/ClipBlockRing.h"
#include "standalone/disk/DiskWriterError.h"
#include "standalone/engine/EngineCommand.h"

#include "standalone/disk/RealtimeChunkRing.h"

#include <cstdint>

namespace Velmar {

class DiskReader;

// Sent by the disk reader into its own "Velmar::DiskReader-UI" pipe.
class DiskReaderCommand : public Atomic::Command {
public:
    DiskReader* GetDiskReader() const { return static_cast<DiskReader*>(Owner()); }
};

// UI step: the clip-data-recorded signal.
class ClipDataRecordedCommand : public DiskReaderCommand {
public:
    ClipDataRecordedCommand(uint32_t clipId, uint64_t first, uint64_t last)
        : clipId_(clipId), first_(first), last_(last)
    {
    }
    bool ExecuteLow() override;

private:
    uint32_t clipId_;
    uint64_t first_;
    uint64_t last_;
};

// UI step: the clip-record-failed signal.
class ClipRecordFailedCommand : public DiskReaderCommand {
public:
    ClipRecordFailedCommand(uint32_t clipId, DiskWriterError error) : clipId_(clipId), error_(error) {}
    bool ExecuteLow() override;

private:
    uint32_t clipId_;
    DiskWriterError error_;
};

// A new clip slot for the engine; comes back once and is freed.
struct ClipSlotData {
    uint32_t clipId = 0;
    uint32_t slot = 0;
    uint32_t track = 0;
    uint32_t channels = 0;
    uint64_t length = 0;
    uint64_t start = 0;
    ClipBlockRing* ring = nullptr;
    RealtimeChunkRing* realtime = nullptr;
};

class EngineAddClipCommand : public EngineCommand {
public:
    explicit EngineAddClipCommand(const ClipSlotData& data) : data_(data) {}
    // Audio thread (or the UI thread while the engine is stopped); real-time safe.
    bool ExecuteHigh() override;

private:
    ClipSlotData data_;
};

// A clip's take changed length.
class EngineUpdateClipCommand : public EngineCommand {
public:
    EngineUpdateClipCommand(uint32_t clipId, uint32_t slot, uint32_t channels, uint64_t start, uint64_t length)
        : clipId_(clipId), slot_(slot), channels_(channels), start_(start), length_(length)
    {
    }
    // Audio thread (or the UI thread while the engine is stopped); real-time safe.
    bool ExecuteHigh() override;

private:
    uint32_t clipId_;
    uint32_t slot_;
    uint32_t channels_;
    uint64_t start_;
    uint64_t length_;
};

} // namespace Velmar
