// The synthesizer playing through the engine and the low-latency device on a dummy
// server (48 kHz, 64-frame blocks; the engine runs at 44100 and converts), beside a
// bare client of ours on the same server: callback CPU time per block for both (mean and
// worst), and the xruns the server reported. Ten minutes by default;
// VESK_JACK_BENCH_SECONDS sets another length. The server runs in real time where the
// system allows it (VESK_JACK_BENCH_NO_REALTIME=1: without), as a low-latency setup
// would; late counts the callbacks of each client woken over 1.5 periods after the one
// before, so a missed cycle shows whose it was, and slow those that took over a quarter
// period of CPU. Goal: no xruns.
#include "standalone/bridge/AudioEngine.h"
#include "standalone/devices/asio/DeviceASIO.h"
#include "vesk/plugin/RootEditorObjects.h"

#include "platform/audio/JackClient.h"
#include "platform/midi/ScriptedMidi.h"

#include "../tests/standalone/devices/JackServer.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace {

using ProcessCallback = int (*)(uint32_t frames, void* arg);

// One process callback, timed in the thread's CPU time and in wall time. Only the
// callback's thread writes; the benchmark reads once the clients have stopped.
struct Timed {
    ProcessCallback callback = nullptr;
    void* arg = nullptr;
    std::atomic<uint64_t> nanoseconds {0}; // CPU, all blocks
    std::atomic<uint64_t> blocks {0};
    std::atomic<uint64_t> worst {0};      // CPU, nanoseconds
    std::atomic<uint64_t> worstWall {0};  // wall: waits and preemption too
    std::atomic<uint64_t> worstBlock {0}; // the index of the block of the worst CPU
    uint64_t lastStart = 0;               // wall time of the previous callback's start
    std::atomic<uint64_t> late {0};       // callbacks that started over 1.5 periods after the one before
    std::atomic<uint64_t> slow {0};       // callbacks that took over a quarter period of CPU
};
Timed gTimed[4];
std::atomic<int> gTimedCount {0};

uint64_t ClockNs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

constexpr double kRate = 48000.0;

uint64_t PeriodNs(uint32_t frames)
{
    return static_cast<uint64_t>(frames * 1e9 / kRate);
}

void KeepWorst(std::atomic<uint64_t>& worst, uint64_t value)
{
    if (value > worst.load(std::memory_order_relaxed))
        worst.store(value, std::memory_order_relaxed);
}

int TimedProcess(uint32_t frames, void* arg)
{
    auto* timed = static_cast<Timed*>(arg);
    const uint64_t start = ClockNs(CLOCK_THREAD_CPUTIME_ID), wallStart = ClockNs(CLOCK_MONOTONIC);
    // A client woken late missed its cycle, whatever its own cost.
    if (timed->lastStart != 0 && (wallStart - timed->lastStart) * 2 > 3 * PeriodNs(frames))
        ++timed->late;
    timed->lastStart = wallStart;
    const int result = timed->callback(frames, timed->arg);
    const uint64_t spent = ClockNs(CLOCK_THREAD_CPUTIME_ID) - start;
    timed->nanoseconds += spent;
    if (spent > timed->worst.load(std::memory_order_relaxed))
        timed->worstBlock.store(timed->blocks.load(std::memory_order_relaxed), std::memory_order_relaxed);
    KeepWorst(timed->worst, spent);
    if (spent * 4 > PeriodNs(frames))
        ++timed->slow;
    KeepWorst(timed->worstWall, ClockNs(CLOCK_MONOTONIC) - wallStart);
    ++timed->blocks;
    return result;
}

// The library's clients are set up on this thread, one after the other.
class BareClient : public Platform::Audio::JackEvents {
public:
    explicit BareClient(const std::string& server)
    {
        client_ = Platform::Audio::OpenJackClient(server, "vesk-bare");
        ok_ = client_ && client_->RegisterPorts(0, 2) && client_->SetEvents(this) && client_->Activate();
    }
    ~BareClient() override
    {
        if (client_ && ok_)
            client_->Deactivate();
    }
    bool Ok() const { return ok_; }
    void Process(uint32_t frames) override
    {
        for (uint32_t c = 0; c < 2; ++c) {
            float* out = client_->OutputBuffer(c, frames);
            for (uint32_t i = 0; i < frames; ++i)
                out[i] = 0.0f;
        }
    }
    void Xrun() override {}
    void FormatChanged() override {}
    void Shutdown() override {}

private:
    std::unique_ptr<Platform::Audio::JackClient> client_;
    bool ok_ = false;
};

double Average(const Timed& timed)
{
    const uint64_t blocks = timed.blocks.load();
    return blocks ? static_cast<double>(timed.nanoseconds.load()) / 1000.0 / static_cast<double>(blocks) : 0.0;
}

void SynthOnDummyServer(benchmark::State& state)
{
    const char* length = std::getenv("VESK_JACK_BENCH_SECONDS");
    const int seconds = length && std::atoi(length) > 0 ? std::atoi(length) : 600;
    const char* scheduling = std::getenv("VESK_JACK_BENCH_NO_REALTIME");
    const bool realtime = !(scheduling && *scheduling);
    TestSupport::JackServer server(64, static_cast<unsigned>(kRate), false, std::chrono::seconds(120), realtime);
    if (!server.Ready()) {
        state.SkipWithError("jackd did not come up");
        return;
    }
    bool ok = false;
    AudioEngine::AudioEngine bridge(1, ok, std::make_unique<Platform::Midi::ScriptedBackend>());
    if (!ok) {
        state.SkipWithError("no engine");
        return;
    }
    bridge.SetSampleRate(44100.0);
    auto synth = std::make_shared<DSP::VeskTransform>(nullptr, nullptr, bridge.GetElementHost(), 0, 44100.0f,
                                                      checked_value<uint32_t> {}, UI::MakeEditorObjects);
    auto midi = std::make_unique<Platform::Midi::ScriptedBackend>();
    Platform::Midi::ScriptedBackend::Port keys;
    keys.info = {true, "Keys", true, false};
    midi->ports.push_back(std::move(keys));
    // A chord, queued before the start: the audio thread is the port's only reader then.
    for (uint32_t note : {48u, 52u, 55u, 60u, 64u, 67u, 72u, 76u})
        midi->ports[0].pending.push_back({0x00640090u | note << 8, 0});
    bridge.AttachSynth(synth, std::move(midi));
    bridge.ServiceUI();
    Velmar::Engine& engine = *bridge.GetEngineImpl();
    engine.GetDevicePool()->SelectDevice(Velmar::DriverASIO, 0u, 0u);
    BareClient bare(server.Name());
    String error;
    if (!bare.Ok() || !engine.Start(error)) {
        state.SkipWithError("the clients did not start");
        return;
    }
    auto* device = dynamic_cast<Velmar::DriverBridge::ASIO::DeviceASIO*>(engine.GetDevicePool()->GetCurrentDevice());
    const uint64_t xrunsBefore = device ? device->GetDropoutCount() : 0;

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        // The UI side's service, as the window's timer runs it.
        while (std::chrono::steady_clock::now() < end) {
            bridge.ServiceUI();
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const uint64_t xruns = device ? device->GetDropoutCount() - xrunsBefore : 0;
    engine.Stop();
    // gTimed[0] is the first client that set a callback: the engine's device opened after the bare one.
    const int count = gTimedCount.load();
    for (int i = 0; i < count && i < 2; ++i) {
        state.counters[i == 0 ? "bare_us_per_block" : "engine_us_per_block"] = Average(gTimed[i]);
        state.counters[i == 0 ? "bare_worst_us" : "engine_worst_us"] = static_cast<double>(gTimed[i].worst.load()) /
                                                                       1000.0;
        state.counters[i == 0 ? "bare_worst_wall_us" : "engine_worst_wall_us"] = static_cast<double>(
                                                                                     gTimed[i].worstWall.load()) /
                                                                                 1000.0;
        state.counters[i == 0 ? "bare_late" : "engine_late"] = static_cast<double>(gTimed[i].late.load());
        state.counters[i == 0 ? "bare_slow" : "engine_slow"] = static_cast<double>(gTimed[i].slow.load());
        state.counters[i == 0 ? "bare_worst_block" : "engine_worst_block"] = static_cast<double>(
            gTimed[i].worstBlock.load());
    }
    state.counters["blocks"] = static_cast<double>(count > 1 ? gTimed[1].blocks.load() : 0);
    state.counters["xruns"] = static_cast<double>(xruns);
    state.counters["block_us"] = 64.0 / kRate * 1e6;
    state.counters["realtime"] = realtime ? 1.0 : 0.0;
}

} // namespace

// Every process callback of this program is set through here and timed.
extern "C" int jack_set_process_callback(void* client, ProcessCallback callback, void* arg)
{
    using Real = int (*)(void*, ProcessCallback, void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "jack_set_process_callback"));
    const int slot = gTimedCount.load();
    if (slot >= 4)
        return real(client, callback, arg);
    gTimed[slot].callback = callback;
    gTimed[slot].arg = arg;
    gTimedCount = slot + 1;
    return real(client, &TimedProcess, &gTimed[slot]);
}

// One run whatever --benchmark_repetitions says: its length is the environment's.
BENCHMARK(SynthOnDummyServer)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
