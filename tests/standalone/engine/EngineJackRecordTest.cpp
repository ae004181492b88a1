// Test labels: jack slow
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
#include <cmath>
#include <fstream>
#include <thread>

namespace {

// Checks that what a JACK client sends is what the engine stores, once sample by sample and once
// through the rate converter. JackRecording builds server, engine, clip and feeder in that order,
// and its ready flag must be true before Record may run. Record connects the ports, plays for a
// while as the calling thread services the engine, and stops; ReadBack then returns the clip as
// interleaved floats. With the counter each sample names its own frame, so a gap shows as a jump;
// with the sine it shows as a broken phase.
constexpr float kStep = 1.0f / 8388608.0f; // n / 2^23 is exact in floats

// Sends the frame counter (or a sine) on two ports.
class Feeder : public Platform::Audio::JackEvents {
public:
    // frequency 0: the counter; else a sine of that frequency at rate.
    explicit Feeder(double frequency = 0.0, double rate = 48000.0) : frequency_(frequency), rate_(rate)
    {
        // Callbacks can arrive on a JACK thread from Activate on, so it comes last, after client_
        // is set. The chain stops at the first step that fails and leaves ok_ false.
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
        // Both ports get the same values because counter_ moves on only after the loop. The
        // counter wraps at 2^23, below the 2^24 limit of exact integers in a float: from 8388606,
        // four frames send 8388606, 8388607, 0 and 1, each times kStep.
        for (uint32_t c = 0; c < 2; ++c) {
            float* out = client_->OutputBuffer(c, frames);
            for (uint32_t i = 0; i < frames; ++i)
                out[i] = frequency_ > 0.0
                             ? static_cast<float>(
                                   0.5 * std::sin(2.0 * M_PI * frequency_ * static_cast<double>(counter_ + i) / rate_))
                             : static_cast<float>((counter_ + i) % 8388608u) * kStep;
        }
        counter_ += frames;
    }
    void Xrun() override {}
    void FormatChanged() override {}
    void Shutdown() override {}

private:
    double frequency_;
    double rate_;
    uint64_t counter_ = 0;
    std::unique_ptr<Platform::Audio::JackClient> client_;
    bool ok_ = false;
};

// The engine at 44100 records a 2-channel clip from a JACK server's inputs.
struct JackRecording {
    // Each early return leaves ready false, so a test can stop on one flag. The engine stays at
    // 44100 whatever serverRate is, which is how a test chooses between an unconverted and a
    // converted input.
    JackRecording(unsigned serverRate, double feederFrequency) : server(256, serverRate, true), feeder(nullptr)
    {
        if (!server.Ready())
            return;
        bool built = false;
        engine = std::make_unique<Velmar::Engine>(2, built, &host, true, false, false,
                                                  std::make_unique<Platform::Midi::ScriptedBackend>());
        if (!built)
            return;
        Velmar::DevicePool& pool = *engine->GetDevicePool();
        pool.GetDriverBridge()->RegisterModule(Velmar::DriverASIO,
                                               std::make_unique<Velmar::DriverBridge::ASIO::DriverBridgeASIO>());
        pool.RefreshDevices();
        pool.SelectDevice(Velmar::DriverASIO, 0u, 0u);
        engine->SetSampleRate(44100.0);
        engine->SetInputChannelCount(2);
        Velmar::ClipLoadError error;
        int32_t slot = -1;
        engine->GetDiskReader()->AddRecordingClip(error, 1, 0, 2u, 44100.0f, uint64_t {0}, slot, engine.get(),
                                                  String(folder.path.string().c_str()), nullptr);
        if (error.Failed())
            return;
        engine->SetClipSlotArmed(static_cast<uint32_t>(slot), true);
        engine->SetRecordArmed(true);
        feeder = std::make_unique<Feeder>(feederFrequency, serverRate);
        ready = feeder->Ok();
    }

    // Records for the given time; with load, every core spins and a thread writes files.
    void Record(std::chrono::seconds time, bool load)
    {
        String startError;
        ASSERT_TRUE(engine->Start(startError)) << startError.CStr();
        auto* device = dynamic_cast<Velmar::DriverBridge::ASIO::DeviceASIO*>(
            engine->GetDevicePool()->GetCurrentDevice());
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(feeder->ConnectTo(1, device->GetClientName() + ":in_1"));
        ASSERT_TRUE(feeder->ConnectTo(2, device->GetClientName() + ":in_2"));
        // Let the connection settle, then record.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        engine->RequestPlaying(true);
        std::atomic<bool> busy {true};
        std::vector<std::thread> threads;
        if (load) {
            // hardware_concurrency may return 0 when the count is unknown; max still gives one
            // spinning thread.
            for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
                threads.emplace_back([&] {
                    volatile uint64_t spin = 0;
                    while (busy.load(std::memory_order_relaxed))
                        spin = spin + 1;
                });
            threads.emplace_back([&] {
                std::vector<char> chunk(1 << 20, 'x');
                while (busy.load()) {
                    std::ofstream out(folder.path / "noise.bin", std::ios::binary | std::ios::trunc);
                    for (int k = 0; k < 8 && busy.load(); ++k)
                        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                }
            });
        }
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            engine->Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        // The threads hold references to busy and use this object's folder, so they are joined
        // before busy goes out of scope.
        busy = false;
        for (std::thread& t : threads)
            t.join();
        engine->Stop();
    }

    // The clip through its edit list, interleaved.
    std::vector<float> ReadBack()
    {
        Velmar::Clip* clip = engine->GetDiskReader()->FindClip(1);
        const uint64_t length = clip->GetVersionLength(0);
        auto reader = clip->CreateReader(0);
        std::vector<float> samples(length * 2);
        uint32_t got = 0;
        int error = 0;
        // EXPECT and not ASSERT: a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(clip->ReadInterleaved(reader.get(), static_cast<uint32_t>(length), samples.data(), &got, &error));
        EXPECT_EQ(got, length);
        return samples;
    }

    // Members are destroyed from the last to the first: the feeder and the engine go while the
    // host, the folder and the server still exist.
    TestSupport::JackServer server;
    ScratchFolder folder {"jackrecord"};
    Velmar::ElementHostImpl host;
    std::unique_ptr<Velmar::Engine> engine;
    std::unique_ptr<Feeder> feeder;
    bool ready = false;
};

TEST(EngineJackRecordTest, TwentySecondsUnderLoadLoseNoSample)
{
    // The server runs at the engine's own 44100, so no converter alters the samples and they can
    // be compared exactly.
    JackRecording recording(44100, 0.0);
    ASSERT_TRUE(recording.ready) << "jackd, the engine or the feeder did not come up";
    recording.Record(std::chrono::seconds(20), true);
    uint64_t advanced = 0;
    recording.engine->GetPlayPosition(advanced);
    const std::vector<float> samples = recording.ReadBack();
    const uint64_t length = samples.size() / 2;
    // An empty or short clip must not pass by giving the loop nothing to compare, and samples[0]
    // has to exist.
    ASSERT_GT(length, 44100u * 5);
    EXPECT_EQ(length, advanced);
    // The feeder ran before the recording began, so the first value is not known and is read from
    // the clip. Dividing by a power of two is exact: 0.25 gives 2097152.
    const auto first = static_cast<uint64_t>(samples[0] / kStep);
    for (uint64_t n = 0; n < length; ++n) {
        const float expected = static_cast<float>((first + n) % 8388608u) * kStep;
        ASSERT_EQ(samples[2 * n], expected) << n;
        ASSERT_EQ(samples[2 * n + 1], expected) << n;
    }
}

// At 48000 the input converter runs: the recording is still one clean sine.
TEST(EngineJackRecordTest, ConvertedInputFitsOneSine)
{
    constexpr double kFrequency = 1000.0;
    JackRecording recording(48000, kFrequency);
    ASSERT_TRUE(recording.ready) << "jackd, the engine or the feeder did not come up";
    recording.Record(std::chrono::seconds(3), false);
    const std::vector<float> samples = recording.ReadBack();
    const std::size_t length = samples.size() / 2;
    ASSERT_GT(length, 44100u);
    // Least squares over a sin + b cos + c at the known frequency, past the converter's start.
    const std::size_t from = 4410;
    // m sums the products of the basis functions and v their products with the left channel;
    // solving m x = v gives the a, b and c with the smallest squared error.
    double m[3][3] = {};
    double v[3] = {};
    for (std::size_t n = from; n < length; ++n) {
        const double phase = 2.0 * M_PI * kFrequency * static_cast<double>(n) / 44100.0;
        const double basis[3] = {std::sin(phase), std::cos(phase), 1.0};
        for (int i = 0; i < 3; ++i) {
            v[i] += basis[i] * samples[2 * n];
            for (int j = 0; j < 3; ++j)
                m[i][j] += basis[i] * basis[j];
        }
    }
    // Gaussian elimination on the 3x3 normal equations.
    for (int i = 0; i < 3; ++i)
        for (int k = i + 1; k < 3; ++k) {
            // No row swap is needed: the squares of sin and cos each sum to about half the frame
            // count while products of different functions nearly cancel, so the diagonal
            // dominates.
            const double f = m[k][i] / m[i][i];
            for (int j = i; j < 3; ++j)
                m[k][j] -= f * m[i][j];
            v[k] -= f * v[i];
        }
    double x[3];
    for (int i = 2; i >= 0; --i) {
        double sum = v[i];
        for (int j = i + 1; j < 3; ++j)
            sum -= m[i][j] * x[j];
        x[i] = sum / m[i][i];
    }
    // a sin + b cos has the amplitude sqrt(a * a + b * b) whatever its phase, so the unknown start
    // does not matter.
    EXPECT_NEAR(std::hypot(x[0], x[1]), 0.5, 0.01);
    // One frame lost halfway would turn the phase by 2 pi * 1000 / 44100, about 0.14 rad. The fit
    // would settle between the halves, each about 0.07 rad off, for an RMS error near 0.5 * 0.07 /
    // 1.41 = 0.025, five times the limit.
    double residual = 0.0;
    for (std::size_t n = from; n < length; ++n) {
        const double phase = 2.0 * M_PI * kFrequency * static_cast<double>(n) / 44100.0;
        const double e = samples[2 * n] - (x[0] * std::sin(phase) + x[1] * std::cos(phase) + x[2]);
        residual += e * e;
    }
    // A dropped or doubled run would break the phase and leave a large residual.
    EXPECT_LT(std::sqrt(residual / static_cast<double>(length - from)), 0.005);
}

} // namespace
