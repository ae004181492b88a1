// Forward plus inverse real FFT through the DSP FFT wrapper (our FFT layer over
// FFTW3f) beside raw FFTW3f plans of the same size and KissFFT doing the same work
// (including the inverse's 1/N), at the sizes the spectral code uses. Prints the
// medians and the wrapper's ratio to each peer.

#include "dsp/FFTImpl.h"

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

constexpr int kSizes[] = {64, 256, 1024, 2048, 8192};

void FillSignal(float* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = float(std::sin(0.05 * i) + 0.25 * std::cos(0.31 * i));
}

void WrapperRoundTrip(benchmark::State& state)
{
    const int n = int(state.range(0));
    DSP::FFTImpl<float> fft;
    fft.SetSize(n);
    float* x = Util::VecMath::Malloc<float>(n);
    float* spectrum = Util::VecMath::Malloc<float>(n + 2);
    float* y = Util::VecMath::Malloc<float>(n);
    FillSignal(x, n);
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
    const int n = int(state.range(0));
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
    const int n = int(state.range(0));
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
        std::printf("%6s %12s %12s %12s %16s %16s\n", "points", "wrapper", "raw FFTW", "KissFFT", "wrapper/FFTW",
                    "wrapper/KissFFT");
        for (int n : kSizes) {
            const std::string args = std::to_string(n);
            const double ours = Find("WrapperRoundTrip", args), raw = Find("RawFftwRoundTrip", args),
                         kiss = Find("KissFftRoundTrip", args);
            if (ours == 0 && raw == 0 && kiss == 0)
                continue; // filtered out
            std::printf("%6d %12.1f %12.1f %12.1f %16.3f %16.3f\n", n, ours, raw, kiss, raw > 0 ? ours / raw : 0.0,
                        kiss > 0 ? ours / kiss : 0.0);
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
