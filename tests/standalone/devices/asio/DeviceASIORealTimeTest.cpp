// The server's process callback, counted from its entry to its return (not the
// library's wait between cycles): the device and the whole engine behind it, with
// both converters and a plug-in in chain 0, allocate nothing and only try locks.
#include "standalone/devices/asio/DeviceASIO.h"
#include "standalone/engine/Engine.h"
#include "standalone/engine/PluginInsertCommand.h"

#include "platform/midi/ScriptedMidi.h"

#include "support/RealTimeProbe.h"

#include "standalone/devices/JackServer.h"
#include "standalone/engine/TestPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>

namespace {

using ProcessCallback = int (*)(uint32_t frames, void* arg);

ProcessCallback gProcess = nullptr;
void* gProcessArg = nullptr;
std::atomic<bool> gCounting{false};
std::atomic<int> gCycles{0};
std::atomic<int> gAllocations{0};
std::atomic<int> gBlockingLocks{0};
std::atomic<int> gTries{0};

int CountedProcess(uint32_t frames, void*)
{
    if (!gCounting.load())
        return gProcess(frames, gProcessArg);
    int result = 0;
    const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring([&] { result = gProcess(frames, gProcessArg); });
    gAllocations += counts.allocations;
    gBlockingLocks += static_cast<int>(counts.locked.size());
    gTries += static_cast<int>(RealTimeProbe::TriedMutexes().size());
    ++gCycles;
    return result;
}

} // namespace

// Every process callback of this program is set through here and runs inside the count.
extern "C" int jack_set_process_callback(void* client, ProcessCallback callback, void* arg)
{
    using Real = int (*)(void*, ProcessCallback, void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "jack_set_process_callback"));
    gProcess = callback;
    gProcessArg = arg;
    return real(client, &CountedProcess, nullptr);
}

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

    gCounting = true;
    const int from = gCycles.load();
    EXPECT_TRUE(TestSupport::WaitFor([&] { return gCycles.load() - from >= 200; }));
    gCounting = false;
    // A cycle adds its tries before it counts itself.
    const int cycles = gCycles.load() - from;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(gBlockingLocks.load(), 0);
    EXPECT_GE(gTries.load(), cycles) << "the engine's locks are tried every cycle";
    engine.Stop();
}
