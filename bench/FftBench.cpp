// Forward plus inverse real FFT through Util::FFTPool beside raw FFTW3f plans of
// the same size and KissFFT doing the same work (including the inverse's 1/N), at
// the orders the processing path uses, the three taking turns run by run. Prints the
// medians, their ratios, and the median of the paired FFTPool/FFTW ratios of each round.

#include "kvbase/util/vecmath/FFTPool.h"
#include "kvbase/util/vecmath/VecMath.h"

#include "support/FftPeers.h"
#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kOrders[] = {7, 10, 12, 14};

void FFTPoolRoundTrip(benchmark::State& state)
{
    const int order = int(state.range(0)), n = 1 << order;
    Util::FFTPool pool("Bench");
    IPP::FFTState_Float* setup = pool.Get(order);
    float* x = Util::VecMath::Malloc<float>(n);
    float* spectrum = Util::VecMath::Malloc<float>(n + 2);
    float* y = Util::VecMath::Malloc<float>(n);
    Bench::FillSignal(x, n);
    for (auto _ : state) {
        uint8_t* work = pool.GetWorkBuffer();
        Util::VecMath::RealFFTForward(setup, x, spectrum, work);
        Util::VecMath::RealFFTInverse(setup, spectrum, y, work);
        benchmark::DoNotOptimize(y);
        benchmark::ClobberMemory();
    }
    Util::VecMath::Free(x);
    Util::VecMath::Free(spectrum);
    Util::VecMath::Free(y);
}

void RawFftwRoundTrip(benchmark::State& state)
{
    Bench::RawFftwRoundTrip(state, 1 << int(state.range(0)));
}

void KissFftRoundTrip(benchmark::State& state)
{
    Bench::KissFftRoundTrip(state, 1 << int(state.range(0)));
}

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nForward + inverse real FFT, median CPU ns per round trip\n");
    std::printf("%5s %12s %12s %12s %14s %18s %14s\n", "order", "FFTPool", "raw FFTW", "KissFFT", "FFTPool/FFTW",
                "paired (spread)", "KissFFT/FFTW");
    for (int order : kOrders) {
        const std::string args = std::to_string(order);
        const double pool = r.Median("FFTPoolRoundTrip", args), raw = r.Median("RawFftwRoundTrip", args),
                     kiss = r.Median("KissFftRoundTrip", args);
        if (pool == 0 && raw == 0 && kiss == 0)
            continue; // filtered out
        const auto [paired, spread] = Bench::PairedRatio(r, "FFTPoolRoundTrip", "RawFftwRoundTrip", args);
        std::printf("%5d %12.1f %12.1f %12.1f %14.3f %11.3f (%.3f) %14.3f\n", order, pool, raw, kiss,
                    raw > 0 ? pool / raw : 0.0, paired, spread, raw > 0 ? kiss / raw : 0.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Our set-ups for every order, held for the run: the runs' pools share them.
    Util::FFTPool held("Held");
    for (int order : kOrders)
        held.Prepare(order);
    Bench::LetThePeerMeasureAfresh();
    // Order by order, the three taking turns, one short run each per round.
    for (int order : kOrders)
        Bench::RegisterInterleaved({std::pair {"FFTPoolRoundTrip", &FFTPoolRoundTrip},
                                    std::pair {"RawFftwRoundTrip", &RawFftwRoundTrip},
                                    std::pair {"KissFftRoundTrip", &KissFftRoundTrip}},
                                   order, 21, 0.02);
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
