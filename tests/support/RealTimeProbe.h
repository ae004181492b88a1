#pragma once

// Counting replacements of the global allocator and of the blocking mutex entry,
// for the programs that prove a path real-time safe. Only calls made while the
// calling thread's flag is on count. This header defines the replacement
// functions: include it in exactly one file of a test program.

#include "support/ReplacedAllocator.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace RealTimeProbe {

inline thread_local bool tCounting = false;
inline std::atomic<int> gAllocations{0};
inline std::atomic<int> gBlockingLocks{0};
constexpr int kMaxRecorded = 256;
// Filled by the counting thread only; read after it stopped counting.
inline const void* gLocked[kMaxRecorded];
inline int gLockedCount = 0;
// Mutexes the counting thread tried without waiting, in the same way.
inline const void* gTried[kMaxRecorded];
inline int gTriedCount = 0;

inline void* CountedAlloc(std::size_t size, std::size_t alignment = 0)
{
    if (tCounting)
        ++gAllocations;
    return ReplacedAllocator::SystemBlock(size, alignment);
}

inline void CountedFree(void* block)
{
    if (block && tCounting)
        ++gAllocations;
    std::free(block);
}

// Counts what the calling thread does while the scope lasts.
struct Scope {
    Scope()
    {
        gAllocations = 0;
        gBlockingLocks = 0;
        gLockedCount = 0;
        gTriedCount = 0;
        tCounting = true;
    }
    ~Scope() { tCounting = false; }
};

// The mutexes entered with a blocking lock during the last scope.
inline std::vector<const void*> LockedMutexes() { return std::vector<const void*>(gLocked, gLocked + gLockedCount); }

// What one call did on the audio side: its allocations and the mutexes it entered.
struct Counts {
    int allocations = 0;
    std::vector<const void*> locked;
};

template <typename F>
Counts CountDuring(F fn)
{
    Counts counts;
    {
        Scope scope;
        fn();
        tCounting = false;
        counts.allocations = gAllocations;
        counts.locked = LockedMutexes();
    }
    return counts;
}
// The mutexes tried without waiting during the last scope.
inline std::vector<const void*> TriedMutexes() { return std::vector<const void*>(gTried, gTried + gTriedCount); }

} // namespace RealTimeProbe

namespace ReplacedAllocator {

void* Allocate(std::size_t size, std::size_t alignment) { return RealTimeProbe::CountedAlloc(size, alignment); }
void Free(void* block) noexcept { RealTimeProbe::CountedFree(block); }

} // namespace ReplacedAllocator

// Every blocking entry of a std:: mutex ends here; try-locks do not.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using namespace RealTimeProbe;
    using Lock = int (*)(pthread_mutex_t*);
    static Lock next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (tCounting) {
        ++gBlockingLocks;
        if (gLockedCount < kMaxRecorded)
            gLocked[gLockedCount++] = mutex;
    }
    return next(mutex);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    using namespace RealTimeProbe;
    using TryLock = int (*)(pthread_mutex_t*);
    static TryLock next = reinterpret_cast<TryLock>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
    if (tCounting && gTriedCount < kMaxRecorded)
        gTried[gTriedCount++] = mutex;
    return next(mutex);
}
