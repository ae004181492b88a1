/*
 * Splits noise, tones and constants with Crossover and checks that the bands add up to the input
 * delayed by the latency, that filtered bands equal a direct convolution with their kernels, and
 * that the kernels have the designed frequency response. Make builds a configured crossover, Split
 * streams one channel through it block by block, and Sum and Delayed form the two sides of the
 * add-up check. A crossover carries its history from call to call, so comparisons either feed
 * equal instances in lockstep, start from a fresh one, or call Reset first. Most behaviour is
 * checked for both engine 0 and engine 1.
 */
#include "dsp/blocks/Crossover.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using DSP::Crossover;
using DSPTest::MaxDifference;
using DSPTest::Noise;

constexpr float kRate = 44100.0f;
// The kernel length also fixes the latency the tests expect: the centre tap is kN / 2 - 1 = 1023.
constexpr int kN = 2048;

// n frequencies make n + 1 bands, so an empty list gives a single band. The engine is chosen
// first, then Prepare sets channels and block size, and Configure designs the kernels last.
std::unique_ptr<Crossover> Make(int engine, int channels, int block, std::vector<float> frequencies,
                                float steepness = 0.9f, float beta = 9.0f, int n = kN)
{
    auto x = std::make_unique<Crossover>();
    x->SetEngine(engine);
    x->Prepare(channels, int32_t(kRate), block);
    x->Configure(int(frequencies.size()) + 1, n, frequencies.data(), kRate, steepness, beta, false);
    return x;
}

// One channel split in blocks; bands[b] is band b over the whole signal.
std::vector<std::vector<float>> Split(Crossover& x, const std::vector<float>& in, int block)
{
    const int bands = x.GetBandCount();
    std::vector<std::vector<float>> out(static_cast<size_t>(bands), std::vector<float>(in.size()));
    // In-place processing needs room for each band: the input occupies the first block and on
    // return band b starts at b x block. With 3 bands and blocks of 64 that is 192 floats, with
    // band 2 at 128.
    std::vector<float> buffer(static_cast<size_t>(bands * block));
    for (size_t done = 0; done < in.size(); done += size_t(block)) {
        // Whole blocks are copied, so the length of the input must be a multiple of block; a
        // shorter last block would read past its end. The crossover is not reset here, so a second
        // Split on it continues the signal.
        std::copy_n(in.begin() + long(done), block, buffer.begin());
        float* io[1] = {buffer.data()};
        x.Process(io, block, nullptr);
        for (int b = 0; b < bands; ++b)
            std::copy_n(buffer.begin() + b * block, block, out[size_t(b)].begin() + long(done));
    }
    return out;
}

std::vector<float> Sum(const std::vector<std::vector<float>>& bands)
{
    // The length comes from the first band, so there must be at least one band and the others must
    // be no shorter.
    std::vector<float> s(bands[0].size(), 0.0f);
    for (const auto& band : bands)
        for (size_t i = 0; i < s.size(); ++i)
            s[i] += band[i];
    return s;
}

std::vector<float> Delayed(const std::vector<float>& x, size_t delay)
{
    // The length stays the same: the first delay samples are zero and the last delay samples of x
    // drop out. The delay must not exceed the length of x.
    std::vector<float> d(x.size(), 0.0f);
    std::copy(x.begin(), x.end() - long(delay), d.begin() + long(delay));
    return d;
}

TEST(CrossoverTest, OneBandPassesThrough)
{
    for (int engine : {0, 1}) {
        auto x = Make(engine, 1, 64, {});
        // With nothing to separate there is no filter and so no latency, which is why the output
        // can be compared exactly instead of within a tolerance.
        EXPECT_EQ(x->GetLatency(), 0);
        const std::vector<float> in = Noise(640, 1);
        EXPECT_EQ(MaxDifference(Split(*x, in, 64)[0], in), 0.0);
        // SplitBands too: one band has no delay line to read.
        std::vector<float> out(64);
        // The interface takes pointers to non-const floats even for its input, hence the cast.
        float* inPtr[1] = {const_cast<float*>(in.data())};
        float* outPtr[1] = {out.data()};
        x->SplitBands(inPtr, 64, outPtr, 0);
        EXPECT_EQ(MaxDifference(out, std::vector<float>(in.begin(), in.begin() + 64)), 0.0);
    }
}

// The block sizes and band counts vary on purpose: 100 is no power of two and does not divide the
// 2048 taps, and the list starting at 0 Hz covers an empty lowest band.
struct SumCase {
    int engine;
    int block;
    std::vector<float> frequencies;
};

class CrossoverSum : public ::testing::TestWithParam<SumCase> {};

// The bands add up to the input delayed by the latency, and every filtered band is
// its kernel's direct convolution.
TEST_P(CrossoverSum, BandsAddUpToTheDelayedInput)
{
    const SumCase c = GetParam();
    auto x = Make(c.engine, 1, c.block, c.frequencies);
    EXPECT_EQ(x->GetLatency(), 1023);
    // Rounds 12288 down to whole blocks, as Split requires: blocks of 100 give 122 x 100 = 12200
    // samples.
    const std::vector<float> in = Noise(static_cast<size_t>(c.block * (12288 / c.block)), 2, 0.5f);
    const auto bands = Split(*x, in, c.block);
    EXPECT_LT(MaxDifference(Sum(bands), Delayed(in, 1023)), 1e-5);
    // The last band is left out of the kernel comparison; the sum above covers it, since an error
    // there would show in the total while the other bands are right.
    for (int b = 0; b + 1 < x->GetBandCount(); ++b) {
        const std::vector<float> kernel(x->GetBandKernel(b), x->GetBandKernel(b) + kN);
        EXPECT_LT(MaxDifference(bands[size_t(b)], DSPTest::DirectFir(in, kernel)), 1e-5) << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrossoverSum,
                         ::testing::Values(SumCase {0, 256, {1000.0f}}, SumCase {0, 100, {200.0f, 2000.0f}},
                                           SumCase {1, 64, {200.0f, 2000.0f}},
                                           SumCase {1, 512, {150.0f, 900.0f, 6000.0f}},
                                           SumCase {0, 64, {0.0f, 3000.0f}}));

// Every channel is split on its own: with two channels each band of each channel is
// its kernel's convolution of that channel (engine 1 shares band 0's input transforms
// per channel).
TEST(CrossoverTest, StereoBandsAreEachChannelsOwnConvolution)
{
    for (int engine : {0, 1}) {
        SCOPED_TRACE(engine);
        const int block = 64, frames = 64 * 100;
        auto x = Make(engine, 2, block, {300.0f, 3000.0f});
        const std::vector<float> in[2] = {Noise(frames, 12, 0.5f), Noise(frames, 13, 0.5f)};
        std::vector<std::vector<float>> bands(6, std::vector<float>(frames)); // [band x 2 + channel]
        for (int done = 0; done < frames; done += block) {
            float* inPtr[2] = {const_cast<float*>(in[0].data()) + done, const_cast<float*>(in[1].data()) + done};
            float* outs[6];
            // Outputs are ordered band by band with the channels side by side, so band 1 of
            // channel 0 is entry 1 x 2 + 0 = 2. The two channels carry different noise, so a
            // mix-up between them cannot pass.
            for (int i = 0; i < 6; ++i)
                outs[i] = bands[size_t(i)].data() + done;
            x->SplitBands(inPtr, block, outs, 0);
        }
        for (int j = 0; j < 2; ++j) {
            SCOPED_TRACE(j);
            for (int b = 0; b < 2; ++b) {
                const std::vector<float> kernel(x->GetBandKernel(b), x->GetBandKernel(b) + kN);
                EXPECT_LT(MaxDifference(bands[size_t(b * 2 + j)], DSPTest::DirectFir(in[j], kernel)), 1e-5) << b;
            }
            std::vector<float> sum(frames);
            // Entries j, 2 + j and 4 + j are the three bands of channel j.
            for (int i = 0; i < frames; ++i)
                sum[size_t(i)] = bands[size_t(j)][size_t(i)] + bands[size_t(2 + j)][size_t(i)] +
                                 bands[size_t(4 + j)][size_t(i)];
            EXPECT_LT(MaxDifference(sum, Delayed(in[j], 1023)), 1e-5);
        }
    }
}

// The response of each kernel at the FFT bins (with the window's centre as time 0).
double BinResponse(const float* kernel, int bin)
{
    std::complex<double> h;
    for (int t = 0; t < kN; ++t)
        h += double(kernel[t]) * std::polar(1.0, -2.0 * std::numbers::pi * bin * (t - (kN / 2 - 1)) / kN);
    // Measuring time from tap 1023 removes the phase of the delay. A kernel symmetric about that
    // tap then has a real response, so the real part alone is the signed gain.
    return h.real();
}

TEST(CrossoverTest, SteepnessOneIsABrickWallInLogFrequency)
{
    // Beta 0: no window, so the response at the bins is the designed magnitude (up to
    // the one dropped tap of the fold).
    auto x = Make(0, 1, 64, {200.0f, 2000.0f}, 1.0f, 0.0f);
    const double binHz = kRate / kN;
    // Bins are about 21.53 Hz apart. Each one is checked through both edges, then every 37th. No
    // bin falls on an edge: 200 Hz lies between bins 9 (193.8 Hz) and 10 (215.3 Hz), 2000 Hz
    // between bins 92 (1981 Hz) and 93 (2002.6 Hz), so the choice of side at equality does not
    // matter.
    for (int bin = 0; bin <= kN / 2; bin += (bin < 120 ? 1 : 37)) {
        const double f = bin * binHz;
        SCOPED_TRACE(f);
        EXPECT_NEAR(BinResponse(x->GetBandKernel(0), bin), f <= 200.0 ? 1.0 : 0.0, 0.02);
        EXPECT_NEAR(BinResponse(x->GetBandKernel(1), bin), f >= 200.0 && f <= 2000.0 ? 1.0 : 0.0, 0.02);
    }
}

// Below steepness 1 each crossover c becomes a raised-cosine transition in log
// frequency of half-width (1 - steepness) x the distance from c to the nearest
// neighbouring midpoint. With 200 Hz and 2000 Hz and steepness 0.5: around 200 Hz the
// nearest midpoint is 100 Hz (half the first crossover), so the transition runs over
// half an octave each side (200 / sqrt 2 .. 200 sqrt 2); around 2000 Hz it is 632 Hz
// (sqrt(200 x 2000)), so it runs from 2000 / 10^0.25 to 2000 x 10^0.25.
TEST(CrossoverTest, TransitionsAreRaisedCosinesInLogFrequency)
{
    auto x = Make(0, 1, 64, {200.0f, 2000.0f}, 0.5f, 0.0f);
    // In numbers the first transition runs from 141.4 to 282.8 Hz and the second from about 1125
    // to 3557 Hz. They do not overlap, which the band 1 formula below depends on.
    const double low0 = 200.0 / std::sqrt(2.0), low1 = 200.0 * std::sqrt(2.0);
    const double high0 = 2000.0 / std::pow(10.0, 0.25), high1 = 2000.0 * std::pow(10.0, 0.25);
    // 1 -> 0 across [a, b], the phase running linearly in log frequency.
    auto falling = [](double f, double a, double b) {
        // The early return also keeps bin 0 away from the logarithm of zero.
        if (f <= a)
            return 1.0;
        if (f >= b)
            return 0.0;
        // Halfway in log frequency the phase is pi / 2 and the gain 0.5: for the first transition
        // that is at 200 Hz, since log(200 / 141.4) is half of log(282.8 / 141.4).
        return 0.5 + 0.5 * std::cos(std::numbers::pi * std::log(f / a) / std::log(b / a));
    };
    const double binHz = kRate / kN;
    for (int bin = 0; bin <= kN / 2; bin += (bin < 200 ? 1 : 23)) {
        const double f = bin * binHz;
        SCOPED_TRACE(f);
        const double band0 = falling(f, low0, low1);
        // Up to the end of the first transition band 1 is whatever band 0 leaves; beyond it only
        // the upper edge counts. Between 282.8 and 1125 Hz the falling function returns 1, so the
        // two pieces join without a step.
        const double band1 = f < low1 ? 1.0 - band0 : falling(f, high0, high1);
        EXPECT_NEAR(BinResponse(x->GetBandKernel(0), bin), band0, 0.02);
        EXPECT_NEAR(BinResponse(x->GetBandKernel(1), bin), band1, 0.02);
    }
}

TEST(CrossoverTest, TonesLandInTheirBands)
{
    auto x = Make(1, 1, 128, {200.0f, 2000.0f});
    // One tone per band, well away from the edges at 200 and 2000 Hz; 630 Hz is close to the
    // middle of band 1 on a log scale, sqrt(200 x 2000) = 632 Hz.
    const double tones[3] = {40.0, 630.0, 8000.0};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(tones[t]);
        // The crossover is shared by the three tones, so without this the tail of the previous
        // tone would still be in its history.
        x->Reset();
        std::vector<float> in(16384);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = float(std::sin(2.0 * std::numbers::pi * tones[t] * double(i) / kRate));
        const auto bands = Split(*x, in, 128);
        for (int b = 0; b < 3; ++b) {
            double energy = 0.0;
            // Only the second half is measured. By sample 8192 the latency of 1023 and the
            // 2048-tap onset have long passed, so the tone is steady.
            for (size_t i = 8192; i < in.size(); ++i)
                energy += double(bands[size_t(b)][i]) * bands[size_t(b)][i];
            // A sine's RMS is its amplitude over sqrt 2, so this gives back the amplitude, 1 for a
            // tone that passes unchanged.
            const double rms = std::sqrt(energy / 8192.0) * std::numbers::sqrt2;
            if (b == t)
                EXPECT_NEAR(rms, 1.0, 0.02) << b;
            else
                EXPECT_LT(rms, 0.02) << b;
        }
    }
}

TEST(CrossoverTest, FirstCrossoverAtZeroSilencesBandZero)
{
    auto x = Make(0, 1, 64, {0.0f, 1000.0f});
    // The kernel must be exactly zero, not merely small, which is what allows band 0 to be
    // compared with a tolerance of 0 below.
    for (int i = 0; i < kN; ++i)
        ASSERT_EQ(x->GetBandKernel(0)[i], 0.0f);
    const auto bands = Split(*x, std::vector<float>(8192, 1.0f), 64);
    EXPECT_EQ(MaxDifference(bands[0], std::vector<float>(8192, 0.0f)), 0.0);
    // With a constant input, any sample after the onset of the 2048 taps shows the DC gain; 6000
    // is well past it.
    EXPECT_NEAR(bands[1][6000], 1.0, 1e-3); // DC passes band 1
    EXPECT_NEAR(bands[2][6000], 0.0, 1e-3);
}

// Blocks larger than the prepared one grow the buffers; the delay line keeps its
// history and the bands still add up (this used to write past the delay line).
TEST(CrossoverTest, LargerBlockThanPreparedGrowsTheDelayLine)
{
    for (int engine : {0, 1}) {
        SCOPED_TRACE(engine);
        auto x = Make(engine, 1, 64, {500.0f, 5000.0f});
        const std::vector<float> in = Noise(64 * 40 + 512 * 12, 3, 0.5f);
        std::vector<std::vector<float>> bands(3, std::vector<float>(in.size()));
        std::vector<float> buffer(3 * 512);
        size_t done = 0;
        // The parentheses make 40 entries of 64, not the two entries 40 and 64 that braces would
        // give.
        for (int block : std::vector<int>(40, 64)) {
            std::copy_n(in.begin() + long(done), block, buffer.begin());
            float* io[1] = {buffer.data()};
            x->Process(io, block, nullptr);
            for (int b = 0; b < 3; ++b)
                std::copy_n(buffer.begin() + b * block, block, bands[size_t(b)].begin() + long(done));
            done += size_t(block);
        }
        for (int i = 0; i < 12; ++i) {
            // The stream goes on at sample 2560 with blocks eight times the prepared size. The
            // first 1023 outputs after the switch are still input from before it, so history lost
            // while growing would break the sum there.
            float* inPtr[1] = {const_cast<float*>(in.data()) + done};
            float* outs[3] = {bands[0].data() + done, bands[1].data() + done, bands[2].data() + done};
            x->SplitBands(inPtr, 512, outs, 0);
            done += 512;
        }
        EXPECT_EQ(x->GetMaxBlock(), 512);
        EXPECT_LT(MaxDifference(Sum(bands), Delayed(in, 1023)), 1e-5);
    }
}

// Preparing for more channels and configuring again with the same geometry gives
// the delay line the new channels too (the last band reads every one of them).
TEST(CrossoverTest, NewChannelCountReachesTheDelayLine)
{
    auto x = Make(0, 1, 64, {800.0f});
    // Prepared again without a fresh object, and configured below without force, so the only thing
    // that changes is the channel count.
    x->Prepare(2, int32_t(kRate), 64);
    const float f[1] = {800.0f};
    x->Configure(2, kN, f, kRate, 0.9f, 9.0f, false);
    const std::vector<float> left = Noise(64 * 48, 10), right = Noise(64 * 48, 11);
    std::vector<float> sumLeft(left.size()), sumRight(right.size());
    for (size_t done = 0; done < left.size(); done += 64) {
        std::vector<float> l(left.begin() + long(done), left.begin() + long(done) + 64);
        std::vector<float> r(right.begin() + long(done), right.begin() + long(done) + 64);
        // Makes room for two bands of 64 in each channel's buffer; the input stays in the first
        // half until Process overwrites it.
        l.resize(128);
        r.resize(128);
        float* io[2] = {l.data(), r.data()};
        x->Process(io, 64, nullptr);
        for (int i = 0; i < 64; ++i) {
            // The buffer now holds band 0 at i and band 1 at 64 + i, so their sum is the delayed
            // input.
            sumLeft[done + size_t(i)] = l[size_t(i)] + l[size_t(64 + i)];
            sumRight[done + size_t(i)] = r[size_t(i)] + r[size_t(64 + i)];
        }
    }
    EXPECT_LT(MaxDifference(sumLeft, Delayed(left, 1023)), 1e-5);
    EXPECT_LT(MaxDifference(sumRight, Delayed(right, 1023)), 1e-5);
}

// Process in place, Process into separate buffers, SplitBands and SplitBandsTo give
// the same bands.
TEST(CrossoverTest, AllSplittingFormsAgree)
{
    for (int engine : {0, 1}) {
        SCOPED_TRACE(engine);
        const int block = 128, channels = 2;
        std::vector<std::unique_ptr<Crossover>> x;
        // Each form gets its own instance, because processing advances the history; four equal
        // ones fed the same blocks stay in step and can be compared exactly.
        for (int i = 0; i < 4; ++i)
            x.push_back(Make(engine, channels, block, {300.0f, 3000.0f}));
        const std::vector<float> left = Noise(block * 40, 4), right = Noise(block * 40, 5);
        std::vector<DSP::DataTail> tails(3);
        // Room for one block after an offset of 7, the place where SplitBandsTo is asked to write.
        for (auto& t : tails)
            t.Configure(channels, 44100, block + 7, 0, true);
        for (int done = 0; done < block * 40; done += block) {
            std::vector<float> io0(left.begin() + done, left.begin() + done + block),
                io1(right.begin() + done, right.begin() + done + block);
            io0.resize(3 * block);
            io1.resize(3 * block);
            float* inPlace[2] = {io0.data(), io1.data()};
            x[0]->Process(inPlace, block, nullptr);

            std::vector<float> in0(left.begin() + done, left.begin() + done + block),
                in1(right.begin() + done, right.begin() + done + block);
            // The same input buffers serve the three remaining forms, so a form that altered its
            // input would make the later ones disagree with the in-place result.
            float* in[2] = {in0.data(), in1.data()};
            std::vector<float> out0(3 * block), out1(3 * block);
            float* out[2] = {out0.data(), out1.data()};
            x[1]->Process(in, block, out);

            // Offset 5 plus one block. Offsets of 5 and 7, rather than 0, show that each form
            // honours the position it is given.
            std::vector<std::vector<float>> split(6, std::vector<float>(size_t(block + 5)));
            float* outs[6];
            for (int i = 0; i < 6; ++i)
                outs[i] = split[size_t(i)].data();
            x[2]->SplitBands(in, block, outs, 5);

            x[3]->SplitBandsTo(in, block, tails.data(), 7);

            for (int b = 0; b < 3; ++b) {
                for (int i = 0; i < block; ++i) {
                    // Process lays the bands one after another inside a channel, while SplitBands
                    // takes one pointer per band and channel, so sample i of band b is at b x
                    // block + i here and at 5 + i of entry b x 2 + j there.
                    const float expected[2] = {io0[size_t(b * block + i)], io1[size_t(b * block + i)]};
                    ASSERT_EQ(out0[size_t(b * block + i)], expected[0]);
                    ASSERT_EQ(out1[size_t(b * block + i)], expected[1]);
                    for (int j = 0; j < 2; ++j) {
                        ASSERT_EQ(split[size_t(b * 2 + j)][size_t(5 + i)], expected[j]);
                        ASSERT_EQ(tails[size_t(b)].GetChannel(j)[7 + i], expected[j]);
                    }
                }
            }
        }
    }
}

// Configuring the same geometry again without force only swaps the kernels; force
// restarts the band filters.
TEST(CrossoverTest, ReconfigureKeepsOrRestartsTheFilters)
{
    for (int engine : {0, 1}) {
        SCOPED_TRACE(engine);
        const std::vector<float> in = Noise(128 * 60, 6);
        const std::vector<float> second(in.begin() + 128 * 30, in.end());
        auto reference = Make(engine, 1, 128, {400.0f});
        // The uninterrupted run is what the unforced case must match: its output from sample 128 x
        // 30 = 3840 on is compared with the reconfigured crossover's second half.
        const auto whole = Split(*reference, in, 128);

        for (bool force : {false, true}) {
            auto x = Make(engine, 1, 128, {400.0f});
            // The bands are discarded; the call only fills the filters with history, so that
            // keeping it and dropping it give different output.
            Split(*x, std::vector<float>(in.begin(), in.begin() + 128 * 30), 128);
            const float f[1] = {400.0f};
            x->Configure(2, kN, f, kRate, 0.9f, 9.0f, force);
            const auto bands = Split(*x, second, 128);
            if (!force) {
                const std::vector<float> continued(whole[0].begin() + 128 * 30, whole[0].end());
                EXPECT_LT(MaxDifference(bands[0], continued), 1e-6);
            } else {
                auto fresh = Make(engine, 1, 128, {400.0f});
                // After a forced restart band 0 must behave as if the first half had never been
                // played, which a new crossover given only the second half shows.
                EXPECT_LT(MaxDifference(bands[0], Split(*fresh, second, 128)[0]), 1e-6);
            }
        }
    }
}

TEST(CrossoverTest, CopyContinuesFromTheSameState)
{
    for (int engine : {0, 1}) {
        SCOPED_TRACE(engine);
        const std::vector<float> in = Noise(64 * 150, 7);
        auto x = Make(engine, 1, 64, {250.0f, 2500.0f});
        Split(*x, std::vector<float>(in.begin(), in.begin() + 64 * 75), 64);
        // Both copies are taken in mid-stream, before the original runs on. If they shared buffers
        // with it, processing the original first would advance them too and the exact comparisons
        // below would fail.
        Crossover copy(*x);
        // Assigning to a default-constructed object shows that bands, kernels and buffers are
        // taken over along with the history, since this one was never prepared or configured.
        Crossover assigned;
        assigned = *x;
        const std::vector<float> rest(in.begin() + 64 * 75, in.end());
        const auto a = Split(*x, rest, 64);
        const auto b = Split(copy, rest, 64);
        const auto c = Split(assigned, rest, 64);
        for (int band = 0; band < 3; ++band) {
            EXPECT_EQ(MaxDifference(a[size_t(band)], b[size_t(band)]), 0.0);
            EXPECT_EQ(MaxDifference(a[size_t(band)], c[size_t(band)]), 0.0);
        }
    }
}

TEST(CrossoverTest, ResetClearsTheState)
{
    auto x = Make(1, 1, 64, {700.0f});
    const std::vector<float> in = Noise(64 * 50, 8);
    // Fills the history with 64 x 33 = 2112 samples of other noise, more than the 2048 taps, so
    // anything Reset left behind would show against the fresh instance.
    Split(*x, Noise(64 * 33, 9), 64);
    x->Reset();
    auto fresh = Make(1, 1, 64, {700.0f});
    const auto a = Split(*x, in, 64), b = Split(*fresh, in, 64);
    // Both bands are compared, so leftovers in the band filter and in the delayed input are caught
    // alike.
    EXPECT_EQ(MaxDifference(a[0], b[0]), 0.0);
    EXPECT_EQ(MaxDifference(a[1], b[1]), 0.0);
}

} // namespace
