/*
 * Checks the filterbank from its size arithmetic up to whole signals. Analyze turns each hop of
 * input into one spectrum per channel, and Synthesize turns the spectra back into audio that lags
 * the input by the frame length minus the hop. The tests compare the spectra with a directly
 * computed DFT, the round trip with a shifted copy of the input, and a reset filterbank with a new
 * one. The format is set before the sizes in each test.
 */
#include "dsp/OversampledFilterbank.h"

#include "dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using DSP::OversampledFilterbank;
using DSPTest::MaxDifference;
using DSPTest::Noise;

TEST(OversampledFilterbankTest, SizesFromTheWindowLength)
{
    // 0.7 x 0.01 x 44100 = 308.7
    EXPECT_EQ(OversampledFilterbank::FFTSizeFor(44100.0f, 0.01f), 512);
    // 512 is the next power of two above 308.7. An overlap of 8 gives a hop of 512 / 8 = 64, and
    // the latency is 512 - 64 = 448. With a frame of 256 it is 256 - 64 = 192; -1 stands for a
    // frame as long as the FFT.
    EXPECT_EQ(OversampledFilterbank::HopSizeFor(44100.0f, 0.01f, 8), 64);
    EXPECT_EQ(OversampledFilterbank::LatencyFor(44100.0f, 0.01f, 8, -1), 448);
    EXPECT_EQ(OversampledFilterbank::LatencyFor(44100.0f, 0.01f, 8, 256), 192);

    // The configured object must arrive at the same numbers as the static functions, which callers
    // can use without building one.
    OversampledFilterbank fb;
    fb.SetFormat(1, 44100, 0.0f);
    fb.Configure(0.01f, 8, -2.0f);
    EXPECT_EQ(fb.GetFFTSize(), 512);
    EXPECT_EQ(fb.GetHopSize(), 64);
    EXPECT_EQ(fb.GetLatency(), 448);
}

TEST(OversampledFilterbankTest, BinEdges)
{
    OversampledFilterbank fb;
    fb.SetFormat(2, 48000, 0.0f);
    // Bins lie 48000 / 64 = 750 Hz apart and reach half a bin to each side, so bin 5 spans 3375 to
    // 4125 Hz. The first and last bins are cut at 0 and at 24000 Hz, where half a bin more would
    // give 24375.
    fb.SetSizes(64, 16, -1.0f);
    const float* lower = fb.GetBinLowerEdges();
    const float* upper = fb.GetBinUpperEdges();
    EXPECT_EQ(lower[0], 0.0f);
    EXPECT_FLOAT_EQ(upper[0], 375.0f);
    EXPECT_FLOAT_EQ(lower[5], 4.5f * 750.0f);
    EXPECT_FLOAT_EQ(upper[5], 5.5f * 750.0f);
    EXPECT_FLOAT_EQ(upper[32], 24000.0f);
}

struct ReconstructionCase {
    float kind;
    int fftSize;
    int hop;
    // Takes -1 for a frame as long as the FFT; a shorter frame lowers the latency.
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
    // This must stop the test on failure, since the latency is used below as an iterator offset
    // into the signals.
    ASSERT_EQ(latency, (c.frameLength == -1 ? c.fftSize : c.frameLength) - c.hop);

    const size_t frames = size_t(c.block) * 64;
    // The channels get different noise, so swapped or mixed channels cannot pass.
    const std::vector<float> left = Noise(frames, 1), right = Noise(frames, 2);
    std::vector<float> outLeft(frames), outRight(frames);
    const int spectraPerBlock = c.block / c.hop;
    // A spectrum has N / 2 + 1 complex bins, stored as N + 2 floats, and a block holds one
    // spectrum per hop. For N = 256, hop 64 and block 256 that is 4 x 258 = 1032 floats per
    // channel.
    std::vector<float> s0(static_cast<size_t>(spectraPerBlock * (c.fftSize + 2))), s1(s0.size());
    for (size_t done = 0; done < frames; done += size_t(c.block)) {
        const float* in[2] = {left.data() + done, right.data() + done};
        float* spectra[2] = {s0.data(), s1.data()};
        fb.Analyze(in, c.block, spectra);
        float* out[2] = {outLeft.data() + done, outRight.data() + done};
        const float* constSpectra[2] = {s0.data(), s1.data()};
        fb.Synthesize(out, c.block, constSpectra);
    }
    // Shifts the signal right and fills the front with zeros, so the output must also be silent
    // until the latency has passed.
    auto delayed = [&](const std::vector<float>& x) {
        std::vector<float> d(frames, 0.0f);
        std::copy(x.begin(), x.end() - latency, d.begin() + latency);
        return d;
    };
    EXPECT_LT(MaxDifference(outLeft, delayed(left)), c.tolerance);
    EXPECT_LT(MaxDifference(outRight, delayed(right)), c.tolerance);
}

// The sinc / Kaiser pair gets a much wider tolerance than the other windows, which must
// reconstruct to 1e-5.
INSTANTIATE_TEST_SUITE_P(Cases, FilterbankReconstruction,
                         ::testing::Values(ReconstructionCase{-1.0f, 256, 64, -1, 64, 1e-5},  // Hann, overlap 4
                                           ReconstructionCase{-1.0f, 256, 64, -1, 256, 1e-5}, // several frames a block
                                           ReconstructionCase{-1.0f, 512, 64, -1, 64, 1e-5},  // block below L - H
                                           ReconstructionCase{-2.0f, 256, 32, -1, 96, 1e-5},  // Blackman, overlap 8
                                           ReconstructionCase{4.0f, 256, 128, -1, 128, 1e-5}, // KBD, overlap 2
                                           ReconstructionCase{4.0f, 256, 64, -1, 192, 1e-5},  // KBD, overlap 4
                                           ReconstructionCase{-1.0f, 256, 32, 128, 64, 1e-5}, // frame shorter than N
                                           ReconstructionCase{-3.0f, 256, 32, -1, 32, 2e-2})); // sinc / Kaiser pair

// Each spectrum is the DFT of the windowed frame ending at the hop it belongs to.
TEST(OversampledFilterbankTest, SpectraAreTheDftOfTheWindowedFrames)
{
    const int n = 64, hop = 16, block = 32;
    OversampledFilterbank fb;
    fb.SetFormat(1, 44100, 0.0f);
    fb.SetSizes(n, hop, -1.0f);
    const std::vector<float> x = Noise(256, 3);
    // Three floats are left free at the front to exercise the output offset passed to Analyze; the
    // input offset is tested by passing the start of x together with done.
    std::vector<float> spectra(static_cast<size_t>(3 + (block / hop) * (n + 2)));
    for (int done = 0; done < 256; done += block) {
        const float* in[1] = {x.data()};
        float* out[1] = {spectra.data()};
        fb.Analyze(in, block, out, done, 3);
        for (int e = 0; e < block / hop; ++e) {
            // The end is exclusive: for done = 32 and e = 1 it is 64, and the frame covers samples
            // 0 to 63.
            const int end = done + hop * (e + 1);
            std::vector<float> frame(static_cast<size_t>(n), 0.0f);
            // Positions before the first sample stay zero, as the filterbank starts from silence.
            // For the first frame, which ends at 16, only the last 16 of its 64 places are filled.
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

TEST(OversampledFilterbankTest, ResetStartsFromSilence)
{
    const int n = 128, hop = 32;
    OversampledFilterbank used, fresh;
    for (OversampledFilterbank* fb : {&used, &fresh}) {
        fb->SetFormat(1, 44100, 0.0f);
        fb->SetSizes(n, hop, -1.0f);
    }
    std::vector<float> spectra(static_cast<size_t>(n + 2)), scratch(static_cast<size_t>(hop));
    // Both filterbanks share these buffers, which works because each call fills them before
    // reading. The result is returned as a copy, so two calls can be compared in one expression.
    auto step = [&](OversampledFilterbank& fb, const float* in) {
        const float* inPtr[1] = {in};
        float* s[1] = {spectra.data()};
        fb.Analyze(inPtr, hop, s);
        float* out[1] = {scratch.data()};
        const float* cs[1] = {spectra.data()};
        fb.Synthesize(out, hop, cs);
        return scratch;
    };
    // Ten hops of 32 make 320 samples, more than the 128 of a frame, so the history is full of old
    // noise when Reset is called.
    const std::vector<float> noise = Noise(static_cast<size_t>(hop * 10), 4);
    for (int i = 0; i < 10; ++i)
        step(used, noise.data() + i * hop);
    used.Reset();
    const std::vector<float> x = Noise(static_cast<size_t>(hop * 10), 5);
    // The comparison is exact: both objects do the same arithmetic, so any remainder of the
    // earlier noise would show as a difference.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(step(used, x.data() + i * hop), step(fresh, x.data() + i * hop)) << i;
}

} // namespace
