#include "dsp/blocks/AllpassOversampler3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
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
        {{0.9877752038938022, -1.1334391601610894},
         {0.9089162428286535, -1.1654980807593638},
         {0.7047852678042194, -1.3009800020173636}},
        {{0.9577041879026442, -1.1391486516530924},
         {0.8266737677034883, -1.2186599978339445},
         {0.5736945491176314, -1.390570081043972}},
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

// The kernel as first written, chain by chain and section by section: the faster one
// must give the same samples.
class ReferenceOversampler {
public:
    double Step(double x)
    {
        using DSP::AllpassOversampler3Coefficients::kSections;
        double result[2];
        for (int chain = 0; chain < 2; ++chain) {
            double u = x;
            for (int s = 0; s < 3; ++s) {
                double* in = history_[s][chain];
                double* out = history_[s + 1][chain];
                const double d = kSections[chain][s][0], e = kSections[chain][s][1];
                const double y = d * u + e * in[0] + in[1] - e * out[0] - d * out[1];
                in[1] = in[0];
                in[0] = u;
                u = y;
            }
            result[chain] = u;
        }
        const double previous = history_[3][0][0];
        allpass_ = previous - DSP::AllpassOversampler3Coefficients::kFirstOrder * (result[0] - allpass_);
        for (int chain = 0; chain < 2; ++chain) {
            history_[3][chain][1] = history_[3][chain][0];
            history_[3][chain][0] = result[chain];
        }
        return (result[1] + allpass_) * 0.5;
    }

private:
    double history_[4][2][2] = {};
    double allpass_ = 0.0;
};

// Each path the processor runs, against the first kernel: the plain one sample for sample,
// the fused one to rounding.
TEST(AllpassOversampler3Test, UpAndDownGiveTheFirstKernelsSamples)
{
    using Path = AllpassOversampler3::Path;
    std::vector<Path> paths = {Path::Plain};
    if (AllpassOversampler3::FastestPath() == Path::Fused)
        paths.push_back(Path::Fused);
    for (const Path path : paths) {
        AllpassOversampler3 up, down;
        ReferenceOversampler referenceUp, referenceDown;
        uint32_t seed = 7;
        double worst = 0.0;
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Noise, then a loud tone, then silence long enough to decay.
            const double x = i < 8000    ? double(int32_t(seed)) / 2147483648.0
                             : i < 14000 ? 4.0 * std::sin(0.3 * i)
                                         : 0.0;
            double high[3];
            up.Upsample3(path, x, high);
            const double y = down.Downsample3(path, high[0], high[1], high[2]);
            const double expectedHigh[3] = {referenceUp.Step(x), referenceUp.Step(0.0), referenceUp.Step(0.0)};
            const double expected = referenceDown.Step(expectedHigh[0]);
            referenceDown.Step(expectedHigh[1]);
            referenceDown.Step(expectedHigh[2]);
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::fabs(high[k] - expectedHigh[k]));
            worst = std::max(worst, std::fabs(y - expected));
        }
        EXPECT_LT(worst, 1e-12) << int(path);
    }
}

// Both paths read and write the state in one layout: one filter switching between them
// call by call gives the plain path's samples to rounding.
TEST(AllpassOversampler3Test, PathsShareOneState)
{
    using Path = AllpassOversampler3::Path;
    if (AllpassOversampler3::FastestPath() != Path::Fused)
        GTEST_SKIP() << "no fused path on this processor";
    AllpassOversampler3 mixed, plain;
    double worst = 0.0;
    for (int i = 0; i < 3000; ++i) {
        const double x = std::sin(0.07 * i) + (i % 101 == 0 ? 2.0 : 0.0);
        double a[3], b[3];
        mixed.Upsample3(i % 2 ? Path::Fused : Path::Plain, x, a);
        plain.Upsample3(Path::Plain, x, b);
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::fabs(a[k] - b[k]));
        const double y = mixed.Downsample3(i % 3 ? Path::Fused : Path::Plain, a[0], a[1], a[2]);
        worst = std::max(worst, std::fabs(y - plain.Downsample3(Path::Plain, b[0], b[1], b[2])));
    }
    EXPECT_LT(worst, 1e-12);
}

} // namespace
