#pragma once

#include "kvbase/util/memory/Allocator.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <atomic>
#include <cstdint>

namespace Util {

// A bump allocator over one block, marked before a processing cycle and rewound
// after it, which frees the whole cycle's memory at once. A request that does not
// fit the rest of the block gets a heap block of its own; the allocator keeps those
// and frees them at the rewind that ends the cycle that took them (or at destruction).
// Allocate and Rewind take the lock "<name> Critical Section" for an addition and a
// compare, waiting for it only while another thread is inside the pool; GetMark reads
// the offset without it, and so does the Rewind of a cycle that took nothing.
class PoolAllocator : public Allocator {
public:
    PoolAllocator(const String& name, uint32_t blockBytes);
    ~PoolAllocator() override;

    PoolAllocator(const PoolAllocator&) = delete;
    PoolAllocator& operator=(const PoolAllocator&) = delete;

    // Any thread. Real-time safe while the request fits the block; a heap fallback
    // allocates. Allocations are packed back to back: ask for sizes that keep the
    // alignment you need.
    void* Allocate(uint32_t bytes) override;
    // Does nothing: memory comes back at Rewind.
    void Release(void* block, uint32_t bytes) override;

    // The running offset, to hand to Rewind after the cycle; takes no lock. The
    // processing thread that owns the cycle (the mark records are its own); real-time safe.
    int32_t GetMark()
    {
        const int32_t offset = offset_.load(std::memory_order_relaxed);
        if (markDepth_ == kMaxMarks)
            ForgetOutermostMark();
        marks_[markDepth_++] = MarkRecord {offset, heapSerial_.load(std::memory_order_relaxed)};
        return offset;
    }
    // Makes everything taken since the matching GetMark free again: the offset goes
    // back to the mark and the heap blocks taken since then are freed. Marks nest;
    // rewind the inner one first. The processing thread; real-time safe unless heap
    // blocks are freed.
    void Rewind(int32_t mark)
    {
        // Nothing taken since the innermost mark (the usual cycle): only that record closes,
        // without the lock. Inside the block the offset only grows between a mark and its
        // rewind and the heap serial only counts up, so finding both where the mark left
        // them means nothing of this cycle was out at the first load; an allocation after
        // it belongs to the next cycle, as it would after a locked rewind.
        if (markDepth_ > 0) {
            const MarkRecord& top = marks_[markDepth_ - 1];
            if (top.offset == mark && uint32_t(mark) <= blockSize_ && offset_.load(std::memory_order_relaxed) == mark &&
                heapSerial_.load(std::memory_order_relaxed) == top.heapSerial) {
                --markDepth_;
                return;
            }
        }
        RewindLocked(mark);
    }

    const String& Name() const { return name_; }
    uint32_t GetBlockSize() const { return blockSize_; }

private:
    struct HeapBlock;
    struct MarkRecord {
        int32_t offset;
        uint64_t heapSerial;
    };
    // Deepest nesting of marks told apart exactly; deeper marks still free the heap
    // blocks taken at higher offsets.
    static constexpr int kMaxMarks = 32;

    void ForgetOutermostMark();
    void RewindLocked(int32_t mark);
    void FreeHeapBlocksAfter(uint64_t serial);
    void FreeHeapBlocksAbove(int32_t offset);

    String name_;
    Atomic::CriticalSection lock_;
    uint8_t* block_;
    uint32_t blockSize_;
    // Written under the lock, read by GetMark without it.
    std::atomic<int32_t> offset_ {0};
    HeapBlock* heapBlocks_ = nullptr; // newest first
    std::atomic<uint64_t> heapSerial_ {0};
    MarkRecord marks_[kMaxMarks];
    int markDepth_ = 0;
};

} // namespace Util
