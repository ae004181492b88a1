#include "vesk/effects/ChorusEffect.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using DSP::ChorusEffect::ChorusEffect;
using namespace EffectTest;

constexpr float kRate = 48000.0f;

std::vector<float> Noise(std::size_t frames, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> out(frames);
    for (float& v : out)
        v = uniform(random);
    return out;
}

// The lag (samples, in [lo, hi]) at which wet best matches the input over [from, from + n).
int BestLag(const std::vector<float>& wet, const std::vector<float>& input, std::size_t from, std::size_t n, int lo,
            int hi)
{
    int best = lo;
    double bestSum = -1e300;
    for (int lag = lo; lag <= hi; ++lag) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + n; ++i)
            sum += double(wet[i]) * double(input[i - std::size_t(lag)]);
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

TEST(ChorusEffectTest, DelaySweepsDelayPlusMinusDepthWithTheRatePeriodInAntiPhase)
{
    Host host;
    ChorusEffect element(&host, kRate, 1);
    element.SetFloatParamValue(kProcessing, 0, 20.0f);  // Delay, ms
    element.SetFloatParamValue(kProcessing, 1, 100.0f); // Depth: 3 ms
    element.SetFloatParamValue(kProcessing, 2, 0.5f);   // Rate, Hz
    element.SetFloatParamValue(kProcessing, 3, 100.0f); // Width: anti-phase
    const std::size_t frames = 2 * 48000; // one period
    const std::vector<float> input = Noise(frames, 7);
    Channels channels{input, input};
    RunBlocks(element, channels, 32);

    double lowest[2] = {1e9, 1e9};
    double highest[2] = {-1e9, -1e9};
    for (std::size_t from = 2048; from + 512 <= frames; from += 2000) {
        const double centre = double(from) + 256.0;
        const double expected = 20.0 + 3.0 * std::sin(2.0 * std::numbers::pi * 0.5 * centre / kRate);
        for (int c = 0; c < 2; ++c) {
            std::vector<float> wet(frames);
            for (std::size_t i = 0; i < frames; ++i)
                wet[i] = 2.0f * channels[c][i] - input[i];
            const double ms = BestLag(wet, input, from, 512, 14 * 48, 26 * 48) / 48.0;
            const double want = c == 0 ? expected : 40.0 - expected;
            EXPECT_NEAR(ms, want, 0.25) << "channel " << c << " at " << from;
            lowest[c] = std::min(lowest[c], ms);
            highest[c] = std::max(highest[c], ms);
        }
    }
    for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(lowest[c], 17.0, 0.3);
        EXPECT_NEAR(highest[c], 23.0, 0.3);
    }
    EXPECT_EQ(element.GetRingLength(), 3840u); // 80 ms
}

TEST(ChorusEffectTest, WithoutDepthAndFeedbackTheOutputAveragesInputAndDelayedInput)
{
    Host host;
    ChorusEffect element(&host, kRate, 0);
    element.SetFloatParamValue(kProcessing, 0, 10.0f);
    element.SetFloatParamValue(kProcessing, 1, 0.0f);
    Channels channels{std::vector<float>(1024, 0.0f)};
    channels[0][3] = 1.0f;
    RunBlocks(element, channels, 32);
    for (std::size_t i = 0; i < channels[0].size(); ++i) {
        const float expected = i == 3 || i == 483 ? 0.5f : 0.0f;
        EXPECT_NEAR(channels[0][i], expected, 1e-4) << i;
    }
}

TEST(ChorusEffectTest, NegativeFeedbackInvertsTheRecirculatedSignal)
{
    Host host;
    ChorusEffect element(&host, kRate, 0);
    element.SetFloatParamValue(kProcessing, 0, 10.0f);
    element.SetFloatParamValue(kProcessing, 1, 0.0f);
    element.SetFloatParamValue(kProcessing, 4, -99.0f);
    Channels channels{std::vector<float>(1024, 0.0f)};
    channels[0][0] = 1.0f;
    RunBlocks(element, channels, 32);
    // The ring takes the input plus the previous output x feedback: -0.99 x 0.5 is written
    // at frame 1 and heard 480 frames later, halved by the mix.
    EXPECT_NEAR(channels[0][0], 0.5f, 1e-6);
    EXPECT_NEAR(channels[0][480], 0.5f, 1e-4);
    EXPECT_NEAR(channels[0][481], 0.5f * (-0.99f * 0.5f), 1e-4);
}

TEST(ChorusEffectTest, MoreThanTwoChannelsOrBypassPassUnchanged)
{
    for (const bool bypass : {false, true}) {
        Host host;
        ChorusEffect element(&host, kRate, bypass ? 1 : 2);
        element.SetBoolParamValue(kProcessing, 5, bypass);
        const uint32_t count = element.GetChannelCount();
        Channels channels(count, Noise(2048, 3));
        const Channels before = channels;
        RunBlocks(element, channels, 32);
        EXPECT_EQ(channels, before) << "bypass " << bypass;
    }
}

TEST(ChorusEffectTest, RateSetsTheOscillatorStep)
{
    Host host;
    ChorusEffect element(&host, kRate, 1);
    element.SetFloatParamValue(kProcessing, 2, 5.0f);
    EXPECT_DOUBLE_EQ(element.GetLfoIncrement(), 2.0 * std::sin(std::numbers::pi * 5.0 / 48000.0));
}

} // namespace
