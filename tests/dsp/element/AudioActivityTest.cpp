// Test labels: threaded
#include "dsp/element/AudioActivity.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using DSP::AudioActivity;

// With no call begun there is no start time to measure from, so neither an early nor a late clock
// reading counts as running.
TEST(AudioActivityTest, NeverProcessedIsNotRunning)
{
    AudioActivity activity;
    EXPECT_FALSE(activity.IsRunning(0));
    EXPECT_FALSE(activity.IsRunning(5000));
}

// One call begun at startMs and ended at once, then queried at nowMs. The window is 2500 ms with
// its end outside: 1000 + 2499 still runs, 1000 + 2500 does not.
struct WindowCase {
    uint64_t startMs;
    uint64_t nowMs;
    bool running;
};

class AudioActivityWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(AudioActivityWindow, RunsForTheWindowAfterACallBegan)
{
    const WindowCase c = GetParam();
    AudioActivity activity;
    activity.BeginProcessCall(c.startMs);
    // Closing the call leaves the answer to the time window alone, since an open call reports
    // running at any time.
    activity.EndProcessCall();
    EXPECT_EQ(activity.IsRunning(c.nowMs), c.running) << c.startMs << " -> " << c.nowMs;
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioActivityWindow,
                         ::testing::Values(WindowCase {1000, 1000, true}, WindowCase {1000, 3499, true},
                                           WindowCase {1000, 3500, false},
                                           // Tick 0 is a time like any other, not "never".
                                           WindowCase {0, 10, true}, WindowCase {0, 2500, false},
                                           // Across the 32-bit millisecond wrap (49.7 days).
                                           WindowCase {0xFFFFFF00ull, 0x100000010ull, true},
                                           WindowCase {0xFFFFFF00ull, 0xFFFFFF00ull + 2500, false}));

TEST(AudioActivityTest, RunningDuringACallAndWhileForced)
{
    AudioActivity activity;
    activity.BeginProcessCall(0);
    EXPECT_TRUE(activity.IsRunning(1'000'000)); // a long call is still a call under way
    activity.EndProcessCall();
    EXPECT_FALSE(activity.IsRunning(1'000'000));
    activity.EndProcessCall(); // unmatched: no effect
    activity.SetForced(true);
    EXPECT_TRUE(activity.IsRunning(1'000'000));
    activity.SetForced(false);
    // If the unmatched end above had left a deficit, this begin would only make it good, and the
    // query far outside the window would fail.
    activity.BeginProcessCall(10);
    EXPECT_TRUE(activity.IsRunning(1'000'000));
}

TEST(AudioActivityTest, ProcessingThreadIsTheOneThatBeganTheCall)
{
    AudioActivity activity;
    EXPECT_FALSE(activity.IsProcessingThread());
    std::thread audio([&] {
        activity.BeginProcessCall(0);
        EXPECT_TRUE(activity.IsProcessingThread());
        activity.EndProcessCall();
    });
    // Joining first means the other thread's call is over and its writes are visible here. This
    // thread began no call, so the answer stays false.
    audio.join();
    EXPECT_FALSE(activity.IsProcessingThread());
}

} // namespace
