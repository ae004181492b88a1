/*
 * Checks the mute fade against its cosine formula and follows the ramp's state and position. The
 * fixture sends blocks of ones through a single ramp, so the output is the gain itself, and the
 * ramp carries its state from one Run to the next.
 */
#include "standalone/engine/MuteGainRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Velmar::MuteGainRamp;

TEST(MuteGainRampTest, CurvesAreHalfAMillisecondOfQuarterCosine)
{
    // Half a millisecond is 22.05 samples at 44100 Hz, giving 22; 2000 Hz leaves a single sample.
    for (auto [rate, n] : {std::pair {44100.0f, 22u}, std::pair {48000.0f, 24u}, std::pair {2000.0f, 1u}}) {
        std::vector<float> rising, falling;
        Velmar::BuildMuteRampCurves(rate, rising, falling);
        ASSERT_EQ(rising.size(), n) << rate;
        for (uint32_t i = 0; i < n; ++i) {
            // A single-sample table would divide by zero here; t = 0 expects a rising gain of 0
            // and a falling gain of 1.
            const double t = n > 1 ? double(i) / (n - 1) : 0.0;
            EXPECT_NEAR(rising[i], std::cos(M_PI / 2 * (1 - t)), 1e-7);
            EXPECT_FLOAT_EQ(falling[i], 1.0f - rising[i]);
        }
    }
}

struct RampFixture : ::testing::Test {
    std::vector<float> rising, falling;
    MuteGainRamp ramp;
    void SetUp() override
    {
        Velmar::BuildMuteRampCurves(44100.0f, rising, falling);
        // Init takes the tables by pointer, so they are members that live as long as the ramp.
        ramp.Init(&rising, &falling);
    }
    std::vector<float> Run(uint32_t frames)
    {
        std::vector<float> samples(frames, 1.0f);
        float* channels[] = {samples.data()};
        ramp.Apply(1, frames, channels);
        return samples;
    }
};

TEST_F(RampFixture, MuteFadesOutThenSilences)
{
    EXPECT_EQ(Run(8), std::vector<float>(8, 1.0f));
    ramp.SetMuted(true);
    const auto out = Run(40);
    // The fade fills the first 22 frames, and the other 18 of the 40 must be exactly zero.
    for (uint32_t i = 0; i < 22; ++i)
        EXPECT_FLOAT_EQ(out[i], falling[i]);
    for (uint32_t i = 22; i < 40; ++i)
        EXPECT_EQ(out[i], 0.0f);
    EXPECT_EQ(ramp.state, MuteGainRamp::Muted);
    ramp.SetMuted(false);
    const auto back = Run(30);
    EXPECT_FLOAT_EQ(back[0], rising[0]);
    EXPECT_FLOAT_EQ(back[21], 1.0f);
    EXPECT_EQ(back[29], 1.0f);
    EXPECT_EQ(ramp.state, MuteGainRamp::Open);
}

TEST_F(RampFixture, ReversingMidRampContinuesFromTheMirroredPosition)
{
    ramp.SetMuted(true);
    // 30 frames outlast the 22-sample fade, so the reversal below starts from full mute.
    Run(30);
    ramp.SetMuted(false);
    Run(5); // opening, position 5 of 22
    ASSERT_EQ(ramp.position, 5u);
    ramp.SetMuted(true);
    EXPECT_EQ(ramp.state, MuteGainRamp::Closing);
    // Position 5 of 22 mirrors to 22 - 1 - 5 = 16.
    EXPECT_EQ(ramp.position, 16u);
    const auto out = Run(2);
    EXPECT_FLOAT_EQ(out[0], falling[16]);
}

// Init is not called, so the mute request must neither touch the samples nor move the state.
TEST(MuteGainRampTest, WithoutTablesNothingChanges)
{
    MuteGainRamp ramp;
    ramp.SetMuted(true);
    std::vector<float> samples(4, 1.0f);
    float* channels[] = {samples.data()};
    ramp.Apply(1, 4, channels);
    EXPECT_EQ(samples, std::vector<float>(4, 1.0f));
    EXPECT_EQ(ramp.state, MuteGainRamp::Open);
}

} // namespace
