#include "vesk/timestretch/SimplePitcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using DSP::SimplePitcher;

constexpr float kRate = 44100.0f;

std::vector<float> Sine(size_t frames, double frequency, float amplitude = 0.5f)
{
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / kRate));
    return s;
}

// Feeds a mono source the amounts the pitcher asks for, 32 frames per call; the end
// is signalled by offering fewer valid frames than asked.
// beforeCall(n) runs before the n-th call.
std::vector<float> Drive(SimplePitcher& pitcher, const std::vector<float>& input, size_t outputFrames,
                         size_t* produced = nullptr, std::vector<uint64_t>* suppliedPerCall = nullptr,
                         const std::function<void(size_t)>& beforeCall = {})
{
    std::vector<float> output(outputFrames, 0.0f), scratch(1 << 16, 0.0f);
    size_t read = 0, written = 0;
    for (size_t call = 0; written < outputFrames; ++call) {
        if (beforeCall)
            beforeCall(call);
        const uint32_t want = uint32_t(std::min<size_t>(32, outputFrames - written));
        const uint32_t need = pitcher.GetRequiredInput(want);
        const uint32_t valid = uint32_t(std::min<size_t>(need, input.size() - read));
        std::fill(scratch.begin(), scratch.begin() + need, 0.0f);
        std::copy(input.begin() + long(read), input.begin() + long(read + valid), scratch.begin());
        const float* in[1] = {scratch.data()};
        float* out[1] = {output.data() + written};
        const uint32_t got = pitcher.Process(in, out, want, valid, need, 0, 0, false);
        read += valid;
        written += got;
        if (suppliedPerCall)
            suppliedPerCall->push_back(pitcher.GetInputSupplied());
        if (got < want)
            break;
    }
    if (produced)
        *produced = written;
    return output;
}

double PeakFrequency(const std::vector<float>& x, size_t from, size_t length)
{
    double bestPower = -1.0, best = 0.0;
    // A direct DFT scan around the candidates is enough for one strong sine.
    for (double f = 100.0; f < 4000.0; f += 1.0) {
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < length; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(length));
            sum += w * double(x[from + i]) * std::polar(1.0, -2.0 * std::numbers::pi * f * double(i) / kRate);
        }
        if (std::norm(sum) > bestPower) {
            bestPower = std::norm(sum);
            best = f;
        }
    }
    return best;
}

TEST(SimplePitcher, HopFollowsTheBlockAndAnUnconfiguredPitcherNeedsNothing)
{
    SimplePitcher idle;
    EXPECT_EQ(idle.GetRequiredInput(32), 0u);
    struct Case {
        int block;
        int hop;
    };
    for (Case c : {Case {32, 16}, Case {64, 16}, Case {100, 25}, Case {512, 128}}) {
        SimplePitcher p;
        p.Configure(1, kRate, true, c.block, 1.0f, 1.0f, 0.5f, 2.0f, 0);
        EXPECT_EQ(p.GetHop(), c.hop) << c.block;
        EXPECT_GT(p.GetRequiredInput(32), 0u);
    }
    SimplePitcher inactive;
    inactive.Configure(1, kRate, false, 32, 1.0f, 1.0f, 0.5f, 2.0f, 0);
    EXPECT_EQ(inactive.GetRequiredInput(32), 0u);
}

TEST(SimplePitcher, RatiosOfOneDelayTheInput)
{
    SimplePitcher p;
    p.Configure(1, kRate, true, 32, 1.0f, 1.0f, 0.5f, 2.0f, 0);
    const auto input = Sine(44100, 440.0);
    const auto output = Drive(p, input, 20000);
    const int delay = p.GetStretcher().GetDelay();
    double error = 0.0, signal = 0.0;
    for (size_t i = 4000; i < 19000; ++i) {
        const double d = output[i] - input[i - size_t(delay)];
        error += d * d;
        signal += double(input[i]) * input[i];
    }
    EXPECT_LT(10.0 * std::log10(error / signal), -30.0) << "delay " << delay;
}

TEST(SimplePitcher, PitchTwoDoublesTheFrequencyAtTheSameRate)
{
    SimplePitcher p;
    p.Configure(1, kRate, true, 32, 1.0f, 1.0f, 0.5f, 2.0f, 0);
    p.SetRatio(2.0f);
    const auto input = Sine(3 * 44100, 440.0);
    size_t produced = 0;
    std::vector<uint64_t> supplied;
    const auto output = Drive(p, input, 40000, &produced, &supplied);
    EXPECT_EQ(produced, 40000u);
    EXPECT_NEAR(PeakFrequency(output, 20000, 8192), 880.0, 6.0);
    // Once primed, input is taken as fast as output is given: 32 frames a call, in
    // the stretcher's whole chunks.
    const double taken = double(supplied[1200] - supplied[200]);
    EXPECT_NEAR(taken, 1000.0 * 32.0, double(p.GetStretcher().GetChunk()));
}

TEST(SimplePitcher, AShortValidCountEndsTheStream)
{
    SimplePitcher p;
    p.Configure(1, kRate, true, 32, 1.0f, 1.0f, 0.5f, 2.0f, 0);
    const auto input = Sine(5000, 440.0);
    size_t produced = 0;
    Drive(p, input, 200000, &produced);
    EXPECT_TRUE(p.IsFinished());
    EXPECT_LT(produced, 200000u);
    // The whole input comes out, delayed by the stretcher.
    EXPECT_GE(produced, 5000u);
    EXPECT_LE(produced, 5000u + size_t(p.GetStretcher().GetDelay()) + 64u);
}

// A pitcher that made its first block at ratio 1 (as one primed for a sample is) and
// is then restarted plays as if it had been at the new ratio from the first input frame:
// every click where the input has it, behind the block already delivered, without the
// stretcher's delay; read four times as fast, a click between two output frames is
// still heard.
TEST(SimplePitcher, ARestartPlaysFromTheFirstInputFrameAtTheNewRatio)
{
    std::vector<float> x(size_t(1.25 * kRate), 0.0f);
    const std::vector<size_t> clicks = {11025, 22050, 33075, 44100};
    for (size_t c : clicks)
        x[c] = 0.9f;
    for (const float ratio : {0.25f, 1.0f, 4.0f}) {
        SimplePitcher pitcher;
        pitcher.Configure(1, kRate, true, 32, 1.0f, 1.0f, 0.25f, 4.0f, 0);
        const auto y = Drive(pitcher, x, x.size(), nullptr, nullptr, [&](size_t call) {
            if (call == 1)
                pitcher.Restart(ratio);
        });
        EXPECT_EQ(pitcher.GetPitchRatio(), double(ratio));
        for (size_t c : clicks) {
            const auto loudest = std::max_element(y.begin() + long(c - 2205), y.begin() + long(c + 4410),
                                                  [](float a, float b) { return std::fabs(a) < std::fabs(b); });
            EXPECT_GT(std::fabs(*loudest), 0.08f) << "ratio " << ratio << ", click at " << c;
            EXPECT_NEAR(double(loudest - y.begin()), double(c + 32), 0.003 * kRate)
                << "ratio " << ratio << ", click at " << c;
        }
    }
}

TEST(SimplePitcher, AFirstBlockFedAndRunAheadInPartsEndsAsOneProcessGivenItAll)
{
    // The first block's input supplied in parts (Feed), some of its stretcher blocks run
    // ahead (RunAhead), then Process given nothing more: the output, that block's and the
    // next ones', is the same bit for bit as one Process given the whole input.
    const std::vector<float> x = Sine(size_t(3 * kRate), 331.0);
    struct Case {
        float ratio;
        uint32_t parts;
        int hops;
    };
    for (const Case c : {Case {1.0f, 1, 1}, Case {1.0f, 3, 2}, Case {2.0f, 4, 1}, Case {0.5f, 2, 100}}) {
        SCOPED_TRACE("ratio " + std::to_string(c.ratio) + ", " + std::to_string(c.parts) + " parts, " +
                     std::to_string(c.hops) + " blocks ahead");
        constexpr uint32_t kBlock = 256;
        SimplePitcher whole, staged;
        for (SimplePitcher* p : {&whole, &staged}) {
            p->Configure(1, kRate, true, kBlock, 1.0f, 1.0f, 0.5f, 2.0f, 0);
            p->SetRatio(c.ratio);
        }
        const uint32_t first = whole.GetRequiredInput(kBlock);
        ASSERT_EQ(staged.GetRequiredInput(kBlock), first);
        ASSERT_LE(first, x.size());
        const float* in[1] = {x.data()};
        std::vector<float> a(kBlock), b(kBlock);
        float* outA[1] = {a.data()};
        float* outB[1] = {b.data()};
        ASSERT_EQ(whole.Process(in, outA, kBlock, first, first, 0, 0, false), kBlock);
        uint32_t fed = 0;
        for (uint32_t part = 0; part < c.parts; ++part) {
            const uint32_t n = part + 1 < c.parts ? first / c.parts : first - fed;
            fed += staged.Feed(in, n, fed);
        }
        ASSERT_EQ(fed, first);
        EXPECT_GT(staged.RunAhead(kBlock, c.hops), 0u);
        ASSERT_EQ(staged.Process(in, outB, kBlock, 0, 0, first, 0, false), kBlock);
        EXPECT_EQ(a, b) << "the first block";
        EXPECT_EQ(staged.GetInputSupplied(), whole.GetInputSupplied());
        // The blocks after it, given the same input.
        size_t read = first;
        for (int block = 0; block < 8; ++block) {
            const uint32_t need = whole.GetRequiredInput(kBlock);
            ASSERT_EQ(staged.GetRequiredInput(kBlock), need) << "block " << block;
            ASSERT_LE(read + need, x.size());
            const float* next[1] = {x.data() + read};
            whole.Process(next, outA, kBlock, need, need, 0, 0, false);
            staged.Process(next, outB, kBlock, need, need, 0, 0, false);
            read += need;
            ASSERT_EQ(a, b) << "block " << block;
        }
    }
}

} // namespace
