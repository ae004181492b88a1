/*
 * Checks the pool of MIDI ports and audio devices against scripted ports, fake driver modules and
 * an engine that only notes its stops. MakePool hands a backend to the pool and keeps a raw
 * pointer to it, through which the MIDI tests queue messages and count opens and reads. They
 * follow the messages through the batches that a port shares among its readers. The audio tests
 * register modules with the pool's driver bridge, refresh the list and follow a selection to the
 * module asked for a device.
 */
#include "standalone/devices/DevicePool.h"

#include "platform/midi/ScriptedMidi.h"

#include "support/ScriptedPorts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Platform::Midi::ScriptedBackend;
using Velmar::AudioDeviceInfo;
using Velmar::DevicePool;

struct MidiFixture : ::testing::Test {
    // Borrowed: the backend moves into the pool, so this must not be used once that pool is gone.
    ScriptedBackend* midi = nullptr;

    std::unique_ptr<DevicePool> MakePool(bool audio, bool withPorts = true)
    {
        auto backend = std::make_unique<ScriptedBackend>();
        midi = backend.get();
        if (withPorts) {
            // Port ids follow the order of adding, while the pool counts inputs and outputs
            // separately: "Both" is port 1, input 1 and output 0, and "Out", which refuses to
            // open, is port 3 but output 1.
            TestSupport::AddPort(*backend, true, "Keys", true, false);
            TestSupport::AddPort(*backend, true, "Both", true, true);
            TestSupport::AddPort(*backend, false, "", true, false);
            TestSupport::AddPort(*backend, true, "Out", false, true, true);
        }
        return std::make_unique<DevicePool>(nullptr, audio, true, false, std::move(backend));
    }
};

TEST_F(MidiFixture, PortsAreListedByDirection)
{
    auto pool = MakePool(false);
    EXPECT_EQ(midi->initialized, 1);
    ASSERT_EQ(pool->GetMidiInputCount(), 3u);
    EXPECT_EQ(pool->GetMidiInputName(0), "Keys");
    EXPECT_EQ(pool->GetMidiInputName(1), "Both");
    // Port 2 still takes a place in the list, under a fallback name.
    EXPECT_EQ(pool->GetMidiInputName(2), "Unnamed MIDI Device");
    ASSERT_EQ(pool->GetMidiOutputCount(), 2u);
    EXPECT_EQ(pool->GetMidiOutputName(0), "Both");
    EXPECT_EQ(pool->GetMidiInput(1)->GetPortId(), 1);

    // An index beyond the list answers false, both when asked about and when told to open.
    EXPECT_FALSE(pool->IsMidiInputOpen(9));
    EXPECT_FALSE(pool->SetMidiInputOpen(9, true));
    EXPECT_TRUE(pool->SetMidiInputOpen(0, true));
    EXPECT_TRUE(pool->SetMidiInputOpen(0, true)); // already open: not opened again
    EXPECT_EQ(midi->ports[0].opened, 1);
    EXPECT_FALSE(pool->SetMidiOutputOpen(1, true)); // the port refuses
    EXPECT_FALSE(pool->IsMidiOutputOpen(1));
    EXPECT_TRUE(pool->SetMidiOutputOpen(0, true));
    // Input 0 and output 0: neither the repeated opening nor the refused one adds a stream.
    EXPECT_EQ(midi->openStreams, 2);

    pool->RefreshDevices(); // closes every open port
    EXPECT_EQ(midi->openStreams, 0);
    EXPECT_FALSE(pool->IsMidiInputOpen(0));
    pool.reset();
}

TEST_F(MidiFixture, ReadersOfOneBlockShareOneBatch)
{
    auto pool = MakePool(false);
    ASSERT_TRUE(pool->SetMidiInputOpen(1, true));
    Velmar::MIDIDevice* port = pool->GetMidiInput(1);
    // The status is in the lowest byte: 0x00403C91 is status 0x91, note 0x3C, velocity 0x40. The
    // record splits the status into 0x90 and channel 1, counted from 0, and the port's time 5
    // comes out as 0.
    midi->ports[1].pending = {{0x00403C91u, 5}, {0x00003C91u, 9}}; // note on, then velocity 0
    std::vector<Velmar::MIDIEventRecord> a, b;
    a.reserve(1024);
    b.reserve(1024);
    // Each reader keeps its own counter. The first to ask makes the port read a batch, and the
    // other, one batch behind, is given the same one. A reader that has already had the current
    // batch causes the next read.
    int readerA = 0, readerB = 0;
    port->ReadEvents(a, &readerA);
    port->ReadEvents(b, &readerB);
    EXPECT_EQ(midi->reads, 1);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0].channel, 1);
    EXPECT_EQ(a[0].status, 0x90);
    EXPECT_EQ(a[0].data1, 0x3C);
    EXPECT_EQ(a[0].data2, 0x40);
    EXPECT_EQ(a[0].timeStamp, 0);
    EXPECT_EQ(a[1].status, 0x90); // velocity 0 stays a note-on
    EXPECT_EQ(a[1].data2, 0);

    port->ReadEvents(a, &readerA); // the next block
    EXPECT_EQ(midi->reads, 2);
    // The output is replaced and not appended to: the two events of the last batch are gone.
    EXPECT_TRUE(a.empty());
    port->ReadEvents(a, &readerA);
    EXPECT_EQ(midi->reads, 3);

    // More than a batch holds stays queued for the next one.
    midi->ports[1].pending.assign(1500, {0x90u, 0});
    port->ReadEvents(a, &readerA);
    EXPECT_EQ(a.size(), 1024u);
    port->ReadEvents(a, &readerA);
    // 1500 - 1024 = 476 were left waiting on the port.
    EXPECT_EQ(a.size(), 476u);

    // Closed ports and outputs leave the output alone.
    pool->SetMidiInputOpen(1, false);
    // Three blank records as a marker: clearing or filling the output would change the size.
    a.assign(3, {});
    port->ReadEvents(a, &readerA);
    EXPECT_EQ(a.size(), 3u);
}

TEST_F(MidiFixture, OpenInputsDropSystemMessagesAtThePort)
{
    auto pool = MakePool(false);
    ASSERT_TRUE(pool->SetMidiInputOpen(1, true));
    ASSERT_TRUE(pool->SetMidiOutputOpen(0, true));
    EXPECT_EQ(midi->ports[0].filter, 0u) << "outputs take no filter";
    EXPECT_EQ(midi->ports[1].filter, Platform::Midi::kFilterSystem);
    midi->ports[1].pending = {
        {0x007F7EF0u, 0}, // exclusive data begins
        {0x00F70102u, 0}, // and goes on without a status
        {0x000000F8u, 0}, // clock
        {0x00000AF3u, 0}, // song select
        {0x00643C92u, 0}, // note on, channel 3
        {0x000000FEu, 0}, // active sensing
        {0x00002AB0u, 0}, // controller
    };
    std::vector<Velmar::MIDIEventRecord> events;
    events.reserve(1024);
    int reader = 0;
    pool->GetMidiInput(1)->ReadEvents(events, &reader);
    // Of the seven only the note and the controller come through. The second word goes because its
    // lowest byte, 0x02, lacks the status bit, although 0xF7 sits further up.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].status, 0x90);
    EXPECT_EQ(events[0].channel, 2);
    EXPECT_EQ(events[1].status, 0xB0);
}

struct FakeModule : Velmar::DriverBridge::DriverModule {
    std::vector<AudioDeviceInfo> entries;
    int created = 0;
    std::vector<AudioDeviceInfo> EnumerateDevices() override { return entries; }
    std::unique_ptr<Velmar::DriverBridge::Device> CreateDevice(Velmar::DeviceSelector, Velmar::DeviceSelector) override
    {
        // Counted because the null returned below leaves no device behind: the count is the only
        // trace that a selection reached this module.
        ++created;
        return nullptr;
    }
};

struct StoppingEngine : Velmar::DevicePoolEngine {
    bool stopped = false;
    int stops = 0;
    bool IsStopped() override { return stopped; }
    void Stop() override
    {
        ++stops;
        // Stays set, so a later selection finds the engine stopped and the count of stops can
        // remain at 1.
        stopped = true;
    }
};

TEST(DevicePoolTest, AudioDisabledHasNoBridgeAndNoDefaults)
{
    DevicePool pool(nullptr, false, false, false, std::make_unique<ScriptedBackend>());
    EXPECT_EQ(pool.GetDriverBridge(), nullptr);
    pool.SelectDevice(0, 0u, 0u);
    EXPECT_EQ(pool.GetCurrentDevice(), nullptr);
    // Without audio the defaults name no device: no driver type, index -1 and no channel count.
    EXPECT_EQ(pool.GetDefaultInputDevice().driverType, Velmar::DriverNone);
    EXPECT_EQ(pool.GetDefaultOutputDevice().deviceIndex, -1);
    EXPECT_FALSE(pool.GetDefaultOutputDevice().outputChannels);
}

TEST(DevicePoolTest, DefaultsFollowTheRegisteredModulesInModelOrder)
{
    // Declared before the pool, so it is destroyed after the pool that was given its address.
    StoppingEngine engine;
    DevicePool pool(&engine, true, false, true, std::make_unique<ScriptedBackend>());
    ASSERT_NE(pool.GetDriverBridge(), nullptr);
    EXPECT_TRUE(pool.GetAudioDevices().empty()); // no driver module yet: nothing listed

    auto network = std::make_unique<FakeModule>();
    network->entries = {{Velmar::DriverNetwork, String("Net"), 0u, {}, true, 0}};
    auto mme = std::make_unique<FakeModule>();
    mme->entries = {{Velmar::DriverMME, String("Default Output Device"), 0u, 2u, true, -1},
                    {Velmar::DriverMME, String("Default Input Device"), 2u, 0u, true, -1}};
    // Kept before the module moves into the bridge, to read its count of created devices later.
    FakeModule* mmeModule = mme.get();
    // Registered first but listed last below, so the list does not follow the order of
    // registration.
    pool.GetDriverBridge()->RegisterModule(Velmar::DriverNetwork, std::move(network));
    pool.GetDriverBridge()->RegisterModule(Velmar::DriverMME, std::move(mme));
    // The list was empty before the modules came; it is refreshed here before it is read again.
    pool.RefreshDevices();
    const auto devices = pool.GetAudioDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, "Default Output Device");
    EXPECT_EQ(devices[2].name, "Net");
    EXPECT_EQ(pool.GetDefaultOutputDevice().name, "Default Output Device");
    EXPECT_EQ(pool.GetDefaultInputDevice().name, "Default Input Device");

    // Stops the running engine once and asks the MME module for a device.
    pool.SelectDevice(Velmar::DriverMME, Velmar::DeviceSelector(0xFFFFFFFFu), 0u);
    EXPECT_EQ(mmeModule->created, 1);
    EXPECT_EQ(engine.stops, 1);
    pool.SelectDevice(Velmar::DriverASIO, {}, 0u); // no module for the type
    EXPECT_EQ(pool.GetCurrentDevice(), nullptr);
    pool.SelectDevice(7, {}, {});
    // Neither a type without a module nor the number 7 reached the MME module.
    EXPECT_EQ(mmeModule->created, 1);
    EXPECT_EQ(engine.stops, 1); // already stopped
}

} // namespace
