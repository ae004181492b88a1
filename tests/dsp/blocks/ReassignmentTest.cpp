/*
 * Feeds sines hop by hop to a spectrogram that moves energy to where it belongs in time and
 * frequency, and checks where the power lands. Columns collects one output column per hop, and
 * each column describes a frame that ended kDelay hops before the newest input. DirectPower
 * computes the plain spectrum of such a frame, so that total energy can be compared. The window
 * tests run with both a user window and the built-in Gaussian.
 */
#include "dsp/blocks/Reassignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

constexpr unsigned kN = 64;
constexpr unsigned kHop = 16;
// trunc(N / (2 hop) + 1) + 1.
constexpr unsigned kDelay = 4;
constexpr unsigned kBins = kN / 2 + 1;

std::vector<double> Hann(unsigned n)
{
    std::vector<double> w(n);
    for (unsigned i = 0; i < n; ++i)
        w[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
    return w;
}

// The frequency is given in bins of the kN-point transform, so 10.3 lies three tenths of the way
// from bin 10 to bin 11.
std::vector<double> Sine(size_t length, double bin, double amplitude = 1.0)
{
    std::vector<double> x(length);
    for (size_t i = 0; i < length; ++i)
        x[i] = amplitude * std::sin(2 * std::numbers::pi * bin * double(i) / kN + 0.3);
    return x;
}

// Power of every bin of one frame windowed by w, by direct DFT.
std::vector<double> DirectPower(const double* frame, const std::vector<double>& w)
{
    double squares = 0.0;
    for (double v : w)
        squares += v * v;
    // Scales the window to a mean square of 1, so its overall height drops out and Shape can
    // return an unscaled curve.
    const double scale = std::sqrt(w.size() / squares);
    std::vector<double> p(kBins);
    for (unsigned k = 0; k < kBins; ++k) {
        std::complex<double> sum;
        for (unsigned i = 0; i < kN; ++i)
            sum += frame[i] * w[i] * scale * std::polar(1.0, -2 * std::numbers::pi * k * i / kN);
        p[k] = std::norm(sum);
    }
    return p;
}

// Columns of one channel, hop by hop.
std::vector<std::vector<float>> Columns(DSP::Reassignment& r, const std::vector<double>& x)
{
    std::vector<std::vector<float>> columns;
    for (size_t at = 0; at + kHop <= x.size(); at += kHop) {
        // Powers can't be negative, so a bin left at -1 shows that it was never written.
        std::vector<float> out(kBins, -1.0f);
        const double* in[] = {x.data()};
        float* outs[] = {out.data()};
        r.ProcessColumn(in, outs, int(at), 0);
        columns.push_back(out);
    }
    return columns;
}

struct WindowCase {
    const char* name;
    bool gaussian;
};

class ReassignmentWindows : public ::testing::TestWithParam<WindowCase> {
protected:
    DSP::Reassignment Make()
    {
        DSP::Reassignment r;
        // The window is set before Configure, which decides whether its length fits. Without one
        // the object uses its Gaussian.
        if (!GetParam().gaussian) {
            const std::vector<double> w = Hann(kN);
            r.SetWindow(w.data(), kN);
        }
        r.Configure(1, kN, kN, kHop, kDelay);
        return r;
    }
    std::vector<double> Shape() const
    {
        if (!GetParam().gaussian)
            return Hann(kN);
        std::vector<double> w(kN);
        for (unsigned i = 0; i < kN; ++i) {
            // Centred between samples 31 and 32, which makes the curve symmetric; the width is
            // 0.16 x 64 = 10.24 samples.
            const double f = (i + 0.5 - kN / 2.0) / (kN * 0.16);
            w[i] = std::exp(-f * f);
        }
        return w;
    }
};

TEST_P(ReassignmentWindows, AnOffBinSineLandsBetweenItsBinsWithItsEnergy)
{
    DSP::Reassignment r = Make();
    ASSERT_EQ(r.IsGaussian(), GetParam().gaussian);
    const std::vector<double> x = Sine(40 * kHop, 10.3);
    const auto columns = Columns(r, x);
    // The first columns belong to frames before the input.
    for (unsigned c = 0; c < kDelay; ++c)
        for (unsigned j = 0; j < kBins; ++j)
            EXPECT_EQ(columns[c][j], 0.0f) << c << " " << j;
    // A steady column: its frame is the one `delay` hops before the newest input.
    const size_t last = columns.size() - 1;
    const std::vector<float>& column = columns[last];
    // With 40 hops the last column is 39, so the frame ends at (40 - 4) x 16 = 576 and covers
    // samples 512 to 575.
    const size_t frameEnd = (last + 1 - kDelay) * kHop;
    const std::vector<double> direct = DirectPower(x.data() + frameEnd - kN, Shape());
    const double energy = std::accumulate(direct.begin(), direct.end(), 0.0);
    const double out = std::accumulate(column.begin(), column.end(), 0.0);
    EXPECT_NEAR(out, energy, 0.02 * energy);
    const double pair = double(column[10]) + column[11];
    EXPECT_GT(pair, 0.9 * energy);
    // The energy is shared out linearly by distance: at 10.3 the nearer bin 10 gets 0.7 and bin 11
    // gets 0.3.
    EXPECT_NEAR(column[10] / pair, 0.7, 0.02);
    EXPECT_NEAR(column[11] / pair, 0.3, 0.02);
}

TEST_P(ReassignmentWindows, AnOnBinSineStaysInItsBinAndColumn)
{
    DSP::Reassignment r = Make();
    const auto columns = Columns(r, Sine(40 * kHop, 8.0));
    const std::vector<float>& column = columns.back();
    const double out = std::accumulate(column.begin(), column.end(), 0.0);
    EXPECT_GT(column[8], 0.98 * out);
}

// A non-finite sample spoils the columns of the frames that hold it and no
// other: its bins stay where they are instead of indexing the ring with NaN.
TEST_P(ReassignmentWindows, NonFiniteSamplesSpoilOnlyTheirOwnFrames)
{
    DSP::Reassignment r = Make();
    std::vector<double> x = Sine(80 * kHop, 5.5);
    const size_t bad[] = {20 * kHop + 1, 50 * kHop + 2};
    x[bad[0]] = std::numeric_limits<double>::quiet_NaN();
    x[bad[1]] = std::numeric_limits<double>::infinity();
    // A subnormal value is still finite, so the columns around it must stay finite as well.
    x[35 * kHop + 3] = 1e-310;
    const auto columns = Columns(r, x);
    // Starting at kDelay skips the frames before the input and keeps the unsigned subtraction
    // below from wrapping.
    for (size_t i = kDelay; i < columns.size(); ++i) {
        const size_t end = (i + 1 - kDelay) * kHop;
        bool spoilt = false;
        // True when the frame from end - kN up to, but not including, end holds the sample. Sample
        // 321 spoils the frames ending at 336, 352, 368 and 384, which are columns 24 to 27.
        for (size_t at : bad)
            spoilt |= at < end && at + kN >= end;
        bool finite = true;
        for (float v : columns[i])
            finite &= std::isfinite(v);
        EXPECT_EQ(finite, !spoilt) << "column " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ReassignmentWindows,
                         ::testing::Values(WindowCase {"Hann", false}, WindowCase {"Gaussian", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReassignmentTest, AUserWindowOfAnotherLengthFallsBackToTheGaussian)
{
    DSP::Reassignment r;
    const std::vector<double> w = Hann(32);
    r.SetWindow(w.data(), 32);
    // The wrong length isn't noticed yet: SetWindow accepts 32 values, and only Configure compares
    // them with the frame of 64.
    EXPECT_FALSE(r.IsGaussian());
    r.Configure(1, kN, kN, kHop, kDelay);
    EXPECT_TRUE(r.IsGaussian());
    ASSERT_EQ(r.GetWindow().size(), kN);
    double squares = 0.0;
    for (double v : r.GetWindow())
        squares += v * v;
    // The window in use has a mean square of 1, the same scaling that DirectPower applies.
    EXPECT_NEAR(squares / kN, 1.0, 1e-12);
}

TEST(ReassignmentTest, ResetAndCopiesStartAgainAlike)
{
    DSP::Reassignment r;
    r.Configure(1, kN, kN, kHop, kDelay);
    const std::vector<double> x = Sine(20 * kHop, 7.2);
    const auto first = Columns(r, x);
    // Copied after a full run, so the copy starts with used state that its own Reset has to clear.
    // Both are reset before either runs, so state shared between them would show in the second
    // comparison.
    DSP::Reassignment copy = r;
    r.Reset();
    copy.Reset();
    EXPECT_EQ(Columns(r, x), first);
    EXPECT_EQ(Columns(copy, x), first);
}

} // namespace
