#include "dsp/blocks/AllpassLattice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using DSP::PlateReverb::AllpassLattice;

std::vector<float> Impulse(AllpassLattice& line, std::size_t n)
{
    std::vector<float> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(line.ProcessSample(i == 0 ? 1.0f : 0.0f));
    return out;
}

TEST(AllpassLatticeTest, ImpulseResponseIsTheAllpass)
{
    // h = g at 0, then (1 - g^2) (-g)^(m - 1) at m n: the allpass (g + z^-n) / (1 + g z^-n).
    AllpassLattice line(1000.0f, 0.5f, 10.0f);
    line.SetDelayMs(5.0f);
    const std::vector<float> h = Impulse(line, 20);
    for (std::size_t i = 0; i < h.size(); ++i) {
        float expected = 0.0f;
        if (i == 0)
            expected = 0.5f;
        else if (i % 5 == 0)
            expected = 0.75f * float(std::pow(-0.5, double(i / 5 - 1)));
        EXPECT_FLOAT_EQ(h[i], expected) << i;
    }
}

TEST(AllpassLatticeTest, GainZeroIsAPureDelayAndBadDelaysAreIgnored)
{
    AllpassLattice line(1000.0f, 0.0f, 10.0f);
    line.SetDelayMs(3.0f);
    line.SetDelayMs(11.0f); // above the maximum
    line.SetDelayMs(10.6f); // above the maximum as well
    EXPECT_EQ(line.GetDelay(), 3u);
    const std::vector<float> h = Impulse(line, 8);
    for (std::size_t i = 0; i < h.size(); ++i)
        EXPECT_EQ(h[i], i == 3 ? 1.0f : 0.0f) << i;
}

// A running line reaches a new delay through a 128-sample crossfade.
TEST(AllpassLatticeTest, DelayChangesCrossfadeOnARunningLine)
{
    AllpassLattice line(1000.0f, 0.0f, 500.0f);
    line.SetDelayMs(10.0f);
    for (int i = 0; i < 600; ++i)
        line.ProcessSample(1.0f);
    line.SetDelayMs(300.0f);
    std::vector<float> out;
    for (int i = 0; i < 200; ++i)
        out.push_back(line.ProcessSample(0.0f));
    // Old head reads ones (written before), the new one reads ones too: both sides 1 until
    // the old head runs into the zeros written from now on.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_GT(out[20], 0.0f);
    EXPECT_LT(out[20], 1.0f);
    EXPECT_FLOAT_EQ(out[150], 1.0f);
    EXPECT_EQ(line.GetDelay(), 300u);
}

} // namespace
