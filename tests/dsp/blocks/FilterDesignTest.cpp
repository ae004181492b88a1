#include "dsp/blocks/FilterDesign.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// |H(e^jw)| of b0 .. bm, a0 .. am.
double Magnitude(const double* c, int order, double f, double fs)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / fs);
    std::complex<double> num = 0.0, den = 0.0, zk = 1.0;
    for (int k = 0; k <= order; ++k) {
        num += c[k] * zk;
        den += c[order + 1 + k] * zk;
        zk *= z1;
    }
    return std::abs(num / den);
}

// Largest pole radius of 1 + a1 z^-1 + a2 z^-2.
double PoleRadius(double a1, double a2)
{
    const std::complex<double> root = std::sqrt(std::complex<double>(a1 * a1 - 4.0 * a2));
    return std::max(std::abs((-a1 + root) / 2.0), std::abs((-a1 - root) / 2.0));
}

struct BiquadCase {
    double fs, f, q;
};
constexpr BiquadCase kBiquads[] = {
    {44100, 1000, 0.7071}, {48000, 100, 0.5}, {48000, 12000, 2.0}, {96000, 40, 10.0}, {44100, 21000, 0.7071},
};

// The cookbook's raw coefficients, divided by its a0 here rather than in the designer.
std::array<double, 6> Cookbook(bool lowpass, const BiquadCase& c)
{
    const double w = 2 * kPi * c.f / c.fs, cs = std::cos(w), alpha = std::sin(w) / (2 * c.q);
    std::array<double, 6> raw = lowpass ? std::array<double, 6> {(1 - cs) / 2, 1 - cs,  (1 - cs) / 2,
                                                                 1 + alpha,    -2 * cs, 1 - alpha}
                                        : std::array<double, 6> {(1 + cs) / 2, -(1 + cs), (1 + cs) / 2,
                                                                 1 + alpha,    -2 * cs,   1 - alpha};
    const double a0 = raw[3];
    for (double& x : raw)
        x /= a0;
    return raw;
}

TEST(FilterDesignTest, BiquadsMatchTheCookbook)
{
    for (bool lowpass : {true, false}) {
        for (const BiquadCase& c : kBiquads) {
            double out[6];
            (lowpass ? DSP::DesignLowpassBiquad : DSP::DesignHighpassBiquad)(out, c.fs, c.f, c.q);
            const std::array<double, 6> expected = Cookbook(lowpass, c);
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(out[i], expected[size_t(i)], 1e-12) << lowpass << " " << c.f << " coefficient " << i;
        }
    }
}

// The bilinear transform maps the analogue prototype 1 / (s^2 + s/Q + 1) (and its
// high-pass s^2 / ...) with s = j tan(pi f / fs) / tan(pi f0 / fs).
TEST(FilterDesignTest, BiquadResponsesFollowThePrototype)
{
    for (const BiquadCase& c : kBiquads) {
        double lp[6], hp[6];
        DSP::DesignLowpassBiquad(lp, c.fs, c.f, c.q);
        DSP::DesignHighpassBiquad(hp, c.fs, c.f, c.q);
        for (double ratio : {0.01, 0.3, 1.0, 1.7, 3.0}) {
            const double f = c.f * ratio;
            if (f >= c.fs / 2)
                continue;
            const double w = std::tan(kPi * f / c.fs) / std::tan(kPi * c.f / c.fs);
            const double den = std::sqrt((1 - w * w) * (1 - w * w) + (w / c.q) * (w / c.q));
            EXPECT_NEAR(Magnitude(lp, 2, f, c.fs), 1 / den, 1e-9) << c.f << " at " << f;
            EXPECT_NEAR(Magnitude(hp, 2, f, c.fs), w * w / den, 1e-9) << c.f << " at " << f;
        }
        EXPECT_NEAR(Magnitude(lp, 2, c.f, c.fs), c.q, 1e-9) << "cut-off gain is Q";
    }
}

// At fs / 2 the cookbook puts a double pole on z = -1: the designers answer with the
// explicit pass-through (low-pass) or silence (high-pass) there and above.
TEST(FilterDesignTest, BiquadsAtOrAboveHalfTheRateFallBack)
{
    for (double f : {22050.0, 22050.5, 30000.0}) {
        double lp[6], hp[6];
        DSP::DesignLowpassBiquad(lp, 44100, f, 0.7071);
        DSP::DesignHighpassBiquad(hp, 44100, f, 0.7071);
        EXPECT_EQ(std::vector<double>(lp, lp + 6), (std::vector<double> {1, 0, 0, 1, 0, 0})) << f;
        EXPECT_EQ(std::vector<double>(hp, hp + 6), (std::vector<double> {0, 0, 0, 1, 0, 0})) << f;
    }
    // Just below, the design stays a real filter with its poles inside the circle.
    for (double f : {22000.0, 22049.0}) {
        double lp[6], hp[6];
        DSP::DesignLowpassBiquad(lp, 44100, f, 0.7071);
        DSP::DesignHighpassBiquad(hp, 44100, f, 0.7071);
        EXPECT_LT(PoleRadius(lp[4], lp[5]), 1.0) << f;
        EXPECT_LT(PoleRadius(hp[4], hp[5]), 1.0) << f;
        EXPECT_GT(lp[4], 1.9) << "still designed, not the fallback";
    }
}

// First order: prototype 1 / (1 + s) and s / (1 + s) with s = j k tan(pi f / fs),
// k = 1 / tan(pi f0 / fs) prewarped, fs / (pi f0) otherwise.
TEST(FilterDesignTest, OnePolesFollowThePrototype)
{
    const struct {
        double fs, f;
        bool prewarp;
    } cases[] = {
        {44100, 1000, false}, {44100, 1000, true}, {48000, 20, true}, {48000, 15000, false}, {48000, 20000, true}};
    for (const auto& c : cases) {
        double lp[4], hp[4];
        DSP::DesignLowpassOnePole(lp, c.fs, c.f, c.prewarp);
        DSP::DesignHighpassOnePole(hp, c.fs, c.f, c.prewarp);
        EXPECT_EQ(lp[2], 1.0);
        EXPECT_EQ(hp[2], 1.0);
        const double k = c.prewarp ? 1 / std::tan(kPi * c.f / c.fs) : c.fs / (kPi * c.f);
        for (double f : {10.0, 500.0, c.f, 10000.0, 20000.0}) {
            const double s = k * std::tan(kPi * f / c.fs);
            EXPECT_NEAR(Magnitude(lp, 1, f, c.fs), 1 / std::sqrt(1 + s * s), 1e-9) << c.f << " at " << f;
            EXPECT_NEAR(Magnitude(hp, 1, f, c.fs), s / std::sqrt(1 + s * s), 1e-9) << c.f << " at " << f;
        }
        if (c.prewarp) {
            EXPECT_NEAR(Magnitude(lp, 1, c.f, c.fs), std::sqrt(0.5), 1e-12) << "prewarped cut-off at -3 dB";
        }
    }
}

TEST(FilterDesignTest, OnePolesAtTheEdges)
{
    double out[4];
    DSP::DesignLowpassOnePole(out, 48000, 12000, true);
    EXPECT_NEAR(out[0], 0.5, 1e-15);
    EXPECT_NEAR(out[1], 0.5, 1e-15);
    EXPECT_NEAR(out[3], 0.0, 1e-15);

    using Designer = void (*)(double*, double, double, bool);
    const struct {
        Designer design;
        double f;
        bool prewarp;
        std::vector<double> expected;
    } cases[] = {
        {DSP::DesignHighpassOnePole, 0, false, {1, 0, 1, 0}},
        {DSP::DesignHighpassOnePole, -5, true, {1, 0, 1, 0}},
        {DSP::DesignHighpassOnePole, 24000.5, false, {0, 0, 1, 0}},
        {DSP::DesignLowpassOnePole, 0, true, {0, 0, 1, 0}},
        {DSP::DesignLowpassOnePole, 24000.5, false, {1, 0, 1, 0}},
        // Prewarped at fs / 2 the pole would sit on z = -1.
        {DSP::DesignHighpassOnePole, 24000, true, {0, 0, 1, 0}},
        {DSP::DesignLowpassOnePole, 24000, true, {1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        c.design(out, 48000, c.f, c.prewarp);
        EXPECT_EQ(std::vector<double>(out, out + 4), c.expected) << c.f << " prewarp " << c.prewarp;
    }
    // Without prewarping fs / 2 is an ordinary design with its pole inside the circle.
    DSP::DesignLowpassOnePole(out, 48000, 24000, false);
    EXPECT_LT(std::abs(out[3]), 1.0);
    EXPECT_NE(out[1], 0.0);
}

TEST(FilterDesignTest, ShelfSlopeToQ)
{
    for (double gain : {-24.0, -6.0, 0.0, 3.0, 18.0})
        EXPECT_NEAR(DSP::ShelfSlopeToQ(1.0, gain), 1 / std::sqrt(2.0), 1e-15) << gain;
    EXPECT_NEAR(DSP::ShelfSlopeToQ(0.5, 0.0), 0.5, 1e-15);
    // Gain 20 dB: A = sqrt(10); 1/Q^2 = (A + 1/A)(1/S - 1) + 2.
    const double a = std::sqrt(10.0);
    EXPECT_NEAR(DSP::ShelfSlopeToQ(0.8, 20.0), 1 / std::sqrt((a + 1 / a) * 0.25 + 2), 1e-14);
}

TEST(FilterDesignTest, IdentityCoefficients)
{
    std::vector<double> c(8, 7.0);
    DSP::SetIdentityCoefficients(c.data(), 0);
    EXPECT_EQ(c, std::vector<double>(8, 7.0));
    DSP::SetIdentityCoefficients(c.data(), 3);
    EXPECT_EQ(c, (std::vector<double> {1, 0, 0, 0, 1, 0, 0, 0}));
}

} // namespace
