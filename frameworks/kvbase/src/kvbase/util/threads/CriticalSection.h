#pragma once

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/RealTime.h"

#include <memory>
#include <mutex>

namespace Atomic {

// A named recursive lock. The owning thread may enter it again and must leave
// it as often. The name is for diagnostics only.
// Any thread; Enter blocks, TryEnter and Leave never do (TryEnter is the form
// the audio thread uses where it must not wait).
class CriticalSection {
public:
    explicit CriticalSection(const String& name);
    ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Any thread; blocks until the lock is held. Not real-time safe.
    void Enter() { mutex_->lock(); }
    // Any thread; true when the lock was taken (also when the caller already
    // holds it), false when another thread holds it. Real-time safe.
    bool TryEnter() { return mutex_->try_lock(); }
    // The holding thread; real-time safe.
    void Leave() { mutex_->unlock(); }

    const String& Name() const { return name_; }

private:
    String name_;
    // Allocated once here so the lock object itself never moves.
    std::unique_ptr<std::recursive_mutex> mutex_;
};

// Leaves its lock on scope exit, also during unwinding, when it holds it.
// A null lock is never held.
class ScopedLock {
public:
    struct TryTag {};
    static constexpr TryTag Try {};
    // The one wait the design allows the audio thread: the processing lock. Entered and left
    // under a real-time exemption (only the entering and leaving: what the scope does is still
    // checked), so the real-time sanitizer reports every other lock.
    struct AllowedWaitTag {};
    static constexpr AllowedWaitTag AllowedWait {};
    // For the memory pools, which processing shares with nobody while a block runs: a free
    // lock is taken without waiting (and without a report); a lock another thread holds is
    // waited for like a plain Enter, which the real-time sanitizer reports on the audio thread.
    struct TryFirstTag {};
    static constexpr TryFirstTag TryFirst {};

    // Enters the lock (blocks).
    explicit ScopedLock(CriticalSection* lock) : lock_(lock), held_(false)
    {
        if (lock_) {
            lock_->Enter();
            held_ = true;
        }
    }
    explicit ScopedLock(CriticalSection& lock) : ScopedLock(&lock) {}
    // Try-enters the lock (never blocks); IsHeld tells the result.
    // A try never waits, and leaving it at most wakes a waiter: both stay out of the real-time
    // sanitizer's reports, as the processing lock does.
    ScopedLock(CriticalSection* lock, TryTag) : lock_(lock), held_(false), exempt_(true)
    {
        Util::RealTimeExempt exempt;
        held_ = lock ? lock->TryEnter() : false;
    }
    ScopedLock(CriticalSection& lock, TryTag) : ScopedLock(&lock, Try) {}
    // Enters one of the allowed locks (blocks).
    ScopedLock(CriticalSection& lock, AllowedWaitTag) : lock_(&lock), held_(true), exempt_(true)
    {
        Util::RealTimeExempt exempt;
        lock_->Enter();
    }
    // Enters the lock, waiting only when another thread holds it.
    ScopedLock(CriticalSection& lock, TryFirstTag) : lock_(&lock), held_(true)
    {
        {
            Util::RealTimeExempt exempt;
            exempt_ = lock_->TryEnter();
        }
        if (!exempt_)
            lock_->Enter();
    }
    ~ScopedLock()
    {
        if (!held_)
            return;
        if (exempt_) {
            Util::RealTimeExempt exempt;
            lock_->Leave();
        } else {
            lock_->Leave();
        }
    }

    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    bool IsHeld() const { return held_; }

private:
    CriticalSection* lock_;
    bool held_;
    bool exempt_ = false;
};

} // namespace Atomic
