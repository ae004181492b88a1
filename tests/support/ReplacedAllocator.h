#pragma once

// Replacements of every form of the global allocator over two functions the including program
// defines: ReplacedAllocator::Allocate (alignment 0 for the plain forms; throws std::bad_alloc
// when it has no memory) and ReplacedAllocator::Free. Include in exactly one file of a program.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace ReplacedAllocator {

// Never inlined: a new-expression's own operator new call paired with a delete inlined down to
// std::free looks to GCC like a mismatched pair (-Wmismatched-new-delete).
[[gnu::noinline]] void* Allocate(std::size_t size, std::size_t alignment);
[[gnu::noinline]] void Free(void* block) noexcept;

// The system's memory for one block, for the program's Allocate: past the fundamental alignment
// through posix_memalign, so that Free can always be std::free; throws std::bad_alloc when none.
inline void* SystemBlock(std::size_t size, std::size_t alignment)
{
    void* block = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&block, alignment, size ? size : 1) != 0)
            block = nullptr;
    } else {
        block = std::malloc(size ? size : 1);
    }
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace ReplacedAllocator

void* operator new(std::size_t size)
{
    return ReplacedAllocator::Allocate(size, 0);
}
void* operator new[](std::size_t size)
{
    return ReplacedAllocator::Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return ReplacedAllocator::Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return ReplacedAllocator::Allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ReplacedAllocator::Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try {
        return ReplacedAllocator::Allocate(size, static_cast<std::size_t>(a));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t& tag) noexcept
{
    return operator new(size, a, tag);
}
void operator delete(void* block) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete[](void* block) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    ReplacedAllocator::Free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    ReplacedAllocator::Free(block);
}
