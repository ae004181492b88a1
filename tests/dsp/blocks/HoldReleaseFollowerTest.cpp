/*
 * Drives a follower that jumps to a peak, holds it for a fixed number of updates, then decays
 * exponentially to a rest value. Init sets everything up, and Update then advances one sample,
 * with value and holdCount read directly.
 */
#include "dsp/blocks/HoldReleaseFollower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HoldReleaseFollowerTest, HoldsAPeakThenReleasesToRest)
{
    DSP::HoldReleaseFollower follower;
    follower.Init(100.0f, 700.0f, 300.0f, 0.0f, true, false, 0.001f);
    // 700 ms at 100 updates per second is 70 updates.
    EXPECT_EQ(follower.holdLength, 70);
    follower.Update(0.8f);
    for (int i = 1; i < 70; ++i) {
        follower.Update(0.0f);
        ASSERT_EQ(follower.value, 0.8f) << i;
    }
    follower.Update(0.0f); // the 70th: the hold ends and the fall starts
    // 300 ms is 30 updates, the time constant of the decay.
    const float coefficient = float(1.0 - std::exp(-1.0 / 30.0));
    EXPECT_FLOAT_EQ(follower.value, 0.8f * (1.0f - coefficient));
    for (int i = 0; i < 1000; ++i)
        follower.Update(0.0f);
    EXPECT_EQ(follower.value, 0.0f); // lands on rest within the threshold
}

TEST(HoldReleaseFollowerTest, ANewPeakRestartsTheHoldAndDirectionsCanBeBarred)
{
    DSP::HoldReleaseFollower gain;
    gain.Init(100.0f, 700.0f, 500.0f, 1.0f, false, true, 0.001f);
    gain.Update(0.5f);
    for (int i = 0; i < 50; ++i)
        gain.Update(1.0f);
    // Only 50 of the 70 hold updates have passed; 0.3 lies further from rest than 0.5, so the
    // count starts again at 1.
    gain.Update(0.3f);
    EXPECT_EQ(gain.holdCount, 1);
    gain.Update(1.5f); // rises are barred
    EXPECT_EQ(gain.value, 0.3f);
    gain.Reset();
    EXPECT_EQ(gain.value, 1.0f);
    EXPECT_EQ(gain.holdCount, 0);

    DSP::HoldReleaseFollower instant;
    instant.Init(100.0f, 0.0f, 0.0f, 0.0f, true, false, 0.001f);
    instant.Update(0.5f);
    instant.Update(0.0f);
    instant.Update(0.0f);
    EXPECT_EQ(instant.value, 0.0f); // release time 0 returns at once
}

} // namespace
