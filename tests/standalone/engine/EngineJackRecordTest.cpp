// No sample lost: the engine records its JACK inputs for 20 s while every core
// is busy and another thread writes files; the clip read back through its edit
// list is one unbroken run of the counter a feeder client sent.
#include "standalone/engine/Engine.h"

#include "standalone/devices/asio/DeviceASIO.h"
#include "standalone/devices/asio/DriverBridgeASIO.h"

#include "platform/audio/JackClient.h"
#include "platform/midi/ScriptedMidi.h"

#include "standalone/devices/JackServer.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace {

constexpr float kStep = 1.0f / 8388608.0f; // n / 2^23 is exact in floats

// Sends the frame counter on two ports.
class Feeder : public Platform::Audio::JackEvents {
public:
    Feeder()
    {
        client_ = Platform::Audio::OpenJackClient(Platform::Audio::DefaultJackServer(), "vesk-counter");
        ok_ = client_ && client_->RegisterPorts(0, 2) && client_->SetEvents(this) && client_->Activate();
    }
    ~Feeder() override
    {
        if (client_)
            client_->Deactivate();
    }
    bool Ok() const { return ok_; }
    bool ConnectTo(int port, const std::string& to)
    {
        return client_->Connect(client_->GetName() + ":out_" + std::to_string(port), to);
    }
    void Process(uint32_t frames) override
    {
        for (uint32_t c = 0; c < 2; ++c) {
            float* out = client_->OutputBuffer(c, frames);
            for (uint32_t i = 0; i < frames; ++i)
                out[i] = static_cast<float>((counter_ + i) % 8388608u) * kStep;
        }
        counter_ += frames;
    }
    void Xrun() override {}
    void FormatChanged() override {}
    void Shutdown() override {}

private:
    uint64_t counter_ = 0;
    std::unique_ptr<Platform::Audio::JackClient> client_;
    bool ok_ = false;
};

TEST(EngineJackRecordTest, TwentySecondsUnderLoadLoseNoSample)
{
    TestSupport::JackServer server(256, 44100, true);
    ASSERT_TRUE(server.Ready()) << "jackd did not come up";
    ScratchFolder folder("jackrecord");
    Velmar::ElementHostImpl host;
    bool ok = false;
    Velmar::Engine engine(2, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>());
    ASSERT_TRUE(ok);
    Velmar::DevicePool& pool = *engine.GetDevicePool();
    pool.GetDriverBridge()->RegisterModule(Velmar::DriverASIO,
                                           std::make_unique<Velmar::DriverBridge::ASIO::DriverBridgeASIO>());
    pool.RefreshDevices();
    pool.SelectDevice(Velmar::DriverASIO, 0u, 0u);
    engine.SetSampleRate(44100.0);
    engine.SetInputChannelCount(2);

    Velmar::ClipLoadError error;
    int32_t slot = -1;
    engine.GetDiskReader()->AddRecordingClip(error, 1, 0, 2u, 44100.0f, uint64_t{0}, slot, &engine,
                                             String(folder.path.string().c_str()), nullptr);
    ASSERT_FALSE(error.Failed());
    engine.SetClipSlotArmed(static_cast<uint32_t>(slot), true);
    engine.SetRecordArmed(true);

    Feeder feeder;
    ASSERT_TRUE(feeder.Ok());
    String startError;
    ASSERT_TRUE(engine.Start(startError)) << startError.CStr();
    auto* device = dynamic_cast<Velmar::DriverBridge::ASIO::DeviceASIO*>(pool.GetCurrentDevice());
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(feeder.ConnectTo(1, device->GetClientName() + ":in_1"));
    ASSERT_TRUE(feeder.ConnectTo(2, device->GetClientName() + ":in_2"));
    // Let the connection settle, then record.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine.RequestPlaying(true);

    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        load.emplace_back([&] {
            volatile uint64_t spin = 0;
            while (busy.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    load.emplace_back([&] {
        std::vector<char> chunk(1 << 20, 'x');
        while (busy.load()) {
            std::ofstream out(folder.path / "noise.bin", std::ios::binary | std::ios::trunc);
            for (int k = 0; k < 8 && busy.load(); ++k)
                out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until)
        engine.Service(), std::this_thread::sleep_for(std::chrono::milliseconds(33));
    busy = false;
    for (std::thread& t : load)
        t.join();
    engine.Stop();

    uint64_t advanced = 0;
    engine.GetPlayPosition(advanced);
    Velmar::Clip* clip = engine.GetDiskReader()->FindClip(1);
    const uint64_t length = clip->GetVersionLength(0);
    ASSERT_GT(length, 44100u * 5);
    EXPECT_EQ(length, advanced);
    auto reader = clip->CreateReader(0);
    std::vector<float> samples(length * 2);
    uint32_t got = 0;
    int readError = 0;
    ASSERT_TRUE(clip->ReadInterleaved(reader.get(), static_cast<uint32_t>(length), samples.data(), &got, &readError));
    ASSERT_EQ(got, length);
    const auto first = static_cast<uint64_t>(samples[0] / kStep);
    for (uint64_t n = 0; n < length; ++n) {
        const float expected = static_cast<float>((first + n) % 8388608u) * kStep;
        ASSERT_EQ(samples[2 * n], expected) << n;
        ASSERT_EQ(samples[2 * n + 1], expected) << n;
    }
}

} // namespace
