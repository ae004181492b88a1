/*
 * Feeds sines, constants and impulses to DCBlockerBank and compares what comes out with the bank's
 * coefficients and with values worked out by hand. The corner test reaches its answer by two
 * routes, one measuring processed samples and one evaluating the transfer function. Other tests
 * cover the fallback pole, the smoothers' starting state, the source of the channel buffers,
 * Reset, and the absence of allocations and locks. Process works in place, so results are read
 * from the same vectors that were passed in.
 */
#include "dsp/blocks/DCBlockerBank.h"

#include <cstddef> // before the probe, which uses std::max_align_t

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using DSP::DCBlockerBank;

// Settled peak of a sine of hz through channel 0, in dB.
double MeasuredGainDb(DCBlockerBank& bank, double hz)
{
    const double rate = bank.GetSampleRate();
    const size_t n = size_t(rate * 3.0);
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = float(std::sin(2.0 * std::numbers::pi * hz / rate * double(i)));
    std::vector<float> other(n, 0.0f);
    // The second channel carries silence just to give a two-channel bank a valid pointer for each
    // channel.
    float* channels[2] = {x.data(), other.data()};
    bank.Process(uint32_t(n), channels);
    double peak = 0.0;
    // Of the three seconds processed, only the last is searched for its peak, so the start-up
    // transient has died away.
    for (size_t i = n - size_t(rate); i < n; ++i)
        peak = std::max(peak, double(std::fabs(x[i])));
    return 20.0 * std::log10(peak);
}

// Evaluates (c0 + c1 z^-1) / (c2 + c3 z^-1) on the unit circle, so the numerator pair must come
// first in c.
double ResponseDb(const std::vector<double>& c, double hz, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    return 20.0 * std::log10(std::abs((c[0] + c[1] * z1) / (c[2] + c[3] * z1)));
}

class DCBlockerCorner : public ::testing::TestWithParam<float> {};

TEST_P(DCBlockerCorner, Is3dBDownAt15Hz)
{
    DCBlockerBank bank(GetParam(), 2, 0, 5.0f, nullptr);
    // -3.0103 dB is 10 log10(1/2), the half-power point. The measured check below is looser
    // because it relies on a peak found among float samples.
    EXPECT_NEAR(ResponseDb(bank.GetFilter(1).GetCoefficients(), 15.0, GetParam()), -3.0103, 1e-3);
    EXPECT_NEAR(MeasuredGainDb(bank, 15.0), -3.0, 0.1);
    bank.Reset();
    EXPECT_NEAR(MeasuredGainDb(bank, 1000.0), 0.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Rates, DCBlockerCorner, ::testing::Values(22050.0f, 44100.0f, 48000.0f, 96000.0f));

TEST(DCBlockerBankTest, RemovesAConstantOffset)
{
    DCBlockerBank bank(44100.0f, 1, 0, 5.0f, nullptr);
    std::vector<float> x(44100, 0.5f);
    float* channels[1] = {x.data()};
    bank.Process(uint32_t(x.size()), channels);
    // With empty memory the first output is the input times (1 + pole) / 2. From then on the
    // offset shrinks by the factor pole per sample.
    EXPECT_NEAR(x.front(), 0.5f * float((1.0 + DCBlockerBank::PoleFor(44100.0f)) / 2.0), 1e-6);
    EXPECT_LT(std::fabs(x.back()), 1e-6f);
}

TEST(DCBlockerBankTest, RatesWithoutA15HzPoleUseTheFallback)
{
    // At a rate of 30, 15 Hz falls exactly on half the rate and still gets the fallback; 31 is
    // enough to get a real pole.
    for (float rate : {0.0f, 20.0f, 30.0f, -44100.0f, std::nanf("")})
        EXPECT_EQ(DCBlockerBank::PoleFor(rate), 0.995) << rate;
    EXPECT_NE(DCBlockerBank::PoleFor(31.0f), 0.995);
    DCBlockerBank bank(0.0f, 1, 0, 5.0f, nullptr);
    // The gain is (1 + 0.995) / 2 = 0.9975, applied with opposite signs so that the response at 0
    // Hz is zero.
    const std::vector<double> expected = {0.9975, -0.9975, 1.0, -0.995};
    EXPECT_EQ(bank.GetFilter(0).GetCoefficients(), expected);
}

struct SmootherCase {
    float rate;
    float ms;
    float coefficient;
};

class DCBlockerSmoothers : public ::testing::TestWithParam<SmootherCase> {};

TEST_P(DCBlockerSmoothers, StartAtOneAndZero)
{
    const SmootherCase c = GetParam();
    DCBlockerBank bank(c.rate, 2, 0, c.ms, nullptr);
    const DCBlockerBank::Smoother& first = bank.GetFirstSmoother();
    const DCBlockerBank::Smoother& second = bank.GetSecondSmoother();
    EXPECT_EQ(first.current, 1.0f);
    EXPECT_EQ(first.target, 1.0f);
    EXPECT_EQ(second.current, 0.0f);
    EXPECT_EQ(second.target, 0.0f);
    EXPECT_FLOAT_EQ(first.coefficient, c.coefficient);
    EXPECT_FLOAT_EQ(second.coefficient, c.coefficient);
    EXPECT_TRUE(first.firstUpdate);
}

// 5 ms at 44100 Hz is 220.5 samples, hence the exponent -1 / 220.5. A zero time or a zero rate
// gives a coefficient of 1.
INSTANTIATE_TEST_SUITE_P(Cases, DCBlockerSmoothers,
                         ::testing::Values(SmootherCase {44100.0f, 5.0f, float(1.0 - std::exp(-1.0 / 220.5))},
                                           SmootherCase {48000.0f, 0.0f, 1.0f}, SmootherCase {0.0f, 5.0f, 1.0f}));

TEST(DCBlockerBankTest, BuffersAreOwnOrTheOwners)
{
    DCBlockerBank none(44100.0f, 2, 0, 5.0f, nullptr);
    EXPECT_EQ(none.GetChannelBuffers()[0], nullptr);
    EXPECT_EQ(none.GetChannelBuffers()[1], nullptr);

    DCBlockerBank own(44100.0f, 2, 64, 5.0f, nullptr);
    for (int c = 0; c < 2; ++c) {
        ASSERT_NE(own.GetChannelBuffers()[c], nullptr);
        EXPECT_EQ(own.GetChannelBuffers()[c][63], 0.0f); // 64 frames, zeroed (ASan checks the size)
    }
    EXPECT_NE(own.GetChannelBuffers()[0], own.GetChannelBuffers()[1]);

    // Declared before the bank, so they outlive the pointers it holds to them.
    std::vector<float> a(8), b(8);
    float* external[2] = {a.data(), b.data()};
    DCBlockerBank theirs(44100.0f, 2, 8, 5.0f, external);
    EXPECT_EQ(theirs.GetChannelBuffers()[0], a.data());
    EXPECT_EQ(theirs.GetChannelBuffers()[1], b.data());
}

TEST(DCBlockerBankTest, ResetClearsTheFilterMemory)
{
    DCBlockerBank used(48000.0f, 1, 0, 5.0f, nullptr), fresh(48000.0f, 1, 0, 5.0f, nullptr);
    // A constant input leaves the filter with non-zero memory, which would show up in the
    // comparison if Reset missed any of it.
    std::vector<float> x(1000, 0.7f);
    float* channels[1] = {x.data()};
    used.Process(1000, channels);
    used.Reset();
    std::vector<float> a(64, 0.0f), b(64, 0.0f);
    a[3] = b[3] = 1.0f;
    float* pa[1] = {a.data()};
    float* pb[1] = {b.data()};
    used.Process(64, pa);
    fresh.Process(64, pb);
    EXPECT_EQ(a, b);
}

TEST(DCBlockerBankTest, ProcessAndResetAllocateNothing)
{
    DCBlockerBank bank(44100.0f, 2, 0, 5.0f, nullptr);
    std::vector<float> l(2048, 0.25f), r(2048, -0.25f);
    float* channels[2] = {l.data(), r.data()};
    {
        // The scope opens after the vectors are built and closes before the expectations, so that
        // only the bank's own calls are counted.
        RealTimeProbe::Scope scope;
        bank.Process(2048, channels);
        bank.Reset();
        bank.Process(32, channels);
    }
    EXPECT_EQ(RealTimeProbe::gAllocations, 0);
    EXPECT_EQ(RealTimeProbe::gBlockingLocks, 0);
}

} // namespace
