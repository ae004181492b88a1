#pragma once

// Replaces the aligned forms of the global allocator with counting versions, so a
// test can see how many 64-byte aligned blocks (those of Util::VecMath::Malloc)
// are alive. Include it in exactly one file of a test program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace AlignedBlockCounter {

inline std::atomic<int> gLive64 {0};

inline int Live()
{
    return gLive64.load();
}

inline void* Allocate(std::size_t size, std::align_val_t alignment) noexcept
{
    void* block = nullptr;
    if (posix_memalign(&block, static_cast<std::size_t>(alignment), size ? size : 1) != 0)
        return nullptr;
    if (static_cast<std::size_t>(alignment) == 64)
        ++gLive64;
    return block;
}

inline void Release(void* block, std::align_val_t alignment) noexcept
{
    if (!block)
        return;
    if (static_cast<std::size_t>(alignment) == 64)
        --gLive64;
    std::free(block);
}

} // namespace AlignedBlockCounter

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* block = AlignedBlockCounter::Allocate(size, alignment))
        return block;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AlignedBlockCounter::Allocate(size, alignment);
}

void operator delete(void* block, std::align_val_t alignment) noexcept
{
    AlignedBlockCounter::Release(block, alignment);
}

void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept
{
    AlignedBlockCounter::Release(block, alignment);
}

void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    AlignedBlockCounter::Release(block, alignment);
}
