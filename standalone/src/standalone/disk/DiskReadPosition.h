#pragma once

#include <atomic>
#include <cstdint>

namespace Velmar {

// What the engine publishes of its transport once per block for the clip
// readers on the disk thread. Written by the audio thread, read by the disk
// thread; relaxed atomics, real-time safe.
struct DiskReadPosition {
    std::atomic<uint64_t> play {0};
    // Valid when loopStart <= loopEnd.
    std::atomic<uint64_t> loopStart {1};
    std::atomic<uint64_t> loopEnd {0};
    // Read ahead backwards and forwards in turn.
    std::atomic<bool> alternate {false};
};

} // namespace Velmar
