#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Velmar {

// Recorded input on its way to disk. The audio thread fills the block at the
// write index and advances only the write index; the disk thread writes the
// blocks before it and advances only the read index.
struct RecordBlockRing {
    static constexpr uint32_t kBlocks = 32;
    static constexpr uint32_t kBlockFrames = 8192;

    struct Block {
        // Interleaved; room for channel count x kBlockFrames, used up to `used`.
        std::vector<float> samples;
        uint32_t used = 0;
        uint64_t position = 0;
        uint64_t takePosition = 0;
        uint32_t clipId = 0;
        bool continuation = false;
        uint32_t channels = 0;
        uint32_t take = 0;
        // Held by a clip while the audio thread appends to it.
        bool claimed = false;

        uint32_t Frames() const { return channels ? used / channels : 0; }
        void Clear()
        {
            used = 0;
            claimed = false;
        }
    };

    // Any thread; allocates every block's buffer once.
    explicit RecordBlockRing(uint32_t channelCount)
    {
        for (Block& block : blocks)
            block.samples.assign(std::size_t {kBlockFrames} * channelCount, 0.0f);
    }

    static uint32_t Next(uint32_t index) { return (index + 1) % kBlocks; }
    // Either side; real-time safe.
    bool IsFull() const { return Next(write.load(std::memory_order_acquire)) == read.load(std::memory_order_acquire); }

    std::array<Block, kBlocks> blocks;
    std::atomic<uint32_t> write {0};
    std::atomic<uint32_t> read {0};
};

} // namespace Velmar
