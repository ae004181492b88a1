#include "vesk/synth/CrossfadeBypass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "support/RealTimeProbe.h"

namespace {

constexpr uint32_t kOut = 1103; // 0.025 s at 44100 Hz, rounded half away from zero
constexpr uint32_t kHold = 11025;
constexpr uint32_t kIn = 1764;

// The gain of frame i of a ramp of length l, in the crossfader's precision.
float RampGain(uint32_t i, uint32_t l, bool in)
{
    const float angle = static_cast<float>(i) * (3.1415927f / static_cast<float>(l));
    const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
    return in ? 0.5f - 0.5f * c : 0.5f * c + 0.5f;
}

// Runs ones through the crossfader in blocks; both channels must match.
class FaderRun {
public:
    explicit FaderRun(uint32_t channels = 2) : fader(channels, kOut, kHold, kIn), channels_(channels)
    {
        fader.SetSwapCallback([this](DSP::CrossfadeBypass& f) {
            // At the silent point, or at once before the first block.
            EXPECT_TRUE(f.IsBeforeFirstBlock() || f.GetState() == DSP::CrossfadeBypass::State::kHolding);
            ++swaps;
        });
    }

    // Runs frames frames in blocks of at most block; 0 frames runs one empty block.
    void Frames(uint32_t frames, uint32_t block)
    {
        std::vector<std::vector<float>> buffers(channels_, std::vector<float>(block));
        std::vector<float*> pointers(channels_);
        bool first = true;
        while (frames != 0 || first) {
            first = false;
            const uint32_t n = std::min(frames, block);
            for (uint32_t c = 0; c < channels_; ++c) {
                std::fill(buffers[c].begin(), buffers[c].end(), 1.0f);
                pointers[c] = buffers[c].data();
            }
            fader.Process(n, pointers.data());
            for (uint32_t i = 0; i < n; ++i) {
                for (uint32_t c = 1; c < channels_; ++c)
                    ASSERT_EQ(buffers[c][i], buffers[0][i]);
                out.push_back(buffers[0][i]);
            }
            frames -= n;
        }
    }

    DSP::CrossfadeBypass fader;
    std::vector<float> out;
    int swaps = 0;

private:
    uint32_t channels_;
};

// Fade-out, hold and fade-in starting at frame start of out, then ones.
void ExpectCycle(const std::vector<float>& out, size_t start, size_t holdFrames)
{
    for (uint32_t i = 0; i < kOut; ++i)
        ASSERT_EQ(out[start + i], RampGain(i, kOut, false)) << i;
    for (size_t i = 0; i < holdFrames; ++i)
        ASSERT_EQ(out[start + kOut + i], 0.0f) << i;
    for (uint32_t i = 0; i < kIn; ++i)
        ASSERT_EQ(out[start + kOut + holdFrames + i], RampGain(i, kIn, true)) << i;
    ASSERT_EQ(out[start + kOut + holdFrames + kIn], 1.0f);
}

TEST(CrossfadeBypassTest, ATriggerAndAReleaseFadeOutHoldAndFadeIn)
{
    for (uint32_t block : {64u, 20000u, 1u << 15}) {
        FaderRun run;
        run.Frames(10, block);
        run.fader.Trigger();
        run.fader.Release();
        run.Frames(kOut + kHold + kIn + 100, block);
        EXPECT_EQ(run.swaps, 1) << block;
        ExpectCycle(run.out, 10, kHold);
        EXPECT_EQ(run.fader.GetState(), DSP::CrossfadeBypass::State::kIdle);
    }
}

TEST(CrossfadeBypassTest, HoldsUntilTheReleaseAndTheHoldAfterIt)
{
    FaderRun run;
    run.Frames(0, 64);
    run.fader.Trigger();
    run.Frames(kOut + 30000, 64);
    EXPECT_EQ(run.fader.GetState(), DSP::CrossfadeBypass::State::kHolding);
    run.fader.Release();
    run.Frames(kHold + kIn + 10, 64);
    ExpectCycle(run.out, 0, 30000 + kHold);
}

TEST(CrossfadeBypassTest, BeforeTheFirstBlockSwapsAtOnceWithoutAFade)
{
    FaderRun run;
    run.fader.Trigger();
    run.fader.Release();
    EXPECT_EQ(run.swaps, 1);
    run.Frames(4000, 64);
    EXPECT_EQ(run.out, std::vector<float>(4000, 1.0f));
}

TEST(CrossfadeBypassTest, ATriggerWhileHoldingSwapsAgainAndRestartsTheHold)
{
    FaderRun run;
    run.Frames(1, 64);
    run.fader.Trigger();
    run.fader.Release();
    run.Frames(kOut + 5000, 64);
    run.fader.Trigger();
    EXPECT_EQ(run.swaps, 2);
    run.Frames(8000, 64);
    EXPECT_EQ(run.fader.GetState(), DSP::CrossfadeBypass::State::kHolding) << "released again only by a release";
    run.fader.Release();
    run.Frames(kHold + kIn + 10, 64);
    ExpectCycle(run.out, 1, 5000 + 8000 + kHold);
}

TEST(CrossfadeBypassTest, TriggersDuringTheFadeInQueueOneMoreCycle)
{
    FaderRun run;
    run.Frames(1, 64);
    run.fader.Trigger();
    run.fader.Release();
    run.Frames(kOut + kHold + 100, 64);
    ASSERT_EQ(run.fader.GetState(), DSP::CrossfadeBypass::State::kFadingIn);
    run.fader.Trigger();
    run.fader.Trigger();
    run.fader.Release(); // deferred to the repeat
    run.Frames(kIn - 100 + kOut + kHold + kIn + 10, 64);
    EXPECT_EQ(run.swaps, 2);
    ExpectCycle(run.out, 1, kHold);
    ExpectCycle(run.out, 1 + kOut + kHold + kIn, kHold);
}

TEST(CrossfadeBypassTest, ProcessesWithoutAllocatingOrBlocking)
{
    FaderRun run;
    std::vector<float> left(64, 1.0f);
    std::vector<float> right(64, 1.0f);
    float* channels[] = {left.data(), right.data()};
    run.fader.SetSwapCallback({});
    {
        RealTimeProbe::Scope scope;
        for (int block = 0; block < 300; ++block) {
            if (block == 1)
                run.fader.Trigger();
            if (block == 30)
                run.fader.Release();
            run.fader.Process(64, channels);
        }
    }
    EXPECT_EQ(RealTimeProbe::gAllocations.load(), 0);
    EXPECT_EQ(RealTimeProbe::gBlockingLocks.load(), 0);
    EXPECT_EQ(run.fader.GetState(), DSP::CrossfadeBypass::State::kIdle);
}

} // namespace
