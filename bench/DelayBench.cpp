// The canopy's stereo delay (400 ms, 15 % feedback) in each of its modes, beside TAP
// Stereo Echo and the SWH non-interpolating delay line (one per channel) at the same
// time, all in 32-frame blocks at 44.1 kHz; and the canopy in "Master" mode with the
// delay switched on but fully dry, which clears its tail once instead of every block.

#include "vesk/effects/Delay.h"
#include "vesk/synth/EffectsCanopy.h"

#include "dsp/element/ReferenceElementHost.h"

#include "support/LadspaPlugin.h"
#include "support/TestSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kBlock = 32;
constexpr float kRate = 44100.0f;

struct Stereo {
    Stereo() : left(Bench::TwoTones<float>(kBlock)), right(left)
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
    }
    std::vector<float> left, right;
    float* pointers[2];
};

void OurDelay(benchmark::State& state)
{
    using DSP::Delay::Delay;
    DSP::ReferenceElementHost host;
    host.SetForcedRunning(true);
    Delay delay(&host, kRate, 1);
    delay.SetEnumParamValue(0, Delay::kDelayMode, uint32_t(state.range(0)));
    delay.SetEnumParamValue(0, Delay::kDistortionMode, Delay::kShapeNone);
    // In place: each block starts from the input again (fed back, the fully wet output
    // would be silence from the first block on).
    const Stereo input;
    Stereo audio;
    for (auto _ : state) {
        std::copy(input.left.begin(), input.left.end(), audio.left.begin());
        std::copy(input.right.begin(), input.right.end(), audio.right.begin());
        delay.ProcessMainBus(kBlock, audio.pointers);
        benchmark::DoNotOptimize(audio.left.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(OurDelay)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);

void TapStereoEcho(benchmark::State& state)
{
    Bench::LadspaPlugin echo("tap_echo.so", "tap_stereo_echo", 44100);
    echo.SetControl(0, 400.0f);
    echo.SetControl(1, 15.0f);
    echo.SetControl(2, 400.0f);
    echo.SetControl(3, 15.0f);
    echo.SetControl(6, -70.0f);
    Stereo in, out;
    echo.Connect(10, in.left.data());
    echo.Connect(11, out.left.data());
    echo.Connect(12, in.right.data());
    echo.Connect(13, out.right.data());
    echo.Activate();
    for (auto _ : state) {
        echo.Run(kBlock);
        benchmark::DoNotOptimize(out.left.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(TapStereoEcho);

void SwhDelayLine(benchmark::State& state)
{
    Bench::LadspaPlugin left("delay_1898.so", "delay_n", 44100);
    Bench::LadspaPlugin right("delay_1898.so", "delay_n", 44100);
    Stereo in, out;
    for (auto* line : {&left, &right}) {
        line->SetControl(2, 4.0f);
        line->SetControl(3, 0.4f);
    }
    left.Connect(0, in.left.data());
    left.Connect(1, out.left.data());
    right.Connect(0, in.right.data());
    right.Connect(1, out.right.data());
    left.Activate();
    right.Activate();
    for (auto _ : state) {
        left.Run(kBlock);
        right.Run(kBlock);
        benchmark::DoNotOptimize(out.left.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(SwhDelayLine);

void CanopyDryDelay(benchmark::State& state)
{
    using DSP::Vesk::EffectsCanopy;
    DSP::ReferenceElementHost host;
    host.SetForcedRunning(true);
    EffectsCanopy canopy(&host, kRate, 1);
    canopy.SetBoolParamValue(0, EffectsCanopy::kDelayMasterEnabled, true);
    Stereo audio;
    for (auto _ : state) {
        canopy.ProcessMainBus(kBlock, audio.pointers);
        benchmark::DoNotOptimize(audio.left.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(CanopyDryDelay);

} // namespace

BENCHMARK_MAIN();
