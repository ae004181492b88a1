// Test labels: threaded
#include "standalone/engine/Engine.h"
#include "standalone/engine/PluginInsertCommand.h"

#include "FakeAudioDevice.h"
#include "TestPlugin.h"

#include "platform/midi/ScriptedMidi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using EngineTest::FakeAudioDevice;
using EngineTest::FakeDeviceScript;
using EngineTest::TestPlugin;
using EngineTest::Writes;
using Velmar::Engine;
using Velmar::PluginInsertCommand;

using Frames = std::vector<std::vector<float>>;

// Drives the engine through a scripted fake device and checks rates, errors, locks, chains,
// plug-in lifetimes and the play position. A typical test sets up script and engine, starts, and
// lets RunBlocks play the device callback, with one hook before and one after each block to fill
// inputs and read outputs. Plug-in changes travel as commands: PostToHigh hands them over, a
// stopped engine or the next device block carries them out, and ProcessLow finishes them on the UI
// side, where removed plug-ins are deleted.
struct EngineFixture : ::testing::Test {
    // Outlive the engine, which deletes the plug-ins still in its lists.
    std::atomic<int> deletions {0};
    std::thread::id deletedOn;
    Velmar::ElementHostImpl host;
    // Declared before the engine, whose constructor writes its success here; declared after it,
    // this initializer would set the flag back to false.
    bool ok = false;
    Engine engine {2, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>()};
    FakeDeviceScript script;
    FakeAudioDevice* device = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(ok);
        device = EngineTest::InstallFakeDevice(*engine.GetDevicePool(), script);
        ASSERT_NE(device, nullptr);
    }

    // Posts a table command and lets the stopped engine run it on this thread.
    void Post(int32_t operation, TestPlugin* plugin, uint32_t position, int32_t chain, bool onTrack = false,
              uint32_t track = 0, bool bypassed = false)
    {
        // Fit for a stopped engine only: on a running one the command waits for a device block, so
        // tests that change a running engine post by hand and run a block before ProcessLow.
        engine.GetUIPipe()->PostToHigh(
            new PluginInsertCommand(operation, track, onTrack, plugin, position, bypassed, chain));
        engine.GetUIPipe()->ProcessLow();
    }

    void StartOrFail()
    {
        String error;
        ASSERT_TRUE(engine.Start(error)) << error;
    }
};

// The engine rate against the rate the device opens at decides the converter.
struct RateCase {
    const char* name;
    checked_value<float> engineRate;
    float hardwareRate;
    float openRate;
    float expectedEngineRate;
    bool converter;
};

class EngineRateTest : public EngineFixture, public ::testing::WithParamInterface<RateCase> {};

TEST_P(EngineRateTest, ConverterOnlyWhenTheIntegerRatesDiffer)
{
    const RateCase& c = GetParam();
    if (c.engineRate)
        engine.SetSampleRate(*c.engineRate);
    script.hardwareRate = c.hardwareRate;
    script.openRate = c.openRate;
    auto* synth = new TestPlugin(1);
    synth->body = Writes(0.25f);
    Post(PluginInsertCommand::Insert, synth, 0, 0);
    StartOrFail();
    EXPECT_EQ(*engine.GetSampleRate(), c.expectedEngineRate);
    // The engine asks the device for its own rate even where the device then opens at another: the
    // Converts case asks for 44100 and gets 48000.
    EXPECT_EQ(script.askedRate, c.expectedEngineRate);
    EXPECT_EQ(engine.HasConverter(), c.converter);
    std::vector<uint32_t> renderFrames;
    bool tail = true;
    device->RunBlocks(40, 512, nullptr, [&](uint32_t b, Frames&, Frames& out) {
        // The plug-in sees engine frames, not device frames, so its block size is what tells a
        // converter at work.
        renderFrames.push_back(synth->lastFrames);
        // Past the converter's delay the constant comes through on both channels.
        if (b >= 4)
            for (auto& channel : out)
                for (float v : channel)
                    tail = tail && std::fabs(v - 0.25f) < 1e-3f;
    });
    EXPECT_TRUE(tail);
    for (uint32_t frames : renderFrames) {
        // 512 device frames at 48000 last as long as 512 * 44100 / 48000 = 470.4 engine frames, so
        // single blocks take 470 or 471 to keep up the average.
        if (c.converter)
            EXPECT_TRUE(frames == 470 || frames == 471) << frames;
        else
            EXPECT_EQ(frames, 512u);
    }
}

// The first case differs by 0.4 Hz only: both rates have the integer part 44100, so no converter
// is made and the engine keeps 44100.4.
INSTANTIATE_TEST_SUITE_P(Rates, EngineRateTest,
                         ::testing::Values(RateCase {"NearlyEqual", 44100.4f, 44100.0f, 44100.0f, 44100.4f, false},
                                           RateCase {"UnsetTakesHardware", {}, 48000.0f, 48000.0f, 48000.0f, false},
                                           RateCase {"Converts", 44100.0f, 48000.0f, 48000.0f, 44100.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFixture, UnsetRateWithoutHardwareRateIs44100)
{
    script.hasHardwareRate = false;
    StartOrFail();
    EXPECT_EQ(*engine.GetSampleRate(), 44100.0f);
}

TEST_F(EngineFixture, StartWithoutDeviceRuns)
{
    // Without a device a start succeeds and leads to Running; a second start is refused because
    // the engine is no longer stopped.
    engine.GetDevicePool()->ReleaseDevice();
    StartOrFail();
    EXPECT_EQ(engine.GetState(), Velmar::Running);
    String error;
    EXPECT_FALSE(engine.Start(error));
    EXPECT_EQ(error, "Not stopped");
}

struct OpenCase {
    uint32_t result;
    const char* deviceText;
    bool started;
    const char* error;
};

class EngineOpenTest : public EngineFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(EngineOpenTest, OpenResultDecides)
{
    script.openResult = GetParam().result;
    script.openError = GetParam().deviceText;
    String error;
    EXPECT_EQ(engine.Start(error), GetParam().started);
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(*engine.GetLastDeviceResult(), GetParam().result);
}

// 2 counts as opened. The message is the device's text followed by the code in hex, with text and
// space left out when the device gives none: 16 becomes [0x10].
INSTANTIATE_TEST_SUITE_P(Results, EngineOpenTest,
                         ::testing::Values(OpenCase {2, "", true, ""}, OpenCase {3, "", false, "[0x3]"},
                                           OpenCase {16, "No such input", false, "No such input [0x10]"}));

TEST_F(EngineFixture, FailedStartClosesAndStartsAgain)
{
    // Opening succeeds here and starting the opened device fails, so the engine must close what it
    // opened; the open count of 2 shows that the second attempt opens it anew.
    script.startResult = 5;
    String error;
    EXPECT_FALSE(engine.Start(error));
    EXPECT_EQ(error, "[0x5]");
    EXPECT_EQ(engine.GetState(), Velmar::Stopped);
    EXPECT_EQ(script.state, Velmar::DriverBridge::Closed);
    script.startResult = 0;
    error = String();
    EXPECT_TRUE(engine.Start(error)) << error;
    EXPECT_EQ(script.opens, 2);
    engine.Stop();
    EXPECT_EQ(script.state, Velmar::DriverBridge::Closed);
}

TEST_F(EngineFixture, ADeviceThatFailsOnItsOwnIsStoppedAndItsReasonKept)
{
    StartOrFail();
    script.dropouts = 3;
    engine.Service();
    EXPECT_EQ(engine.GetState(), Velmar::Running) << "dropouts alone do not stop";
    EXPECT_TRUE(engine.GetAudioDeviceError().IsEmpty());

    script.failure = "the audio server went away";
    // Service is where the engine notices a failed device: it stops, closes the device and keeps
    // the reason behind a fixed prefix.
    engine.Service();
    EXPECT_EQ(engine.GetState(), Velmar::Stopped);
    EXPECT_EQ(script.state, Velmar::DriverBridge::Closed);
    EXPECT_EQ(engine.GetAudioDeviceError(), "The audio device stopped: the audio server went away");
    // The device keeps its reason; a stopped engine reports it once and keeps it.
    engine.Service();
    EXPECT_EQ(engine.GetAudioDeviceError(), "The audio device stopped: the audio server went away");

    script.failure = String();
    StartOrFail();
    EXPECT_TRUE(engine.GetAudioDeviceError().IsEmpty());
}

TEST_F(EngineFixture, OutputsDisabledLeavesDeviceBuffersAlone)
{
    // Set before the start, since the output list is asked for when the device opens.
    engine.SetOutputsDisabled(true);
    auto* synth = new TestPlugin(1);
    synth->body = Writes(0.5f);
    Post(PluginInsertCommand::Insert, synth, 0, 0);
    StartOrFail();
    EXPECT_TRUE(script.askedOutputs.empty());
    // NaN marks an output sample that nobody has written; the plug-in still renders its 3 blocks,
    // so only the way out to the device is cut.
    bool untouched = true;
    device->RunBlocks(3, 512, nullptr, [&](uint32_t, Frames&, Frames& out) {
        for (auto& channel : out)
            for (float v : channel)
                untouched = untouched && std::isnan(v);
    });
    EXPECT_TRUE(untouched);
    EXPECT_EQ(synth->blocks.load(), 3);
}

TEST_F(EngineFixture, ZeroFramesTouchNothing)
{
    auto* synth = new TestPlugin(1);
    Post(PluginInsertCommand::Insert, synth, 0, 0);
    StartOrFail();
    device->RunBlocks(1, 0, nullptr, nullptr);
    EXPECT_EQ(synth->blocks.load(), 0);
    device->RunBlocks(1, 4, nullptr, nullptr);
    EXPECT_EQ(synth->blocks.load(), 1);
}

// Either busy lock gives silence and skips the render; the device never waits.
TEST_F(EngineFixture, BusyLocksGiveSilence)
{
    auto* synth = new TestPlugin(1);
    synth->body = Writes(0.5f);
    Post(PluginInsertCommand::Insert, synth, 0, 0);
    StartOrFail();
    // Round 0 holds the engine's major lock, round 1 the host's processing lock. Each is released
    // before the next round, so each alone must cause the silence.
    for (int which = 0; which < 2; ++which) {
        if (which == 0)
            engine.GetMajorLock().Enter();
        else
            host.BeginProcessing();
        bool silent = true;
        device->RunBlocks(2, 512, nullptr, [&](uint32_t, Frames&, Frames& out) {
            for (auto& channel : out)
                for (float v : channel)
                    silent = silent && v == 0.0f;
        });
        if (which == 0)
            engine.GetMajorLock().Leave();
        else
            host.EndProcessing();
        EXPECT_TRUE(silent) << which;
    }
    EXPECT_EQ(synth->blocks.load(), 0);
    device->RunBlocks(1, 512, nullptr, nullptr);
    EXPECT_EQ(synth->blocks.load(), 1);
}

TEST_F(EngineFixture, PluginsRunWithFlushToZeroAndClampedOutput)
{
    auto* synth = new TestPlugin(1);
    synth->body = Writes(3.0f);
    Post(PluginInsertCommand::Insert, synth, 0, 0);
    StartOrFail();
    bool clamped = true;
    device->RunBlocks(1, 512, nullptr, [&](uint32_t, Frames&, Frames& out) {
        for (auto& channel : out)
            for (float v : channel)
                clamped = clamped && v == 1.0f;
    });
    EXPECT_TRUE(clamped);
    EXPECT_TRUE(synth->flushToZero);
    EXPECT_TRUE(synth->denormalsAreZero);
}

// The device grew its block before the service saw it: the render runs in pieces.
TEST_F(EngineFixture, LargerDeviceBlockRendersInPieces)
{
    auto* synth = new TestPlugin(1);
    synth->body = Writes(0.5f);
    Post(PluginInsertCommand::Insert, synth, 0, 0);
    StartOrFail();
    bool whole = true;
    // With a block size of 512, 1300 frames split into 512, 512 and 276, the three plug-in blocks
    // counted below.
    device->RunBlocks(1, 1300, nullptr, [&](uint32_t, Frames&, Frames& out) {
        for (auto& channel : out)
            for (float v : channel)
                whole = whole && v == 0.5f;
    });
    EXPECT_TRUE(whole);
    EXPECT_EQ(synth->blocks.load(), 3);
}

// Monitoring sees the device input, also when a converter sits between the rates.
class EngineInputTest : public EngineFixture, public ::testing::WithParamInterface<float> {};

TEST_P(EngineInputTest, InputReachesChainTwo)
{
    engine.SetSampleRate(44100.0);
    script.openRate = GetParam();
    engine.SetInputChannelCount(2);
    auto* monitor = new TestPlugin(1);
    // Holds the last frame of the right channel from the newest block, by then past the
    // converter's start.
    float seen = 0.0f;
    monitor->body = [&](uint32_t frames, uint32_t channels, float** buffers) {
        ASSERT_EQ(channels, 2u);
        seen = buffers[1][frames - 1];
    };
    Post(PluginInsertCommand::Insert, monitor, 0, 2);
    StartOrFail();
    EXPECT_EQ(engine.HasConverter(), GetParam() != 44100.0f);
    device->RunBlocks(
        20, 512,
        [](uint32_t, Frames& in, Frames&) {
            std::fill(in[0].begin(), in[0].end(), 0.25f);
            std::fill(in[1].begin(), in[1].end(), -0.5f);
        },
        nullptr);
    EXPECT_GE(monitor->blocks.load(), 19);
    EXPECT_NEAR(seen, -0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, EngineInputTest, ::testing::Values(44100.0f, 48000.0f));

TEST_F(EngineFixture, SettersStopOnlyOnChange)
{
    engine.SetSampleRate(44100.0);
    StartOrFail();
    engine.SetSampleRate(44100.0);
    EXPECT_EQ(engine.GetState(), Velmar::Running);
    // 44100 again is no change and keeps the engine running; only the new value 48000 stops it.
    engine.SetSampleRate(48000.0);
    EXPECT_EQ(engine.GetState(), Velmar::Stopped);

    StartOrFail();
    engine.SetInputRouting({0, 1, 2}); // wrong length: stopped, nothing else
    EXPECT_EQ(engine.GetState(), Velmar::Stopped);
    engine.SetOutputChannelCount(1);
    EXPECT_EQ(engine.GetOutputChannelCount(), 2u);
}

// Chains: adaptation, capacities and removal.
TEST_F(EngineFixture, SixChannelPluginStopsItsChain)
{
    // These plug-ins live on the stack: ProcessChain gets its list directly, and the engine's own
    // lists, which delete their plug-ins, never hold them.
    TestPlugin six(5);
    TestPlugin stereo(1);
    std::vector<Velmar::PluginEntry> list {{&six, false}, {&stereo, false}};
    std::vector<float> l(64, 1.0f), r(64, 1.0f);
    float* buffers[] = {l.data(), r.data()};
    engine.ProcessChain(list, {}, 64, 2, 2, buffers, false);
    EXPECT_EQ(six.blocks.load(), 0);
    // The stereo plug-in would fit the buffers, yet it does not run either: the chain ends at the
    // first plug-in that cannot be adapted.
    EXPECT_EQ(stereo.blocks.load(), 0);
}

TEST_F(EngineFixture, MonoPluginOnStereoSeesTheMean)
{
    TestPlugin mono(0);
    float seen = 0.0f;
    // The two channels are folded to (0.2 + 0.6) / 2 = 0.4 for the plug-in, and its result 1.4 is
    // written back to both.
    mono.body = [&](uint32_t, uint32_t channels, float** b) {
        EXPECT_EQ(channels, 1u);
        seen = b[0][0];
        b[0][0] += 1.0f;
    };
    std::vector<Velmar::PluginEntry> list {{&mono, false}};
    std::vector<float> l(8, 0.2f), r(8, 0.6f);
    float* buffers[] = {l.data(), r.data()};
    engine.ProcessChain(list, {}, 8, 2, 2, buffers, false);
    EXPECT_FLOAT_EQ(seen, 0.4f);
    EXPECT_FLOAT_EQ(l[0], 1.4f);
    EXPECT_FLOAT_EQ(r[0], 1.4f);
}

// A refused insert changes no list, and the plug-in it carried is freed on the UI side.
TEST_F(EngineFixture, RefusedInsertsChangeNothingAndFreeThePlugin)
{
    // Fills chain 0 to its limit of 24 and track 3 to its limit of 8, appending at position i each
    // time.
    for (uint32_t i = 0; i < 24; ++i)
        Post(PluginInsertCommand::Insert, new TestPlugin(1, &deletions), i, 0);
    for (uint32_t i = 0; i < 8; ++i)
        Post(PluginInsertCommand::Insert, new TestPlugin(1, &deletions), i, 0, true, 3);
    ASSERT_EQ(deletions.load(), 0);
    struct Refused {
        const char* what;
        int32_t chain;
        bool onTrack;
        uint32_t track;
        uint32_t position;
    };
    // The last case is refused because chain 1 is empty: a position may equal the list's size,
    // which appends, but not exceed it, and 1 is past 0.
    const Refused cases[] = {
        {"25th into chain 0", 0, false, 0, 0},     {"ninth into a track", 0, true, 3, 8},
        {"no such chain", 5, false, 0, 0},         {"no such track", 0, true, 16, 0},
        {"position past the end", 1, false, 0, 1},
    };
    int refused = 0;
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        Post(PluginInsertCommand::Insert, new TestPlugin(1, &deletions, &deletedOn), c.position, c.chain, c.onTrack,
             c.track);
        engine.GetUIPipe()->ProcessLow(); // the command's way back ends here
        // Exactly one deletion per case: the refused plug-in is freed once, and none of the 32
        // held ones goes.
        EXPECT_EQ(deletions.load(), ++refused);
        EXPECT_EQ(deletedOn, std::this_thread::get_id());
    }
    EXPECT_EQ(engine.GetChain(0).size(), 24u);
    EXPECT_TRUE(engine.GetChain(1).empty());
    EXPECT_EQ(engine.GetTrack(3).plugins.size(), 8u);
}

TEST_F(EngineFixture, RemovalDeletesOnTheUIThreadOnly)
{
    auto* plugin = new TestPlugin(1, &deletions, &deletedOn);
    auto* other = new TestPlugin(1);
    Post(PluginInsertCommand::Insert, plugin, 0, 0);
    Post(PluginInsertCommand::Insert, other, 1, 0);
    StartOrFail();
    // A position that holds another plug-in changes nothing.
    engine.GetUIPipe()->PostToHigh(new PluginInsertCommand(PluginInsertCommand::Remove, 0, false, plugin, 1, false, 0));
    // The first command names position 1, which holds the other plug-in, and is ignored; this one
    // matches plug-in and position and takes effect.
    engine.GetUIPipe()->PostToHigh(new PluginInsertCommand(PluginInsertCommand::Remove, 0, false, plugin, 0, false, 0));
    // The block takes the plug-in out of the list but does not delete it, since freeing memory has
    // no place in a device callback; ProcessLow does it on this thread.
    device->RunBlocks(1, 512, nullptr, nullptr);
    EXPECT_EQ(engine.GetChain(0).size(), 1u);
    EXPECT_EQ(deletions.load(), 0);
    engine.GetUIPipe()->ProcessLow();
    EXPECT_EQ(deletions.load(), 1);
    EXPECT_EQ(deletedOn, std::this_thread::get_id());
}

// The engine goes away with a removal still on its way back: the plug-in dies with the command.
TEST(EngineLifetimeTest, RemovalInFlightIsFreedWithTheEngine)
{
    std::atomic<int> deletions {0};
    {
        Velmar::ElementHostImpl host;
        bool ok = false;
        Engine engine(2, ok, &host, false, false, false, std::make_unique<Platform::Midi::ScriptedBackend>());
        auto* plugin = new TestPlugin(1, &deletions);
        engine.InsertChainPlugin(plugin, 0, false, 1);
        auto* command = new PluginInsertCommand(PluginInsertCommand::Remove, 0, false, plugin, 0, false, 1);
        engine.GetUIPipe()->PostToHigh(command);
        String error;
        ASSERT_TRUE(engine.Start(error)); // no device: the start runs the command, its UI step waits
        EXPECT_TRUE(engine.GetChain(1).empty());
        EXPECT_EQ(deletions.load(), 0);
    }
    // One and not two: the plug-in had left the chain, so the waiting command alone still had to
    // free it.
    EXPECT_EQ(deletions.load(), 1);
}

TEST_F(EngineFixture, TestToneReplacesEveryChainUntilOneBlockAfterOff)
{
    auto* synth = new TestPlugin(1);
    synth->body = Writes(0.125f);
    Post(PluginInsertCommand::Insert, synth, 0, 0);
    engine.SetTestToneSignal(Velmar::TestToneGenerator::Sine1000, -6.0f, 0.0f);
    engine.SetTestToneOn(true);
    StartOrFail();
    std::vector<int> synthBlocks;
    std::vector<bool> constant;
    auto record = [&](uint32_t, Frames&, Frames& out) {
        synthBlocks.push_back(synth->blocks.load());
        // A sine could hit 0.125 at one frame; two equal samples at different frames stand for the
        // plug-in's constant.
        constant.push_back(out[0][100] == 0.125f && out[0][300] == 0.125f);
    };
    device->RunBlocks(3, 512, nullptr, record);
    engine.SetTestToneOn(false);
    device->RunBlocks(2, 512, nullptr, record);
    // The first block after switching off still carries the tone and skips the chain; the plug-in
    // first runs in the fifth block.
    EXPECT_EQ(synthBlocks, (std::vector<int> {0, 0, 0, 0, 1}));
    EXPECT_EQ(constant, (std::vector<bool> {false, false, false, false, true}));
}

// While playing, a track's mute envelope fades the track through the ramp.
TEST_F(EngineFixture, MuteEnvelopeSilencesItsTrackWhilePlaying)
{
    auto* source = new TestPlugin(1);
    source->body = Writes(1.0f);
    Post(PluginInsertCommand::Insert, source, 0, 0, true, 2);
    engine.GetTrackAutomation(2)->SetRange(0, 99, true);
    engine.GetUIPipe()->ProcessLow();
    engine.SetPlaying(true, false);
    StartOrFail();
    std::vector<float> left;
    device->RunBlocks(1, 512, nullptr, [&](uint32_t, Frames&, Frames& out) { left = out[0]; });
    ASSERT_EQ(left.size(), 512u);
    EXPECT_FLOAT_EQ(left[0], 1.0f);
    EXPECT_GT(left[10], 0.0f);
    EXPECT_LT(left[10], 1.0f);
    // The fade down covers frames 0 to 21. The mute ends with frame 99, so the fade up starts at
    // 100 and is back at full level by 121.
    for (uint32_t i = 22; i < 100; ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
    EXPECT_LT(left[105], 1.0f);
    EXPECT_FLOAT_EQ(left[121], 1.0f);
    EXPECT_EQ(left[511], 1.0f);
    uint64_t position = 0;
    engine.GetPlayPosition(position);
    EXPECT_EQ(position, 512u);
}

// One record per rendered block; test-tone blocks leave none.
TEST_F(EngineFixture, PlayHeadHistoryHasOneRecordPerRenderedBlock)
{
    auto* source = new TestPlugin(1);
    source->body = Writes(0.5f);
    Post(PluginInsertCommand::Insert, source, 0, 0, true, 0);
    engine.SetPlaying(true, false);
    engine.SetTestToneOn(true);
    engine.SetTestToneOn(false); // an edge pending: one tone block
    StartOrFail();
    device->RunBlocks(3, 256, nullptr, nullptr);
    auto& history = engine.GetPlayHeadHistory();
    std::vector<Velmar::PlayHeadRecord> records;
    Velmar::PlayHeadRecord record;
    while (history.Pop(record))
        records.push_back(record);
    // Three blocks ran, but the tone block leaves no record and does not move the position, so the
    // first record starts at 0 and the second ends at 2 * 256 = 512.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].startPosition, 0u);
    EXPECT_EQ(records[0].endPosition, 256u);
    EXPECT_EQ(records[1].endPosition, 512u);
    EXPECT_EQ(records[1].wasPlaying, 1);
    EXPECT_EQ(records[1].clipEvents[0].valid, 0);
}

// Nothing fills the record-status block: every value reads unset, also past its end.
TEST_F(EngineFixture, RecordStatusStartsUnset)
{
    // Seeded with values so that an unset result must come from the call.
    checked_value<uint32_t> values[3] = {1u, 2u, 3u};
    engine.GetRecordStatus(values[0], values[1], values[2]);
    for (const auto& value : values)
        EXPECT_FALSE(value);
    for (const uint32_t index : {0u, 127u, 128u})
        EXPECT_FALSE(engine.GetTrackRecordStatus(index)) << index;
}

TEST_F(EngineFixture, ChannelOperations)
{
    std::vector<float> a(4, 1.0f), b(4, 3.0f), x(4, 0.0f), y(4, 0.0f);
    float* src[] = {a.data(), b.data()};
    float* dst[] = {x.data(), y.data()};
    // Two channels into one: a copy takes the mean, (1 + 3) / 2 = 2, while an add puts the full
    // sum on top, 2 + 1 + 3 = 6.
    Engine::CopyChannels(4, src, 2, dst, 1);
    EXPECT_FLOAT_EQ(x[0], 2.0f);
    Engine::AddChannels(4, src, 2, dst, 1);
    EXPECT_FLOAT_EQ(x[0], 6.0f);
    Engine::CopyChannels(4, src, 1, dst, 2);
    EXPECT_FLOAT_EQ(y[3], 1.0f);
    // dst holds two pointers only, so an unknown pair must be dropped before a third is read; y
    // keeps the 1 from the copy above, where b would have given 3.
    Engine::CopyChannels(4, src, 2, dst, 3); // no such pair
    EXPECT_FLOAT_EQ(y[3], 1.0f);
}

} // namespace
