// The element framework's own cost per process call (an element that does no work),
// beside a peer that does the least any framework must: take a lock and make one
// virtual call into the processing code.

#include "dsp/element/ElementImpl.h"
#include "dsp/element/ReferenceElementHost.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

namespace {

// The overrides answer every parameter query with nothing, so an iteration has no parameter work
// of the element's own to pay for.
class IdleElement : public DSP::ElementImpl {
public:
    explicit IdleElement(DSP::ElementHost* host) : ElementImpl(host, "Idle Element", 44100.0f, 1, 0, 0, 1) {}
    void PollParameterChanges() override {}
    uint32_t GetParamCount() override { return 0; }
    DSP::ElementParamValue GetParamValue(int32_t, const String&) override { return 0.0f; }
    void SetParamValue(int32_t, const String&, const DSP::ElementParamValue&) override {}
    const DSP::ElementParamMap& GetParamMap() override { return noParams; }
    const DSP::ElementParamMap& GetParamMap() const override { return noParams; }
    const DSP::ElementParamAttributes& GetParamInfo(const String&) override { return noInfo; }
    Controller::ControllerSet* GetControllerSet() override { return nullptr; }

    // GetParamMap and GetParamInfo return references, so the empty answers are members that live
    // as long as the element; a local would dangle.
    DSP::ElementParamMap noParams;
    DSP::ElementParamAttributes noInfo;
};

// Left and right samples with the channel array the process calls take. The pointers lead into the
// vectors' storage, so neither vector may be resized, and a copied Stereo would still point at the
// source's samples.
struct Stereo {
    explicit Stereo(uint32_t frames) : left(frames, 0.25f), right(frames, -0.25f)
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
    }
    std::vector<float> left, right;
    float* pointers[2];
};

void ElementProcess(benchmark::State& state, bool bypassCrossfade)
{
    DSP::ReferenceElementHost host;
    host.SetForcedRunning(true);
    IdleElement element(&host);
    element.SetBypassCrossfadeEnabled(bypassCrossfade);
    element.Reset();
    const uint32_t frames = static_cast<uint32_t>(state.range(0));
    Stereo audio(frames);
    for (auto _ : state) {
        // The buffers are never refilled between passes, so each call starts from whatever the
        // previous one left in them.
        element.ProcessMainBus(frames, audio.pointers);
        benchmark::DoNotOptimize(audio.left.data());
    }
    // One item is one process call whatever its length, so the rate compares with
    // PeerLockedVirtualCall's.
    state.SetItemsProcessed(state.iterations());
}

void ElementProcessIdle(benchmark::State& state)
{
    ElementProcess(state, false);
}
BENCHMARK(ElementProcessIdle)->Arg(32)->Arg(8192)->Arg(20000);

// The dry copy, its delay line and the crossfader: real work proportional to frames.
void ElementProcessBypassCrossfade(benchmark::State& state)
{
    ElementProcess(state, true);
}
BENCHMARK(ElementProcessBypassCrossfade)->Arg(32)->Arg(8192);

class PeerProcessor {
public:
    virtual ~PeerProcessor() = default;
    virtual void ProcessAudio(uint32_t frames, float** channels) = 0;
};

class IdlePeer : public PeerProcessor {
public:
    void ProcessAudio(uint32_t frames, float** channels) override
    {
        // Marking both arguments as used keeps the empty body from being optimised away along with
        // the values passed to it.
        benchmark::DoNotOptimize(frames);
        benchmark::DoNotOptimize(channels);
    }
};

void PeerLockedVirtualCall(benchmark::State& state)
{
    std::recursive_mutex lock;
    IdlePeer peer;
    PeerProcessor* processor = &peer;
    // Hides from the compiler that the pointer leads to an IdlePeer. Otherwise it could resolve
    // the call at compile time and inline it, and no virtual call would be measured.
    benchmark::DoNotOptimize(processor);
    const uint32_t frames = static_cast<uint32_t>(state.range(0));
    Stereo audio(frames);
    for (auto _ : state) {
        // Taken and released inside the timed loop, once per call. No other thread wants this
        // mutex, so the figure is the uncontended cost.
        std::lock_guard<std::recursive_mutex> guard(lock);
        processor->ProcessAudio(frames, audio.pointers);
    }
    state.SetItemsProcessed(state.iterations());
}
// One length is enough, because the peer never touches the samples and frames is just a number
// passed along.
BENCHMARK(PeerLockedVirtualCall)->Arg(32);

} // namespace

BENCHMARK_MAIN();
