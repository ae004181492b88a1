// The selection extractor rendering 60 s of stereo at 44.1 kHz through a four-span
// lasso (data built from the region, then blocks of 512 as the pool rendering runs
// it), beside a bare FFTW3f overlap-add STFT of the same N (2048) and hop (256)
// doing only window, transform, inverse and overlap-add. Goals: at most 0.2 s on one
// core, within 1.3 x the bare STFT. Also the extractor's null tests (those of its unit
// tests): the peak error of a full selection and of a time and a frequency split
// summed, in dBFS (counters of NullTests; goal below -90).

#include "dsp/element/ReferenceElementHost.h"
#include "dsp/element/SelExtractor.h"
#include "dsp/selection/Region.h"

#include "support/BareFftwStft.h"
#include "support/FourSpanLasso.h"
#include "support/MedianReporter.h"

#include "../tests/dsp/element/SelExtractorRender.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kRate = 44100;
constexpr size_t kFrames = size_t(60) * kRate;
constexpr uint32_t kBlock = 512;
constexpr int kN = 2048;
constexpr int kHop = 256;

using Signal = std::vector<std::vector<float>>;

const Signal& Input()
{
    static const Signal x = [] {
        Signal s(2, std::vector<float>(kFrames));
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < kFrames; ++i)
                s[c][i] = float(0.3 * std::sin(0.0371 * double(i) + double(c)) + 0.2 * std::sin(0.53 * double(i)));
        return s;
    }();
    return x;
}

void Extractor(benchmark::State& state)
{
    const auto region = Bench::FourSpanLasso(double(kFrames), kRate);
    Signal y = Input();
    for (auto _ : state) {
        state.PauseTiming();
        y = Input();
        state.ResumeTiming();
        DSP::ReferenceElementHost host;
        auto data = std::make_shared<const DSP::SelExtractor::SelExtractorData>(region, kFrames, kRate, 0.0f);
        DSP::SelExtractor::SelExtractor extractor(&host, kRate, 1, data);
        for (size_t done = 0; done < kFrames; done += kBlock) {
            const uint32_t n = uint32_t(std::min<size_t>(kBlock, kFrames - done));
            float* channels[2] = {y[0].data() + done, y[1].data() + done};
            extractor.ProcessMainBus(n, channels);
        }
        benchmark::DoNotOptimize(y[0].data());
        benchmark::ClobberMemory();
    }
}

void BareFftwStft(benchmark::State& state)
{
    Bench::BareFftwStft stft(kN, kHop);
    const Signal& x = Input();
    Signal y(2, std::vector<float>(kFrames + kN));
    for (auto _ : state) {
        for (size_t c = 0; c < 2; ++c)
            stft.Run(x[c], y[c]);
        benchmark::DoNotOptimize(y[0].data());
        benchmark::ClobberMemory();
    }
}

void NullTests(benchmark::State& state)
{
    double full = 0.0, time = 0.0, frequency = -400.0;
    for (auto _ : state) {
        full = SelExtractorRender::FullSelectionErrorDb();
        time = SelExtractorRender::TimeSplitErrorDb(0.8 * kRate + 0.5, 2.1 * kRate + 0.25);
        for (double fraction : {0.0, 0.25, 0.5, 0.75})
            frequency = std::max(frequency, SelExtractorRender::FrequencySplitErrorDb(fraction));
    }
    state.counters["full_selection_db"] = full;
    state.counters["time_split_db"] = time;
    state.counters["frequency_split_db"] = frequency;
}

void PrintSummary(const Bench::MedianReporter& r)
{
    const double ours = r.Median("Extractor", ""), bare = r.Median("BareFftwStft", "");
    if (ours == 0 || bare == 0)
        return; // filtered out
    std::printf("\nSelection extractor, 60 s stereo at 44.1 kHz, four-span lasso, N %d, hop %d (median CPU ms)\n", kN,
                kHop);
    const DSP::SelExtractor::SelExtractorData data(Bench::FourSpanLasso(double(kFrames), kRate), kFrames, kRate, 0.0f);
    std::printf("spans at the middle frame: %zu\n", data.frames[data.frames.size() / 2].spans.size());
    std::printf("%12s %12s %12s %14s %14s\n", "extractor", "bare STFT", "ratio", "<= 200 ms", "<= 1.3 x");
    std::printf("%12.1f %12.1f %12.3f %14s %14s\n", ours, bare, ours / bare, ours <= 200.0 ? "yes" : "NO",
                ours <= 1.3 * bare ? "yes" : "NO");
}

} // namespace

int main(int argc, char** argv)
{
    for (auto [name, function] : {std::pair {"Extractor", &Extractor}, std::pair {"BareFftwStft", &BareFftwStft}})
        benchmark::RegisterBenchmark(name, function)
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NullTests", NullTests)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
