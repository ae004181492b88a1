#include "vesk/timestretch/SimpleTransience.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using DSP::SimpleTransience;

constexpr double kRate = 44100.0;
constexpr int64_t kSettled = 4410;

// Noise whose level changes by the given factors at the given frames.
std::vector<float> SteppedNoise(size_t length, std::vector<std::pair<size_t, float>> steps, uint32_t seed = 4)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> normal(0.0f, 0.001f);
    std::vector<float> x(length);
    float gain = 1.0f;
    size_t next = 0;
    for (size_t i = 0; i < length; ++i) {
        while (next < steps.size() && steps[next].first == i)
            gain = steps[next++].second;
        x[i] = gain * normal(rng);
    }
    return x;
}

void Analyze(SimpleTransience& detector, const std::vector<float>& x, int block = 441)
{
    for (size_t done = 0; done < x.size(); done += size_t(block)) {
        const float* channels[1] = {x.data() + done};
        detector.Analyze(channels, int(std::min(x.size() - done, size_t(block))));
    }
}

TEST(SimpleTransience, SizesAt44100)
{
    SimpleTransience detector;
    detector.Configure(1, kRate, 1024);
    EXPECT_EQ(detector.GetFFTSize(), 128);
    EXPECT_EQ(detector.GetHop(), 32);
    EXPECT_EQ(detector.GetTenMsHops(), 14);
    EXPECT_EQ(detector.GetHalfLength(), 9);
    EXPECT_EQ(detector.GetSpacing(), 55);
    EXPECT_EQ(detector.GetLatency(), (9 + 7) * 32 + 64);
}

TEST(SimpleTransience, SteadyToneGivesNone)
{
    SimpleTransience detector;
    detector.Configure(1, kRate, 1024);
    std::vector<float> tone(44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 1000.0 * double(i) / kRate));
    Analyze(detector, tone);
    // Past the start, where the averages rise from their start value.
    EXPECT_EQ(detector.FindTransient(4410, 44100).strength, 0.0f);
    EXPECT_LT(detector.GetOnset(), 0.1f);
}

TEST(SimpleTransience, StepIsPlacedBackByTheDetectorDelay)
{
    SimpleTransience detector;
    detector.Configure(1, kRate, 1024);
    const size_t step = 22050;
    Analyze(detector, SteppedNoise(44100, {{step, 100.0f}}));
    // The start is an onset too (the averages start from 0): look past it.
    const SimpleTransience::Transient t = detector.FindTransient(kSettled, 44100);
    EXPECT_GE(t.strength, 0.5f);
    // f / 2 + a + M / (2u) - 1 = 17 hops behind the hop that reports it: at the step.
    EXPECT_NEAR(double(t.position), double(step), 2.0 * detector.GetHop());
    // Only one.
    EXPECT_EQ(detector.FindTransient(kSettled, t.position - 1).strength, 0.0f);
    EXPECT_EQ(detector.FindTransient(t.position + 1, 44100).strength, 0.0f);
}

TEST(SimpleTransience, ClickOutOfSilenceIsPlacedWhereItStarts)
{
    SimpleTransience detector;
    detector.Configure(1, kRate, 1024);
    std::vector<float> x(22050, 0.0f);
    x[11025] = 0.9f;
    Analyze(detector, x);
    const SimpleTransience::Transient t = detector.FindTransient(0, 22050);
    EXPECT_GE(t.strength, 0.1f);
    EXPECT_LE(double(t.position), 11025.0);
    EXPECT_GE(double(t.position), 11025.0 - detector.GetFFTSize() - detector.GetHop());
}

// The onset value of a click peaks sooner after it the stronger it is, so the delay of
// a step's peak would place it early by what depends on its strength: each is placed
// at its own hop.
TEST(SimpleTransience, AClickOverAToneIsPlacedAtItsHopWhateverItsStrength)
{
    for (const float strength : {0.7f, 0.1f, 0.02f})
        for (const size_t within : {0u, 13u, 31u}) {
            SimpleTransience detector;
            detector.Configure(1, kRate, 1024);
            std::vector<float> x(22050);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = 0.25f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / kRate));
            const size_t click = 11008 + within;
            x[click] += strength;
            Analyze(detector, x);
            const SimpleTransience::Transient t = detector.FindTransient(kSettled, 22050);
            EXPECT_GE(t.strength, 0.1f) << strength << " " << within;
            EXPECT_LE(double(t.position), double(click) + 1.0) << strength << " " << within;
            EXPECT_GE(double(t.position), double(click) - detector.GetHop()) << strength << " " << within;
        }
}

TEST(SimpleTransience, OnsetsCloserThanTheSpacingKeepTheStronger)
{
    SimpleTransience detector;
    detector.Configure(1, kRate, 1024);
    // A weak onset, then 20 ms later a much stronger one.
    const size_t first = 22050, second = first + 882;
    Analyze(detector, SteppedNoise(44100, {{first, 8.0f}, {second, 800.0f}}));
    const SimpleTransience::Transient t = detector.FindTransient(kSettled, 44100);
    EXPECT_NEAR(double(t.position), double(second), 3.0 * detector.GetHop());
    EXPECT_EQ(detector.FindTransient(kSettled, int64_t(second) - 10 * detector.GetHop()).strength, 0.0f);
}

// A note starts from a copy of a prepared detector: the copy must go on exactly as the
// original would, its rings' write places included. The two run apart first (other
// input, another hop count), then hear the same clicks over a tone.
TEST(SimpleTransience, ACopyGoesOnExactlyAsTheOriginal)
{
    SimpleTransience original, copy;
    original.Configure(1, kRate, 1024);
    copy.Configure(1, kRate, 1024);
    Analyze(original, SteppedNoise(30000, {{12000, 50.0f}}));
    Analyze(copy, SteppedNoise(17000, {{5000, 20.0f}}, 7));
    copy.CopyStateFrom(original);

    std::vector<float> x(44100);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.2f * float(std::sin(2.0 * std::numbers::pi * 330.0 * double(i) / kRate)) +
               (i % 3001 == 1500 ? 0.6f : 0.0f);
    int found = 0;
    for (size_t done = 0; done < x.size(); done += 441) {
        const float* channels[1] = {x.data() + done};
        original.Analyze(channels, 441);
        copy.Analyze(channels, 441);
        ASSERT_EQ(copy.GetHopCount(), original.GetHopCount());
        ASSERT_EQ(copy.GetOnset(), original.GetOnset()) << "at " << done;
        const int64_t end = 30000 + int64_t(done) + 441;
        const SimpleTransience::Transient a = original.FindTransient(end - 4410, end);
        const SimpleTransience::Transient b = copy.FindTransient(end - 4410, end);
        ASSERT_EQ(b.position, a.position) << "at " << done;
        ASSERT_EQ(b.strength, a.strength) << "at " << done;
        found += a.strength > 0.0f;
    }
    EXPECT_GT(found, 0); // the clicks were found, so their placing was compared
}

TEST(SimpleTransience, MonoAddsTheSecondChannel)
{
    // The onset is only in channel 1.
    SimpleTransience detector(true);
    detector.Configure(2, kRate, 1024);
    const std::vector<float> quiet = SteppedNoise(44100, {});
    const std::vector<float> loud = SteppedNoise(44100, {{22050, 100.0f}}, 9);
    for (size_t done = 0; done < quiet.size(); done += 441) {
        const float* channels[2] = {quiet.data() + done, loud.data() + done};
        detector.Analyze(channels, 441);
    }
    EXPECT_GE(detector.FindTransient(kSettled, 44100).strength, 0.5f);
}

// However the input is handed over, one frame or a whole history at a time, every hop
// sees the same spectra: the onsets and the transients found are the same to the bit.
// Two channels analysed apart, the second unlike the first.
TEST(SimpleTransience, CallSizesDoNotChangeTheOnsets)
{
    const size_t length = 30000;
    std::vector<float> left(length), right(length);
    for (size_t i = 0; i < length; ++i) {
        const double t = double(i) / kRate;
        left[i] = 0.2f * float(std::sin(2.0 * std::numbers::pi * 330.0 * t)) + (i % 2701 == 900 ? 0.6f : 0.0f);
        right[i] = (i > 14000 ? 0.3f : 0.01f) * float(std::sin(2.0 * std::numbers::pi * 2500.0 * t)) +
                   (i % 4003 == 2000 ? 0.5f : 0.0f);
    }
    const int history = 1024;
    // The onset of every hop, one frame at a time.
    SimpleTransience reference(false);
    reference.Configure(2, kRate, history);
    std::vector<float> onsets;
    for (size_t i = 0; i < length; ++i) {
        const float* channels[2] = {left.data() + i, right.data() + i};
        reference.Analyze(channels, 1);
        if (reference.GetHopCount() > int64_t(onsets.size()))
            onsets.push_back(reference.GetOnset());
    }
    for (int block : {32, 45, 441, history, 3000}) {
        SimpleTransience detector(false);
        detector.Configure(2, kRate, history);
        for (size_t done = 0; done < length; done += size_t(block)) {
            const int n = int(std::min(length - done, size_t(block)));
            const float* channels[2] = {left.data() + done, right.data() + done};
            detector.Analyze(channels, n);
            if (detector.GetHopCount() > 0)
                ASSERT_EQ(detector.GetOnset(), onsets[size_t(detector.GetHopCount() - 1)])
                    << "blocks of " << block << ", hop " << detector.GetHopCount();
        }
        ASSERT_EQ(detector.GetHopCount(), reference.GetHopCount()) << "blocks of " << block;
        int found = 0;
        for (int64_t from = 0; from < int64_t(length); from += 700) {
            const SimpleTransience::Transient a = reference.FindTransient(from, from + 700);
            const SimpleTransience::Transient b = detector.FindTransient(from, from + 700);
            EXPECT_EQ(b.position, a.position) << "blocks of " << block << ", from " << from;
            EXPECT_EQ(b.strength, a.strength) << "blocks of " << block << ", from " << from;
            found += a.strength > 0.0f;
        }
        EXPECT_GT(found, 3) << "blocks of " << block; // transients were compared
    }
}

} // namespace
