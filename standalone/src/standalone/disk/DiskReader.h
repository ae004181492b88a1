#pragma once

#include "kvbase/util/CommandPipe.h"
#include "kvbase/util/CriticalSection.h"

#include <cstdint>
#include <memory>

namespace Velmar {

class DiskClip;

// Streams clips from disk into the engine's clip slots. No clip is streamed yet:
// the reader holds its UI pipe and answers every clip look-up with null.
class DiskReader {
public:
    static constexpr const char* kUIPipeName = "Velmar::DiskReader-UI";

    // UI thread. enginePipe is the UI end of "Velmar::Engine-DiskReader".
    DiskReader(uint32_t channelCount, Atomic::CommandPipeLow* enginePipe);
    DiskReader(const DiskReader&) = delete;
    DiskReader& operator=(const DiskReader&) = delete;

    // The UI end of "Velmar::DiskReader-UI". UI thread.
    Atomic::CommandPipeLow* GetUIPipe() { return uiPipe_.get(); }
    // Clip bookkeeping on the UI timer. UI thread.
    void ServiceUI() {}
    // Null for every id. UI thread.
    DiskClip* FindClip(uint32_t /*clipId*/) { return nullptr; }
    uint32_t GetChannelCount() const { return channelCount_; }

private:
    uint32_t channelCount_;
    Atomic::CommandPipeLow* enginePipe_;
    Atomic::CriticalSection lock_;
    std::unique_ptr<Atomic::CommandPipe> uiPipe_;
};

} // namespace Velmar
