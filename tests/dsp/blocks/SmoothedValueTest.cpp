/*
 * Pins the glide of a smoothed parameter with exact float values, then checks that the block gain
 * call walks the same recurrence as single steps, and that the two conversion helpers hold at
 * their edges. The coefficients set here are powers of two, so the early steps can be compared for
 * equality.
 */
#include "dsp/blocks/SmoothedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(SmoothedValueTest, JumpsBeforeTheFirstStepThenGlides)
{
    DSP::SmoothedValue value;
    value.coefficient = 0.5f;
    value.SetTarget(2.0f);
    EXPECT_EQ(value.current, 2.0f);
    // Ends the jumping phase: from here a new target leaves current alone, and each step covers
    // half the distance left, 2 to 3 to 3.5.
    value.Step();
    value.SetTarget(4.0f);
    EXPECT_EQ(value.current, 2.0f);
    EXPECT_EQ(value.Step(), 3.0f);
    EXPECT_EQ(value.Step(), 3.5f);
    // Once the step is below float resolution the value lands on the target.
    for (int i = 0; i < 40; ++i)
        value.Step();
    EXPECT_EQ(value.current, 4.0f);
    value.SetTarget(1e-19f);
    value.current = 1.5e-18f;
    EXPECT_EQ(value.Step(), 0.0f); // flushed below 1e-18
}

TEST(SmoothedValueTest, ApplyGainGivesEveryChannelTheSameRamp)
{
    DSP::SmoothedValue gain;
    gain.coefficient = 0.25f;
    gain.SetTarget(0.0f);
    // Without this step the target of 1 would be taken at once, leaving no ramp from 0 to measure.
    gain.Step();
    gain.SetTarget(1.0f);
    std::vector<float> a(8, 1.0f), b(8, 2.0f);
    float* channels[] = {a.data(), b.data()};
    gain.ApplyGain(2, 8, channels, channels);
    float expected = 0.0f;
    for (int i = 0; i < 8; ++i) {
        expected += (1.0f - expected) * 0.25f;
        EXPECT_FLOAT_EQ(a[std::size_t(i)], expected);
        EXPECT_FLOAT_EQ(b[std::size_t(i)], 2.0f * expected);
    }
    EXPECT_FLOAT_EQ(gain.current, expected);
    EXPECT_FALSE(gain.snap);
}

TEST(SmoothedValueTest, CoefficientsAndDecibels)
{
    EXPECT_DOUBLE_EQ(DSP::SmoothingCoefficient(0.05, 48000.0), 1.0 - std::exp(-1.0 / 2400.0));
    EXPECT_EQ(DSP::SmoothingCoefficient(0.0, 48000.0), 1.0);
    EXPECT_NEAR(DSP::DecibelsToGain(-6.0), 0.501187, 1e-6);
    EXPECT_NEAR(DSP::DecibelsToGain(20.0), 10.0, 1e-6);
    // The cut to exact zero lies below -400 dB, which itself still gives a tiny positive gain.
    EXPECT_EQ(DSP::DecibelsToGain(-400.5), 0.0);
    EXPECT_GT(DSP::DecibelsToGain(-400.0), 0.0);
}

} // namespace
