#include "vesk/effects/NonHLVMaximizer.h"
#include "vesk/meter/MeterSubscriberSentry.h"

#include "dsp/blocks/Resampler.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

using DSP::Shared::NonHLVMaximizer::NonHLVMaximizer;
using namespace EffectTest;

constexpr float kRate = 44100.0f;

struct Limiter {
    Host host;
    NonHLVMaximizer element;

    explicit Limiter(uint32_t mode, float threshold, float margin, bool zeroLatency = false, uint32_t format = 1)
        : element(&host, kRate, format, zeroLatency)
    {
        element.SetEnumParamValue(kProcessing, NonHLVMaximizer::kMode, mode);
        element.SetFloatParamValue(kProcessing, NonHLVMaximizer::kThreshold, threshold);
        element.SetFloatParamValue(kProcessing, NonHLVMaximizer::kMargin, margin);
    }
};

// Signals a sample-peak limiter finds hard: full-scale square bursts, a +12 dBFS sine at
// fs / 4 sampled 45 degrees off its peaks, lone clicks (loud ones and some just above the
// threshold), and loud noise.
std::vector<float> HardSignal(int kind)
{
    const std::size_t frames = 44100;
    std::vector<float> x(frames, 0.0f);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-4.0f, 4.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        switch (kind) {
        case 0: // 10 ms bursts every 50 ms, switching sign every 20 samples
            x[i] = (i % 2205) < 441 ? ((i / 20) % 2 ? 1.0f : -1.0f) : 0.0f;
            break;
        case 1:
            x[i] = float(3.981071705534973 * std::sin(std::numbers::pi / 2.0 * double(i) + std::numbers::pi / 4.0));
            break;
        case 2:
            x[i] = i % 3001 == 1000 ? (i % 2 ? 1.0f : -1.0f) : 0.001f * uniform(random);
            break;
        case 3: // clicks only just above the threshold: the envelope falls below it first
            x[i] = i % 3001 == 1000 ? 0.4f : 0.0f;
            break;
        default:
            x[i] = uniform(random);
            break;
        }
    }
    return x;
}

double OversampledPeak(const std::vector<float>& x)
{
    DSP::Resampler interpolator(4);
    interpolator.Design(16, 1, 1, false);
    double peak = 0.0;
    for (std::size_t i = 64; i + 64 < x.size(); ++i) {
        for (int k = 0; k < 4; ++k)
            peak = std::max(peak, double(std::fabs(interpolator.Interpolate(x.data(), int(x.size()), i + k / 4.0))));
    }
    return peak;
}

TEST(NonHLVMaximizerTest, HardModeHoldsSamplePeaksAtTheMargin)
{
    const char* names[] = {"square bursts", "+12 dBFS sine at fs/4", "clicks", "small clicks", "loud noise"};
    // Within 0.01 dB: the small clicks overshot by 0.05 dB while the look-ahead entries were
    // left unread once the envelope had fallen below the threshold.
    const double ceiling = std::pow(10.0, (-0.3 + 0.01) / 20.0);
    for (int kind = 0; kind < 5; ++kind) {
        SCOPED_TRACE(names[kind]);
        Limiter limiter(NonHLVMaximizer::kHard, -10.0f, -0.3f);
        const std::vector<float> input = HardSignal(kind);
        Channels channels{input, input};
        RunBlocks(limiter.element, channels, 32);
        double peak = 0.0;
        for (const auto& channel : channels) {
            for (float v : channel)
                peak = std::max(peak, double(std::fabs(v)));
        }
        EXPECT_LE(peak, ceiling);
        EXPECT_GT(peak, std::pow(10.0, -1.0 / 20.0)); // it limits, it does not mute
        std::printf("%s: sample peak %.3f dBFS, 4x oversampled peak %.3f dBFS\n", names[kind], Db(peak),
                    Db(OversampledPeak(channels[0])));
    }
}

TEST(NonHLVMaximizerTest, AnImpulseComesOutAfterTheLatency)
{
    for (const bool zero : {false, true}) {
        Limiter limiter(NonHLVMaximizer::kHard, 0.0f, 0.0f, zero);
        EXPECT_EQ(limiter.element.GetLatency(0), zero ? 0 : 199);
        Channels channels(2, std::vector<float>(1024, 0.0f));
        channels[0][5] = channels[1][5] = 0.5f;
        RunBlocks(limiter.element, channels, 32);
        const std::size_t at = zero ? 5 : 5 + 199;
        for (std::size_t i = 0; i < 1024; ++i)
            ASSERT_EQ(channels[0][i], i == at ? 0.5f : 0.0f) << i << " zero latency " << zero;
    }
    EXPECT_EQ(Limiter(NonHLVMaximizer::kHard, 0.0f, 0.0f).element.GetLookAhead(), 200u);
}

// Above the threshold the static curve rises by 1 dB per 20 dB of input.
TEST(NonHLVMaximizerTest, SoftModeCompressesTwentyToOne)
{
    const double threshold = -10.0;
    const double margin = -0.3;
    for (const double inDb : {-8.0, -4.0, 0.0, 6.0, 12.0}) {
        Limiter limiter(NonHLVMaximizer::kSoft, float(threshold), float(margin), false, 0);
        Channels channels{std::vector<float>(44100, float(std::pow(10.0, inDb / 20.0)))};
        RunBlocks(limiter.element, channels, 32);
        const double outDb = Db(channels[0].back());
        const double expected = threshold + (inDb - threshold) / 20.0 + (margin - threshold);
        EXPECT_NEAR(outDb, expected, 0.2) << inDb;
    }
}

TEST(NonHLVMaximizerTest, StereoLinkGivesBothChannelsTheSameGain)
{
    Limiter limiter(NonHLVMaximizer::kHard, -10.0f, 0.0f);
    Channels channels{HardSignal(4), std::vector<float>(44100, 0.01f)};
    RunBlocks(limiter.element, channels, 32);
    EXPECT_EQ(limiter.element.GetGain(0), limiter.element.GetGain(1));
    EXPECT_LT(limiter.element.GetGain(1), 0.9f);
}

TEST(NonHLVMaximizerTest, ModeChangeResetsGainsAndLookAhead)
{
    Limiter limiter(NonHLVMaximizer::kHard, -10.0f, 0.0f);
    Channels channels{HardSignal(4), HardSignal(4)};
    RunBlocks(limiter.element, channels, 32);
    ASSERT_LT(limiter.element.GetGain(0), 0.9f);
    limiter.element.SetEnumParamValue(kProcessing, NonHLVMaximizer::kMode, NonHLVMaximizer::kSoft);
    EXPECT_EQ(limiter.element.GetGain(0), 1.0f);
    Channels silence(2, std::vector<float>(256, 0.0f));
    RunBlocks(limiter.element, silence, 32);
    for (float v : silence[0])
        ASSERT_EQ(v, 0.0f);
}

TEST(NonHLVMaximizerTest, ParametersSetTheirCoefficients)
{
    Limiter limiter(NonHLVMaximizer::kHard, 0.0f, -3.0f);
    EXPECT_NEAR(limiter.element.GetMakeupTarget(), 0.708f, 0.001f);
    EXPECT_FLOAT_EQ(limiter.element.GetAttackCoefficient(), float(std::exp(-1000.0 / 100.0 / 22050.0)));
    EXPECT_FLOAT_EQ(limiter.element.GetHardAttackCoefficient(), float(std::exp(-2.0 / 200.0)));
    limiter.element.SetFloatParamValue(kProcessing, NonHLVMaximizer::kThreshold, -10.0f);
    EXPECT_NEAR(limiter.element.GetMakeupTarget(), std::pow(10.0, 7.0 / 20.0), 1e-4);
    const auto& map = limiter.element.GetParamMap();
    EXPECT_EQ(limiter.element.GetParamInfo(String("Zero Latency")).persistence,
              DSP::ElementParamAttributes::kStoredInConfig);
    EXPECT_EQ(limiter.element.GetParamInfo(String("Threshold")).hostKind, 12);
    EXPECT_EQ(limiter.element.GetParamInfo(String("Margin")).hostKind, 7);
    EXPECT_EQ(limiter.element.GetParamInfo(String("Release")).hostKind, 20);
    EXPECT_EQ(map.size(), 8u);
}

TEST(NonHLVMaximizerTest, StreamsAreRegisteredByName)
{
    Limiter limiter(NonHLVMaximizer::kHard, 0.0f, 0.0f);
    const DSP::MeterDelegateMap streams = limiter.element.GetMeterDelegates();
    const char* names[] = {NonHLVMaximizer::kTraceStream, NonHLVMaximizer::kLevelStream,
                           NonHLVMaximizer::kLevelPeakStream, NonHLVMaximizer::kGainStream,
                           NonHLVMaximizer::kGainPeakStream};
    ASSERT_EQ(streams.size(), 5u);
    for (const char* name : names)
        EXPECT_EQ(streams.count(String(name)), 1u) << name;
    auto trace = std::dynamic_pointer_cast<DSP::Meter::MeterResultDelegate<DSP::Meter::TraceResult>>(
        streams.at(String(NonHLVMaximizer::kTraceStream)));
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->GetPublishDivisor(), 50u);
    EXPECT_EQ(trace->GetManager().GetCount(), 4096u);
    EXPECT_EQ(DSP::Meter::TraceResult().GetSize(), 48u);
    EXPECT_EQ(DSP::Meter::SingleValueResult().GetSize(), 56u);
}

// A trace subscriber gets one result per 50 samples, stamped at its sample, with
// framesPerResult 50; every value stream one per sample.
TEST(NonHLVMaximizerTest, SubscribedStreamsPublishAtTheirDivisor)
{
    using DSP::Meter::MeterResultDelegate;
    Limiter limiter(NonHLVMaximizer::kHard, -10.0f, 0.0f);
    const DSP::MeterDelegateMap streams = limiter.element.GetMeterDelegates();
    auto* trace = dynamic_cast<MeterResultDelegate<DSP::Meter::TraceResult>*>(
        streams.at(String(NonHLVMaximizer::kTraceStream)).get());
    auto* level = dynamic_cast<MeterResultDelegate<DSP::Meter::SingleValueResult>*>(
        streams.at(String(NonHLVMaximizer::kLevelPeakStream)).get());
    ASSERT_TRUE(trace && level);
    std::vector<DSP::Meter::TraceResult> traced;
    std::vector<float> levels;
    trace->GetResultsSignal().connect([&](auto*, const auto& batch) {
        for (const auto* r : batch)
            traced.push_back(*r);
    });
    level->GetResultsSignal().connect([&](auto*, const auto& batch) {
        for (const auto* r : batch)
            levels.push_back(r->value);
    });
    {
        auto traceSentry = DSP::Meter::MeterSubscriberSentry<DSP::Meter::TraceResult>::Create(trace);
        auto levelSentry = DSP::Meter::MeterSubscriberSentry<DSP::Meter::SingleValueResult>::Create(level);
        Channels channels(2, std::vector<float>(500, 0.5f));
        RunBlocks(limiter.element, channels, 100);
        limiter.element.ServiceUICommands();
        limiter.element.ProcessMainBus(0, nullptr);
        limiter.element.ServiceUICommands();
    }
    ASSERT_EQ(traced.size(), 10u);
    for (size_t i = 0; i < traced.size(); ++i) {
        EXPECT_EQ(traced[i].framesPerResult, 50u);
        // The reference host counts no stream position: the stamp is the sample's index in its block.
        EXPECT_EQ(traced[i].position, (49 + 50 * i) % 100) << i;
    }
    ASSERT_EQ(levels.size(), 500u);
    EXPECT_FLOAT_EQ(levels.back(), 0.5f);
}

// The meters follow channel 0: the level follower holds the peak, the gain follower the
// deepest reduction.
TEST(NonHLVMaximizerTest, MeterFollowersTrackLevelAndGain)
{
    Limiter limiter(NonHLVMaximizer::kHard, -10.0f, 0.0f);
    Channels channels{HardSignal(0), HardSignal(0)};
    RunBlocks(limiter.element, channels, 32);
    EXPECT_FLOAT_EQ(limiter.element.GetLevelFollower().value, 1.0f);
    EXPECT_LT(limiter.element.GetGainFollower().value, 0.35f);
}

} // namespace
