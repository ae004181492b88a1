// Test labels: threaded
#include "kvbase/util/threads/Interlocked.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace {

// `stores` does double duty: it is the expected return value and it also picks which value must be
// left in memory afterwards.
struct CompareExchangeCase {
    std::int32_t current;
    std::int32_t expected;
    std::int32_t newValue;
    bool stores;
};

TEST(InterlockedTest, CompareExchangeStoresOnlyOnMatch)
{
    const CompareExchangeCase cases[] = {
        {5, 5, 9, true},
        {5, 4, 9, false},
        {-1, -1, 0, true},
        {INT_MIN, INT_MAX, 0, false},
    };
    for (const auto& c : cases) {
        std::int32_t value = c.current;
        // The call takes the new value before the expected one, the reverse of the table's
        // columns. Row {5, 4, 9, false} becomes CompareExchange(&value, 9, 4), which must answer
        // false and leave 5.
        EXPECT_EQ(Atomic::CompareExchange(&value, c.newValue, c.expected), c.stores) << c.current;
        EXPECT_EQ(value, c.stores ? c.newValue : c.current);
    }
}

TEST(InterlockedTest, IncrementDecrementAnswerTheNewValueExchangeTheOld)
{
    std::int32_t value = 0;
    EXPECT_EQ(Atomic::Increment(&value), 1);
    EXPECT_EQ(Atomic::Decrement(&value), 0);
    EXPECT_EQ(Atomic::Decrement(&value), -1);
    EXPECT_EQ(Atomic::Exchange(&value, 42), -1);
    EXPECT_EQ(Atomic::Load(&value), 42);
}

TEST(InterlockedTest, WrapsAtTheEnds)
{
    std::int32_t value = INT_MAX;
    // Plain signed overflow is undefined in C++, so the wrap has to come from the atomic operation
    // itself.
    EXPECT_EQ(Atomic::Increment(&value), INT_MIN);
    EXPECT_EQ(Atomic::Decrement(&value), INT_MAX);
}

TEST(InterlockedTest, ConcurrentIncrementsAreNotLost)
{
    std::int32_t counter = 0;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&counter] {
            for (int i = 0; i < kPerThread; ++i) {
                Atomic::Increment(&counter);
                // A CAS loop, as the lock-free queues use it.
                std::int32_t seen;
                // A failed exchange means another thread changed the counter after the load, so
                // the value is read afresh before the next try.
                do
                    seen = Atomic::Load(&counter);
                while (!Atomic::CompareExchange(&counter, seen + 1, seen));
                // Each pass adds one twice and takes one away, a net gain of one: 4 threads times
                // 50000 passes must end at 200000.
                Atomic::Decrement(&counter);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Atomic::Load(&counter), kThreads * kPerThread);
}

} // namespace
