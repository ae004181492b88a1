/*
 * Checks a maximizer whose amount, parameter 0, drives an inner limiter reached through GetInner.
 * Setting the amount on one side moves the inner threshold on that side only, and an amount above
 * zero makes the element active, so that the signal goes through the inner limiter instead of
 * passing untouched. RunBlocks writes its result into the channels it is given, so a comparison
 * with the input needs a copy made beforehand.
 */
#include "vesk/effects/Maximizer.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using DSP::Vesk::Maximizer;
using Inner = DSP::Shared::NonHLVMaximizer::NonHLVMaximizer;
using namespace EffectTest;

TEST(MaximizerTest, AmountZeroPassesTheSignalBitForBit)
{
    Host host;
    Maximizer element(&host, 44100.0f, 1);
    EXPECT_EQ(element.GetName(), String("Vesk Maximizer"));
    EXPECT_FALSE(element.IsActive(kProcessing));
    // Peaks of 1.8 are far over full scale, so a limiter left running would change them and fail
    // the exact comparison.
    Channels in {Sine(4096, 440.0, 44100.0, 1.8), Sine(4096, 660.0, 44100.0, 1.8)};
    Channels out = in;
    RunBlocks(element, out, 32);
    EXPECT_EQ(out, in);
}

TEST(MaximizerTest, AmountSetsTheInnerThresholdOnTheSameSideOnly)
{
    struct Case {
        float amount;
        float threshold;
    };
    // The threshold falls in a straight line: amount 50 gives 50 / 100 * -7.5 = -3.75. Each case
    // builds its own element and so starts from the defaults.
    for (const Case& c : {Case {50.0f, -3.75f}, Case {100.0f, -7.5f}, Case {0.0f, 0.0f}}) {
        Host host;
        Maximizer element(&host, 44100.0f, 1);
        Inner& inner = element.GetInner();
        element.SetFloatParamValue(kProcessing, 0, c.amount);
        EXPECT_FLOAT_EQ(inner.GetFloatParamValue(kProcessing, Inner::kThreshold), c.threshold);
        EXPECT_EQ(inner.GetFloatParamValue(kUI, Inner::kThreshold), 0.0f) << "the UI side is not touched";
        EXPECT_EQ(element.IsActive(kProcessing), c.amount > 0.0f);
        EXPECT_FALSE(element.IsActive(kUI));
    }
}

TEST(MaximizerTest, TheInnerMaximizerRunsSoftAndReportsItsLatency)
{
    Host host;
    Maximizer element(&host, 44100.0f, 1);
    Inner& inner = element.GetInner();
    EXPECT_EQ(inner.GetEnumParamValue(kProcessing, Inner::kMode), uint32_t(Inner::kSoft));
    EXPECT_FLOAT_EQ(inner.GetFloatParamValue(kProcessing, Inner::kMakeupSmoothing), 0.05f);
    EXPECT_EQ(element.GetLatency(kProcessing), inner.GetLatency(kProcessing)) << "whatever the amount";

    // Active, the output is the inner maximizer's: a loud sine comes out pressed down.
    element.SetFloatParamValue(kProcessing, 0, 100.0f);
    Channels out {Sine(8192, 440.0, 44100.0, 2.0), Sine(8192, 440.0, 44100.0, 2.0)};
    RunBlocks(element, out, 32);
    float peak = 0.0f;
    // The first 4096 frames are skipped to let the gain settle; the bounds then show the sine
    // reduced but not muted.
    for (std::size_t i = 4096; i < out[0].size(); ++i)
        peak = std::max(peak, std::fabs(out[0][i]));
    EXPECT_LT(peak, 1.8f);
    EXPECT_GT(peak, 0.5f);
}

// The limiter is built in zero-latency mode: nothing of the output is delayed and
// no latency is reported, at any amount and rate. Turned off, the look-ahead shows.
TEST(MaximizerTest, TheInnerMaximizerStartsInZeroLatencyMode)
{
    struct Case {
        float rate;
        int32_t lookAheadLatency;
    };
    // The three latencies are each about 4.5 ms at their rate, 199 / 44100 for one.
    for (const Case& c : {Case {44100.0f, 199}, Case {48000.0f, 217}, Case {96000.0f, 434}}) {
        SCOPED_TRACE(c.rate);
        Host host;
        Maximizer element(&host, c.rate, 1);
        Inner& inner = element.GetInner();
        for (int side : {kProcessing, kUI})
            EXPECT_TRUE(inner.GetBoolParamValue(side, Inner::kZeroLatency));
        for (float amount : {0.0f, 50.0f, 100.0f}) {
            element.SetFloatParamValue(kProcessing, 0, amount);
            EXPECT_EQ(element.GetLatency(kProcessing), 0) << amount;
        }
        // A click passes through undelayed while the maximizer runs.
        Channels out {std::vector<float>(1024, 0.0f), std::vector<float>(1024, 0.0f)};
        out[0][100] = out[1][100] = 0.25f;
        RunBlocks(element, out, 32);
        // With the look-ahead on at 44.1 kHz the click would sit at frame 299 instead.
        EXPECT_GT(std::fabs(out[0][100]), 0.1f);
        inner.SetBoolParamValue(kProcessing, Inner::kZeroLatency, false);
        EXPECT_EQ(element.GetLatency(kProcessing), c.lookAheadLatency);
    }
}

} // namespace
