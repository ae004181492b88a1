#pragma once

#include "zoriduz/audio/RealtimeBuffers.h"

#include <atomic>
#include <cstdint>

namespace Velmar {

// A clip's realtime buffers as the engine plays them: a ring of chunks that a
// producer fills ahead of the play position and the audio thread releases.
// The producer writes chunks and advances only the write index; the audio
// thread reads them and advances only the read index. No lock guards the ring.
// Of a chunk's four bookkeeping values the first two hold its clip range
// (first > last: empty), the third its used flag and the fourth its tag.
struct RealtimeChunkRing {
    static constexpr uint32_t kChunks = RealtimeBufferSet::kCount;

    // Any thread; holder may be null (a clip without buffers).
    explicit RealtimeChunkRing(RealtimeBufferHolder* holder) : holder(holder) {}

    static uint32_t Next(uint32_t index) { return (index + 1) % kChunks; }
    // Either side; real-time safe.
    bool IsFull() const { return Next(write.load(std::memory_order_acquire)) == read.load(std::memory_order_acquire); }
    RealtimeBuffer& Chunk(uint32_t index) const { return *holder->set.buffers[index]; }

    static bool IsEmpty(const RealtimeBuffer& chunk) { return chunk.first > chunk.second; }
    static bool Contains(const RealtimeBuffer& chunk, uint64_t frame)
    {
        return !IsEmpty(chunk) && chunk.first >= 0 && frame >= static_cast<uint64_t>(chunk.first) &&
               frame <= static_cast<uint64_t>(chunk.second);
    }

    RealtimeBufferHolder* holder;
    std::atomic<uint32_t> write {0};
    std::atomic<uint32_t> read {0};
    // Set by the audio side when the transport starts or stops; the producer
    // clears it once it has refilled around the new position.
    std::atomic<bool> refill {false};
};

} // namespace Velmar
