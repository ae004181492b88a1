/*
 * Checks an overlapped FFT analysis and synthesis filterbank against independent references. The
 * format is set first, then the sizes and window kind; after that Analyze turns each hop of input
 * into one spectrum per channel and Synthesize overlap-adds the spectra back into audio. Both keep
 * history between calls, so the tests feed long signals block by block. Transforms are compared
 * with a direct DFT, windows with shapes computed here in double precision, and the round trip
 * with the delayed input.
 */
#include "dsp/blocks/OversampledFilterbank.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using DSP::OversampledFilterbank;
using DSPTest::MaxDifference;
using DSPTest::Noise;

TEST(OversampledFilterbankTest, SizesFromTheWindowLength)
{
    // 0.7 x 0.01 x 44100 = 308.7
    EXPECT_EQ(OversampledFilterbank::FFTSizeFor(44100.0f, 0.01f), 512);
    // The hop is the FFT size over the overlap: 512 / 8 = 64.
    EXPECT_EQ(OversampledFilterbank::HopSizeFor(44100.0f, 0.01f, 8), 64);
    // Latency is frame length minus hop. A length of -1 stands for the whole FFT size, giving 512
    // - 64 = 448; an explicit 256 gives 256 - 64 = 192.
    EXPECT_EQ(OversampledFilterbank::LatencyFor(44100.0f, 0.01f, 8, -1), 448);
    EXPECT_EQ(OversampledFilterbank::LatencyFor(44100.0f, 0.01f, 8, 256), 192);

    OversampledFilterbank fb;
    fb.SetFormat(1, 44100, 0.0f);
    // Configure takes seconds and an overlap and must arrive at the same sizes as the static
    // helpers above.
    fb.Configure(0.01f, 8, -2.0f);
    EXPECT_EQ(fb.GetFFTSize(), 512);
    EXPECT_EQ(fb.GetHopSize(), 64);
    EXPECT_EQ(fb.GetLatency(), 448);
}

TEST(OversampledFilterbankTest, BinEdges)
{
    OversampledFilterbank fb;
    fb.SetFormat(2, 48000, 0.0f);
    // Bins are 48000 / 64 = 750 Hz apart and reach half a bin to each side of their centre. The
    // outer two are cut off at 0 and at Nyquist: bin 32 ends at 24000 Hz, not at 24375 Hz.
    fb.SetSizes(64, 16, -1.0f);
    const float* lower = fb.GetBinLowerEdges();
    const float* upper = fb.GetBinUpperEdges();
    EXPECT_EQ(lower[0], 0.0f);
    EXPECT_FLOAT_EQ(upper[0], 375.0f);
    EXPECT_FLOAT_EQ(lower[5], 4.5f * 750.0f);
    EXPECT_FLOAT_EQ(upper[5], 5.5f * 750.0f);
    EXPECT_FLOAT_EQ(upper[32], 24000.0f);
}

// One filterbank set-up for the round trip. A negative kind picks a fixed window shape, while zero
// or more is the alpha of a KBD window; a frameLength of -1 means the full fftSize.
struct ReconstructionCase {
    float kind;
    int fftSize;
    int hop;
    int frameLength;
    int block; // a multiple of the hop
    double tolerance;
};

class FilterbankReconstruction : public ::testing::TestWithParam<ReconstructionCase> {};

// Analysing and resynthesising unchanged spectra returns the input delayed by L - H.
TEST_P(FilterbankReconstruction, UnchangedSpectraReturnTheDelayedInput)
{
    const ReconstructionCase c = GetParam();
    OversampledFilterbank fb;
    fb.SetFormat(2, 44100, 0.0f);
    fb.SetSizes(c.fftSize, c.hop, c.kind, c.frameLength);
    const int latency = fb.GetLatency();
    // A fatal check, because the latency is used below as an iterator offset into the signals.
    ASSERT_EQ(latency, (c.frameLength == -1 ? c.fftSize : c.frameLength) - c.hop);

    const size_t frames = size_t(c.block) * 64;
    const std::vector<float> left = Noise(frames, 1), right = Noise(frames, 2);
    std::vector<float> outLeft(frames), outRight(frames);
    const int spectraPerBlock = c.block / c.hop;
    // A spectrum takes fftSize + 2 floats: fftSize / 2 + 1 bins as real and imaginary pairs. A
    // block of 96 with a hop of 32 therefore needs room for three spectra per channel.
    std::vector<float> s0(static_cast<size_t>(spectraPerBlock * (c.fftSize + 2))), s1(s0.size());
    for (size_t done = 0; done < frames; done += size_t(c.block)) {
        const float* in[2] = {left.data() + done, right.data() + done};
        float* spectra[2] = {s0.data(), s1.data()};
        // Analysis has to come first in every block, since synthesis consumes the spectra it has
        // just written; the buffers are reused for the next block.
        fb.Analyze(in, c.block, spectra);
        float* out[2] = {outLeft.data() + done, outRight.data() + done};
        const float* constSpectra[2] = {s0.data(), s1.data()};
        fb.Synthesize(out, c.block, constSpectra);
    }
    // The expected output starts with `latency` zeros and loses the last `latency` input samples,
    // which have not come out yet when the loop ends.
    auto delayed = [&](const std::vector<float>& x) {
        std::vector<float> d(frames, 0.0f);
        std::copy(x.begin(), x.end() - latency, d.begin() + latency);
        return d;
    };
    EXPECT_LT(MaxDifference(outLeft, delayed(left)), c.tolerance);
    EXPECT_LT(MaxDifference(outRight, delayed(right)), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterbankReconstruction,
                         ::testing::Values(ReconstructionCase {-1.0f, 256, 64, -1, 64, 1e-5},  // Hann, overlap 4
                                           ReconstructionCase {-1.0f, 256, 64, -1, 256, 1e-5}, // several frames a block
                                           ReconstructionCase {-1.0f, 512, 64, -1, 64, 1e-5},  // block below L - H
                                           ReconstructionCase {-2.0f, 256, 32, -1, 96, 1e-5},  // Blackman, overlap 8
                                           ReconstructionCase {4.0f, 256, 128, -1, 128, 1e-5}, // KBD, overlap 2
                                           ReconstructionCase {4.0f, 256, 64, -1, 192, 1e-5},  // KBD, overlap 4
                                           ReconstructionCase {-1.0f, 256, 32, 128, 64, 1e-5}, // frame shorter than N
                                           ReconstructionCase {-3.0f, 256, 32, -1, 32, 2e-2})); // sinc / Kaiser pair

// Each spectrum is the DFT of the windowed frame ending at the hop it belongs to.
TEST(OversampledFilterbankTest, SpectraAreTheDftOfTheWindowedFrames)
{
    const int n = 64, hop = 16, block = 32;
    OversampledFilterbank fb;
    fb.SetFormat(1, 44100, 0.0f);
    fb.SetSizes(n, hop, -1.0f);
    const std::vector<float> x = Noise(256, 3);
    std::vector<float> spectra(static_cast<size_t>(3 + (block / hop) * (n + 2)));
    for (int done = 0; done < 256; done += block) {
        const float* in[1] = {x.data()};
        float* out[1] = {spectra.data()};
        // The input pointer stays at the start of the signal and `done` is passed as the offset
        // into it, while the spectra are written 3 floats into their buffer. This covers both
        // offsets, which the other tests leave at 0.
        fb.Analyze(in, block, out, done, 3);
        for (int e = 0; e < block / hop; ++e) {
            // The second spectrum of the block at 32 ends at 32 + 16 * 2 = 64, so its frame covers
            // samples 0 to 63. Earlier frames reach back before the signal starts and keep zeros
            // there.
            const int end = done + hop * (e + 1);
            std::vector<float> frame(static_cast<size_t>(n), 0.0f);
            for (int i = 0; i < n; ++i)
                if (end - n + i >= 0)
                    frame[size_t(i)] = x[size_t(end - n + i)] * fb.GetAnalysisWindow()[i];
            const auto reference = DSPTest::DirectDft(frame.data(), size_t(n));
            const float* s = spectra.data() + 3 + e * (n + 2);
            for (int k = 0; k <= n / 2; ++k) {
                ASSERT_NEAR(s[2 * k], reference[size_t(k)].real(), 1e-4) << end << " " << k;
                ASSERT_NEAR(s[2 * k + 1], reference[size_t(k)].imag(), 1e-4) << end << " " << k;
            }
        }
    }
}

// I0 by its power series in long double, run to convergence.
double SeriesI0(double x)
{
    // `term` holds (x / 2)^k / k! and its square is what gets added, which avoids computing large
    // powers and factorials separately. For x = 0 the first term is 0, so the loop stops at once
    // and returns 1.
    long double sum = 1, term = 1;
    for (int k = 1; k < 500; ++k) {
        term *= (x / 2.0L) / k;
        sum += term * term;
        if (term * term < 1e-25L * sum)
            break;
    }
    return double(sum);
}

// Raw window shapes by their textbook definitions, sampled at cell centres.
std::vector<double> Hann(int l)
{
    std::vector<double> w(static_cast<size_t>(l));
    for (int i = 0; i < l; ++i)
        w[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / l);
    return w;
}

std::vector<double> Blackman(int l)
{
    std::vector<double> w(static_cast<size_t>(l));
    for (int i = 0; i < l; ++i) {
        const double x = 2.0 * std::numbers::pi * (i + 0.5) / l;
        w[size_t(i)] = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
    }
    return w;
}

// Kaiser-Bessel-derived: the square root of the running sum of a Kaiser window of
// l / 2 + 1 points (shape pi alpha) over its total.
std::vector<double> Kbd(int l, double alpha)
{
    // The Kaiser window has one point more than half the frame, so the running sum stops short of
    // the total. By its symmetry w[i]^2 + w[i + m]^2 = 1, which lets the squared window
    // overlap-add to a constant at a hop of l / 2. With alpha 0 the Kaiser window is flat: for l =
    // 64 the first value is sqrt(1 / 33), about 0.174.
    const int m = l / 2;
    std::vector<double> kaiser(size_t(m + 1));
    double total = 0.0;
    for (int j = 0; j <= m; ++j) {
        const double r = 2.0 * j / m - 1.0;
        // Rounding could push 1 - r * r slightly below 0 near the ends, and the square root would
        // then be NaN.
        kaiser[size_t(j)] = SeriesI0(std::numbers::pi * alpha * std::sqrt(std::max(0.0, 1.0 - r * r)));
        total += kaiser[size_t(j)];
    }
    std::vector<double> w(static_cast<size_t>(l));
    double running = 0.0;
    for (int i = 0; i < m; ++i) {
        running += kaiser[size_t(i)];
        w[size_t(i)] = w[size_t(l - 1 - i)] = std::sqrt(running / total);
    }
    return w;
}

struct WindowCase {
    float kind;
    int fftSize;
    int hop;
};

class FilterbankWindows : public ::testing::TestWithParam<WindowCase> {};

// The analysis window carries the gain that makes sum(analysis x synthesis) = L / 2
// times the window product, the synthesis window the factor H / (L / 2); the shapes
// follow their definitions.
TEST_P(FilterbankWindows, ShapesAndScales)
{
    const WindowCase c = GetParam();
    OversampledFilterbank fb;
    fb.SetFormat(1, 44100, 0.0f);
    fb.SetSizes(c.fftSize, c.hop, c.kind);
    const int l = c.fftSize;
    const double half = l / 2.0, h = c.hop;

    std::vector<double> analysis, synthesis;
    // The same kind numbers as in the reconstruction cases; -3 is what reaches the last branch.
    // Only there do the two windows differ in shape.
    if (c.kind == -1.0f) {
        analysis = synthesis = Hann(l);
    } else if (c.kind == -2.0f) {
        analysis = synthesis = Blackman(l);
    } else if (c.kind >= 0.0f) {
        analysis = synthesis = Kbd(l, c.kind);
    } else {
        // A sinc-shaped analysis window (first zeros a quarter frame from the centre)
        // under a Hann window; a Kaiser synthesis window of shape 14 with mean 1,
        // scaled by H / (L / 2).
        analysis = Hann(l);
        synthesis.resize(size_t(l));
        double mean = 0.0;
        for (int i = 0; i < l; ++i) {
            const double t = 4.0 * std::numbers::pi * ((i + 0.5) - (l - 1) / 2.0) / l;
            // t is exactly 0 at i = l / 2 - 1, which is 127 for a frame of 256, so the limit value
            // 1 has to stand in for 0 / 0.
            analysis[size_t(i)] *= t == 0.0 ? 1.0 : std::sin(t) / t;
            const double r = 2.0 * i / (l - 1) - 1.0;
            synthesis[size_t(i)] = SeriesI0(14.0 * std::sqrt(std::max(0.0, 1.0 - r * r))) / SeriesI0(14.0);
            // Adding v / l each time builds the mean directly; dividing by it below brings the
            // window to mean 1 before the hop factor is applied.
            mean += synthesis[size_t(i)] / l;
        }
        for (double& v : synthesis)
            v *= h / half / mean;
    }
    // Dividing the analysis window by this sum cancels whatever scale the synthesis shape carries,
    // so the products a * s below add up to exactly H. Spread over frames H samples apart, that is
    // an average gain of 1.
    double sum = 0.0;
    for (int i = 0; i < l; ++i)
        sum += analysis[size_t(i)] * synthesis[size_t(i)];
    for (int i = 0; i < l; ++i) {
        const double a = analysis[size_t(i)] * half / sum, s = synthesis[size_t(i)] * h / half;
        // The tolerance is absolute for values up to 1 and relative above, since the gain can lift
        // the analysis window well past 1.
        ASSERT_NEAR(fb.GetAnalysisWindow()[i], a, 1e-5 * std::max(1.0, std::fabs(a))) << i;
        ASSERT_NEAR(fb.GetSynthesisWindow()[i], s, 1e-5 * std::max(1.0, std::fabs(s))) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterbankWindows,
                         ::testing::Values(WindowCase {-1.0f, 256, 64}, WindowCase {-2.0f, 512, 64},
                                           WindowCase {4.0f, 256, 128}, WindowCase {0.0f, 64, 32},
                                           WindowCase {-3.0f, 256, 32}));

TEST(OversampledFilterbankTest, ResetStartsFromSilence)
{
    const int n = 128, hop = 32;
    OversampledFilterbank used, fresh;
    for (OversampledFilterbank* fb : {&used, &fresh}) {
        fb->SetFormat(1, 44100, 0.0f);
        fb->SetSizes(n, hop, -1.0f);
    }
    std::vector<float> spectra(static_cast<size_t>(n + 2)), scratch(static_cast<size_t>(hop));
    // Runs one hop through both directions. The lambda returns a copy of `scratch`, so the two
    // calls compared below do not end up looking at the same buffer.
    auto step = [&](OversampledFilterbank& fb, const float* in) {
        const float* inPtr[1] = {in};
        float* s[1] = {spectra.data()};
        fb.Analyze(inPtr, hop, s);
        float* out[1] = {scratch.data()};
        const float* cs[1] = {spectra.data()};
        fb.Synthesize(out, hop, cs);
        return scratch;
    };
    const std::vector<float> noise = Noise(static_cast<size_t>(hop * 10), 4);
    // Ten hops are 320 samples, more than the frame of 128, so the history is completely filled
    // with noise before the reset.
    for (int i = 0; i < 10; ++i)
        step(used, noise.data() + i * hop);
    used.Reset();
    const std::vector<float> x = Noise(static_cast<size_t>(hop * 10), 5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(step(used, x.data() + i * hop), step(fresh, x.data() + i * hop)) << i;
}

// A frame stride only spaces the spectra out: each frame holds what the packed layout
// holds, the floats between frames stay untouched, and synthesis reads the frames
// where analysis put them, so the output is the same to the bit.
TEST(OversampledFilterbankTest, AFrameStrideMovesTheSpectraAndChangesNothingElse)
{
    const int n = 256, hop = 32;
    // A marker that shows up any write into the gaps between frames.
    constexpr float kUntouched = 12345.0f;
    OversampledFilterbank probe;
    probe.SetFormat(2, 44100, 0.0f);
    probe.SetSizes(n, hop, -2.0f);
    const int aligned = probe.GetAlignedFrameStride();
    ASSERT_GE(aligned, n + 2);
    struct Case {
        int stride;
        int block;
    };
    // The stride n + 5 = 261 is odd and leaves 3 spare floats after each spectrum of 258. With a
    // block of one hop there is a single frame, so the stride only decides how much room follows
    // it.
    for (const Case c : {Case {aligned, 4 * hop}, Case {n + 5, 3 * hop}, Case {aligned, hop}}) {
        SCOPED_TRACE(testing::Message() << "stride " << c.stride << ", block " << c.block);
        OversampledFilterbank packed, strided;
        for (OversampledFilterbank* fb : {&packed, &strided}) {
            fb->SetFormat(2, 44100, 0.0f);
            fb->SetSizes(n, hop, -2.0f);
        }
        const int frames = c.block / hop;
        const size_t total = size_t(c.block) * 24;
        const std::vector<float> left = Noise(total, 6), right = Noise(total, 7);
        std::vector<std::vector<float>> packedSpectra(2, std::vector<float>(size_t(frames * (n + 2))));
        std::vector<std::vector<float>> stridedSpectra(2, std::vector<float>(size_t(frames * c.stride), kUntouched));
        std::vector<std::vector<float>> packedOut(2, std::vector<float>(total));
        std::vector<std::vector<float>> stridedOut(2, std::vector<float>(total));
        for (size_t done = 0; done < total; done += size_t(c.block)) {
            const float* in[2] = {left.data() + done, right.data() + done};
            float* ps[2] = {packedSpectra[0].data(), packedSpectra[1].data()};
            float* ss[2] = {stridedSpectra[0].data(), stridedSpectra[1].data()};
            packed.Analyze(in, c.block, ps);
            strided.Analyze(in, c.block, ss, 0, 0, c.stride);
            for (size_t ch = 0; ch < 2; ++ch)
                for (int e = 0; e < frames; ++e) {
                    const float* p = packedSpectra[ch].data() + e * (n + 2);
                    const float* q = stridedSpectra[ch].data() + e * c.stride;
                    // Compared exactly, because the stride may change where the values go but not
                    // how they are computed.
                    ASSERT_TRUE(std::equal(p, p + n + 2, q)) << done << " " << e;
                    // If the aligned stride equals n + 2 there is no gap and this holds for an
                    // empty range.
                    ASSERT_TRUE(std::all_of(q + n + 2, q + c.stride, [](float v) { return v == kUntouched; }));
                }
            const float* cps[2] = {ps[0], ps[1]};
            const float* css[2] = {ss[0], ss[1]};
            float* po[2] = {packedOut[0].data() + done, packedOut[1].data() + done};
            float* so[2] = {stridedOut[0].data() + done, stridedOut[1].data() + done};
            packed.Synthesize(po, c.block, cps);
            strided.Synthesize(so, c.block, css, 0, 0, c.stride);
        }
        EXPECT_EQ(packedOut, stridedOut);
    }
}

} // namespace
