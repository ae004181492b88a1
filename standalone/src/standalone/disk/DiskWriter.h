#pragma once

#include "standalone/disk/DiskWriterError.h"
#include "standalone/disk/RecordBlockRing.h"

#include "kvbase/util/threads/CriticalSection.h"

#include <cstdint>
#include <vector>

namespace Velmar {

class DiskReader;
class DiskThread;

// Appends recorded blocks to their clips' temporary files and splices them
// into the clips' edit lists; results go to the UI through the disk reader.
class DiskWriter {
public:
    // UI thread.
    DiskWriter(uint32_t channelCount, DiskReader* reader);
    // UI thread, after the disk thread stopped: writes what is still pending.
    virtual ~DiskWriter();
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

    // Disk thread, every cycle.
    void Service();
    // Disk thread (or the owner while no thread runs).
    void WritePending();
    // The audio thread fills it (see RecordBlockRing).
    RecordBlockRing& GetRing() { return ring_; }
    void AttachThread(DiskThread* thread) { thread_ = thread; }

private:
    void WriteBlock(RecordBlockRing::Block& block);
    bool HasFailed(uint32_t clipId, uint32_t take) const;

    Atomic::CriticalSection lock_;
    RecordBlockRing ring_;
    std::vector<float> conversion_;
    DiskThread* thread_ = nullptr;
    DiskReader* reader_;
    std::vector<uint32_t> failedClips_;
    std::vector<uint32_t> failedTakes_;
    uint32_t channelCount_;
};

} // namespace Velmar
