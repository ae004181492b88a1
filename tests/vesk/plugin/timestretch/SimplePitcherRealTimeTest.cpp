// Test labels: realtime
// The pitcher's processing (and the resampler inside it) neither allocates nor locks,
// at pitch 0.5 and 2 and across a change between them; copying one pitcher's state
// into an alike-configured one allocates nothing either, and the copy then continues
// sample for sample as the original does. A restart from another pitcher, which copies
// only the part of its state the restart leaves to be read, plays as a whole copy
// followed by a restart does.

#include "vesk/timestretch/SimplePitcher.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using DSP::SimplePitcher;

// A sine on the left and clicks on the right, so the onset detectors and both bands
// carry state.
struct StereoSource {
    std::vector<float> left, right;
    explicit StereoSource(size_t frames, double frequency) : left(frames), right(frames)
    {
        for (size_t i = 0; i < frames; ++i) {
            left[i] = 0.3f * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / 44100.0));
            right[i] = (i % 4410 == 0) ? 0.8f : 0.02f * float(std::sin(0.37 * double(i)));
        }
    }
};

// One 32-frame call fed from position read of the source; returns the frames taken.
uint32_t Step(SimplePitcher& pitcher, const StereoSource& source, size_t read, float* const* out)
{
    const uint32_t need = std::min<uint32_t>(pitcher.GetRequiredInput(32), uint32_t(source.left.size() - read));
    const float* in[2] = {source.left.data() + read, source.right.data() + read};
    pitcher.Process(in, out, 32, need, need, 0, 0, false);
    return need;
}

void Configure(SimplePitcher& pitcher, int block = 32)
{
    pitcher.Configure(2, 44100.0f, true, block, 1.0f, 1.0f, 0.5f, 2.0f, 0);
}

TEST(SimplePitcherRealTime, ProcessNeitherAllocatesNorLocks)
{
    SimplePitcher pitcher;
    Configure(pitcher);
    const StereoSource source(1 << 16, 440.0);
    std::vector<float> outLeft(32), outRight(32);
    float* out[2] = {outLeft.data(), outRight.data()};
    {
        RealTimeProbe::Scope scope;
        pitcher.SetRatio(0.5f);
        size_t read = 0;
        for (int call = 0; call < 1500; ++call) {
            if (call == 700)
                pitcher.SetRatio(2.0f);
            read = std::min(read + Step(pitcher, source, read, out), source.left.size() - 1);
        }
    }
    EXPECT_EQ(RealTimeProbe::gAllocations.load(), 0);
    EXPECT_EQ(RealTimeProbe::gBlockingLocks.load(), 0);
}

TEST(SimplePitcherRealTime, ACopiedPitcherContinuesExactlyWithoutAllocating)
{
    const StereoSource source(1 << 17, 440.0), other(1 << 17, 97.0);
    SimplePitcher original, copy;
    Configure(original);
    Configure(copy);
    std::vector<float> a(64), b(64);
    float* outA[2] = {a.data(), a.data() + 32};
    float* outB[2] = {b.data(), b.data() + 32};

    // The two run apart first: other input, other ratio, other call count.
    original.SetRatio(1.6f);
    copy.SetRatio(0.7f);
    size_t readA = 0, readB = 0;
    for (int call = 0; call < 400; ++call)
        readA += Step(original, source, readA, outA);
    for (int call = 0; call < 250; ++call)
        readB += Step(copy, other, readB, outB);

    bool copied = false;
    const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring([&] { copied = copy.CopyStateFrom(original); });
    ASSERT_TRUE(copied);
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
    EXPECT_EQ(copy.GetPitchRatio(), original.GetPitchRatio());
    EXPECT_EQ(copy.GetInputSupplied(), original.GetInputSupplied());

    // From here both get the same input and a ratio change; their output must agree
    // bit for bit (any state left uncopied shows up as a difference).
    for (int call = 0; call < 600; ++call) {
        if (call == 300) {
            original.SetRatio(0.55f);
            copy.SetRatio(0.55f);
        }
        ASSERT_EQ(copy.GetRequiredInput(32), original.GetRequiredInput(32)) << "call " << call;
        const size_t read = readA;
        readA += Step(original, source, read, outA);
        Step(copy, source, read, outB);
        ASSERT_EQ(a, b) << "call " << call;
    }
}

// A note's start from a prepared pitcher: into pitchers that ran on other input at another
// ratio (so any frame left uncopied that is read differs), at note ratios down and up.
TEST(SimplePitcherRealTime, ARestartFromAnotherPlaysAsAWholeCopyAndARestartWithoutAllocating)
{
    const StereoSource source(1 << 17, 440.0), other(1 << 17, 97.0);
    std::vector<float> a(64), b(64);
    float* outA[2] = {a.data(), a.data() + 32};
    float* outB[2] = {b.data(), b.data() + 32};
    // Prepared at ratio 1 over a part of the source, as a sample prepares its pitcher;
    // and prepared far into it, so its rings have wrapped.
    for (const int preparedCalls : {60, 3000}) {
        SimplePitcher prepared;
        Configure(prepared);
        size_t read = 0;
        for (int call = 0; call < preparedCalls; ++call)
            read += Step(prepared, source, read, outA);
        for (const float ratio : {0.5f, 0.9f, 1.0f, 1.7f, 2.0f}) {
            SimplePitcher whole, part;
            Configure(whole);
            Configure(part);
            for (SimplePitcher* used : {&whole, &part}) {
                used->SetRatio(1.6f);
                size_t elsewhere = 0;
                for (int call = 0; call < 1200; ++call)
                    elsewhere += Step(*used, other, elsewhere, outB);
            }
            ASSERT_TRUE(whole.CopyStateFrom(prepared));
            whole.Restart(ratio);
            bool restarted = false;
            const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring(
                [&] { restarted = part.RestartFrom(prepared, ratio); });
            ASSERT_TRUE(restarted);
            EXPECT_EQ(counts.allocations, 0);
            EXPECT_TRUE(counts.locked.empty());

            size_t at = read;
            for (int call = 0; call < 800; ++call) {
                ASSERT_EQ(part.GetRequiredInput(32), whole.GetRequiredInput(32))
                    << "ratio " << ratio << ", prepared " << preparedCalls << ", call " << call;
                const size_t taken = Step(whole, source, at, outA);
                Step(part, source, at, outB);
                at += taken;
                ASSERT_EQ(a, b) << "ratio " << ratio << ", prepared " << preparedCalls << ", call " << call;
            }
        }
    }
}

TEST(SimplePitcherRealTime, ACopyBetweenUnalikePitchersIsRefused)
{
    SimplePitcher original, smaller, mono;
    Configure(original);
    Configure(smaller, 16);
    mono.Configure(1, 44100.0f, true, 32, 1.0f, 1.0f, 0.5f, 2.0f, 0);
    EXPECT_FALSE(smaller.CopyStateFrom(original));
    EXPECT_FALSE(mono.CopyStateFrom(original));
    SimplePitcher unconfigured;
    EXPECT_FALSE(unconfigured.CopyStateFrom(original));
    EXPECT_TRUE(original.CopyStateFrom(original));
    EXPECT_FALSE(smaller.RestartFrom(original, 1.5f));
    EXPECT_FALSE(mono.RestartFrom(original, 1.5f));
    EXPECT_FALSE(unconfigured.RestartFrom(original, 1.5f));
    EXPECT_EQ(smaller.GetInputSupplied(), 0u) << "a refused restart changes nothing";
}

} // namespace
