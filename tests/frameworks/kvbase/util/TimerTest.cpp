/*
 * Tests the timer helpers against the real clock with short sleeps. Elapsed time is checked by
 * lower bounds, so a slow machine cannot fail a test. A Stopwatch is started by its constructor
 * flag or by Start, and Stop both reads the time and ends the run.
 */
#include "kvbase/util/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Util {
namespace {

TEST(TimerTest, PerformanceSecondsNeverGoBack)
{
    double last = GetPerformanceSeconds();
    for (int i = 0; i < 1000; ++i) {
        const double now = GetPerformanceSeconds();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(StopwatchTest, StopGivesZeroUnlessRunning)
{
    Stopwatch idle;
    EXPECT_FALSE(idle.IsRunning());
    EXPECT_EQ(idle.Stop(), 0.0);

    Stopwatch watch(true);
    EXPECT_TRUE(watch.IsRunning());
    EXPECT_GE(watch.Stop(), 0.0);
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.Stop(), 0.0);
}

TEST(StopwatchTest, StartWhileRunningKeepsTheFirstStart)
{
    Stopwatch watch(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    watch.Start();
    // The bound sits just under the 20 ms sleep. Had the second Start moved the start time, the
    // result would be close to zero.
    EXPECT_GE(watch.Stop(), 0.019);
}

TEST(StopwatchTest, FrequencyCacheIsFilledAndThenTrusted)
{
    double frequency = 0.0;
    double inverse = 0.0;
    Stopwatch first(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(first.Stop(&frequency, &inverse), 0.0);
    EXPECT_GT(frequency, 0.0);
    EXPECT_DOUBLE_EQ(inverse, 1.0 / frequency);

    // Same frequency: the cached inverse is used as it stands.
    inverse = 0.0;
    Stopwatch second(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Elapsed ticks times an inverse of 0 give exactly 0.0 despite the sleep.
    EXPECT_EQ(second.Stop(&frequency, &inverse), 0.0);

    // Only one pointer: no cache.
    Stopwatch third(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(third.Stop(&frequency, nullptr), 0.0);
}

} // namespace
} // namespace Util
