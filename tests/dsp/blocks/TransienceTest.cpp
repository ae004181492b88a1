/*
 * Checks how the bins of a spectrum are grouped into bands and how values held per band are spread
 * back over the bins. Configure takes the rate, transform size and time constant, ConfigureBands
 * picks edges from a table in steps, and BuildBinWeights then gives each bin a first band and a
 * short list of weights. The fixture makes these calls in that order, and ApplyBandWeights is run
 * on the result.
 */
#include "dsp/blocks/Transience.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using DSP::Transience;

// The calculator's set-up: 44.1 kHz, N = 2048.
struct TransienceAt44100 : ::testing::Test {
    Transience bands;
    void SetUp() override
    {
        bands.Configure(2, 44100.0f, 128, 2048, 0.01f, 2, false);
        bands.ConfigureBands(1);
        bands.BuildBinWeights(2048);
    }
};

TEST_F(TransienceAt44100, BandsFollowTheTable)
{
    ASSERT_EQ(bands.GetBandCount(), 25u);
    ASSERT_EQ(bands.GetBandEdges().size(), 26u);
    // A real signal of 2048 points has 2048 / 2 + 1 = 1025 distinct bins, counting both 0 Hz and
    // half the rate.
    EXPECT_EQ(bands.GetBinCount(), 1025);
    EXPECT_EQ(bands.GetHop(), 1024);
    // Arithmetic centres below 500 Hz, geometric from there on.
    EXPECT_FLOAT_EQ(bands.GetBandCentres()[0], 50.0f);
    EXPECT_FLOAT_EQ(bands.GetBandCentres()[4], (400.0f + 510.0f) / 2.0f);
    EXPECT_FLOAT_EQ(bands.GetBandCentres()[5], std::sqrt(510.0f * 630.0f));
    // The top edge is 1000000 Hz, far past half the rate, which puts this centre near 124499 Hz,
    // above every bin.
    EXPECT_FLOAT_EQ(bands.GetBandCentres()[24], std::sqrt(15500.0f * 1000000.0f));
    // trunc(2048 x 100 / 44100 + 0.5) = trunc(5.14) = 5.
    EXPECT_EQ(bands.GetTableBins()[1], 5u);
    // 1000000 Hz would fall near bin 46440, so the entry is held at the bin count instead.
    EXPECT_EQ(bands.GetTableBins()[25], 1025u);
    EXPECT_EQ(bands.GetBandEdgeBins()[1], 5u);
    // The last band runs from 15500 Hz to half the rate.
    EXPECT_EQ(bands.GetBandBinRanges()[0].first, 0u);
    // 15500 x 2048 / 44100 = 719.8, which rounds to 720. The end of the range, 1024, is the last
    // bin itself.
    EXPECT_EQ(bands.GetBandBinRanges()[24].first, 720u);
    EXPECT_EQ(bands.GetBandBinRanges()[24].second, 1024u);
}

TEST(TransienceTest, CoarserStepsSpanMoreOfTheTable)
{
    // The count is 25 divided by the step, rounded up: 25 / 2 gives 13 and 25 / 3 gives 9. A last
    // band with fewer table entries still reaches the top edge.
    const struct {
        unsigned step, count;
        float secondEdge, lastEdge;
    } cases[] = {{1, 25, 100, 1000000}, {2, 13, 200, 1000000}, {3, 9, 300, 1000000}, {5, 5, 510, 1000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Transience bands;
        bands.Configure(1, 48000.0f, 128, 1024, 0.01f, 2, false);
        bands.ConfigureBands(c.step);
        EXPECT_EQ(bands.GetBandCount(), c.count);
        EXPECT_EQ(bands.GetBandEdges()[1], c.secondEdge);
        EXPECT_EQ(bands.GetBandEdges().back(), c.lastEdge);
    }
}

TEST(TransienceTest, SmoothingFollowsTheTimeConstant)
{
    Transience bands;
    bands.Configure(1, 44100.0f, 128, 2048, 0.0f, 2, false);
    // The formula would divide by a time constant of 0, so this case has its own result: 1, the
    // full weight.
    EXPECT_EQ(bands.GetSmoothing(), 1.0f);
    EXPECT_EQ(bands.GetFrameCounter(), -3);
    bands.Configure(1, 44100.0f, 128, 2048, 0.01f, 2, false);
    // There are 44100 / 1024 = 43.07 frames a second, so 0.01 s is 0.43 frames and the coefficient
    // comes to about 0.902.
    EXPECT_NEAR(bands.GetSmoothing(), 1.0 - std::exp(-1.0 / (0.01 * 44100.0 / 1024.0)), 1e-6);
}

TEST_F(TransienceAt44100, WeightsAreTheRightShapeInEveryRegion)
{
    const auto& c = bands.GetBandCentres();
    const auto& weights = bands.GetBinWeights();
    const auto& start = bands.GetBinStartBands();
    ASSERT_EQ(weights.size(), 1025u);
    for (size_t d = 0; d < weights.size(); ++d) {
        SCOPED_TRACE(d);
        const double f = d * 44100.0 / 2048.0;
        double sum = 0.0;
        for (float w : weights[d])
            sum += w;
        // Lagrange and linear weights both reproduce a constant.
        EXPECT_NEAR(sum, 1.0, 1e-5);
        // The number of weights follows the centres at hand: one below the first centre, two in
        // the first gap, and four once two centres lie on either side of the bin.
        if (f < c[0]) {
            EXPECT_EQ(weights[d].size(), 1u);
            EXPECT_EQ(start[d], 0u);
        } else if (f < c[1]) {
            EXPECT_EQ(weights[d].size(), 2u);
            EXPECT_EQ(start[d], 0u);
        } else if (f < c[23]) {
            EXPECT_EQ(weights[d].size(), 4u);
        } else {
            // c[24] lies above half the rate: the top bins are linear between the last two centres.
            EXPECT_EQ(weights[d].size(), 2u);
            EXPECT_EQ(start[d], 23u);
        }
    }
}

TEST_F(TransienceAt44100, ACubicPerBandComesBackExactBetweenTheInnerCentres)
{
    const auto& c = bands.GetBandCentres();
    // A cubic in frequency (kHz) sampled at the band centres, four rows of it.
    auto cubic = [](double f, int row) {
        const double x = f / 1000.0;
        return 0.5 + row * 0.25 * x - 0.03 * x * x + 0.001 * x * x * x;
    };
    std::vector<std::vector<float>> in(4, std::vector<float>(25)), out(4, std::vector<float>(1025));
    for (int r = 0; r < 4; ++r)
        for (int u = 0; u < 25; ++u)
            in[r][u] = static_cast<float>(cubic(c[u], r));
    const float* inRows[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    float* outRows[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    bands.ApplyBandWeights(inRows, outRows, 4);
    int checked = 0;
    for (int d = 0; d < 1025; ++d) {
        const double f = d * 44100.0 / 2048.0;
        // Outside this range fewer than four weights apply, and only four-point interpolation
        // reproduces a cubic, up to float rounding.
        if (f < c[1] || f >= c[23])
            continue;
        ++checked;
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(out[r][d], cubic(f, r), 2e-3) << "bin " << d << " row " << r;
    }
    // Makes sure the loop did not skip nearly every bin, which would let the test pass with little
    // compared.
    EXPECT_GT(checked, 600);
    // Below the first centre the first band's value.
    EXPECT_EQ(out[2][0], in[2][0]);
}

} // namespace
