// Test labels: threaded
#include "kvbase/util/threads/CriticalSection.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// TryEnter from a thread other than the caller's.
bool TakenElsewhere(Atomic::CriticalSection& lock)
{
    // The lock is recursive, so a TryEnter by its holder would succeed and prove nothing; hence
    // the second thread. That thread also leaves what it took, since a lock belongs to the thread
    // that entered it. The join makes the plain bool readable here.
    bool taken = false;
    std::thread other([&] {
        taken = lock.TryEnter();
        if (taken)
            lock.Leave();
    });
    other.join();
    return taken;
}

TEST(CriticalSectionTest, IsRecursiveAndMustBeLeftAsOftenAsEntered)
{
    Atomic::CriticalSection lock("Test Critical Section");
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter()); // the holder may enter again without blocking
    lock.Enter();

    // Three entries, counting the TryEnter, minus two leaves keep the lock held once.
    lock.Leave();
    lock.Leave();
    EXPECT_FALSE(TakenElsewhere(lock)) << "still held once";
    lock.Leave();
    EXPECT_TRUE(TakenElsewhere(lock));
}

TEST(CriticalSectionTest, TryEnterFailsWithoutBlockingWhileAnotherThreadHoldsIt)
{
    Atomic::CriticalSection lock("Test Critical Section");
    lock.Enter();
    EXPECT_FALSE(TakenElsewhere(lock));
    lock.Leave();
}

TEST(CriticalSectionTest, ScopedLockLeavesOnScopeExitAndDuringUnwinding)
{
    Atomic::CriticalSection lock("Test Critical Section");
    {
        Atomic::ScopedLock guard(lock);
        EXPECT_TRUE(guard.IsHeld());
        EXPECT_FALSE(TakenElsewhere(lock));
    }
    EXPECT_TRUE(TakenElsewhere(lock));

    EXPECT_THROW(
        {
            Atomic::ScopedLock guard(&lock);
            throw std::runtime_error("unwind");
        },
        std::runtime_error);
    EXPECT_TRUE(TakenElsewhere(lock));
}

TEST(CriticalSectionTest, TryGuardHoldsOnlyWhatItTookAndLeavesOnlyThat)
{
    Atomic::CriticalSection lock("Test Critical Section");
    lock.Enter();
    std::thread other([&] {
        Atomic::ScopedLock guard(lock, Atomic::ScopedLock::Try);
        EXPECT_FALSE(guard.IsHeld());
        // Leaving here would be a fault: the main thread still holds the lock.
    });
    other.join();
    // The failed guard has been destroyed by now, and must not have released the main thread's
    // hold.
    EXPECT_FALSE(TakenElsewhere(lock));
    lock.Leave();

    {
        Atomic::ScopedLock guard(lock, Atomic::ScopedLock::Try);
        EXPECT_TRUE(guard.IsHeld());
        EXPECT_FALSE(TakenElsewhere(lock));
    }
    EXPECT_TRUE(TakenElsewhere(lock));

    // A null lock is allowed: the guard holds nothing and has nothing to leave.
    Atomic::ScopedLock none(nullptr);
    EXPECT_FALSE(none.IsHeld());
}

} // namespace
