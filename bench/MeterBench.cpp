// The meters on the audio thread: a level-meter update per 32-frame chunk (goal at most
// 0.2 us), the spectrum meter's worst case (four analyzers, 8192 points, 87.5 %) beside a
// bare FFTW windowed-magnitude loop of the same size and hop (goal within 1.5 x, and at
// most 0.5 % of a core at 48 kHz), and the maximizer's five streams without subscriber
// (goal under 5 ns per sample), alone and as part of the limiter's metering.

#include "vesk/display/MeterUI.h"
#include "vesk/effects/NonHLVMaximizer.h"
#include "vesk/meter/MeterResults.h"
#include "vesk/meter/SimpleLevelMeter.h"
#include "vesk/meter/SpectrumMeter.h"

#include "dsp/element/ReferenceElementHost.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kRate = 48000.0;

class Host : public DSP::ReferenceElementHost {
public:
    Host() { SetForcedRunning(true); }
    // BM_MaximizerPerSample switches this answer through the flag to run the limiter with and
    // without metering.
    bool IsEditorOpen() override { return metering; }
    bool metering = true;
};

std::vector<float> Noise(size_t n)
{
    std::vector<float> v(n);
    uint32_t x = 1;
    for (float& s : v) {
        // The unsigned product wraps modulo 2^32, and reading the result as signed and dividing by
        // 2^31 brings it to -1..1; the first value is about 0.473. The seed is fixed, so runs are
        // repeatable, and two calls of the same length, such as l and r, give identical channels.
        x = x * 1664525u + 1013904223u;
        s = float(int32_t(x)) / 2147483648.0f;
    }
    return v;
}

void BM_LevelMeterChunk(benchmark::State& state)
{
    Host host;
    DSP::SimpleLevelMeter meter(&host, float(kRate), 1, String("Level Meter"));
    // Attached to the results delegate for the whole run, so the meter is measured with a watcher
    // present. It is declared after the meter and therefore destroyed before it.
    UI::MeterUI<MeterResults::SimpleStereoLevelResult> watcher(nullptr, meter.GetResultsDelegate().get());
    auto l = Noise(32), r = Noise(32);
    float* channels[] = {l.data(), r.data()};
    int chunk = 0;
    for (auto _ : state) {
        meter.ProcessMainBus(32, channels);
        // Once per 64 chunks, 2048 frames or about 43 ms of audio, the commands are serviced with
        // the clock stopped, so the figure covers the audio-side call alone.
        if (++chunk % 64 == 0) {
            state.PauseTiming();
            meter.ServiceUICommands();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LevelMeterChunk)->Repetitions(5)->ReportAggregatesOnly(true);

// The element framework's own cost for the same chunk: an element that does nothing.
class Empty : public DSP::ElementDispatcher {
public:
    explicit Empty(DSP::ElementHost* host) : ElementDispatcher(host, String("Empty"), float(kRate), 1, 0, 0, 1)
    {
        // Registration is closed with no parameter added here, which leaves the dispatcher's own
        // work as the thing measured.
        FinishParamRegistration();
    }
};

void BM_EmptyElementChunk(benchmark::State& state)
{
    Host host;
    Empty element(&host);
    auto l = Noise(32), r = Noise(32);
    float* channels[] = {l.data(), r.data()};
    for (auto _ : state)
        element.ProcessMainBus(32, channels);
}
BENCHMARK(BM_EmptyElementChunk)->Repetitions(5)->ReportAggregatesOnly(true);

constexpr uint32_t kBlock = 512;

void BM_SpectrumWorstCase(benchmark::State& state)
{
    Host host;
    DSP::Meter::SpectrumMeter::Spectrum meter(&host, float(kRate), 1);
    UI::MeterUI<DSP::Meter::SpectrumMeter::SpectrumMeterResult> watcher(nullptr, meter.GetResultsDelegate().get());
    meter.SetEnabled(true);
    for (uint32_t i = 0; i < 4; ++i)
        meter.AddAnalyzerListener(i);
    // Both last arguments are positions in an enum, not points or percent. The peer's transform
    // size n and its hop n / 8 must stay matched to what they select.
    meter.SetEnumParamValue(0, DSP::Meter::SpectrumMeter::Spectrum::kWindowSize, 4);
    meter.SetEnumParamValue(0, DSP::Meter::SpectrumMeter::Spectrum::kOverlap, 3);
    auto l = Noise(kBlock), r = Noise(kBlock);
    float* channels[] = {l.data(), r.data()};
    for (auto _ : state) {
        meter.ProcessMainBus(kBlock, channels);
        // Unlike in the level meter benchmark, servicing is inside the timed part here, so its
        // cost counts towards the worst case.
        meter.ServiceUICommands();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}
BENCHMARK(BM_SpectrumWorstCase)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: per hop of 1024 frames, four windowed 8192-point transforms and magnitudes.
void BM_FFTWWindowedMagnitudes(benchmark::State& state)
{
    constexpr int n = 8192;
    // FFTW's own allocator gives the alignment its vector code wants. A real transform of n points
    // yields n / 2 + 1 bins, here 4097.
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    // Planning with FFTW_MEASURE overwrites both arrays, so the input is written after this,
    // inside the loop.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    std::vector<float> window(n), frame = Noise(n), magnitudes(n / 2 + 1);
    for (int i = 0; i < n; ++i)
        window[size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)));
    uint32_t frames = 0;
    for (auto _ : state) {
        frames += kBlock;
        // With 512 frames per iteration and a hop of 1024, every second iteration does the four
        // transforms and the others next to nothing. The average is thus two transforms per block,
        // comparable with a block of the spectrum benchmark.
        if (frames >= n / 8) {
            frames = 0;
            for (int a = 0; a < 4; ++a) {
                for (int i = 0; i < n; ++i)
                    in[i] = frame[size_t(i)] * window[size_t(i)];
                fftwf_execute(plan);
                // The factor 2 / n turns the bin of an unwindowed full-scale sine, whose magnitude
                // is n / 2, into 1.
                for (int k = 0; k <= n / 2; ++k)
                    magnitudes[size_t(k)] = std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]) * (2.0f / n);
            }
            benchmark::DoNotOptimize(magnitudes.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(BM_FFTWWindowedMagnitudes)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MaximizerPerSample(benchmark::State& state)
{
    Host host;
    // Set before the limiter is built, so that it meets the same answer from its host throughout.
    host.metering = state.range(0) != 0;
    DSP::Shared::NonHLVMaximizer::NonHLVMaximizer limiter(&host, float(kRate), 1, false);
    auto l = Noise(kBlock), r = Noise(kBlock);
    float* channels[] = {l.data(), r.data()};
    for (auto _ : state)
        limiter.ProcessMainBus(kBlock, channels);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}
// The five streams' update steps alone, per sample, with nobody subscribed.
void BM_FiveStreamsPerSample(benchmark::State& state)
{
    using DSP::Meter::MeterResultDelegate;
    Host host;
    Empty element(&host);
    auto trace = MeterResultDelegate<DSP::Meter::TraceResult>::Create(&element, String("Trace"));
    trace->SetPublishDivisor(50);
    std::vector<std::shared_ptr<MeterResultDelegate<DSP::Meter::SingleValueResult>>> values;
    for (const char* name : {"Level", "Level Peak", "Gain", "Gain Peak"})
        values.push_back(MeterResultDelegate<DSP::Meter::SingleValueResult>::Create(&element, String(name)));
    const auto signal = Noise(kBlock);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kBlock; ++i) {
            const float v = signal[i];
            // Four value streams here and the trace below make the five updates per sample; i is
            // the sample's position in the block.
            for (auto& stream : values)
                stream->Update([&](DSP::Meter::SingleValueResult& r) { r.value = v; }, i);
            trace->Update([&](DSP::Meter::TraceResult& r) { r.value = v; }, i);
        }
        // Makes the compiler treat memory as read, so that the updates cannot be dropped as unused
        // stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}
BENCHMARK(BM_FiveStreamsPerSample)->Repetitions(5)->ReportAggregatesOnly(true);

// Argument 0 is metering off and 1 is on; main looks the medians up by these strings and subtracts
// them.
BENCHMARK(BM_MaximizerPerSample)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

// Written out in place of the library's main because the summary lines combine medians of several
// benchmarks. Each line is printed only if the medians it uses are above 0, which also keeps the
// ratio from dividing by zero.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // One iteration of either benchmark is one 32-frame chunk, so these medians need no scaling.
    const double level = reporter.Median("BM_LevelMeterChunk", "");
    const double empty = reporter.Median("BM_EmptyElementChunk", "");
    if (level > 0 && empty > 0)
        std::printf("level meter: %.1f ns per 32-frame chunk, %.1f ns of it the element framework's\n", level, empty);
    const double spectrum = reporter.Median("BM_SpectrumWorstCase", "");
    const double peer = reporter.Median("BM_FFTWWindowedMagnitudes", "");
    const double off = reporter.Median("BM_MaximizerPerSample", "0");
    const double on = reporter.Median("BM_MaximizerPerSample", "1");
    if (spectrum > 0 && peer > 0)
        std::printf("spectrum worst case: %.2f x the FFTW loop, %.3f %% of a core at 48 kHz\n", spectrum / peer,
                    100.0 * spectrum * 1e-9 / (kBlock / kRate));
    const double streams = reporter.Median("BM_FiveStreamsPerSample", "");
    if (streams > 0)
        std::printf("five streams without subscriber: %.2f ns per sample\n", streams / kBlock);
    if (off > 0 && on > 0)
        std::printf("maximizer metering (followers, falloffs, five streams without subscriber): %.2f ns per sample\n",
                    (on - off) / kBlock);
    benchmark::Shutdown();
}
