// Forward plus inverse real FFT through the DSP FFT wrapper (our FFT layer over
// FFTW3f) beside raw FFTW3f plans of the same size and KissFFT doing the same work
// (including the inverse's 1/N), at the sizes the spectral code uses. Prints the
// medians and the wrapper's ratio to each peer.

#include "dsp/FFTImpl.h"

#include "kvbase/util/VecMath.h"

#include "support/FftPeers.h"
#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSizes[] = {64, 256, 1024, 2048, 8192};

void WrapperRoundTrip(benchmark::State& state)
{
    const int n = int(state.range(0));
    DSP::FFTImpl<float> fft;
    fft.SetSize(n);
    float* x = Util::VecMath::Malloc<float>(n);
    float* spectrum = Util::VecMath::Malloc<float>(n + 2);
    float* y = Util::VecMath::Malloc<float>(n);
    Bench::FillSignal(x, n);
    for (auto _ : state) {
        fft.Forward(x, spectrum);
        fft.Inverse(spectrum, y);
        benchmark::DoNotOptimize(y);
        benchmark::ClobberMemory();
    }
    Util::VecMath::Free(x);
    Util::VecMath::Free(spectrum);
    Util::VecMath::Free(y);
}

void RawFftwRoundTrip(benchmark::State& state) { Bench::RawFftwRoundTrip(state, int(state.range(0))); }

void KissFftRoundTrip(benchmark::State& state) { Bench::KissFftRoundTrip(state, int(state.range(0))); }

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nForward + inverse real FFT, median CPU ns per round trip\n");
    std::printf("%6s %12s %12s %12s %16s %16s\n", "points", "wrapper", "raw FFTW", "KissFFT", "wrapper/FFTW",
                "wrapper/KissFFT");
    for (int n : kSizes) {
        const std::string args = std::to_string(n);
        const double ours = r.Median("WrapperRoundTrip", args), raw = r.Median("RawFftwRoundTrip", args),
                     kiss = r.Median("KissFftRoundTrip", args);
        if (ours == 0 && raw == 0 && kiss == 0)
            continue; // filtered out
        std::printf("%6d %12.1f %12.1f %12.1f %16.3f %16.3f\n", n, ours, raw, kiss, raw > 0 ? ours / raw : 0.0,
                    kiss > 0 ? ours / kiss : 0.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Size by size, the three side by side, so slow drift in machine load hits all alike.
    for (int n : kSizes) {
        for (auto [name, function] : {std::pair{"WrapperRoundTrip", &WrapperRoundTrip},
                                      std::pair{"RawFftwRoundTrip", &RawFftwRoundTrip},
                                      std::pair{"KissFftRoundTrip", &KissFftRoundTrip}})
            benchmark::RegisterBenchmark(name, function)
                ->Arg(n)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true)
                ->MinTime(0.05)
                ->Unit(benchmark::kNanosecond);
    }
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
