// DSP::MultiChannelIIRFilter (double-precision state, float blocks converted in
// chunks) beside plain transposed-direct-form-II loops over the same sections, one in
// float and one in double (our filter's precision, so the fair peer), for one biquad and
// a cascade of four, at block sizes the effects use. Prints the medians and our time
// over each plain loop's.

#include "dsp/blocks/FilterDesign.h"
#include "dsp/blocks/MultiChannelIIRFilter.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSections[] = {1, 4};
constexpr int kBlocks[] = {64, 1024};

std::vector<double> Coefficients(int sections)
{
    std::vector<double> c(static_cast<size_t>(sections) * 6);
    for (int s = 0; s < sections; ++s)
        DSP::DesignLowpassBiquad(c.data() + s * 6, 48000.0, 2000.0 + 1500.0 * s, 0.5 + 0.3 * s);
    return c;
}

std::vector<float> Signal(int n)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = float(std::sin(0.05 * i) + 0.25 * std::cos(0.31 * i));
    return x;
}

void OurFilter(benchmark::State& state)
{
    const int sections = int(state.range(0)), n = int(state.range(1));
    const std::vector<double> c = Coefficients(sections);
    DSP::MultiChannelIIRFilter filter(2, c.data(), uint32_t(sections), 1);
    const std::vector<float> input = Signal(n);
    std::vector<float> output(static_cast<size_t>(n));
    for (auto _ : state) {
        filter.Process(n, input.data(), output.data());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The plain loop in the precision of T, reading and writing float blocks as ours does.
template <typename T> void PlainLoop(benchmark::State& state)
{
    const int sections = int(state.range(0)), n = int(state.range(1));
    const std::vector<double> d = Coefficients(sections);
    const std::vector<T> c(d.begin(), d.end());
    std::vector<T> z(static_cast<size_t>(sections) * 2, T(0));
    const std::vector<float> input = Signal(n);
    std::vector<float> output(static_cast<size_t>(n));
    for (auto _ : state) {
        const float* source = input.data();
        for (int s = 0; s < sections; ++s) {
            const T* k = c.data() + s * 6;
            const T b0 = k[0], b1 = k[1], b2 = k[2], a1 = k[4], a2 = k[5];
            T z1 = z[size_t(s) * 2], z2 = z[size_t(s) * 2 + 1];
            for (int i = 0; i < n; ++i) {
                const T x = source[i];
                const T y = b0 * x + z1;
                z1 = b1 * x - a1 * y + z2;
                z2 = b2 * x - a2 * y;
                output[size_t(i)] = float(y);
            }
            z[size_t(s) * 2] = z1;
            z[size_t(s) * 2 + 1] = z2;
            source = output.data();
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nIIR filtering, median CPU ns per block\n");
    std::printf("%8s %6s %12s %12s %12s %12s %12s\n", "sections", "block", "ours", "plain float", "plain double",
                "ours/float", "ours/double");
    for (int sections : kSections) {
        for (int block : kBlocks) {
            const std::string args = std::to_string(sections) + "/" + std::to_string(block);
            const double ours = r.Median("OurFilter", args), plain = r.Median("PlainFloatLoop", args);
            const double plainDouble = r.Median("PlainDoubleLoop", args);
            if (ours == 0 && plain == 0 && plainDouble == 0)
                continue; // filtered out
            std::printf("%8d %6d %12.1f %12.1f %12.1f %12.3f %12.3f\n", sections, block, ours, plain, plainDouble,
                        plain > 0 ? ours / plain : 0.0, plainDouble > 0 ? ours / plainDouble : 0.0);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Case by case, the two side by side, so slow drift in machine load hits both alike.
    for (int sections : kSections) {
        for (int block : kBlocks) {
            for (auto [name, function] :
                 {std::pair {"OurFilter", &OurFilter}, std::pair {"PlainFloatLoop", &PlainLoop<float>},
                  std::pair {"PlainDoubleLoop", &PlainLoop<double>}})
                benchmark::RegisterBenchmark(name, function)
                    ->Args({sections, block})
                    ->Repetitions(9)
                    ->ReportAggregatesOnly(true)
                    ->MinTime(0.2)
                    ->Unit(benchmark::kNanosecond);
        }
    }
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
