// Test labels: realtime jack slow
// The server's process callback, counted from its entry to its return (not the
// library's wait between cycles): the device and the whole engine behind it, with
// both converters and a plug-in in chain 0, allocate nothing and only try locks.
#include "standalone/devices/asio/DeviceASIO.h"
#include "standalone/engine/Engine.h"
#include "standalone/engine/PluginInsertCommand.h"

#include "platform/midi/ScriptedMidi.h"

#include "standalone/devices/JackServer.h"
#include "standalone/engine/TestPlugin.h"

#include <gtest/gtest.h>

#include <atomic>

#include "standalone/devices/CountedJackProcess.h"

TEST(DeviceASIORealTimeTest, TheProcessCallbackAllocatesNothingAndOnlyTriesLocks)
{
    TestSupport::JackServer server;
    ASSERT_TRUE(server.Ready()) << "jackd did not come up";
    Velmar::ElementHostImpl host;
    bool ok = false;
    Velmar::Engine engine(2, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>());
    ASSERT_TRUE(ok);
    engine.GetDevicePool()->SelectDevice(Velmar::DriverASIO, 0u, 0u);
    engine.SetSampleRate(44100.0);
    engine.SetInputChannelCount(1);
    auto* synth = new EngineTest::TestPlugin(1);
    synth->body = EngineTest::Writes(0.25f);
    engine.GetUIPipe()->PostToHigh(
        new Velmar::PluginInsertCommand(Velmar::PluginInsertCommand::Insert, 0, false, synth, 0, false, 0));
    engine.GetUIPipe()->ProcessLow();
    String error;
    ASSERT_TRUE(engine.Start(error)) << error.CStr();
    ASSERT_TRUE(engine.HasConverter());
    ASSERT_TRUE(TestSupport::WaitFor([&] { return synth->blocks.load() > 20; }));

    const int cycles = CountedJackProcess::CountCycles(200);
    EXPECT_GE(cycles, 200);
    EXPECT_EQ(CountedJackProcess::gAllocations.load(), 0);
    EXPECT_EQ(CountedJackProcess::gBlockingLocks.load(), 0);
    EXPECT_GE(CountedJackProcess::gTries.load(), cycles) << "the engine's locks are tried every cycle";
    engine.Stop();
}
