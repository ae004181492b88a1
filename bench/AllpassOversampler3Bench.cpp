// DSP::AllpassOversampler3 taking a block up three times and back down, as the
// product filter runs its non-linear stages (a stage between the two is left out).
// Prints ns per input sample; the goal is at most 10 ns for the way up and down
// together.

#include "dsp/blocks/AllpassOversampler3.h"

#include "support/MedianReporter.h"
#include "support/TestSignal.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBlocks[] = {32, 1024};

void UpAndDown(benchmark::State& state)
{
    const int n = int(state.range(0));
    DSP::AllpassOversampler3 up, down;
    const std::vector<double> x = Bench::TwoTones<double>(n);
    std::vector<double> y(size_t(n), 0.0);
    double high[3];
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            up.Upsample3(x[size_t(i)], high);
            y[size_t(i)] = down.Downsample3(high[0], high[1], high[2]);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nThree-times oversampler, up and down, median CPU ns per input sample (goal: at most 10)\n");
    std::printf("%6s %12s %10s\n", "block", "ns/sample", "goal met");
    for (int block : kBlocks) {
        const double ns = r.Median("UpAndDown", std::to_string(block)) / block;
        if (ns == 0)
            continue; // filtered out
        std::printf("%6d %12.3f %10s\n", block, ns, ns <= 10.0 ? "yes" : "NO");
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int block : kBlocks)
        benchmark::RegisterBenchmark("UpAndDown", UpAndDown)
            ->Args({block})
            ->Repetitions(9)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.2);
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
