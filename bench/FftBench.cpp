// Forward plus inverse real FFT through Util::FFTPool beside raw FFTW3f plans of
// the same size and KissFFT doing the same work (including the inverse's 1/N), at
// the orders the processing path uses. Prints the medians and their ratios.

#include "kvbase/util/FFTPool.h"
#include "kvbase/util/VecMath.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kissfft/kiss_fftr.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kOrders[] = {7, 10, 12, 14};

void FillSignal(float* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = float(std::sin(0.05 * i) + 0.25 * std::cos(0.31 * i));
}

void FFTPoolRoundTrip(benchmark::State& state)
{
    const int order = int(state.range(0)), n = 1 << order;
    Util::FFTPool pool("Bench");
    IPP::FFTState_Float* setup = pool.Get(order);
    float* x = Util::VecMath::Malloc<float>(n);
    float* spectrum = Util::VecMath::Malloc<float>(n + 2);
    float* y = Util::VecMath::Malloc<float>(n);
    FillSignal(x, n);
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
    const int n = 1 << int(state.range(0));
    float* x = fftwf_alloc_real(size_t(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(size_t(n) / 2 + 1);
    float* y = fftwf_alloc_real(size_t(n));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, x, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, y, FFTW_MEASURE | FFTW_DESTROY_INPUT);
    FillSignal(x, n);
    const float scale = 1.0f / float(n);
    for (auto _ : state) {
        fftwf_execute(forward);
        fftwf_execute(inverse); // destroys the spectrum, which the next forward rebuilds
        for (int i = 0; i < n; ++i)
            y[i] *= scale;
        benchmark::DoNotOptimize(y);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(x);
    fftwf_free(spectrum);
    fftwf_free(y);
}

void KissFftRoundTrip(benchmark::State& state)
{
    const int n = 1 << int(state.range(0));
    kiss_fftr_cfg forward = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    kiss_fftr_cfg inverse = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    std::vector<kiss_fft_cpx> spectrum(static_cast<size_t>(n) / 2 + 1);
    FillSignal(x.data(), n);
    const float scale = 1.0f / float(n);
    for (auto _ : state) {
        kiss_fftr(forward, x.data(), spectrum.data());
        kiss_fftri(inverse, spectrum.data(), y.data());
        for (int i = 0; i < n; ++i)
            y[size_t(i)] *= scale;
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    kiss_fftr_free(forward);
    kiss_fftr_free(inverse);
}

// Keeps the console output and collects the medians for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[{run.run_name.function_name, run.run_name.args}] = run.GetAdjustedCPUTime();
    }

    void PrintSummary() const
    {
        std::printf("\nForward + inverse real FFT, median CPU ns per round trip\n");
        std::printf("%5s %12s %12s %12s %14s %14s\n", "order", "FFTPool", "raw FFTW", "KissFFT", "FFTPool/FFTW",
                    "KissFFT/FFTW");
        for (int order : kOrders) {
            const std::string args = std::to_string(order);
            const double pool = Find("FFTPoolRoundTrip", args), raw = Find("RawFftwRoundTrip", args),
                         kiss = Find("KissFftRoundTrip", args);
            if (pool == 0 && raw == 0 && kiss == 0)
                continue; // filtered out
            std::printf("%5d %12.1f %12.1f %12.1f %14.3f %14.3f\n", order, pool, raw, kiss, raw > 0 ? pool / raw : 0.0,
                        raw > 0 ? kiss / raw : 0.0);
        }
    }

private:
    double Find(const std::string& function, const std::string& args) const
    {
        auto it = medians_.find({function, args});
        return it == medians_.end() ? 0.0 : it->second;
    }

    std::map<std::pair<std::string, std::string>, double> medians_;
};

} // namespace

int main(int argc, char** argv)
{
    // Order by order, the three side by side, so slow drift in machine load hits all alike.
    for (int order : kOrders) {
        for (auto [name, function] : {std::pair{"FFTPoolRoundTrip", &FFTPoolRoundTrip},
                                      std::pair{"RawFftwRoundTrip", &RawFftwRoundTrip},
                                      std::pair{"KissFftRoundTrip", &KissFftRoundTrip}})
            benchmark::RegisterBenchmark(name, function)
                ->Arg(order)
                ->Repetitions(9)
                ->ReportAggregatesOnly(true)
                ->MinTime(0.2)
                ->Unit(benchmark::kNanosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
