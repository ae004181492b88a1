// The bounce: status of every step, clips placed where the timeline has them,
// and the same samples as the real-time render of the same timeline.
#include "standalone/engine/Engine.h"
#include "standalone/engine/PluginInsertCommand.h"

#include "ClipFixture.h"
#include "FakeAudioDevice.h"
#include "TestPlugin.h"

#include "platform/midi/ScriptedMidi.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

using Frames = std::vector<std::vector<float>>;
using Velmar::OfflineRenderStatus;

// Bounces a timeline block by block and checks the samples, the returned status and the play
// position. The fixture gives a stereo engine one mono ramp clip, and Bounce collects the blocks
// rendered after BeginOfflineRender. Live playback and a bounce exclude each other: the live run
// is stopped before the bounce begins, and Start is refused until EndOfflineRender.
struct OfflineEngine : EngineTest::ClipEngineFixture {
    int32_t slot = -1;
    static constexpr uint64_t kClipLength = 3000;

    void SetUp() override
    {
        ClipEngineFixture::SetUp();
        slot = EngineTest::AddRampClip(engine, folder, 1, kClipLength, 1000);
    }

    Frames Bounce(uint32_t blocks, uint32_t frames, OfflineRenderStatus* last = nullptr)
    {
        // -1 is no value these tests expect, so a frame the render did not write stands out.
        // Blocks lie end to end: with 512 frames, block 2 writes from index 1024.
        Frames out(2, std::vector<float>(std::size_t {blocks} * frames, -1.0f));
        for (uint32_t b = 0; b < blocks; ++b) {
            float* pointers[2] = {out[0].data() + b * frames, out[1].data() + b * frames};
            const OfflineRenderStatus status = engine.RenderOfflineBlock(frames, pointers);
            if (last)
                *last = status;
        }
        return out;
    }
};

TEST_F(OfflineEngine, BounceEqualsTheRealTimeRender)
{
    auto* gain = new EngineTest::TestPlugin(1);
    gain->body = [](uint32_t frames, uint32_t channels, float** buffers) {
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                buffers[c][i] *= 0.5f;
    };
    engine.GetUIPipe()->PostToHigh(
        new Velmar::PluginInsertCommand(Velmar::PluginInsertCommand::Insert, 0, false, gain, 0, false, 0));
    engine.GetUIPipe()->ProcessLow();
    engine.SetPlaying(true, false);
    String error;
    ASSERT_TRUE(engine.Start(error)) << error;
    Frames live(2);
    // Six blocks make 3072 frames, 72 more than the clip has, so the comparison also covers the
    // clip's end.
    device->RunBlocks(6, 512, nullptr, [&](uint32_t, Frames&, Frames& out) {
        for (int c = 0; c < 2; ++c)
            live[c].insert(live[c].end(), out[c].begin(), out[c].end());
    });
    engine.Stop();

    ASSERT_EQ(engine.BeginOfflineRender(512, 0), OfflineRenderStatus::Done);
    OfflineRenderStatus status = OfflineRenderStatus::NotActive;
    const Frames bounced = Bounce(6, 512, &status);
    EXPECT_EQ(status, OfflineRenderStatus::Done);
    engine.EndOfflineRender();
    ASSERT_EQ(live[0].size(), bounced[0].size());
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < live[c].size(); ++i)
            ASSERT_EQ(live[c][i], bounced[c][i]) << c << " " << i;
    // Two equal but silent renders would pass the loop; this pins the level to the ramp's first
    // sample, 1/1024, through the gain of 0.5.
    EXPECT_EQ(bounced[0][0], 0.5f / 1024.0f);
}

TEST_F(OfflineEngine, ClipStartingInsideTheBlockLandsAtItsFrame)
{
    // Moves the clip to frame 10 of the timeline: frames 0 to 9 must be written as silence over
    // the -1 fill, and the clip's first sample falls on index 10.
    engine.UpdateClipSlot(1, static_cast<uint32_t>(slot), 1, 10, kClipLength);
    ASSERT_EQ(engine.BeginOfflineRender(64, 0), OfflineRenderStatus::Done);
    const Frames out = Bounce(1, 64);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(out[0][i], 0.0f) << i;
    EXPECT_EQ(out[0][10], 1.0f / 1024.0f);
    EXPECT_EQ(out[1][10], 1.0f / 1024.0f); // a mono clip fills both channels
    uint64_t position = 0;
    engine.GetPlayPosition(position);
    EXPECT_EQ(position, 64u);
}

TEST(OfflineEngineSetTest, BlocksThatEndEarlySayWhyAndDoNotAdvance)
{
    Velmar::ElementHostImpl host;
    bool ok = false;
    Velmar::Engine engine(6, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>());
    ASSERT_TRUE(ok);
    engine.SetOutputChannelCount(6);
    ASSERT_EQ(engine.BeginOfflineRender(128, 100), OfflineRenderStatus::Done);
    std::vector<std::vector<float>> out(6, std::vector<float>(128, -1.0f));
    std::vector<float*> pointers;
    for (auto& channel : out)
        pointers.push_back(channel.data());
    // A refused block still overwrites the -1 in the last channel with silence, and it leaves the
    // position at 100, where the bounce began.
    EXPECT_EQ(engine.RenderOfflineBlock(128, pointers.data()), OfflineRenderStatus::NotStereo);
    EXPECT_EQ(out[5][0], 0.0f);
    uint64_t position = 0;
    engine.GetPlayPosition(position);
    EXPECT_EQ(position, 100u);

    // An open bounce keeps the engine from starting; EndOfflineRender lifts that and makes a
    // further block answer NotActive.
    String error;
    EXPECT_FALSE(engine.Start(error));
    EXPECT_STREQ(error.CStr(), "Bounce in progress");
    engine.EndOfflineRender();
    EXPECT_EQ(engine.RenderOfflineBlock(128, pointers.data()), OfflineRenderStatus::NotActive);
    EXPECT_TRUE(engine.Start(error)) << error.CStr(); // no device: runs
}

} // namespace
