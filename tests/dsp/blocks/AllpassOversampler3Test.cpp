#include "dsp/blocks/AllpassOversampler3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using DSP::AllpassOversampler3;
using Complex = std::complex<double>;

// The filter from its coefficients: 0.5 (A1(z) + A0(z) (z^-1 - k) / (1 - k z^-1)), each A a
// product of (d + e z^-1 + z^-2) / (1 + e z^-1 + d z^-2).
Complex Transfer(double w)
{
    const double chains[2][3][2] = {
        {{0.9877752038938022, -1.1334391601610894}, {0.9089162428286535, -1.1654980807593638}, {0.7047852678042194, -1.3009800020173636}},
        {{0.9577041879026442, -1.1391486516530924}, {0.8266737677034883, -1.2186599978339445}, {0.5736945491176314, -1.390570081043972}},
    };
    const Complex z1 = std::polar(1.0, -w), z2 = z1 * z1;
    Complex a[2] = {1.0, 1.0};
    for (int c = 0; c < 2; ++c)
        for (const auto& s : chains[c])
            a[c] *= (s[0] + s[1] * z1 + z2) / (1.0 + s[1] * z1 + s[0] * z2);
    const double k = 0.7161406191190318;
    return 0.5 * (a[1] + a[0] * (z1 - k) / (1.0 - k * z1));
}

std::vector<double> UpsampledImpulse(int inputs)
{
    AllpassOversampler3 f;
    std::vector<double> h;
    for (int i = 0; i < inputs; ++i) {
        double out[3];
        f.Upsample3(i == 0 ? 1.0 : 0.0, out);
        h.insert(h.end(), out, out + 3);
    }
    return h;
}

TEST(AllpassOversampler3Test, ImpulseResponseMatchesTheTransferFunction)
{
    const std::vector<double> h = UpsampledImpulse(4096);
    const int n = int(h.size());
    for (double f : {0.0, 0.02, 0.1, 0.15, 0.2, 0.3, 0.45}) {
        const double w = 2.0 * std::numbers::pi * f;
        Complex measured = 0.0;
        for (int i = 0; i < n; ++i)
            measured += h[size_t(i)] * std::polar(1.0, -w * i);
        EXPECT_LT(std::abs(measured - Transfer(w)), 1e-9) << f;
    }
    // A low-pass at a third of the high rate's band.
    EXPECT_NEAR(std::abs(Transfer(2.0 * std::numbers::pi * 0.1)), 1.0, 1e-3);
    EXPECT_LT(std::abs(Transfer(2.0 * std::numbers::pi * 0.25)), 1e-3);
}

TEST(AllpassOversampler3Test, ConstantInputSettlesAtOne)
{
    AllpassOversampler3 f;
    double y = 0.0;
    for (int i = 0; i < 3000; ++i)
        y = f.Downsample3(1.0, 1.0, 1.0);
    EXPECT_NEAR(y, 1.0, 1e-9);
}

TEST(AllpassOversampler3Test, DownsampleAnswersTheOutputAfterTheFirstSample)
{
    const std::vector<double> h = UpsampledImpulse(4);
    AllpassOversampler3 f;
    EXPECT_DOUBLE_EQ(f.Downsample3(1.0, 0.0, 0.0), h[0]);
    EXPECT_DOUBLE_EQ(f.Downsample3(0.0, 0.0, 0.0), h[3]);
    EXPECT_DOUBLE_EQ(f.Downsample3(0.0, 0.0, 0.0), h[6]);
    f.Clear();
    EXPECT_DOUBLE_EQ(f.Downsample3(1.0, 0.0, 0.0), h[0]);
}

TEST(AllpassOversampler3Test, SolveStageQuadratic)
{
    for (double a : {-3.0, -0.5, 0.0, 0.5, 0.99})
        EXPECT_EQ(DSP::SolveStageQuadratic(a, 0.0), 0.0) << a;
    // The root y of (c / 2) y |y| - (1 - a) y - b |y| + b = 0 near b, odd in b.
    for (double a : {-4.0, -1.0, -0.1, 0.3})
        for (double b : {0.01, 0.3, 1.0, 2.5}) {
            const double c = 1.846248627 - 2.0 * a;
            const double y = DSP::SolveStageQuadratic(a, b);
            EXPECT_NEAR(c / 2.0 * y * std::fabs(y) - (1.0 - a) * y - b * std::fabs(y) + b, 0.0, 1e-12) << a << " " << b;
            EXPECT_DOUBLE_EQ(DSP::SolveStageQuadratic(a, -b), -y);
        }
}

} // namespace
