// Forward plus inverse real FFT through the DSP FFT wrapper (our FFT layer over
// FFTW3f) beside raw FFTW3f plans of the same size and KissFFT doing the same work
// (including the inverse's 1/N), at the sizes the spectral code uses. The runs are
// interleaved (wrapper, FFTW, KissFFT, wrapper, ...), so drift in the machine's load
// hits all three alike, and the wrapper's cost over FFTW is the median of the ratios
// of neighbouring runs: fine enough to resolve a few per cent.

#include "dsp/blocks/FFTImpl.h"

#include "kvbase/util/vecmath/VecMath.h"

#include "support/FftPeers.h"
#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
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

void RawFftwRoundTrip(benchmark::State& state)
{
    Bench::RawFftwRoundTrip(state, int(state.range(0)));
}

void KissFftRoundTrip(benchmark::State& state)
{
    Bench::KissFftRoundTrip(state, int(state.range(0)));
}

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nForward + inverse real FFT, median CPU ns per round trip\n");
    std::printf("%6s %12s %12s %12s %16s %18s %16s\n", "points", "wrapper", "raw FFTW", "KissFFT", "wrapper/FFTW",
                "paired (spread)", "wrapper/KissFFT");
    for (int n : kSizes) {
        const std::string args = std::to_string(n);
        const double ours = r.Median("WrapperRoundTrip", args), raw = r.Median("RawFftwRoundTrip", args),
                     kiss = r.Median("KissFftRoundTrip", args);
        if (ours == 0 && raw == 0 && kiss == 0)
            continue; // filtered out
        // Each wrapper run against the FFTW run of its round.
        const auto [paired, spread] = Bench::PairedRatio(r, "WrapperRoundTrip", "RawFftwRoundTrip", args);
        std::printf("%6d %12.1f %12.1f %12.1f %16.3f %11.3f (%.3f) %16.3f\n", n, ours, raw, kiss,
                    raw > 0 ? ours / raw : 0.0, paired, spread, kiss > 0 ? ours / kiss : 0.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Our plans for every size, held for the run: the runs' wrappers share them.
    std::vector<DSP::FFTImpl<float>> held(std::size(kSizes));
    for (size_t i = 0; i < held.size(); ++i)
        held[i].SetSize(kSizes[i]);
    Bench::LetThePeerMeasureAfresh();
    // Size by size, the three taking turns, one short run each per round.
    for (int n : kSizes)
        Bench::RegisterInterleaved({std::pair {"WrapperRoundTrip", &WrapperRoundTrip},
                                    std::pair {"RawFftwRoundTrip", &RawFftwRoundTrip},
                                    std::pair {"KissFftRoundTrip", &KissFftRoundTrip}},
                                   n, 21, 0.02);
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
