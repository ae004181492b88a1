/*
 * Checks the sizes and rates that the time-stretch data works out for its pitcher, queue and
 * resampler. The constructor takes channels, rate, chunk size and the reduced-rate flag; Configure
 * then takes the ratio range, and the tests read the results after both calls.
 */
#include "vesk/synth/voices/TarshPlusData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using DSP::Vesk::TarshPlusData;

// With the flag set, the factor is 4 from 80000 Hz, 2 from 40000 Hz and 1 below that. At 96000 the
// pitcher thus runs at 24000 Hz in blocks of 32 / 4 = 8 frames.
TEST(TarshPlusData, ReducedRateRunsThePitcherBelowHighSampleRates)
{
    const struct {
        float rate;
        bool reduced;
        uint32_t factor;
    } cases[] = {
        {96000, true, 4}, {80000, true, 4}, {79999, true, 2}, {48000, true, 2},  {44100, true, 2},
        {40000, true, 2}, {39999, true, 1}, {32000, true, 1}, {96000, false, 1}, {44100, false, 1},
    };
    for (const auto& c : cases) {
        TarshPlusData ts(2, c.rate, 32, c.reduced);
        // exp(2 ln 2) = 4, so the range is two octaves each way, 0.25 to 4.
        const double range = std::exp(2.0 * 0.69314718055995);
        ts.Configure(1.0 / range, range);
        EXPECT_EQ(ts.rateFactor, c.factor) << c.rate << " " << c.reduced;
        EXPECT_EQ(ts.internalRate, c.rate / float(c.factor)) << c.rate;
        EXPECT_EQ(ts.pitcher->GetBlock(), 32 / int(c.factor)) << c.rate;
        EXPECT_NEAR(ts.minimumRatio, 0.25, 1e-12);
        EXPECT_NEAR(ts.maximumRatio, 4.0, 1e-12);
        EXPECT_TRUE(ts.prime);
        EXPECT_EQ(ts.latency, ts.pitcher->GetInputRingLength());
        // The queue holds a sixteenth of a second beyond the pitcher's ring.
        EXPECT_EQ(ts.queue.GetLength(), uint32_t(ts.internalRate * 0.0625f + float(ts.latency))) << c.rate;
        // The priming feed is what a fresh pitcher asks for its first block.
        {
            DSP::SimplePitcher fresh;
            fresh.Configure(2, ts.internalRate, true, 32 / int(c.factor), 1.0f, 1.0f, 0.25f, 4.0f, 0);
            EXPECT_EQ(ts.blockLatency, int32_t(fresh.GetRequiredInput(uint32_t(32 / c.factor)))) << c.rate;
        }
        // The resampler depends on the flag, not the factor: at 39999 Hz it exists with an up
        // factor of 1.
        EXPECT_EQ(bool(ts.resampler), c.reduced) << c.rate;
        EXPECT_EQ(ts.resamplerMargin, c.reduced ? 16 : 0);
        if (c.reduced) {
            EXPECT_EQ(ts.resampler->GetUpFactor(), int(c.factor));
            EXPECT_EQ(ts.resampler->GetDownFactor(), 1);
            EXPECT_EQ(ts.resampler->GetTapCount(), 32);
            EXPECT_EQ(ts.resamplerInput->GetLength(), 32u);
            EXPECT_EQ(ts.resamplerState->GetLength(), 48u);
        }
    }
}

// The count is clamped, so 0 becomes 1 and 6 becomes 2, and the queue follows the clamped value.
TEST(TarshPlusData, ChannelsAreOneOrTwo)
{
    for (const auto& [given, used] : {std::pair {1, 1}, {2, 2}, {6, 2}, {0, 1}}) {
        TarshPlusData ts(given, 44100.0f, 32, false);
        ts.Configure(0.5, 2.0);
        EXPECT_EQ(ts.channels, used) << given;
        EXPECT_EQ(ts.queue.GetChannelCount(), used) << given;
    }
}

} // namespace
