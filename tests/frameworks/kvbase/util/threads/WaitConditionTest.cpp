// Test labels: threaded
#include "kvbase/util/threads/WaitCondition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Asks from a fresh thread, because a try by the calling thread could not show whether others are
// kept out. A successful try is undone at once, so the lock is left as it was found.
bool HeldByAnotherThread(Atomic::CriticalSection& lock)
{
    bool taken = false;
    std::thread other([&] {
        taken = lock.TryEnter();
        if (taken)
            lock.Leave();
    });
    other.join();
    // The join above orders the helper's write before this read, so a plain bool is enough.
    return !taken;
}

TEST(WaitConditionTest, NullCallerLockReturnsAtOnce)
{
    Util::WaitCondition condition("Test");
    // Nobody signals here and no limit is given, so a Wait that really waited would never return.
    // The answer is true, as for a signal.
    EXPECT_TRUE(condition.Wait(nullptr));
    EXPECT_TRUE(condition.Wait(nullptr, 0u));
}

TEST(WaitConditionTest, TimeOutReturnsFalseWithTheCallerLockHeldAgain)
{
    Util::WaitCondition condition("Test");
    Atomic::CriticalSection lock("Waiter");
    lock.Enter();
    // Zero polls and 20 really waits; both ways out must take the caller's lock again before
    // returning.
    EXPECT_FALSE(condition.Wait(&lock, 0u));
    EXPECT_FALSE(condition.Wait(&lock, 20u));
    EXPECT_TRUE(HeldByAnotherThread(lock));
    lock.Leave();
}

TEST(WaitConditionTest, ASignalWithNoWaiterIsLost)
{
    Util::WaitCondition condition("Test");
    Atomic::CriticalSection lock("Waiter");
    // Two signals, so that neither a remembered flag nor a count could go unnoticed by the wait
    // below.
    condition.Signal();
    condition.Signal();
    Atomic::ScopedLock guard(lock);
    EXPECT_FALSE(condition.Wait(&lock, 30u));
}

TEST(WaitConditionTest, ASignalWakesEveryCurrentWaiter)
{
    constexpr int kWaiters = 6;
    Util::WaitCondition condition("Test");
    Atomic::CriticalSection lock("Shared");
    // Raised while holding the lock that Wait gives up, so a count of 6 means that no waiter is
    // still on its way to waiting.
    int waiting = 0; // under lock
    std::atomic<int> woken {0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            Atomic::ScopedLock guard(lock);
            ++waiting;
            // No predicate loop: a single signal must reach every waiter.
            if (condition.Wait(&lock, 10000u))
                ++woken;
        });
    }
    // The guard ends with each pass, which lets waiters that have not yet counted themselves take
    // the lock.
    for (;;) {
        Atomic::ScopedLock guard(lock);
        if (waiting == kWaiters)
            break;
    }
    // Every waiter counted itself under the lock and left it only inside Wait.
    {
        Atomic::ScopedLock guard(lock);
        condition.Signal();
    }
    for (std::thread& waiter : waiters)
        waiter.join();
    // The long limit only keeps a missed waiter from hanging the test: its Wait would answer false
    // and the count would fall short of 6.
    EXPECT_EQ(woken, kWaiters);
}

// The last waiter timing out just as a signal arrives must not leave the
// condition set for good: afterwards, with no new signal, waits time out.
TEST(WaitConditionTest, NoSignalOutlivesTheWaitersItWasFor)
{
    Util::WaitCondition condition("Test");
    std::atomic<bool> stop {false};
    std::thread signaller([&] {
        while (!stop)
            condition.Signal();
    });
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            // Each thread has its own lock, so the waits overlap on the condition instead of
            // taking turns.
            Atomic::CriticalSection lock("Waiter");
            Atomic::ScopedLock guard(lock);
            // Limits alternate between 0 and 1, so time-outs keep falling close to signals over 3
            // times 300 waits.
            for (int round = 0; round < 300; ++round)
                condition.Wait(&lock, static_cast<unsigned>(round % 2));
        });
    }
    for (std::thread& waiter : waiters)
        waiter.join();
    stop = true;
    // The signaller must be gone before the late waits start, or one of its signals could rightly
    // wake them.
    signaller.join();

    Atomic::CriticalSection lock("Late Waiter");
    Atomic::ScopedLock guard(lock);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(condition.Wait(&lock, 15u));
}

TEST(WaitConditionTest, WaiterWithoutLimitWakesOnSignal)
{
    Util::WaitCondition condition("Test");
    Atomic::CriticalSection lock("Shared");
    bool ready = false; // under lock
    std::thread waiter([&] {
        Atomic::ScopedLock guard(lock);
        // The flag is tested under the lock, so a signal sent before this thread gets here is not
        // missed: `ready` is already true and Wait is skipped.
        while (!ready)
            condition.Wait(&lock);
    });
    // Makes it likely that the waiter is already inside Wait; the result does not depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    {
        Atomic::ScopedLock guard(lock);
        ready = true;
        condition.Signal();
    }
    waiter.join();
    SUCCEED();
}

} // namespace
