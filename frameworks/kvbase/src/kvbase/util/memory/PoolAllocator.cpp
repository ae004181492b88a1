#include "kvbase/util/memory/PoolAllocator.h"

#include "kvbase/util/vecmath/VecMath.h"

namespace Util {

// Header in front of each heap fallback block; its size keeps the memory after it
// 64-byte aligned, like the block.
struct PoolAllocator::HeapBlock {
    HeapBlock* next;
    uint64_t serial;
    int32_t offset; // the running offset when it was taken
};

namespace {

constexpr uint32_t kHeapHeaderBytes = 64;
static_assert(sizeof(void*) * 3 <= kHeapHeaderBytes);

} // namespace

PoolAllocator::PoolAllocator(const String& name, uint32_t blockBytes)
    : name_(name), lock_(String("%1 Critical Section").Arg(name)),
      block_(blockBytes > 0 ? VecMath::Malloc<uint8_t>(int(blockBytes)) : nullptr), blockSize_(block_ ? blockBytes : 0)
{
}

PoolAllocator::~PoolAllocator()
{
    FreeHeapBlocksAfter(0);
    VecMath::Free(block_);
}

void* PoolAllocator::Allocate(uint32_t bytes)
{
    Atomic::ScopedLock guard(lock_, Atomic::ScopedLock::TryFirst);
    int32_t offset = offset_.load(std::memory_order_relaxed);
    if (uint32_t(offset) > blockSize_)
        offset = 0;
    offset_.store(offset, std::memory_order_relaxed);
    if (uint64_t(uint32_t(offset)) + bytes > blockSize_) {
        const uint64_t total = uint64_t(bytes) + kHeapHeaderBytes;
        if (total > 0x7FFFFFFFu)
            return nullptr;
        uint8_t* raw = VecMath::Malloc<uint8_t>(int(total));
        if (!raw)
            return nullptr;
        auto* header = reinterpret_cast<HeapBlock*>(raw);
        const uint64_t serial = heapSerial_.load(std::memory_order_relaxed) + 1;
        *header = HeapBlock {heapBlocks_, serial, offset};
        heapBlocks_ = header;
        heapSerial_.store(serial, std::memory_order_relaxed);
        return raw + kHeapHeaderBytes;
    }
    if (!block_)
        return nullptr; // a 0-byte request from an empty pool
    void* p = block_ + offset;
    offset_.store(offset + int32_t(bytes), std::memory_order_relaxed);
    return p;
}

void PoolAllocator::Release(void* /*block*/, uint32_t /*bytes*/)
{
}

void PoolAllocator::ForgetOutermostMark()
{
    // Its rewind falls back to freeing by offset.
    for (int i = 1; i < kMaxMarks; ++i)
        marks_[i - 1] = marks_[i];
    --markDepth_;
}

void PoolAllocator::RewindLocked(int32_t mark)
{
    Atomic::ScopedLock guard(lock_, Atomic::ScopedLock::TryFirst);
    // The innermost open mark with this offset is the one being rewound.
    int found = -1;
    for (int i = markDepth_ - 1; i >= 0; --i) {
        if (marks_[i].offset == mark) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        FreeHeapBlocksAfter(marks_[found].heapSerial);
        markDepth_ = found;
    } else {
        // No record (a mark not taken here, or forgotten): what was taken above the
        // mark is certainly free; blocks taken at the mark itself are kept, as they
        // may belong to an outer cycle, until a rewind that knows them or destruction.
        while (markDepth_ > 0 && marks_[markDepth_ - 1].offset > mark)
            --markDepth_;
        FreeHeapBlocksAbove(mark);
    }
    offset_.store(uint32_t(offset_.load(std::memory_order_relaxed)) > blockSize_ ? 0 : mark, std::memory_order_relaxed);
}

void PoolAllocator::FreeHeapBlocksAfter(uint64_t serial)
{
    while (heapBlocks_ && heapBlocks_->serial > serial) {
        HeapBlock* next = heapBlocks_->next;
        VecMath::Free(heapBlocks_);
        heapBlocks_ = next;
    }
}

void PoolAllocator::FreeHeapBlocksAbove(int32_t offset)
{
    HeapBlock** link = &heapBlocks_;
    while (*link) {
        HeapBlock* block = *link;
        if (block->offset > offset) {
            *link = block->next;
            VecMath::Free(block);
        } else {
            link = &block->next;
        }
    }
}

} // namespace Util
