/*
 * Checks three small conversion functions against tables and closed formulas: channel count to
 * format code, time to one-pole coefficient, and milliseconds to samples.
 */
#include "dsp/blocks/DSPFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DSPFunctionsTest, ChannelFormatForCountFollowsTheTable)
{
    // Codes do not simply follow the count: 7 maps to 11 while 8 maps to 6. Counts of 0, 25, 1000
    // and -1 share code 29.
    const struct {
        int32_t count;
        uint32_t code;
    } cases[] = {
        {1, 0},  {2, 1},   {3, 2},   {4, 3},   {5, 4},  {6, 5},   {8, 6},   {7, 11},
        {9, 13}, {10, 14}, {23, 27}, {24, 28}, {0, 29}, {25, 29}, {-1, 29}, {1000, 29},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DSP::ChannelFormatForCount(c.count), c.code) << "count " << c.count;
}

TEST(DSPFunctionsTest, OnePoleCoefficient)
{
    EXPECT_EQ(DSP::OnePoleCoefficient(0.0, 44100.0), 1.0f);
    EXPECT_EQ(DSP::OnePoleCoefficient(0.01, 44100.0), static_cast<float>(1.0 - std::exp(-1.0 / 441.0)));
    // After time x rate samples a step response covers 1 - 1/e of the way.
    const float c = DSP::OnePoleCoefficient(0.002, 48000.0);
    // 0.002 s at 48000 Hz is 96 samples, so after 96 steps y should be near 0.632.
    double y = 0.0;
    for (int i = 0; i < 96; ++i)
        y += c * (1.0 - y);
    EXPECT_NEAR(y, 1.0 - std::exp(-1.0), 2e-3);
}

TEST(DSPFunctionsTest, MsToSamplesRoundsHalvesAwayFromZero)
{
    const struct {
        float ms, rate;
        int32_t frames;
    } cases[] = {
        {10.0f, 44100.0f, 441}, {-1.5f, 1000.0f, -2}, {1.5f, 1000.0f, 2},         {2.4f, 1000.0f, 2},
        {-2.4f, 1000.0f, -2},   {0.0f, 48000.0f, 0},  {1000.0f, 48000.0f, 48000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DSP::MsToSamples(c.ms, c.rate), c.frames) << c.ms << " ms at " << c.rate;
}

} // namespace
