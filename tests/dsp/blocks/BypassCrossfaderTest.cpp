/*
 * Checks the fade between a processed signal and the dry one. SetTarget picks the side, Process
 * moves along a raised-cosine ramp, and Snap jumps to the end of a fade. A new fader has its snap
 * flag set, so a test that wants a real fade must process a block before it changes the target.
 */
#include "dsp/blocks/BypassCrossfader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using DSP::BypassCrossfader;

// The gain is 0 at the start and 0.5 halfway; it would reach 1 at i = length, one past the last
// ramp entry.
double Gain(uint32_t i, uint32_t length)
{
    return 0.5 - 0.5 * std::cos(double(i) * std::numbers::pi / double(length));
}

// Mono: dry is all ones and the processed signal all zeros, so the output is the
// dry gain itself.
struct Mono {
    explicit Mono(uint32_t ramp) : fader(1, ramp) {}
    std::vector<float> Run(uint32_t frames)
    {
        std::vector<float> dry(frames, 1.0f), out(frames, 0.0f);
        float* d[] = {dry.data()};
        float* o[] = {out.data()};
        fader.Process(frames, d, o);
        return out;
    }
    BypassCrossfader fader;
};

TEST(BypassCrossfaderTest, RampIsARaisedCosine)
{
    for (uint32_t length : {2u, 441u, 480u}) {
        BypassCrossfader fader(2, length);
        ASSERT_EQ(fader.GetRampLength(), length);
        for (uint32_t i = 0; i < length; ++i)
            ASSERT_NEAR(fader.GetGain(i), Gain(i, length), 1e-6) << length << " " << i;
    }
    // Both lengths end up as a ramp of one entry, whose gain is 0.
    for (uint32_t length : {0u, 1u}) {
        BypassCrossfader fader(1, length);
        EXPECT_EQ(fader.GetRampLength(), 1u);
        EXPECT_EQ(fader.GetGain(0), 0.0f);
    }
}

TEST(BypassCrossfaderTest, FadesToDryOverTheRampThenCopiesDry)
{
    Mono m(441);
    m.Run(32); // clears snap, as any block after a reset does
    m.fader.SetTarget(true);
    std::vector<float> out;
    // 15 blocks of 32 give 480 samples, so the ramp of 441 ends inside a block and 39 samples of
    // plain dry signal follow.
    for (int block = 0; block < 15; ++block) {
        auto part = m.Run(32);
        out.insert(out.end(), part.begin(), part.end());
    }
    for (uint32_t i = 0; i < 441; ++i)
        ASSERT_NEAR(out[i], Gain(i, 441), 1e-6) << i;
    for (size_t i = 441; i < out.size(); ++i)
        ASSERT_EQ(out[i], 1.0f) << i; // exactly the dry signal
    EXPECT_EQ(m.fader.GetState(), BypassCrossfader::Dry);
}

TEST(BypassCrossfaderTest, TurningBackMidFadeContinuesFromTheGainReached)
{
    Mono m(441);
    m.Run(1);
    m.fader.SetTarget(true);
    m.Run(100);
    m.fader.SetTarget(false);
    EXPECT_EQ(m.fader.GetState(), BypassCrossfader::FadingToWet);
    // The fade had reached position 100, which is mirrored to 441 - 1 - 100 = 340. The dry weight
    // goes on from 1 - g[340] = g[101], so there is no jump, and 101 samples are left to the end.
    EXPECT_EQ(m.fader.GetRampPosition(), 340u);
    const auto out = m.Run(101);
    for (uint32_t i = 0; i < 101; ++i)
        ASSERT_NEAR(out[i], 1.0 - Gain(340 + i, 441), 1e-6) << i; // dry weight falls from about g[100]
    EXPECT_EQ(m.fader.GetState(), BypassCrossfader::Wet);
    EXPECT_EQ(m.Run(8), std::vector<float>(8, 0.0f));
}

TEST(BypassCrossfaderTest, SnapJumpsToTheEndState)
{
    Mono m(441);
    // Fresh: snap is set, so a change before the first Process jumps.
    m.fader.SetTarget(true);
    EXPECT_EQ(m.fader.GetState(), BypassCrossfader::Dry);
    // Processing a block clears the snap flag, so the next change of target fades.
    EXPECT_EQ(m.Run(4), std::vector<float>(4, 1.0f));
    m.fader.SetTarget(false); // snap is gone: fades
    EXPECT_EQ(m.fader.GetState(), BypassCrossfader::FadingToWet);
    m.fader.Snap();
    EXPECT_EQ(m.fader.GetState(), BypassCrossfader::Wet);
    EXPECT_EQ(m.Run(4), std::vector<float>(4, 0.0f));
}

TEST(BypassCrossfaderTest, ChannelsWithoutBuffersAreSkipped)
{
    BypassCrossfader fader(2, 4);
    // Snap is still set, so the output is dry from the first sample and channel 0 can be compared
    // whole, while the null buffers of channel 1 must be left alone.
    fader.SetTarget(true);
    std::vector<float> dry(8, 0.5f), out(8, 0.0f);
    float* d[] = {dry.data(), nullptr};
    float* o[] = {out.data(), nullptr};
    fader.Process(8, d, o);
    EXPECT_EQ(out, dry);
}

} // namespace
