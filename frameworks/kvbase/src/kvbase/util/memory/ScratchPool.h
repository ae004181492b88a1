#pragma once

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <atomic>
#include <cstdint>

namespace Util {

// Stack-like scratch memory for one processing step: Allocate hands out the bytes
// at the running offset, Release (in reverse order, same sizes) gives them back.
// A request that does not fit the rest of the block gets a heap block of its own,
// which Release frees. Every operation takes the lock "<name> Critical Section";
// Allocate and Release wait for it only while another thread is inside the pool.
class ScratchPool {
public:
    ScratchPool(const String& name, uint32_t blockBytes);
    ~ScratchPool();

    ScratchPool(const ScratchPool&) = delete;
    ScratchPool& operator=(const ScratchPool&) = delete;

    // Any thread (normally the audio thread). Real-time safe while the request fits
    // the block; a heap fallback, or a growth that Reserve left pending, allocates.
    // Allocations are packed back to back: ask for sizes that keep the alignment you
    // need (the block itself is 64-byte aligned).
    void* Allocate(uint32_t bytes);
    // Any thread; real-time safe for block memory, frees a heap fallback block.
    // Null (a fallback that failed) is ignored.
    void Release(void* block, uint32_t bytes);
    // Grows the block to at least bytes, keeping its content and the offset. Memory
    // handed out from the block stays where it is: while any is out, the growth waits
    // until the pool is empty again (the next Allocate at offset 0).
    // Any thread; not real-time safe.
    void Reserve(uint32_t bytes);

    // Bytes handed out from the block. Any thread; real-time safe.
    int32_t GetRunningOffset() const { return offset_.load(std::memory_order_relaxed); }
    // Current block size. Any thread; real-time safe.
    uint32_t GetBlockSize() const { return blockSize_.load(std::memory_order_relaxed); }
    const String& Name() const { return name_; }

private:
    bool IsInBlock(const void* p) const;
    void GrowLocked(uint32_t bytes);

    String name_;
    Atomic::CriticalSection lock_;
    uint8_t* block_ = nullptr;
    std::atomic<uint32_t> blockSize_ {0};
    std::atomic<int32_t> offset_ {0};
    uint32_t pendingSize_ = 0;
};

} // namespace Util
