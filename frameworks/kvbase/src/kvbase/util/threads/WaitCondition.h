#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <atomic>
#include <cstdint>

namespace Util {

// A condition that wakes every thread waiting on it at the moment of the
// signal; a signal with no waiter is lost. Waiters hold their own lock, check
// their predicate, and wait; they re-check it after waking.
class WaitCondition {
public:
    explicit WaitCondition(const String& name);
    ~WaitCondition();

    WaitCondition(const WaitCondition&) = delete;
    WaitCondition& operator=(const WaitCondition&) = delete;

    // Any thread but the audio thread; blocks. callerLock is held once by the
    // caller; it is left while waiting and held again on return. timeoutMs
    // absent waits without limit. False only when the time ran out; true at
    // once when callerLock is null.
    bool Wait(Atomic::CriticalSection* callerLock, checked_value<unsigned> timeoutMs = {});

    // Any thread; real-time safe (no lock, no allocation).
    void Signal();

    const String& Name() const { return name_; }

private:
    String name_;
    // Each signal that finds a waiter starts a new generation; a waiter sleeps
    // until the generation it saw has passed, so no stale signal outlives it.
    std::atomic<uint32_t> generation_ {0};
    std::atomic<int32_t> waiters_ {0};
};

} // namespace Util
