// The standalone engine's cost per device block: a pass-through element in chain 0
// rendered through the device callback, beside the same element called directly.
// Goal: at most 2 microseconds of engine overhead per 512-frame block.
#include "standalone/engine/ElementPlugin.h"
#include "standalone/engine/Engine.h"
#include "standalone/engine/PluginInsertCommand.h"

#include "../tests/standalone/engine/FakeAudioDevice.h"

#include "dsp/element/ElementDispatcher.h"
#include "platform/midi/ScriptedMidi.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// ProcessAudio leaves the channels untouched, so output equals input and the element adds next to
// nothing to either benchmark.
class PassThrough : public DSP::ElementDispatcher {
public:
    explicit PassThrough(DSP::ElementHost* host) : ElementDispatcher(host, "PassThrough", 44100.0f, 1, 0, 0, 1)
    {
        FinishParamRegistration();
    }

protected:
    void ProcessAudio(uint32_t, float**) override {}
};

// The vectors are declared before pointers because members are initialised in declaration order
// and pointers takes its addresses from them.
struct Buffers {
    explicit Buffers(uint32_t frames) : left(frames, 0.1f), right(frames, -0.1f), pointers {left.data(), right.data()}
    {
    }
    std::vector<float> left;
    std::vector<float> right;
    float* pointers[2];
};

void EngineBlock(benchmark::State& state)
{
    const auto frames = static_cast<uint32_t>(state.range(0));
    Velmar::ElementHostImpl host;
    bool ok = false;
    // Declared after host, so it is destroyed first, while the host it was given still exists. The
    // constructor takes ok, which is tested before the loop.
    Velmar::Engine engine(2, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>());
    EngineTest::FakeDeviceScript script;
    // The fake device goes into the engine's pool before Start.
    EngineTest::InstallFakeDevice(*engine.GetDevicePool(), script);
    engine.SetSampleRate(44100.0);
    auto* slot = new Velmar::ElementPlugin(new PassThrough(&host), &host);
    // Posted before Start, so the insert into chain 0 is already queued when the engine starts.
    engine.GetUIPipe()->PostToHigh(
        new Velmar::PluginInsertCommand(Velmar::PluginInsertCommand::Insert, 0, false, slot, 0, false, 0));
    String error;
    if (!ok || !engine.Start(error)) {
        state.SkipWithError("engine did not start");
        return;
    }
    Buffers out(frames);
    for (auto _ : state) {
        // The benchmark thread plays the device's part and calls the callback itself, so no
        // wake-up or wait of a device thread enters the time.
        Velmar::Engine::AudioCallback(&engine, frames, nullptr, out.pointers, 0, false);
        benchmark::DoNotOptimize(out.left.data());
    }
    engine.Stop();
}

// The baseline: its time taken from EngineBlock's at the same length leaves the engine's share.
// The host's begin and end calls are timed here as well.
void ElementDirect(benchmark::State& state)
{
    const auto frames = static_cast<uint32_t>(state.range(0));
    Velmar::ElementHostImpl host;
    Velmar::ElementPlugin slot(new PassThrough(&host), &host);
    Buffers out(frames);
    for (auto _ : state) {
        host.BeginProcessing();
        slot.Process(frames, 2, out.pointers);
        host.EndProcessing();
        benchmark::DoNotOptimize(out.left.data());
    }
}

// Both benchmarks use the same lengths so that rows pair up; the 512 pair is the one to hold
// against the goal.
BENCHMARK(EngineBlock)->Arg(64)->Arg(512);
BENCHMARK(ElementDirect)->Arg(64)->Arg(512);

} // namespace

BENCHMARK_MAIN();
