#include "vesk/effects/Delay.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using DSP::Delay::Delay;
using namespace EffectTest;

constexpr float kRate = 44100.0f;

struct Fixture {
    Host host;
    Delay delay{&host, kRate, 1};

    void Set(uint32_t index, float v) { delay.SetFloatParamValue(kProcessing, index, v); }
    void SetBool(uint32_t index, bool v) { delay.SetBoolParamValue(kProcessing, index, v); }
    void SetEnum(uint32_t index, uint32_t v) { delay.SetEnumParamValue(kProcessing, index, v); }
    // An impulse into the chosen channels, frames long, in 32-frame blocks.
    Channels Impulse(std::size_t frames, bool left, bool right)
    {
        Channels channels(2, std::vector<float>(frames, 0.0f));
        channels[0][0] = left ? 1.0f : 0.0f;
        channels[1][0] = right ? 1.0f : 0.0f;
        RunBlocks(delay, channels, 32);
        return channels;
    }
};

std::size_t Peak(const std::vector<float>& x, std::size_t from = 0)
{
    std::size_t peak = from;
    for (std::size_t i = from; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[peak]))
            peak = i;
    return peak;
}

double Energy(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += double(v) * v;
    return sum;
}

TEST(DelayTest, DefaultsKeepEachSideInItsChannelAndSilenceTheDry)
{
    Fixture f;
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
    const Channels left = f.Impulse(40000, true, false);
    EXPECT_EQ(left[0][0], 0.0f) << "dry silent at Mix 100";
    EXPECT_EQ(Energy(left[1]), 0.0);
    // 400 ms analog: D = 17640 samples, heard one later.
    EXPECT_EQ(Peak(left[0]), 17641u);
    EXPECT_NEAR(left[0][17641], 1.0f, 1e-6f);
    // The second echo at 15 % feedback.
    EXPECT_NEAR(std::fabs(left[0][Peak(left[0], 17700)]), 0.15f, 0.01f);

    Fixture g;
    const Channels right = g.Impulse(20000, false, true);
    EXPECT_EQ(Energy(right[0]), 0.0);
    EXPECT_GT(Energy(right[1]), 0.0);
}

TEST(DelayTest, CrossMixSendsTheFeedbackToTheOtherSide)
{
    struct Case {
        float crossMix;
        bool secondEchoLeft;
    };
    for (const Case& c : {Case{0.0f, true}, Case{100.0f, false}}) {
        Fixture f;
        f.SetEnum(Delay::kDelayMode, Delay::kDigital);
        f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
        f.Set(Delay::kDelayTimeLocked, 10.0f); // both sides, 441 samples
        f.Set(Delay::kFeedbackPercentL, 50.0f);
        f.Set(Delay::kFeedbackPercentR, 50.0f);
        f.Set(Delay::kCrossMix, c.crossMix);
        const Channels out = f.Impulse(1000, true, false);
        EXPECT_NEAR(out[0][441], 1.0f, 1e-6f);
        // The feedback re-enters one frame after the echo it comes from.
        EXPECT_NEAR(out[c.secondEchoLeft ? 0 : 1][883], 0.5f, 1e-6f) << c.crossMix;
        EXPECT_EQ(out[c.secondEchoLeft ? 1 : 0][883], 0.0f) << c.crossMix;
    }
}

// A ramp through the line reads back as n - delay; during the crossfade the two read
// positions mix linearly, reaching the new one after 128 samples.
TEST(DelayTest, DigitalTimeChangesCrossfadeOverOneHundredTwentyEightSamples)
{
    Fixture f;
    f.SetEnum(Delay::kDelayMode, Delay::kDigital);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
    f.Set(Delay::kFeedbackPercentL, 0.0f);
    f.Set(Delay::kDelayTimeL, 1.0f); // 44 samples
    auto ramp = [](std::size_t from, std::size_t count) {
        Channels x(2, std::vector<float>(count));
        for (std::size_t i = 0; i < count; ++i)
            x[0][i] = float(from + i);
        return x;
    };
    Channels before = ramp(0, 320);
    RunBlocks(f.delay, before, 32);
    EXPECT_EQ(before[0][319], 319.0f - 44.0f);
    f.Set(Delay::kDelayTimeL, 2.0f); // 88 samples
    Channels during = ramp(320, 256);
    RunBlocks(f.delay, during, 32);
    for (std::size_t k = 0; k < 256; ++k) {
        const double w = std::min(1.0, double(k + 1) / 128.0);
        const double expected = double(320 + k) - 44.0 - w * 44.0;
        ASSERT_NEAR(during[0][k], expected, 1e-3) << k;
    }
}

TEST(DelayTest, AnalogTimeChangesGlideAndOtherModesWaitAtTheTarget)
{
    Fixture f;
    f.Set(Delay::kDelayTimeL, 10.0f);
    Channels quiet(2, std::vector<float>(32, 0.0f));
    RunBlocks(f.delay, quiet, 32); // the first block clears the snap
    f.Set(Delay::kDelayTimeL, 20.0f);
    EXPECT_DOUBLE_EQ(f.delay.GetGlide(0), 441.0);
    Channels quarter(2, std::vector<float>(11025, 0.0f));
    RunBlocks(f.delay, quarter, 32);
    EXPECT_NEAR(f.delay.GetGlide(0), 882.0 - 441.0 * std::exp(-1.0), 0.5) << "one 250 ms time constant";

    Fixture g;
    g.SetEnum(Delay::kDelayMode, Delay::kDigital);
    RunBlocks(g.delay, quiet, 32);
    g.Set(Delay::kDelayTimeL, 30.0f);
    EXPECT_DOUBLE_EQ(g.delay.GetGlide(0), 1323.0) << "switching to analog starts at the set delay";
}

TEST(DelayTest, LoFiKeepsSixBitsAtFullDistortionAndSixteenAtNone)
{
    struct Case {
        float distortion;
        uint32_t mask;
    };
    for (const Case& c : {Case{1.0f, 0xFC000000u}, Case{0.0f, 0xFFFF0000u}}) {
        Fixture f;
        f.SetEnum(Delay::kDistortionMode, Delay::kShapeLoFi);
        f.Set(Delay::kDistortion, c.distortion);
        EXPECT_EQ(f.delay.GetLoFiMask(), c.mask);
        const float x = 0.123456789f;
        const auto m = uint32_t(std::trunc(double(x) * 2147483648.0)) & c.mask;
        EXPECT_EQ(f.delay.Shape(0, x), float(double(m) / 2147483648.0));
        EXPECT_EQ(f.delay.Shape(0, -x), -float(double(m) / 2147483648.0));
    }
}

TEST(DelayTest, ShapersByMode)
{
    Fixture f;
    f.SetBool(Delay::kEnableDistortionFilter, true);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
    EXPECT_EQ(f.delay.Shape(0, 0.7f), 0.7f) << "None ignores the filter";
    f.SetBool(Delay::kEnableDistortionFilter, false);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeAnalog);
    EXPECT_LT(f.delay.Shape(0, 0.5f), 0.0f) << "the analog curve inverts";
    EXPECT_GT(f.delay.Shape(0, -0.5f), 0.0f);
    EXPECT_EQ(f.delay.Shape(0, 0.00005f), 0.0f);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeTube);
    EXPECT_FLOAT_EQ(f.delay.Shape(0, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(f.delay.Shape(0, -1.0f), -0.5f);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeTape);
    EXPECT_FLOAT_EQ(f.delay.Shape(0, 1.0f), 1.0f) << "the normaliser maps full scale onto itself";

    // The soft limiter: identity inside +-0.95, 0.975 beyond +-1, continuous at 0.95.
    EXPECT_EQ(Delay::SoftLimit(0.5f), 0.5f);
    EXPECT_EQ(Delay::SoftLimit(1.5f), 0.975f);
    EXPECT_EQ(Delay::SoftLimit(-1.5f), -0.975f);
    EXPECT_FLOAT_EQ(Delay::SoftLimit(0.95f), 0.95f);
    EXPECT_NEAR(Delay::SoftLimit(1.0f), 0.975f, 1e-6f);
    EXPECT_FLOAT_EQ(Delay::SoftLimit(-0.97f), -Delay::SoftLimit(0.97f));
}

TEST(DelayTest, HoldRepeatsTheLastTwoHundredMilliseconds)
{
    Fixture f;
    f.SetEnum(Delay::kDelayMode, Delay::kDigital);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
    f.Set(Delay::kDelayTimeLocked, 1.0f);
    f.Set(Delay::kFeedbackPercentL, 0.0f);
    f.Set(Delay::kFeedbackPercentR, 0.0f);
    const uint32_t length = f.delay.GetHoldLength();
    EXPECT_EQ(length, 8820u);
    Channels ramp(2, std::vector<float>(length * 2));
    for (std::size_t i = 0; i < ramp[0].size(); ++i)
        ramp[0][i] = ramp[1][i] = float(i % 1000) / 1000.0f;
    RunBlocks(f.delay, ramp, 32);
    const std::vector<float> last(ramp[0].end() - length, ramp[0].end());
    f.SetBool(Delay::kHold, true);
    Channels held(2, std::vector<float>(length * 2, 0.9f));
    RunBlocks(f.delay, held, 32);
    for (std::size_t i = 0; i < held[0].size(); ++i)
        ASSERT_EQ(held[0][i], last[i % length]) << i;
}

TEST(DelayTest, BypassPassesAudioAndClearsTheLines)
{
    Fixture f;
    Channels first(2, std::vector<float>(1000, 0.5f));
    RunBlocks(f.delay, first, 32);
    f.SetBool(Delay::kBypass, true);
    Channels through(2, std::vector<float>(64, 0.25f));
    RunBlocks(f.delay, through, 32);
    EXPECT_EQ(through, Channels(2, std::vector<float>(64, 0.25f)));
    f.SetBool(Delay::kBypass, false);
    Channels silence(2, std::vector<float>(20000, 0.0f));
    RunBlocks(f.delay, silence, 32);
    EXPECT_EQ(Energy(silence[0]) + Energy(silence[1]), 0.0) << "nothing left of the first input";
}

TEST(DelayTest, InvertFlipsOnlyTheRightWet)
{
    auto run = [](bool invert) {
        Fixture f;
        f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
        f.Set(Delay::kMix, 50.0f);
        f.Set(Delay::kPanL, 0.0f);
        f.Set(Delay::kDelayTimeLocked, 1.0f);
        f.SetBool(Delay::kInvert, invert);
        Channels x(2, std::vector<float>(200, 0.0f));
        x[0][0] = 1.0f;
        x[1][0] = 1.0f;
        RunBlocks(f.delay, x, 32);
        return x;
    };
    const Channels plain = run(false);
    const Channels inverted = run(true);
    EXPECT_EQ(plain[0], inverted[0]);
    EXPECT_EQ(inverted[1][0], plain[1][0]) << "the dry right is not inverted";
    for (std::size_t i = 1; i < 200; ++i)
        EXPECT_EQ(inverted[1][i], -plain[1][i]) << i;
}

TEST(DelayTest, TheFiltersAtTheirEndsPassAndLeaveTheLimiterOff)
{
    // Q above 1.2 switches the limiter on only where the section filters.
    Fixture f;
    f.SetEnum(Delay::kDelayMode, Delay::kDigital);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
    f.Set(Delay::kDelayTimeLocked, 1.0f);
    f.Set(Delay::kFeedbackPercentL, 0.0f);
    f.Set(Delay::kFeedbackPercentR, 0.0f);
    f.Set(Delay::kLowQ, 4.0f);
    f.Set(Delay::kHighQ, 4.0f);
    Channels loud(2, std::vector<float>(256, 1.5f));
    RunBlocks(f.delay, loud, 32);
    EXPECT_EQ(loud[0][255], 1.5f) << "identity sections, no limiter";
    f.Set(Delay::kLowCutoff, 21.0f);
    Channels limited(2, std::vector<float>(8192, 1.5f));
    RunBlocks(f.delay, limited, 32);
    EXPECT_LE(std::fabs(limited[0][100]), 0.975f);
}

TEST(DelayTest, LockedSettingsReachBothSides)
{
    Fixture f;
    f.Set(Delay::kDelayTimeLocked, 100.0f);
    EXPECT_EQ(f.delay.GetDigitalDelay(0), 4410u);
    EXPECT_EQ(f.delay.GetDigitalDelay(1), 4410u);
    EXPECT_DOUBLE_EQ(f.delay.GetGlide(1), 4410.0);
    EXPECT_EQ(f.delay.GetFractionalLineSize(), 176400u + 441u + 3u);
}

} // namespace
