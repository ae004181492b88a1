#include "plugincore/RenderPace.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr double kRate = 48000.0;

// Hands over `blocks` blocks of `frames`, the clock moving by `pace` times each block's length
// (milliseconds kept in fractions so that short blocks add up as a host's do).
bool AfterBlocks(RenderPace& pace, double& clockMs, uint32_t blocks, uint32_t frames, double paceFactor)
{
    for (uint32_t b = 0; b < blocks; ++b) {
        pace.OnBlock(uint64_t(clockMs), frames, kRate);
        clockMs += paceFactor * 1000.0 * frames / kRate;
    }
    return pace.IsFasterThanRealTime();
}

TEST(RenderPaceTest, OnlyAHostFarAheadOfRealTimeCountsAsRendering)
{
    const struct {
        const char* name;
        uint32_t frames;
        double pace; // wall time per audio time
        bool fast;
    } cases[] = {
        {"live, small blocks", 64, 1.0, false},          {"live, large blocks", 8192, 1.0, false},
        {"live, a little behind", 256, 1.2, false},      {"half real time", 256, 0.5, false},
        {"ten times real time", 64, 0.1, true},          {"a bounce of large blocks", 4096, 0.01, true},
        {"as fast as the clock can tell", 1, 0.0, true},
    };
    for (const auto& c : cases) {
        RenderPace pace;
        double clock = 5000.0;
        // Three seconds of audio: two windows have been judged.
        const uint32_t blocks = uint32_t(3.0 * kRate / c.frames) + 1;
        EXPECT_EQ(AfterBlocks(pace, clock, blocks, c.frames, c.pace), c.fast) << c.name;
    }
}

TEST(RenderPaceTest, NothingCountsAsFastBeforeAWindowIsJudged)
{
    RenderPace pace;
    double clock = 0.0;
    EXPECT_FALSE(AfterBlocks(pace, clock, 3, 48000, 0.0)); // a second of audio in under four blocks
    EXPECT_TRUE(AfterBlocks(pace, clock, 2, 48000, 0.0));
}

// A bounce that ends and a live run that starts later: the pause forgets the bounce's pace.
TEST(RenderPaceTest, APauseStartsOver)
{
    RenderPace pace;
    double clock = 0.0;
    ASSERT_TRUE(AfterBlocks(pace, clock, 2000, 64, 0.0));
    clock += 600.0;
    EXPECT_FALSE(AfterBlocks(pace, clock, 1, 64, 1.0));
    EXPECT_FALSE(AfterBlocks(pace, clock, 3000, 64, 1.0));
}

// A clock that goes back (a test's own, or a host's replaced one) is a new start, not a bounce.
TEST(RenderPaceTest, AClockThatGoesBackStartsOver)
{
    RenderPace pace;
    double clock = 10000.0;
    ASSERT_TRUE(AfterBlocks(pace, clock, 2000, 64, 0.0));
    clock = 0.0;
    EXPECT_FALSE(AfterBlocks(pace, clock, 1, 64, 1.0));
}

} // namespace
