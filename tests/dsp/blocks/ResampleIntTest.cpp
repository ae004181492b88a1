#include "dsp/blocks/ResampleInt.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using DSP::ResampleInt;
using DSPTest::MaxDifference;
using DSPTest::Noise;

// Raise by up (zeros between), filter with the taps, keep every down-th sample.
std::vector<double> DirectResample(const std::vector<float>& x, const std::vector<float>& taps, int up, int down)
{
    std::vector<float> raised(x.size() * size_t(up), 0.0f);
    for (size_t i = 0; i < x.size(); ++i)
        raised[i * size_t(up)] = x[i];
    const std::vector<double> filtered = DSPTest::DirectFir(raised, taps);
    std::vector<double> y;
    for (size_t i = 0; i < filtered.size(); i += size_t(down))
        y.push_back(filtered[i]);
    return y;
}

// One channel in calls of block input frames (an up factor of 2 or more counts the
// call's frames in iterations of down input frames).
std::vector<float> Resample(ResampleInt& r, const std::vector<float>& x, int block)
{
    const int up = r.GetUpFactor(), down = r.GetDownFactor();
    const int frames = up < 2 ? block : block / down;
    std::vector<float> y;
    std::vector<float> in(x), out(size_t(block * up / down + up));
    for (size_t done = 0; done + size_t(block) <= x.size(); done += size_t(block)) {
        float* source[1] = {in.data() + done};
        float* destination[1] = {out.data()};
        r.Process(source, frames, destination);
        y.insert(y.end(), out.begin(), out.begin() + block * up / down);
    }
    return y;
}

TEST(ResampleInt, TapsAreAWindowedSincSummingToTheUpFactor)
{
    ResampleInt r;
    r.SetRatio(4, 1, 32, 9.0f);
    const std::vector<float>& taps = r.GetTaps();
    ASSERT_EQ(taps.size(), 32u);
    EXPECT_EQ(taps[31], 0.0f);
    double sum = 0.0;
    for (float t : taps)
        sum += t;
    EXPECT_NEAR(sum, 4.0, 1e-5);
    EXPECT_EQ(r.GetDelay(), 15);
    // Zero crossings every 4 taps from the centre 15, symmetric about it.
    for (int i = 3; i < 31; i += 4)
        if (i != 15) {
            EXPECT_NEAR(taps[size_t(i)], 0.0f, 1e-6f) << i;
        }
    for (int i = 0; i < 31; ++i)
        EXPECT_FLOAT_EQ(taps[size_t(i)], taps[size_t(30 - i)]) << i;
    EXPECT_GT(taps[15], taps[14]);
}

struct RatioCase {
    int up;
    int down;
    int taps;
    int block;
};

class ResampleIntRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ResampleIntRatio, EqualsTheDirectConvolutionOfTheRaisedInput)
{
    const RatioCase c = GetParam();
    ResampleInt r;
    r.SetRatio(c.up, c.down, c.taps, 9.0f);
    r.SetChannels(1, c.block, 0);
    const std::vector<float> x = Noise(size_t(c.block) * 6, 3);
    const std::vector<float> y = Resample(r, x, c.block);
    const std::vector<double> expected = DirectResample(x, r.GetTaps(), c.up, c.down);
    ASSERT_EQ(y.size(), x.size() * size_t(c.up) / size_t(c.down));
    EXPECT_LT(MaxDifference(y, expected), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResampleIntRatio,
                         ::testing::Values(RatioCase {4, 1, 32, 16}, RatioCase {8, 1, 512, 64}, RatioCase {2, 1, 33, 7},
                                           RatioCase {1, 2, 32, 64}, RatioCase {3, 2, 24, 32}));

// Phase q of the taps over the newest inputs, in double, newest first.
std::vector<double> ScalarRaise(const std::vector<float>& x, const std::vector<float>& taps, int up)
{
    std::vector<double> y;
    for (int it = 0; it < int(x.size()); ++it)
        for (int q = 0; q < up; ++q) {
            double sum = 0.0;
            int k = 0;
            for (int j = q; j < int(taps.size()); j += up, ++k)
                sum += it - k >= 0 ? double(taps[size_t(j)]) * double(x[size_t(it - k)]) : 0.0;
            y.push_back(sum);
        }
    return y;
}

// Raising is the stretcher's hot loop, summed in single precision with runs of
// iterations in vector lanes: every phase count (the vector ones and the rest) stays
// within -110 dB of the double sums, and an output's value must not depend on how the
// calls split the input (a call that leaves part of a run over, or a call of one frame),
// or a note would sound different under another host block.
TEST(ResampleInt, RaisingStaysNearTheDoubleSumsAndIsTheSameWhateverTheCallLengths)
{
    const RatioCase cases[] = {{2, 1, 32, 16},  {2, 1, 256, 32}, {2, 1, 33, 7}, {3, 1, 24, 5},   {4, 1, 256, 4},
                               {4, 1, 256, 64}, {4, 1, 31, 3},   {5, 1, 40, 9}, {8, 1, 512, 64}, {16, 1, 256, 8}};
    for (const RatioCase& c : cases) {
        const auto run = [&](int block) {
            ResampleInt r;
            r.SetRatio(c.up, c.down, c.taps, 9.0f);
            r.SetChannels(1, c.block, 0);
            return Resample(r, Noise(size_t(c.block) * 40, 9), block);
        };
        const std::vector<float> y = run(c.block);
        const std::vector<float> x = Noise(size_t(c.block) * 40, 9);
        ResampleInt designed;
        designed.SetRatio(c.up, c.down, c.taps, 9.0f);
        const std::vector<double> expected = ScalarRaise(x, designed.GetTaps(), c.up);
        ASSERT_EQ(y.size(), expected.size()) << c.up << "/" << c.taps;
        EXPECT_LT(MaxDifference(y, expected), 3e-6) << "up " << c.up << ", " << c.taps << " taps";
        for (int block : {1, 2, 3, 17}) {
            if (block > c.block)
                continue;
            const std::vector<float> split = run(block);
            size_t differing = 0;
            for (size_t i = 0; i < split.size() && i < y.size(); ++i)
                differing += std::memcmp(&split[i], &y[i], sizeof(float)) != 0;
            EXPECT_EQ(differing, 0u) << "up " << c.up << ", " << c.taps << " taps, calls of " << block;
        }
    }
}

TEST(ResampleInt, HalvingTurns64FramesInto32)
{
    ResampleInt r;
    r.SetRatio(1, 2, 32, 9.0f);
    r.SetChannels(2, 64, 0);
    std::vector<float> a(64, 1.0f), b(64, -1.0f), outA(64, 9.0f), outB(64, 9.0f);
    float* source[2] = {a.data(), b.data()};
    float* destination[2] = {outA.data(), outB.data()};
    r.Process(source, 64, destination);
    EXPECT_EQ(outA[32], 9.0f);
    EXPECT_NE(outA[31], 9.0f);
    EXPECT_FLOAT_EQ(outB[31], -outA[31]);
}

TEST(ResampleInt, InPlaceDownsamplingReadsFromTheOffset)
{
    ResampleInt r;
    r.SetRatio(1, 2, 16, 9.0f);
    r.SetChannels(1, 64, 0);
    ResampleInt reference = ResampleInt();
    reference = r;
    std::vector<float> x = Noise(80, 5);
    std::vector<float> expected(32);
    float* refSource[1] = {x.data() + 16};
    float* refDestination[1] = {expected.data()};
    reference.Process(refSource, 64, refDestination);
    float* source[1] = {x.data()};
    r.Process(source, 64, nullptr, 16);
    for (int i = 0; i < 32; ++i)
        EXPECT_FLOAT_EQ(x[size_t(i)], expected[size_t(i)]) << i;
}

TEST(ResampleInt, StateSurvivesTheSameRatioAndCopiesButNotSetChannels)
{
    ResampleInt r;
    r.SetRatio(4, 1, 32, 9.0f);
    r.SetChannels(1, 8, 0);
    std::vector<float> x = Noise(8, 1), out(32), again(32);
    float* source[1] = {x.data()};
    float* destination[1] = {out.data()};
    r.Process(source, 8, destination);

    ResampleInt copy;
    copy = r;
    r.SetRatio(4, 1, 32, 9.0f); // unchanged: keeps its delay line
    std::vector<float> zeros(8, 0.0f);
    float* zeroSource[1] = {zeros.data()};
    r.Process(zeroSource, 8, destination);
    float* copyDestination[1] = {again.data()};
    copy.Process(zeroSource, 8, copyDestination);
    EXPECT_GT(std::fabs(out[4]), 0.0f); // the previous block still rings
    EXPECT_EQ(out, again);

    r.SetChannels(1, 8, 0); // same layout, still a reset
    r.Process(zeroSource, 8, destination);
    EXPECT_EQ(out, std::vector<float>(32, 0.0f));
}

TEST(ResampleInt, UpsampledSineMatchesTheAnalyticOne)
{
    // 1 kHz at 5512.5 Hz raised by 8: within the passband the result is the sine
    // at 44.1 kHz, delayed by the group delay.
    const int up = 8, taps = 512;
    ResampleInt r;
    r.SetRatio(up, 1, taps, 9.0f);
    r.SetChannels(1, 64, 0);
    const double rate = 5512.5, f = 1000.0;
    std::vector<float> x(64 * 8);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(std::sin(2.0 * std::numbers::pi * f * double(i) / rate));
    const std::vector<float> y = Resample(r, x, 64);
    double worst = 0.0;
    for (size_t i = 2000; i < y.size(); ++i) {
        const double t = (double(i) - r.GetDelay()) / (rate * up);
        worst = std::max(worst, std::fabs(double(y[i]) - std::sin(2.0 * std::numbers::pi * f * t)));
    }
    EXPECT_LT(worst, 2e-3);
}

} // namespace
