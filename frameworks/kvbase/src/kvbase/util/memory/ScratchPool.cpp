#include "kvbase/util/memory/ScratchPool.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <cstdint>
#include <cstring>

namespace Util {

ScratchPool::ScratchPool(const String& name, uint32_t blockBytes)
    : name_(name), lock_(String("%1 Critical Section").Arg(name))
{
    GrowLocked(blockBytes);
}

ScratchPool::~ScratchPool()
{
    VecMath::Free(block_);
}

bool ScratchPool::IsInBlock(const void* p) const
{
    // Compared as addresses: the pointer may come from anywhere.
    const auto address = reinterpret_cast<uintptr_t>(p);
    const auto start = reinterpret_cast<uintptr_t>(block_);
    return block_ && address >= start && address < start + blockSize_.load(std::memory_order_relaxed);
}

void ScratchPool::GrowLocked(uint32_t bytes)
{
    const uint32_t size = blockSize_.load(std::memory_order_relaxed);
    if (bytes <= size || bytes > 0x7FFFFFFFu)
        return;
    uint8_t* grown = VecMath::Malloc<uint8_t>(int(bytes));
    if (!grown)
        return;
    if (block_)
        std::memcpy(grown, block_, size);
    VecMath::Free(block_);
    block_ = grown;
    blockSize_.store(bytes, std::memory_order_relaxed);
    pendingSize_ = 0;
}

void* ScratchPool::Allocate(uint32_t bytes)
{
    Atomic::ScopedLock guard(lock_, Atomic::ScopedLock::TryFirst);
    int32_t offset = offset_.load(std::memory_order_relaxed);
    const uint32_t size = blockSize_.load(std::memory_order_relaxed);
    if (uint32_t(offset) > size)
        offset = 0;
    if (offset == 0 && pendingSize_ > size)
        GrowLocked(pendingSize_); // nothing is out: the block may move now
    const uint32_t grownSize = blockSize_.load(std::memory_order_relaxed);
    if (uint64_t(uint32_t(offset)) + bytes > grownSize) {
        offset_.store(offset, std::memory_order_relaxed);
        return bytes <= 0x7FFFFFFFu ? VecMath::Malloc<uint8_t>(int(bytes)) : nullptr;
    }
    if (!block_)
        return nullptr; // a 0-byte request from an empty pool
    void* p = block_ + offset;
    offset_.store(offset + int32_t(bytes), std::memory_order_relaxed);
    return p;
}

void ScratchPool::Release(void* block, uint32_t bytes)
{
    // Null is what a failed fallback gave out: no block memory to give back, and
    // taking its size off the offset would hand live memory out again.
    if (!block)
        return;
    Atomic::ScopedLock guard(lock_, Atomic::ScopedLock::TryFirst);
    // Heap fallbacks are never 0 bytes (those always fit), so a 0-byte release is
    // block memory even at the block's very end.
    if (bytes > 0 && !IsInBlock(block)) {
        VecMath::Free(block);
        return;
    }
    const int32_t offset = offset_.load(std::memory_order_relaxed);
    if (uint32_t(offset) > blockSize_.load(std::memory_order_relaxed))
        offset_.store(0, std::memory_order_relaxed);
    else if (uint32_t(offset) >= bytes)
        offset_.store(offset - int32_t(bytes), std::memory_order_relaxed);
}

void ScratchPool::Reserve(uint32_t bytes)
{
    Atomic::ScopedLock guard(lock_);
    if (bytes <= blockSize_.load(std::memory_order_relaxed))
        return;
    if (offset_.load(std::memory_order_relaxed) == 0)
        GrowLocked(bytes);
    else if (bytes > pendingSize_)
        pendingSize_ = bytes;
}

} // namespace Util
