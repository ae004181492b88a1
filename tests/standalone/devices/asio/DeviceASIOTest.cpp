// Test labels: jack slow
#include "standalone/devices/asio/DeviceASIO.h"
#include "standalone/devices/DevicePool.h"
#include "standalone/devices/DriverModules.h"
#include "standalone/devices/asio/DriverBridgeASIO.h"
#include "standalone/engine/Engine.h"
#include "standalone/engine/PluginInsertCommand.h"

#include "platform/audio/JackClient.h"
#include "platform/midi/ScriptedMidi.h"

#include "standalone/devices/JackServer.h"
#include "standalone/devices/ToneEngine.h"
#include "standalone/engine/TestPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <signal.h>
#include <thread>

using namespace Velmar;
using namespace Velmar::DriverBridge;
using TestSupport::JackServer;
using TestSupport::ToneEngine;
using TestSupport::WaitFor;
using Velmar::DriverBridge::ASIO::DeviceASIO;

namespace {

// Another client on the server: reads one port into memory, or feeds a constant.
class Probe : public Platform::Audio::JackEvents {
public:
    // A reader gets one input port and a feeder one output port. The first step that fails skips
    // the rest and leaves ok_ false, so a test checks Ok() before it connects anything. The 48000
    // samples are one second at the server's default rate.
    Probe(const char* name, bool reads, float feed = 0.0f) : reads_(reads), feed_(feed), samples_(48000)
    {
        client_ = Platform::Audio::OpenJackClient(Platform::Audio::DefaultJackServer(), name);
        ok_ = client_ && client_->RegisterPorts(reads ? 1 : 0, reads ? 0 : 1) && client_->SetEvents(this) &&
              client_->Activate();
    }
    // Deactivating waits for a cycle in progress, so Process no longer runs on this object when
    // its members are destroyed.
    ~Probe() override
    {
        if (client_)
            client_->Deactivate();
    }

    bool Ok() const { return ok_; }
    // Port names count from 1 and buffers from 0: in_1 is the port that Process reads as buffer 0.
    bool ConnectFrom(const std::string& port) { return client_->Connect(port, client_->GetName() + ":in_1"); }
    bool ConnectTo(const std::string& port) { return client_->Connect(client_->GetName() + ":out_1", port); }
    std::vector<std::string> PortsOf(const std::string& name) { return client_->GetClientPorts(name); }
    size_t Filled() const { return filled_.load(); }
    const std::vector<float>& Samples() const { return samples_; }
    void Restart() { filled_ = 0; }

    void Process(uint32_t frames) override
    {
        if (!reads_) {
            float* out = client_->OutputBuffer(0, frames);
            for (uint32_t i = 0; i < frames; ++i)
                out[i] = feed_;
            return;
        }
        const float* in = client_->InputBuffer(0, frames);
        // Recording goes on from the last cycle and stops for good at 48000 samples, so the vector
        // never grows on the server's thread. With blocks of 256, 187 cycles give 47872 samples
        // and the next one adds only the 128 that still fit.
        size_t at = filled_.load();
        for (uint32_t i = 0; i < frames && at < samples_.size(); ++i)
            samples_[at++] = in[i];
        // Stored after the samples, so a test that sees the full count can read them without a
        // lock: later cycles write nothing more.
        filled_ = at;
    }
    void Xrun() override {}
    void FormatChanged() override {}
    void Shutdown() override { gone_ = true; }
    bool Gone() const { return gone_.load(); }

private:
    std::atomic<bool> gone_ {false};
    bool reads_;
    float feed_;
    std::vector<float> samples_;
    std::atomic<size_t> filled_ {0};
    std::unique_ptr<Platform::Audio::JackClient> client_;
    bool ok_ = false;
};

// Each test has a server and an engine of its own. A device declared in the test body is destroyed
// before both, so the engine pointer handed to its callback stays valid for as long as the device
// lives.
class DeviceASIOTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a server.
    void SetUp() override { ASSERT_TRUE(server_.Ready()) << "jackd did not come up"; }

    uint32_t OpenDefault(DeviceASIO& device, std::vector<uint32_t> inputs = {}, std::vector<uint32_t> outputs = {0, 1},
                         float rate = 48000.0f)
    {
        // Set before the device opens, since the callback walks the buffers by these counts:
        // inputs {0} and outputs {0, 1} make one input and two outputs.
        engine_.SetChannels(static_cast<uint32_t>(outputs.size()), static_cast<uint32_t>(inputs.size()));
        String error;
        return device.Open(&ToneEngine::Callback, &engine_, rate, {}, {}, inputs, outputs, 512u, {}, {}, error);
    }

    JackServer server_;
    ToneEngine engine_;
};

// The sine is checked against its own closed form: peak and zero crossings.
void ExpectToneAt12dB(const std::vector<float>& samples)
{
    // Skip the start: the tone fades in and the ports were connected mid-block.
    const size_t from = 4800;
    // The skipped 4800 samples are 0.1 s. They also have to cover the silence recorded between the
    // probe's activation and its connection.
    float peak = 0.0f;
    int crossings = 0;
    for (size_t i = from; i < samples.size(); ++i) {
        peak = std::fmax(peak, std::fabs(samples[i]));
        // Zero counts as positive, so a sample exactly on zero is not counted twice: -0.1, 0, 0.1
        // is one crossing. The index before the first one exists because the loop starts well past
        // 0.
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f))
            ++crossings;
    }
    // -12 dB is a peak of about 0.2512.
    EXPECT_NEAR(peak, std::pow(10.0f, -12.0f / 20.0f), 0.002f);
    const double seconds = static_cast<double>(samples.size() - from) / 48000.0;
    // The 43200 samples left are 0.9 s, in which 1000 Hz crosses zero 1800 times, and 1800 / 2 /
    // 0.9 is 1000 again. The tolerance of 3 Hz allows about five crossings more or less.
    EXPECT_NEAR(crossings / 2.0 / seconds, 1000.0, 3.0);
}

} // namespace

// A killed server: the device's reopen (a client open) makes the library delete
// every client left from that server, so another client's deactivation and close
// afterwards must not reach the library.
TEST_F(DeviceASIOTest, ClientsOfAKilledServerDeactivateAndClose)
{
    DeviceASIO device(server_.Name().c_str());
    ASSERT_EQ(OpenDefault(device), Success);
    ASSERT_EQ(device.Start(), Success);
    // Held by pointer so that the test picks the moment of its destruction, after the device has
    // closed.
    auto probe = std::make_unique<Probe>("vesk-probe", true);
    ASSERT_TRUE(probe->Ok());
    server_.Kill(SIGKILL);
    // Both sides must have noticed the loss: the device closes in the course of the Service calls,
    // while the probe is told by the library's shutdown event.
    ASSERT_TRUE(WaitFor([&] {
        device.Service();
        return device.GetState() == Closed && probe->Gone();
    }));
    // Runs the probe's Deactivate and then its client's close, with the server already dead.
    probe.reset();
}

TEST_F(DeviceASIOTest, ListsTheServerAndItsPhysicalPorts)
{
    DevicePool pool(&engine_, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>());
    RegisterDriverModules(*pool.GetDriverBridge());
    pool.RefreshDevices();
    const std::vector<AudioDeviceInfo> devices = pool.GetAudioDevices();
    const auto entry = std::find_if(devices.begin(), devices.end(),
                                    [](const AudioDeviceInfo& info) { return info.driverType == DriverASIO; });
    ASSERT_NE(entry, devices.end());
    EXPECT_EQ(entry->name, String(server_.Name().c_str()));
    EXPECT_EQ(entry->deviceIndex, 0);
    EXPECT_FALSE(entry->inputChannels.IsValid());
    EXPECT_FALSE(entry->isDefault);

    pool.SelectDevice(DriverASIO, 0u, 0u);
    Device* device = pool.GetCurrentDevice();
    ASSERT_NE(device, nullptr);
    // The dummy backend has two capture and two playback ports, named by their first alias.
    EXPECT_EQ(device->GetInputChannelCount(), 2u);
    EXPECT_EQ(device->GetOutputChannelCount(), 2u);
    // The number in brackets counts from 1, so index 1 reads [2]. The directions look swapped
    // because a playback port of the server takes data in: the device's output carries an "in"
    // name.
    EXPECT_EQ(device->GetOutputChannelName(1), "[2] dummy_pcm:dummy:in2");
    EXPECT_EQ(device->GetInputChannelName(0), "[1] dummy_pcm:dummy:out1");
    EXPECT_TRUE(device->GetOutputChannelName(2).IsNull());
    // The fallback of 0 makes a missing rate fail the comparison.
    EXPECT_EQ(device->GetHardwareSampleRate().ValueOr(0.0f), 48000.0f);
    EXPECT_EQ(device->GetPreferredBlockSize(), 0u) << "no client is loaded before Open";
}

TEST_F(DeviceASIOTest, OpenRefusesWhatTheServerCannotGive)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> inputs, outputs;
        uint32_t result;
    } cases[] = {
        {"output index past the ports", {}, {0, 2}, BadOutputChannel},
        {"three outputs of two", {}, {0, 1, 1}, TooManyOutputs},
        {"input index past the ports", {5}, {0}, BadInputChannel},
        {"three inputs of two", {0, 1, 0}, {0}, TooManyInputs},
    };
    // A fresh device for each case, so that no refusal carries over to the next. In {0, 1, 1}
    // every index exists and only the count is wrong, while {0, 2} has a fitting count and one bad
    // index.
    for (const Case& c : cases) {
        DeviceASIO device(server_.Name().c_str());
        EXPECT_EQ(OpenDefault(device, c.inputs, c.outputs), c.result) << c.what;
    }
    DeviceASIO unnamed("");
    EXPECT_EQ(OpenDefault(unnamed), BadClassId);
    DeviceASIO absent("vesk-no-such-server");
    EXPECT_EQ(OpenDefault(absent), CreateFailed);
    EXPECT_EQ(absent.GetState(), Closed);
}

TEST_F(DeviceASIOTest, PlaysTheToneAndStopsClosesAndReopens)
{
    DeviceASIO device(server_.Name().c_str());
    // 44100 is not the server's rate: the device runs at the server's and the engine converts.
    ASSERT_EQ(OpenDefault(device, {}, {0, 1}, 44100.0f), Success);
    EXPECT_EQ(device.GetSampleRate(), 48000.0f);
    EXPECT_EQ(device.GetBlockSize(), 256u);
    EXPECT_EQ(device.GetPreferredBlockSize(), 256u);
    EXPECT_EQ(device.Start(), Success);
    EXPECT_EQ(device.Start(), Success) << "starting a running device is not an error";

    Probe reader("vesk-reader", true);
    ASSERT_TRUE(reader.Ok());
    const std::vector<std::string> ours = reader.PortsOf(device.GetClientName());
    // The device was opened with two outputs and no inputs, so both ports carry the tone.
    ASSERT_EQ(ours.size(), 2u);
    ASSERT_TRUE(reader.ConnectFrom(ours[1]));
    ASSERT_TRUE(WaitFor([&] { return reader.Filled() == reader.Samples().size(); }));
    ExpectToneAt12dB(reader.Samples());

    // This only asks for the stop. The device comes to rest in Open through the Service calls that
    // follow, unlike with Stop below, after which the state is checked at once.
    device.RequestStop();
    EXPECT_TRUE(device.IsStopRequested());
    ASSERT_TRUE(WaitFor([&] {
        device.Service();
        return device.GetState() == DeviceState::Open;
    }));
    device.Close();
    EXPECT_EQ(device.GetState(), Closed);

    // The engine's count runs on across devices and reopenings, so the new stream is measured from
    // here.
    const uint64_t before = engine_.Blocks();
    ASSERT_EQ(OpenDefault(device), Success);
    ASSERT_EQ(device.Start(), Success);
    EXPECT_TRUE(WaitFor([&] { return engine_.Blocks() > before + 10; }));
    device.Stop();
    EXPECT_EQ(device.GetState(), DeviceState::Open);
}

// The UI side asks the running device for its failure on every service pass, and
// for its names and sizes when it likes: no such call may cost the callback a
// block (a skipped block is a run of silence in the tone).
TEST_F(DeviceASIOTest, UISideCallsWhileRunningCostNoBlock)
{
    DeviceASIO device(server_.Name().c_str());
    ASSERT_EQ(OpenDefault(device), Success);
    ASSERT_EQ(device.Start(), Success);
    Probe reader("vesk-reader", true);
    ASSERT_TRUE(reader.Ok());
    const std::vector<std::string> ours = reader.PortsOf(device.GetClientName());
    ASSERT_EQ(ours.size(), 2u);
    std::atomic<bool> asking {true};
    std::atomic<uint64_t> calls {0};
    std::thread ui([&] {
        // No pause between the calls, to give them as many chances as possible to collide with a
        // cycle.
        while (asking.load()) {
            EXPECT_TRUE(device.GetFailure().IsEmpty());
            device.Service();
            EXPECT_EQ(device.GetPreferredBlockSize(), 256u);
            EXPECT_FALSE(device.GetClientName().empty());
            ++calls;
        }
    });
    // Connected only after the asking thread was started, and that thread goes on until the
    // recording is full.
    ASSERT_TRUE(reader.ConnectFrom(ours[0]));
    EXPECT_TRUE(WaitFor([&] { return reader.Filled() == reader.Samples().size(); }));
    asking = false;
    ui.join();
    // Shows that the thread really was asking during the recording; otherwise an unbroken tone
    // would prove little.
    EXPECT_GT(calls.load(), 100u);
    // The tone crosses zero every 24 samples and never holds it: after the
    // connection's first block, 16 zeros in a row are a block the engine missed.
    const std::vector<float>& samples = reader.Samples();
    // Passes over the silence recorded before the connection, which would otherwise count as one
    // long run.
    const auto start = std::find_if(samples.begin(), samples.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(start, samples.end());
    std::size_t run = 0;
    std::size_t longest = 0;
    for (auto it = start; it != samples.end(); ++it) {
        // Any sample other than zero ends the run: 0.1, 0, 0, 0.2 gives runs of 0, 1, 2, 0 and a
        // longest of 2. A missed block of 256 would give at least 256.
        run = *it == 0.0f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 16u);
    device.Stop();
}

TEST_F(DeviceASIOTest, InputFromAnotherClientReachesTheCallback)
{
    DeviceASIO device(server_.Name().c_str());
    ASSERT_EQ(OpenDefault(device, {0}, {0}), Success);
    ASSERT_EQ(device.Start(), Success);
    Probe feeder("vesk-feeder", false, 0.5f);
    ASSERT_TRUE(feeder.Ok());
    ASSERT_TRUE(feeder.ConnectTo(device.GetClientName() + ":in_1"));
    // Exact equality works because 0.5 has an exact float form and this engine sees the device's
    // buffers with no converter between.
    EXPECT_TRUE(WaitFor([&] { return engine_.InputPeak() == 0.5f; }));
}

TEST_F(DeviceASIOTest, ABlockSizeChangeReopensAtTheNewSize)
{
    DeviceASIO device(server_.Name().c_str());
    ASSERT_EQ(OpenDefault(device), Success);
    ASSERT_EQ(device.Start(), Success);
    ASSERT_TRUE(WaitFor([&] { return engine_.Blocks() > 4; }));
    // No server is named here: the tool finds this one through JACK_DEFAULT_SERVER, which the
    // server's constructor set for this process and the programs it starts.
    ASSERT_EQ(TestSupport::RunAndWait({"jack_bufsize", "512"}), 0);
    // The device's own figure is not enough; the callback must also have been given a block of 512
    // frames.
    ASSERT_TRUE(WaitFor([&] {
        device.Service();
        return device.GetBlockSize() == 512u && engine_.LastFrames() == 512u;
    }));
    EXPECT_EQ(device.GetState(), DeviceState::Running);
}

TEST_F(DeviceASIOTest, AServerKilledMidStreamLeavesAClosedDeviceAndItsReason)
{
    DeviceASIO device(server_.Name().c_str());
    ASSERT_EQ(OpenDefault(device), Success);
    ASSERT_EQ(device.Start(), Success);
    ASSERT_TRUE(WaitFor([&] { return engine_.Blocks() > 4; }));
    // No reason is set while the device runs, so the text checked below comes from the server's
    // death.
    EXPECT_TRUE(device.GetFailure().IsNull());
    server_.Kill(SIGKILL);
    ASSERT_TRUE(WaitFor([&] {
        device.Service();
        return device.GetState() == Closed;
    }));
    EXPECT_EQ(device.GetFailure(), "the audio server went away");
    // A closed device has to be opened again first; Start does not do that itself.
    EXPECT_EQ(device.Start(), NotOpen);
}

// The whole path: the engine at its own rate of 44100 on the 48 kHz server, a
// feeder client's constant reaching a plug-in in chain 2 through both converters,
// and the server's death reported by the engine's service.
TEST_F(DeviceASIOTest, TheEngineHearsAFeederInChainTwoAndReportsTheServerGone)
{
    ElementHostImpl host;
    bool ok = false;
    Engine engine(2, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>());
    ASSERT_TRUE(ok);
    engine.GetDevicePool()->SelectDevice(DriverASIO, 0u, 0u);
    ASSERT_NE(engine.GetDevicePool()->GetCurrentDevice(), nullptr);
    engine.SetSampleRate(44100.0);
    engine.SetInputChannelCount(1);
    auto* monitor = new EngineTest::TestPlugin(0);
    std::atomic<float> seen {0.0f};
    // Keeps the last sample of each block, the newest one, for the test thread to poll.
    monitor->body = [&](uint32_t frames, uint32_t, float** buffers) { seen = buffers[0][frames - 1]; };
    engine.GetUIPipe()->PostToHigh(
        new PluginInsertCommand(PluginInsertCommand::Insert, 0, false, monitor, 0, false, 2));
    engine.GetUIPipe()->ProcessLow();
    String error;
    ASSERT_TRUE(engine.Start(error)) << error.CStr();
    // 44100 against the server's 48000 needs conversion; without it the test would not cover the
    // path it is about.
    EXPECT_TRUE(engine.HasConverter());

    auto* device = dynamic_cast<DeviceASIO*>(engine.GetDevicePool()->GetCurrentDevice());
    ASSERT_NE(device, nullptr);
    Probe feeder("vesk-feeder", false, 0.5f);
    ASSERT_TRUE(feeder.Ok());
    ASSERT_TRUE(feeder.ConnectTo(device->GetClientName() + ":in_1"));
    // A tolerance here, where the test with the plain engine compares exactly: a resampled
    // constant only comes close to 0.5.
    EXPECT_TRUE(WaitFor([&] { return std::fabs(seen.load() - 0.5f) < 0.01f; })) << seen.load();

    server_.Kill(SIGKILL);
    // The engine's own service has to notice the loss; the test does not call the device's.
    ASSERT_TRUE(WaitFor([&] {
        engine.Service();
        return engine.GetState() == Velmar::Stopped;
    }));
    // The reason is the device's own, as in the test above, with the engine's words in front.
    EXPECT_EQ(engine.GetAudioDeviceError(), "The audio device stopped: the audio server went away");
}
