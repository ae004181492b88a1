/*
 * Checks the one-pole smoother on buffers it overwrites in place, and the helper that turns a time
 * constant into its coefficient. State carries over between runs, so the later checks set it by
 * hand.
 */
#include "vesk/synth/OnePoleLowpass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(OnePoleLowpassTest, SeedsFromTheFirstSampleThenFollowsTheInput)
{
    DSP::Vesk::OnePoleLowpass smoother;
    smoother.coefficient = 0.5f;
    std::vector<float> run{4.0f, 0.0f, 0.0f};
    smoother.ProcessInPlace(run.data(), run.data());
    EXPECT_TRUE(smoother.firstUse) << "an empty run does not count";
    smoother.ProcessInPlace(run.data(), run.data() + run.size());
    // The first sample seeds the state with 4; each later one moves half way to the input 0,
    // giving 2 and then 1.
    EXPECT_EQ(run, (std::vector<float>{4.0f, 2.0f, 1.0f}));
    EXPECT_FALSE(smoother.firstUse);

    // At the target it stays exactly there.
    std::vector<float> steady(16, 1.0f);
    smoother.state = 1.0f;
    smoother.ProcessInPlace(steady.data(), steady.data() + steady.size());
    EXPECT_EQ(steady, std::vector<float>(16, 1.0f));

    // Towards 0 it ends at exactly 0 instead of in denormals.
    smoother.state = 1e-17f;
    std::vector<float> decay(4, 0.0f);
    smoother.ProcessInPlace(decay.data(), decay.data() + decay.size());
    EXPECT_EQ(decay[3], 0.0f);
    EXPECT_EQ(smoother.state, 0.0f);
}

TEST(OnePoleLowpassTest, CoefficientOfATimeConstant)
{
    // 0.05 s at 44100 Hz is 2205 samples.
    EXPECT_NEAR(DSP::Vesk::OnePoleCoefficient(0.05f, 44100.0f), 1.0 - std::exp(-1.0 / 2205.0), 1e-9);
    EXPECT_NEAR(DSP::Vesk::OnePoleCoefficient(0.05f, 44100.0f), 0.000453, 1e-6);
    EXPECT_NEAR(DSP::Vesk::OnePoleCoefficient(0.05f, 48000.0f), 0.000417, 1e-6);
    // Without a positive time the coefficient is 1, so the output equals the input at once.
    for (float t : {0.0f, -1.0f})
        EXPECT_EQ(DSP::Vesk::OnePoleCoefficient(t, 44100.0f), 1.0f) << t;
}

} // namespace
