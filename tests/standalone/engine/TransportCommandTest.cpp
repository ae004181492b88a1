// Test labels: threaded
// Transport changes through "Velmar::Engine-UI", and what they do to a playing
// clip: stops inside a block, loop wraps and the cursor past the loop.
#include "standalone/engine/TransportCommand.h"

#include "ClipFixture.h"

#include <gtest/gtest.h>

namespace {

using EngineTest::RampSample;
using Frames = std::vector<std::vector<float>>;

// The clip plays RampSample(p) at position p, so each output sample tells which position it came
// from.
struct TransportEngine : EngineTest::ClipEngineFixture {
    void SetUp() override
    {
        ClipEngineFixture::SetUp();
        EngineTest::AddRampClip(engine, folder, 1, 1000, 1000);
    }

    // One block from the given position; the commands land before it renders.
    std::vector<float> PlayBlock(uint64_t from, uint32_t frames)
    {
        engine.RequestPlayPosition(from);
        engine.RequestPlaying(true);
        String error;
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(engine.Start(error)) << error.CStr();
        std::vector<float> left;
        // Copied on the device's thread; RunBlocks joins it before returning, so left is complete
        // here.
        device->RunBlocks(1, frames, nullptr, [&](uint32_t, Frames&, Frames& out) { left = out[0]; });
        engine.Stop();
        return left;
    }

    uint64_t Position()
    {
        uint64_t position = 0;
        // This fails while a position request is still pending, so it also proves that the engine
        // took the request.
        EXPECT_TRUE(engine.GetPlayPosition(position));
        return position;
    }
};

TEST_F(TransportEngine, RequestsCountUntilTheEngineTakesThem)
{
    engine.RequestPlaying(true);
    engine.RequestPlayPosition(700);
    bool playing = false;
    uint64_t position = 0;
    // The getters return false while a request is waiting, and the values are then not to be used.
    EXPECT_FALSE(engine.GetPlaying(playing));
    EXPECT_FALSE(engine.GetPlayPosition(position));
    engine.GetUIPipe()->ProcessLow(); // stopped: the UI side runs the steps
    EXPECT_TRUE(engine.GetPlaying(playing));
    EXPECT_TRUE(playing);
    EXPECT_TRUE(engine.GetPlayPosition(position));
    EXPECT_EQ(position, 700u);
}

TEST_F(TransportEngine, StopInsideABlockSilencesTheRest)
{
    // The stop position itself is not played: frame 299 is the last to sound, and 300 to 511 are
    // zero.
    engine.RequestStopPosition(300u);
    const std::vector<float> left = PlayBlock(0, 512);
    ASSERT_EQ(left.size(), 512u);
    EXPECT_EQ(left[299], RampSample(299));
    for (uint32_t i = 300; i < 512; ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
    bool playing = true;
    engine.GetPlaying(playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(Position(), 300u);
    Velmar::PlayHeadRecord record;
    // The history must agree with the audio: the block asked for 512 frames, but the play head
    // moved 300.
    ASSERT_TRUE(engine.GetPlayHeadHistory().Pop(record));
    EXPECT_EQ(record.stopPositionSet, 1);
    EXPECT_EQ(record.stopPosition, 300u);
    EXPECT_EQ(record.stoppedAtStop, 1);
    EXPECT_EQ(record.endPosition, 300u);
    EXPECT_EQ(record.framesAdvanced, 300u);
}

TEST_F(TransportEngine, LoopWrapsInsideTheBlock)
{
    // The loop end is inclusive, so 199 plays and 100 follows. From 180, 20 frames reach the end
    // and the other 44 run from 100, leaving the position at 144.
    engine.RequestLoop(100, 199);
    const std::vector<float> left = PlayBlock(180, 64);
    ASSERT_EQ(left.size(), 64u);
    for (uint32_t i = 0; i < 20; ++i)
        ASSERT_EQ(left[i], RampSample(180 + i)) << i;
    for (uint32_t i = 20; i < 64; ++i)
        ASSERT_EQ(left[i], RampSample(100 + i - 20)) << i;
    EXPECT_EQ(Position(), 144u);
}

TEST_F(TransportEngine, CursorPastTheLoopPlaysOn)
{
    // 500 lies beyond the loop's end, so nothing wraps: the block plays 500 to 563 and ends at
    // 564.
    engine.RequestLoop(100, 199);
    engine.RequestCursorPosition(500u);
    const std::vector<float> left = PlayBlock(500, 64);
    ASSERT_EQ(left.size(), 64u);
    EXPECT_EQ(left[0], RampSample(500));
    EXPECT_EQ(left[63], RampSample(563));
    EXPECT_EQ(Position(), 564u);
}

} // namespace
