#include "dsp/blocks/Resampler.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using DSP::Resampler;

// One period of a few low partials over a ring of n samples, and its exact value anywhere.
struct PeriodicSignal {
    int n;
    double Value(double t) const
    {
        const double w = 2.0 * std::numbers::pi / n;
        return 0.25 + 0.5 * std::sin(3.0 * w * t) + 0.2 * std::cos(7.0 * w * t + 0.4);
    }
    std::vector<float> Samples() const
    {
        std::vector<float> x(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            x[size_t(i)] = float(Value(i));
        return x;
    }
};

TEST(ResamplerTest, KernelOfEightZeroCrossingsAtUnitRatio)
{
    Resampler r(8192);
    r.Design(8.0, 1.0, 1.0, false);
    EXPECT_EQ(r.GetKernelLength(), 131073);
    EXPECT_EQ(r.GetPhase(0).offset, 8);
    EXPECT_EQ(r.GetPhase(0).length, 17);
    EXPECT_EQ(r.GetPhase(8192).offset, 7);
    EXPECT_EQ(r.GetMinimumDelay(), 17 / 2 + 2);
    EXPECT_EQ(r.GetMinOffset(), 7);
    EXPECT_EQ(r.GetMaxLength(), 17);
    for (int p : {0, 1, 4096, 8191, 8192})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r.GetPhase(p).taps) % (4 * sizeof(float)),
                  reinterpret_cast<uintptr_t>(r.GetPhase(0).taps) % (4 * sizeof(float)));
    // Every phase passes DC: its taps sum to about 1.
    for (int p : {0, 100, 4096, 8192}) {
        double sum = 0.0;
        for (int k = 0; k < r.GetPhase(p).length; ++k)
            sum += r.GetPhase(p).taps[k];
        EXPECT_NEAR(sum, 1.0, 1e-4) << p;
    }
}

TEST(ResamplerTest, InterpolatesABandLimitedRingAnywhereOnIt)
{
    const PeriodicSignal signal {1024};
    const std::vector<float> x = signal.Samples();
    for (bool direct : {false, true}) {
        Resampler r(256);
        r.Design(8.0, 1.0, 1.0, direct);
        // Positions in the middle and within the kernel's reach of either end of the ring.
        for (double t : {0.0, 2.0, 2.3, 5.5, 511.125, 1017.9, 1022.7, 1023.99})
            EXPECT_NEAR(r.Interpolate(x.data(), 1024, t), signal.Value(t), 2e-4) << t << " direct " << direct;
    }
}

TEST(ResamplerTest, FractionWithinHalfAPhaseOfOneTakesTheLastPhase)
{
    Resampler r(8192);
    r.Design(8.0, 1.0, 1.0, false);
    const std::vector<float> x = DSPTest::Noise(64, 3);
    // Phase 8192 is phase 0 one sample later: the same taps over the same samples.
    EXPECT_EQ(r.Interpolate(x.data(), 64, 20.99995), r.Interpolate(x.data(), 64, 21.0));
    EXPECT_NE(r.Interpolate(x.data(), 64, 20.9999), r.Interpolate(x.data(), 64, 21.0));
}

TEST(ResamplerTest, LocateFloorsEveryPositionInItsBoundAndRefusesTheRest)
{
    // The whole sample at or below the position, for negative ones, ones a hair either side of
    // zero and ones one short of the bound; past the bound, or not finite, reads as nothing.
    constexpr int kPhases = 64;
    Resampler r(kPhases);
    r.Design(8.0, 1.0, 1.0, false);
    for (const double position : {0.0, -0.0, 0.25, 3.0, -3.0, -2.75, -0.5, 1e-300, -1e-300, 4503599627370495.5,
                                  -4503599627370495.5, 8999999999999999.0, -8999999999999999.0}) {
        const double whole = std::floor(position);
        const int p = std::min(int((position - whole) * kPhases + 0.5), kPhases);
        const Resampler::Phase& phase = r.GetPhase(p);
        const Resampler::Read read = r.Locate(position);
        EXPECT_EQ(read.start, (long long)whole - phase.offset) << position;
        ASSERT_EQ(read.length, phase.length) << position;
        for (int k = 0; k < std::min(phase.length, 16); ++k)
            EXPECT_EQ(read.taps[k], phase.taps[k]) << position << " tap " << k;
    }
    for (const double position : {9.0e15, -9.0e15, 1e300, std::nan(""), double(INFINITY), -double(INFINITY)})
        EXPECT_EQ(r.Locate(position).length, 0) << position;
}

TEST(ResamplerTest, ReadsAcrossTheEndOfARing)
{
    Resampler r(256);
    r.Design(8.0, 1.0, 1.0, false);
    // An impulse at the ring's last sample is heard 2 samples into the ring at distance 3.
    std::vector<float> ring(1024, 0.0f);
    ring[1023] = 1.0f;
    const Resampler::Phase& p = r.GetPhase(128);
    const float expected = p.taps[p.offset - 3];
    EXPECT_FLOAT_EQ(r.Interpolate(ring.data(), 1024, 2.5), expected);
    EXPECT_NE(expected, 0.0f);
}

TEST(ResamplerTest, RingShorterThanAPhaseWrapsOnEveryPass)
{
    // Five samples under a 16-tap phase: the taps go round the ring more than three times,
    // from a start before it and from one past it.
    Resampler r(8192);
    r.Design(8.0, 1.0, 1.0, false);
    const std::vector<float> ring = DSPTest::Noise(5, 4);
    for (const double position : {2.3, 13.71, -4.5}) {
        const Resampler::Read read = r.Locate(position);
        ASSERT_EQ(read.length, 16) << position;
        double expected = 0.0;
        for (int k = 0; k < read.length; ++k)
            expected += double(read.taps[k]) * ring[size_t(((read.start + k) % 5 + 5) % 5)];
        EXPECT_NEAR(r.Interpolate(ring.data(), 5, position), expected, 1e-6) << position;
    }
}

TEST(ResamplerTest, EveryPhaseReadsAllItsTaps)
{
    // Each phase read at its own fraction, with its last tap's sample so large that leaving
    // that tap out, or taking another phase's taps, shows. Widths of a whole number of lines
    // give some phases one tap past their line; others fit.
    for (const double zeroCrossings : {8.0, 5.5}) {
        Resampler r(64);
        r.Design(zeroCrossings, 1.0, 1.0, false);
        for (int p = 0; p <= 64; ++p) {
            const Resampler::Phase& phase = r.GetPhase(p);
            const double position = 40.0 + p / 64.0;
            std::vector<float> x = DSPTest::Noise(128, uint32_t(p));
            const size_t last = size_t(40 - phase.offset + phase.length - 1);
            x[last] = 1e6f;
            double expected = 0.0;
            for (int k = 0; k < phase.length; ++k)
                expected += double(phase.taps[k]) * x[size_t(40 - phase.offset + k)];
            EXPECT_NEAR(r.Interpolate(x.data(), 128, position), expected, 1e-6 * std::fabs(expected) + 1e-5)
                << zeroCrossings << " phase " << p;
            EXPECT_EQ(r.Locate(position).length, phase.length) << zeroCrossings << " phase " << p;
        }
    }
}

TEST(ResamplerTest, EveryPhaseStartsOnACacheLine)
{
    // A 16-tap phase is one line to fetch, so a reader a run ahead asks for one line per read.
    for (const int phases : {256, 8192}) {
        Resampler r(phases);
        r.Design(8.0, 1.0, 1.0, false);
        for (int p = 0; p <= phases; ++p)
            ASSERT_EQ(reinterpret_cast<uintptr_t>(r.GetPhase(p).taps) % 64, 0u) << phases << " phase " << p;
    }
}

TEST(ResamplerTest, DesignWithoutARateLeavesThePhases)
{
    Resampler r(256);
    const std::vector<float> x = DSPTest::Noise(128, 9);
    EXPECT_EQ(r.Interpolate(x.data(), 128, 10.5), 0.0f);
    r.Design(8.0, 1.0, 1.0, false);
    const float before = r.Interpolate(x.data(), 128, 10.5);
    r.Design(8.0, 1.0, 0.0, false);
    r.Design(0.0, 1.0, 1.0, false);
    r.Design(8.0, -1.0, 1.0, false);
    EXPECT_EQ(r.Interpolate(x.data(), 128, 10.5), before);
    EXPECT_EQ(r.GetKernelLength(), 4097);
    EXPECT_EQ(r.Interpolate(x.data(), 128, std::nan("")), 0.0f);
    EXPECT_EQ(r.Interpolate(x.data(), 128, INFINITY), 0.0f);
}

TEST(ResamplerTest, RatioAboveOneLowersTheCutOffToTheOutputRate)
{
    // A clip at twice the engine's rate: partials above the engine's Nyquist are removed.
    struct Case {
        double cyclesPerInputSample;
        double expectedGain;
        double tolerance;
    };
    for (bool direct : {false, true}) {
        Resampler r(256);
        r.Design(8.0, 2.0, 1.0, direct);
        EXPECT_EQ(r.GetKernelLength(), 8193);
        for (const Case& c : {Case {0.05, 1.0, 1e-3}, Case {0.4, 0.0, 1e-3}}) {
            const int n = 1000;
            std::vector<float> x(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                x[size_t(i)] = float(std::sin(2.0 * std::numbers::pi * c.cyclesPerInputSample * i));
            double peak = 0.0;
            for (double t = 400.0; t < 600.0; t += 0.37)
                peak = std::max(peak, double(std::fabs(r.Interpolate(x.data(), n, t))));
            EXPECT_NEAR(peak, c.expectedGain, c.tolerance + 0.003) << c.cyclesPerInputSample;
        }
    }
}

TEST(ResamplerTest, DotProductOverEveryTailLength)
{
    const std::vector<float> a = DSPTest::Noise(40, 1), b = DSPTest::Noise(40, 2);
    for (int count = 0; count <= 40; ++count) {
        double expected = 0.0;
        for (int i = 0; i < count; ++i)
            expected += double(a[size_t(i)]) * b[size_t(i)];
        EXPECT_NEAR(Resampler::DotProduct(count, a.data(), b.data()), expected, 1e-5) << count;
    }
}

} // namespace
