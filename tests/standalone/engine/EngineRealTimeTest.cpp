// Test labels: realtime
// The device callback with every stage running (converters both ways, a plug-in in
// chain 0, a track muted by its envelope while playing) allocates nothing and only
// tries locks.
#include "standalone/engine/Engine.h"
#include "standalone/engine/PluginInsertCommand.h"

#include "FakeAudioDevice.h"
#include "TestPlugin.h"

#include "platform/midi/ScriptedMidi.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

namespace {

using EngineTest::TestPlugin;
using Velmar::PluginInsertCommand;

TEST(EngineRealTimeTest, CallbackAllocatesNothingAndOnlyTriesLocks)
{
    Velmar::ElementHostImpl host;
    // The fake device reads its script until the engine closes it: the script outlives the engine.
    EngineTest::FakeDeviceScript script;
    script.openRate = 48000.0f;
    bool ok = false;
    Velmar::Engine engine(2, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>());
    ASSERT_TRUE(ok);
    EngineTest::FakeAudioDevice* device = EngineTest::InstallFakeDevice(*engine.GetDevicePool(), script);
    engine.SetSampleRate(44100.0);
    engine.SetInputChannelCount(2);
    auto* synth = new TestPlugin(1);
    synth->body = EngineTest::Writes(0.25f);
    auto* trackSource = new TestPlugin(1);
    trackSource->body = EngineTest::Writes(0.5f);
    auto* pipe = engine.GetUIPipe();
    pipe->PostToHigh(new PluginInsertCommand(PluginInsertCommand::Insert, 0, false, synth, 0, false, 0));
    pipe->PostToHigh(new PluginInsertCommand(PluginInsertCommand::Insert, 1, true, trackSource, 0, false, 0));
    engine.GetTrackAutomation(1)->SetRange(300, 2000, true);
    pipe->ProcessLow();
    engine.SetPlaying(true, false);
    String error;
    ASSERT_TRUE(engine.Start(error)) << error;
    ASSERT_TRUE(engine.HasConverter());

    // A command waiting for the block: its step runs inside the callback too.
    pipe->PostToHigh(new PluginInsertCommand(PluginInsertCommand::SetBypass, 0, false, synth, 0, false, 0));
    int allocations = 0;
    std::vector<const void*> locked;
    std::vector<const void*> tried;
    device->RunBlocks(
        50, 512,
        [](uint32_t, auto&, auto&) {
            RealTimeProbe::gAllocations = 0;
            RealTimeProbe::gLockedCount = 0;
            RealTimeProbe::gTriedCount = 0;
            RealTimeProbe::tCounting = true;
        },
        [&](uint32_t, auto&, auto&) {
            RealTimeProbe::tCounting = false;
            allocations += RealTimeProbe::gAllocations;
            for (const void* m : RealTimeProbe::LockedMutexes())
                locked.push_back(m);
            for (const void* m : RealTimeProbe::TriedMutexes())
                tried.push_back(m);
        });
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(locked.empty()) << locked.size();
    EXPECT_FALSE(tried.empty());
    EXPECT_EQ(synth->blocks.load(), 50);
    EXPECT_EQ(trackSource->blocks.load(), 50);
}

} // namespace
