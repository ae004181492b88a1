#pragma once

#include "kvbase/util/text/String.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Velmar {

// Decoded blocks of one clip, filled ahead of the play position. The disk
// thread writes blocks and advances only the write index; the audio thread
// reads them and advances only the read index. No lock guards the ring.
struct ClipBlockRing {
    static constexpr uint32_t kBlocks = 7;
    static constexpr uint32_t kBlockFrames = 200000;

    struct Block {
        // Relative to the clip's start; first > last marks an empty block.
        uint64_t first = 1;
        uint64_t last = 0;
        // Interleaved, kBlockFrames frames of the clip's channels.
        std::vector<float> samples;

        bool IsEmpty() const { return first > last; }
        // Disk thread, before the first read into the block.
        void Reserve(uint32_t channelCount);
        void MarkEmpty()
        {
            first = 1;
            last = 0;
        }
    };

    // Any thread. A block's buffer is allocated once, by the disk thread before
    // its first read, so clips that never play hold no decoded memory.
    ClipBlockRing(const String& ringName, uint32_t channelCount);

    static uint32_t Next(uint32_t index) { return (index + 1) % kBlocks; }
    // Either side; real-time safe.
    bool IsFull() const { return Next(write.load(std::memory_order_acquire)) == read.load(std::memory_order_acquire); }
    bool IsEmpty() const { return write.load(std::memory_order_acquire) == read.load(std::memory_order_acquire); }

    String name;
    uint32_t channels;
    std::array<Block, kBlocks> blocks;
    std::atomic<uint32_t> write {0};
    std::atomic<uint32_t> read {0};
    // Set by the audio side when it jumps; the next fill drops what it has.
    std::atomic<bool> flushRequest {false};
};

} // namespace Velmar
