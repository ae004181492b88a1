/*
 * Checks Correlator against sums worked out directly in double precision. DirectLag computes one
 * lag from the definition and Norm looks up the correlator's own factor for that lag; their
 * product is the expected output of the auto and cross forms, while the magnitude form is compared
 * with a cosine sum over a direct DFT. Window, norms and transform size are read from the
 * correlator under test, so Init has to run before either helper is used.
 */
#include "dsp/blocks/Correlator.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using DSP::Correlator;
using DSPTest::Noise;

// The expected sizes fit the smallest power of two that holds length + second, with a second of -1
// counting as length again: 3 + 3 = 6 gives 8, 512 + 100 = 612 gives 1024, 300 + 0 gives 512.
struct SizeCase {
    int length;
    int second;
    int size;
};

class CorrelatorSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CorrelatorSize, TransformHoldsBothLengths)
{
    const SizeCase c = GetParam();
    Correlator k;
    k.Init(c.length, c.second, false);
    EXPECT_EQ(k.GetTransformSize(), c.size);
    EXPECT_EQ(k.GetBinCount(), c.size / 2 + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CorrelatorSize,
                         ::testing::Values(SizeCase {1024, -1, 2048}, SizeCase {3, -1, 8}, SizeCase {512, 100, 1024},
                                           SizeCase {300, 0, 512}));

// (M / 2) x sum of a[i + t] b[i] over the frame, windowed as the correlator does.
double DirectLag(const std::vector<float>& a, const std::vector<float>& b, int t, const Correlator& k, bool window)
{
    const int n = int(a.size());
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const int j = i + t;
        if (j < 0 || j >= n)
            continue;
        const double w1 = window ? k.GetWindow()[j] : 1.0, w2 = window ? k.GetWindow()[i] : 1.0;
        sum += double(a[size_t(j)]) * w1 * double(b[size_t(i)]) * w2;
    }
    // In a real signal's spectrum bins 0 and M / 2 occur once and the others in conjugate pairs,
    // so summing half the spectrum with those two bins halved yields M / 2 times the plain lag
    // sum.
    return sum * k.GetTransformSize() / 2;
}

double Norm(const Correlator& k, int lag)
{
    // The table is centred on index L: lag 0 reads entry L and lag -3 reads entry L - 3.
    return k.GetLagNorms()[k.GetFrameLength() + lag];
}

TEST(Correlator, WindowedOnesTimesTheNormsAreOne)
{
    for (int length : {16, 100, 512}) {
        Correlator k;
        k.Init(length);
        std::vector<float> ones(size_t(length), 1.0f), out(static_cast<size_t>(length));
        k.AutoCorrelate(ones.data(), out.data());
        // Past about 3L / 4 the window's overlap drowns in float rounding.
        for (int t = 0; t < length * 3 / 4; ++t)
            ASSERT_NEAR(out[size_t(t)], 1.0, 1e-3) << length << " lag " << t;
    }
}

TEST(Correlator, AutoFormsEqualDirectSums)
{
    const int length = 256;
    Correlator k;
    k.Init(length);
    const std::vector<float> x = Noise(size_t(length), 7);
    std::vector<float> out(static_cast<size_t>(length));
    k.AutoCorrelate(x.data(), out.data(), 100);
    for (int t = 0; t <= 100; ++t) {
        const double expected = DirectLag(x, x, t, k, true) * Norm(k, t);
        // The tolerance is scaled by lag 0, because noise can correlate to almost nothing at other
        // lags and a relative bound there would be too strict.
        EXPECT_NEAR(out[size_t(t)], expected, 1e-4 * std::fabs(DirectLag(x, x, 0, k, true) * Norm(k, 0))) << t;
    }
}

TEST(Correlator, MagnitudeFormIsTheCosineTransformOfTheMagnitudes)
{
    const int length = 48;
    Correlator k;
    k.Init(length);
    const int m = k.GetTransformSize();
    const std::vector<float> x = Noise(size_t(length), 5);
    // The windowed, zero-padded frame's magnitudes by the DFT's definition.
    std::vector<float> padded(size_t(m), 0.0f);
    for (int i = 0; i < length; ++i)
        padded[size_t(i)] = x[size_t(i)] * k.GetWindow()[i];
    const auto bins = DSPTest::DirectDft(padded.data(), size_t(m));
    std::vector<float> out(static_cast<size_t>(length)), plain(static_cast<size_t>(length));
    k.MagnitudeCorrelate(x.data(), out.data(), -1, -1, true, true);
    k.MagnitudeCorrelate(x.data(), plain.data(), -1, -1, true, false);
    for (int t = 0; t < length; ++t) {
        // At bin M / 2 the cosine is cos(pi t), which is just the sign +1 for even lags and -1 for
        // odd ones.
        double expected = (std::abs(bins[0]) + (t % 2 ? -1.0 : 1.0) * std::abs(bins[size_t(m / 2)])) / 2;
        for (int b = 1; b < m / 2; ++b)
            expected += std::abs(bins[size_t(b)]) * std::cos(std::numbers::pi * b * t / (m / 2));
        EXPECT_NEAR(plain[size_t(t)], expected, 1e-4 * std::abs(bins[0]) + 1e-4) << t;
        EXPECT_NEAR(out[size_t(t)], expected * Norm(k, t), 1e-3 * std::fabs(expected * Norm(k, t)) + 1e-3) << t;
    }
}

TEST(Correlator, CrossFormEqualsDirectSumsAndFindsAShift)
{
    const int length = 256, shift = 13;
    Correlator k;
    k.Init(length, -1, true);
    const std::vector<float> source = Noise(size_t(length + shift), 9);
    // Here b[i + 13] equals a[i], so with b passed first the peak belongs at lag +13, not -13.
    const std::vector<float> a(source.begin() + shift, source.end()), b(source.begin(), source.end() - shift);
    const int lag = 40;
    std::vector<float> out(static_cast<size_t>(2 * lag + 1));
    for (bool window : {true, false}) {
        k.CrossCorrelate(b.data(), a.data(), out.data(), lag, -1, window, false);
        const double scale = std::fabs(DirectLag(b, a, shift, k, window) * Norm(k, shift));
        int best = 0;
        for (int t = -lag; t <= lag; ++t) {
            EXPECT_NEAR(out[size_t(lag + t)], DirectLag(b, a, t, k, window) * Norm(k, t), 2e-4 * scale) << t;
            if (out[size_t(lag + t)] > out[size_t(lag + best)])
                best = t;
        }
        EXPECT_EQ(best, shift);
    }
    // Whitened, the peak stays where it was.
    k.CrossCorrelate(b.data(), a.data(), out.data(), lag, -1, true, true);
    // Lag t is stored at index lag + t, so the peak is expected at 40 + 13 = 53 of the 81 entries.
    EXPECT_EQ(std::max_element(out.begin(), out.end()) - out.begin(), lag + shift);
}

TEST(Correlator, ZeroFrameGivesZeroEverywhere)
{
    Correlator k;
    k.Init(64, -1, true);
    // The 64 auto lags and the 2 x 31 + 1 = 63 cross lags fill these 127 entries exactly; as they
    // start at 1, an entry left unwritten fails the check.
    std::vector<float> zeros(64, 0.0f), out(127, 1.0f);
    k.AutoCorrelate(zeros.data(), out.data());
    k.CrossCorrelate(zeros.data(), zeros.data(), out.data() + 64, 31);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST(Correlator, ShortSecondLengthStillCoversEveryLag)
{
    Correlator k;
    k.Init(300, 0, false); // M = 512 < 2L
    std::vector<float> ones(300, 1.0f), out(300);
    // A circular correlation of 512 points folds lag t - 512 onto lag t, so from lag 213 on (213 -
    // 512 = -299) wrapped products mix in; hence only finiteness is asked for here.
    k.AutoCorrelate(ones.data(), out.data());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }));
}

} // namespace
