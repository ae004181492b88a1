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
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace RealTimeProbe {

inline thread_local bool tCounting = false;
inline std::atomic<int> gAllocations {0};
inline std::atomic<int> gBlockingLocks {0};
constexpr int kMaxRecorded = 256;
// Filled by the counting thread only; read after it stopped counting.
inline const void* gLocked[kMaxRecorded];
inline int gLockedCount = 0;
// Mutexes the counting thread tried without waiting, in the same way, and how many
// of those tries found the mutex held by another thread.
inline const void* gTried[kMaxRecorded];
inline int gTriedCount = 0;
inline int gBusyTries = 0;

// Mutexes no other thread may hold while the watching thread processes (see Watch).
inline const void* gWatched[kMaxRecorded];
inline std::atomic<int> gWatchedCount {0};
inline std::atomic<int> gHeldElsewhere[kMaxRecorded];
inline std::atomic<bool> gProcessing {false};
inline std::atomic<int> gForeignHolds {0};
inline thread_local bool tWatching = false;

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
        gBusyTries = 0;
        tCounting = true;
    }
    ~Scope() { tCounting = false; }
};

// The mutexes entered with a blocking lock during the last scope.
inline std::vector<const void*> LockedMutexes()
{
    return std::vector<const void*>(gLocked, gLocked + gLockedCount);
}

// What one call did on the audio side: its allocations, the mutexes it entered
// (waiting when held elsewhere) and how many of its tries found one held elsewhere.
struct Counts {
    int allocations = 0;
    std::vector<const void*> locked;
    int busyTries = 0;
};

template <typename F> Counts CountDuring(F fn)
{
    Counts counts;
    {
        Scope scope;
        fn();
        tCounting = false;
        counts.allocations = gAllocations;
        counts.locked = LockedMutexes();
        counts.busyTries = gBusyTries;
    }
    return counts;
}
// The mutexes tried without waiting during the last scope.
inline std::vector<const void*> TriedMutexes()
{
    return std::vector<const void*>(gTried, gTried + gTriedCount);
}

// A lock the audio side may enter, and why it may.
struct AllowedLock {
    const void* mutex;
    const char* why;
};

// The mutex behind a lock with Enter and Leave (a critical section), found by entering it.
template <typename Lock> const void* MutexOf(Lock& lock)
{
    const Counts counts = CountDuring([&] {
        lock.Enter();
        lock.Leave();
    });
    return counts.locked.empty() ? nullptr : counts.locked.front();
}

// The mutexes of locked that are not on the list, for a failure message; empty when all are.
inline std::string UnlistedLocks(const std::vector<const void*>& locked, const std::vector<AllowedLock>& allowed)
{
    std::string unlisted;
    for (size_t i = 0; i < locked.size(); ++i) {
        const void* mutex = locked[i];
        bool listed = false;
        for (const AllowedLock& lock : allowed)
            listed = listed || lock.mutex == mutex;
        for (size_t j = 0; j < i; ++j)
            listed = listed || locked[j] == mutex; // named once
        if (!listed) {
            char text[32];
            std::snprintf(text, sizeof text, "%s%p", unlisted.empty() ? "" : " ", mutex);
            unlisted += text;
        }
    }
    return unlisted;
}

// Watches mutexes from now on: while the calling thread is inside a Processing scope, any
// other thread entering one, or still holding one when the scope begins, counts as a foreign
// hold. Call before the other threads start; the list stays fixed afterwards.
inline void Watch(const std::vector<const void*>& mutexes)
{
    int count = 0;
    for (const void* mutex : mutexes)
        if (mutex && count < kMaxRecorded) {
            gHeldElsewhere[count] = 0;
            gWatched[count++] = mutex;
        }
    gForeignHolds = 0;
    gWatchedCount.store(count, std::memory_order_release);
    tWatching = true;
}

// One processing call of the watching thread.
struct Processing {
    Processing()
    {
        for (int i = 0; i < gWatchedCount.load(std::memory_order_acquire); ++i)
            if (gHeldElsewhere[i].load() > 0)
                ++gForeignHolds;
        gProcessing = true;
    }
    ~Processing() { gProcessing = false; }
};

inline int WatchedIndex(const void* mutex)
{
    const int count = gWatchedCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (gWatched[i] == mutex)
            return i;
    return -1;
}

// Another thread took a mutex.
inline void TakenElsewhere(const void* mutex)
{
    if (tWatching)
        return;
    const int i = WatchedIndex(mutex);
    if (i < 0)
        return;
    ++gHeldElsewhere[i];
    if (gProcessing.load())
        ++gForeignHolds;
}

inline void LeftElsewhere(const void* mutex)
{
    if (tWatching)
        return;
    const int i = WatchedIndex(mutex);
    if (i >= 0 && gHeldElsewhere[i].load() > 0)
        --gHeldElsewhere[i];
}

} // namespace RealTimeProbe

namespace ReplacedAllocator {

void* Allocate(std::size_t size, std::size_t alignment)
{
    return RealTimeProbe::CountedAlloc(size, alignment);
}
void Free(void* block) noexcept
{
    RealTimeProbe::CountedFree(block);
}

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
    const int result = next(mutex);
    if (result == 0)
        TakenElsewhere(mutex);
    return result;
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    using namespace RealTimeProbe;
    using TryLock = int (*)(pthread_mutex_t*);
    static TryLock next = reinterpret_cast<TryLock>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
    const int result = next(mutex);
    if (tCounting) {
        if (gTriedCount < kMaxRecorded)
            gTried[gTriedCount++] = mutex;
        gBusyTries += result != 0;
    }
    if (result == 0)
        TakenElsewhere(mutex);
    return result;
}

extern "C" int pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    using namespace RealTimeProbe;
    using Unlock = int (*)(pthread_mutex_t*);
    static Unlock next = reinterpret_cast<Unlock>(dlsym(RTLD_NEXT, "pthread_mutex_unlock"));
    LeftElsewhere(mutex);
    return next(mutex);
}
