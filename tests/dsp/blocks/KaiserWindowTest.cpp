/*
 * Checks the Bessel function I0 and the in-place Kaiser window in float and double. The references
 * are built in layers: a power series for I0, the textbook window made from it, and mean and RMS
 * helpers for the normalised modes. Arrays filled with a constant go through the window, so the
 * result shows the weights directly. Shape 0, a single point and a count of 0 are covered as cases
 * that leave the data as it was.
 */
#include "dsp/blocks/KaiserWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

using DSP::KaiserNormalization;

// I0 by its power series in long double, run to convergence.
double ReferenceI0(double x)
{
    long double sum = 1, term = 1;
    for (int k = 1; k < 500; ++k) {
        // term is (x / 2)^k / k!, built up from the previous one so that neither the power nor the
        // factorial is formed; the series adds its square.
        term *= (x / 2.0L) / k;
        sum += term * term;
        // The test is relative to the sum, so large x, whose terms first grow, does not stop
        // early.
        if (term * term < 1e-25L * sum)
            break;
    }
    return static_cast<double>(sum);
}

// The textbook window: I0(beta sqrt(1 - (2i / (N - 1) - 1)^2)) / I0(beta).
std::vector<double> ReferenceWindow(int n, double beta)
{
    std::vector<double> w(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Maps the indices to -1 .. 1; for n = 5 this gives -1, -0.5, 0, 0.5, 1. n must be at
        // least 2, or the division is 0 / 0.
        const double r = 2.0 * i / (n - 1) - 1.0;
        // The max keeps a rounding error at the ends from putting a negative number under the
        // root.
        w[static_cast<size_t>(i)] = ReferenceI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / ReferenceI0(beta);
    }
    return w;
}

double Mean(const std::vector<double>& v)
{
    // The start value 0.0 makes accumulate add in double; v must not be empty.
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

double Rms(const std::vector<double>& v)
{
    double sum = 0.0;
    for (double x : v)
        sum += x * x;
    return std::sqrt(sum / double(v.size()));
}

TEST(KaiserWindowTest, BesselFunctionsAgreeWithTheSeries)
{
    // I0 is even, so -3 must give the same value as 3.
    for (double x : {0.0, 0.1, 1.0, 2.5, 5.0, 9.0, 14.0, 15.0, -3.0}) {
        const double reference = ReferenceI0(x);
        // I0 grows roughly like e^x, so the ratio is tested rather than the difference, giving one
        // relative bound for all x.
        EXPECT_NEAR(DSP::BesselI0(x) / reference, 1.0, 1e-13) << "x = " << x;
        EXPECT_NEAR(DSP::BesselI0Series(x) / reference, 1.0, 1e-9) << "x = " << x;
    }
    EXPECT_EQ(DSP::BesselI0(0.0), 1.0);
    EXPECT_EQ(DSP::BesselI0Series(0.0), 1.0);
}

TEST(KaiserWindowTest, UnnormalisedWindowMatchesTheTextbookShape)
{
    for (int n : {2, 5, 8, 33, 64}) {
        for (double beta : {0.0, 3.0, 9.0, 15.0}) {
            const std::vector<double> reference = ReferenceWindow(n, beta);
            // Starting from 2 instead of 1 shows that the window multiplies the data and does not
            // overwrite it.
            std::vector<float> f(static_cast<size_t>(n), 2.0f);
            std::vector<double> d(static_cast<size_t>(n), 2.0);
            DSP::ApplyKaiserWindow(f.data(), n, float(beta), KaiserNormalization::None);
            DSP::ApplyKaiserWindowDouble(d.data(), n, beta, KaiserNormalization::None);
            for (int i = 0; i < n; ++i) {
                const double expected = 2.0 * reference[size_t(i)];
                // The bound is relative but has a floor: at beta 15 the end weights are about
                // 3e-6, too small for a relative float test, and there the absolute bound of 1e-9
                // applies.
                EXPECT_NEAR(f[size_t(i)], expected, 1e-6 * std::max(expected, 1e-3)) << n << " " << beta << " " << i;
                EXPECT_NEAR(d[size_t(i)], expected, 1e-9 * std::max(expected, 1e-6)) << n << " " << beta << " " << i;
            }
        }
    }
}

// Odd counts check that the middle value is scaled and counted once.
TEST(KaiserWindowTest, NormalisationGivesUnitMeanOrUnitRms)
{
    for (int n : {4, 5, 9, 32, 33}) {
        for (double beta : {2.0, 9.0, 14.0}) {
            // Ones turn into the scaled window itself, so its mean and RMS can be read off the
            // arrays.
            std::vector<double> mean(static_cast<size_t>(n), 1.0), rms(static_cast<size_t>(n), 1.0);
            DSP::ApplyKaiserWindowDouble(mean.data(), n, beta, KaiserNormalization::Mean);
            DSP::ApplyKaiserWindowDouble(rms.data(), n, beta, KaiserNormalization::Rms);
            EXPECT_NEAR(Mean(mean), 1.0, 1e-12) << n << " " << beta;
            EXPECT_NEAR(Rms(rms), 1.0, 1e-12) << n << " " << beta;

            std::vector<float> f(static_cast<size_t>(n), 1.0f);
            DSP::ApplyKaiserWindow(f.data(), n, float(beta), KaiserNormalization::Mean);
            EXPECT_NEAR(Mean(std::vector<double>(f.begin(), f.end())), 1.0, 1e-5) << n << " " << beta;
            // Normalising only rescales the shape.
            const std::vector<double> reference = ReferenceWindow(n, beta);
            // Dividing the textbook window by its own mean must reproduce the Mean mode point by
            // point.
            const double scale = 1.0 / Mean(reference);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(mean[size_t(i)], reference[size_t(i)] * scale, 1e-9) << n << " " << beta << " " << i;
        }
    }
}

TEST(KaiserWindowTest, ShapeZeroLeavesValuesUnchangedInEveryMode)
{
    for (KaiserNormalization mode : {KaiserNormalization::Rms, KaiserNormalization::Mean, KaiserNormalization::None}) {
        std::vector<float> values = {1.0f, -2.0f, 3.0f, 4.5f, 5.0f};
        DSP::ApplyKaiserWindow(values.data(), 5, 0.0f, mode);
        // Exact equality: all weights are 1 at shape 0, and normalising must not add rounding.
        EXPECT_EQ(values, (std::vector<float> {1.0f, -2.0f, 3.0f, 4.5f, 5.0f})) << int(mode);
    }
}

// One point would put 0 / 0 into the shape: its weight is 1 instead.
TEST(KaiserWindowTest, OnePointHasWeightOne)
{
    for (KaiserNormalization mode : {KaiserNormalization::Rms, KaiserNormalization::Mean, KaiserNormalization::None}) {
        float f = 3.0f;
        double d = 3.0;
        DSP::ApplyKaiserWindow(&f, 1, 9.0f, mode);
        DSP::ApplyKaiserWindowDouble(&d, 1, 9.0, mode);
        EXPECT_EQ(f, 3.0f) << int(mode);
        EXPECT_EQ(d, 3.0) << int(mode);
    }
    float untouched = 7.0f;
    // A count of 0 must not touch the element, nor divide by it when normalising.
    DSP::ApplyKaiserWindow(&untouched, 0, 9.0f, KaiserNormalization::Mean);
    EXPECT_EQ(untouched, 7.0f);
}

} // namespace
