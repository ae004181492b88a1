// DSP::SmoothIIRFilter (two lanes of paired coefficients, both always running) with
// the two sections the delay effect uses, beside a plain double direct-form-II
// biquad loop over the same sections. Prints ns per sample and our time over the
// plain loop's; the goal is to be no slower than the plain loop.

#include "dsp/blocks/FilterDesign.h"
#include "dsp/blocks/SmoothIIRFilter.h"

#include "support/MedianReporter.h"
#include "support/TestSignal.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Times two filters over the same input and joins their medians in one table. main registers both
// for each block size, Ours once with fixed and once with changing coefficients, and PrintSummary
// finds the results again by benchmark name and argument string. Names and argument order
// therefore have to match between the two.
constexpr int kSections = 2;
constexpr int kBlocks[] = {32, 1024};

// Six values per section, low-pass first, then a high-pass at a twentieth of the cutoff: 2000 Hz
// pairs with 100 Hz, 5000 Hz with 250 Hz.
std::vector<double> Coefficients(double cutoff)
{
    std::vector<double> c(size_t(kSections) * 6);
    DSP::DesignLowpassBiquad(c.data(), 44100.0, cutoff, 0.7);
    DSP::DesignHighpassBiquad(c.data() + 6, 44100.0, cutoff / 20.0, 0.7);
    return c;
}

// Steady state, or (range 1) a new set every 4096 samples, so that a crossfade is
// always under way or about to start.
void Ours(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool changing = state.range(1) != 0;
    const std::vector<double> a = Coefficients(2000.0), b = Coefficients(5000.0);
    DSP::SmoothIIRFilter filter(44100.0f, 2, a.data(), kSections);
    const std::vector<double> input = Bench::TwoTones<double>(n);
    std::vector<double> block(input);
    int sinceChange = 0, which = 0;
    for (auto _ : state) {
        // The count grows by n only in the changing case, so a new set comes every 128 blocks of
        // 32 or every 4 blocks of 1024. The filter starts on a, so the first change has to select
        // b.
        if (changing && (sinceChange += n) >= 4096) {
            sinceChange = 0;
            filter.SetCoefficients((which ^= 1) ? b.data() : a.data());
        }
        // Filtering is in place, so without a fresh copy each pass would filter its own last
        // output. The plain loop pays for the same copy, which keeps the comparison even.
        std::copy(input.begin(), input.end(), block.begin());
        filter.ProcessBlock(uint32_t(n), block.data());
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void PlainDoubleLoop(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<double> c = Coefficients(2000.0);
    // Two delay values per section, kept outside the timing loop so that the filter runs on across
    // blocks as a stream would.
    std::vector<double> w(size_t(kSections) * 2, 0.0);
    const std::vector<double> input = Bench::TwoTones<double>(n);
    std::vector<double> block(input);
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), block.begin());
        for (int s = 0; s < kSections; ++s) {
            const double* k = c.data() + s * 6;
            const double b0 = k[0], b1 = k[1], b2 = k[2], a1 = k[4], a2 = k[5];
            double w1 = w[size_t(s) * 2], w2 = w[size_t(s) * 2 + 1];
            for (int i = 0; i < n; ++i) {
                // The feedback terms are subtracted, so from zero state an input of 1, 0 gives b0
                // and then b1 - a1 x b0. The old w1 must reach w2 before v replaces it.
                const double v = block[size_t(i)] - a1 * w1 - a2 * w2;
                block[size_t(i)] = b0 * v + b1 * w1 + b2 * w2;
                w2 = w1;
                w1 = v;
            }
            w[size_t(s) * 2] = w1;
            w[size_t(s) * 2 + 1] = w2;
        }
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nSmoothIIRFilter, %d sections, median CPU ns per sample (goal: ours/plain at most 1)\n", kSections);
    std::printf("%6s %10s %12s %12s %12s %12s\n", "block", "changing", "ours", "plain", "ours/plain", "goal met");
    for (int block : kBlocks) {
        // A median covers a whole block: 64 ns at block 32 is 2 ns per sample. The plain loop has
        // no changing variant, so both rows of a block share this value.
        const double plain = r.Median("PlainDoubleLoop", std::to_string(block)) / block;
        for (int changing : {0, 1}) {
            const double ours = r.Median("Ours", std::to_string(block) + "/" + std::to_string(changing)) / block;
            if (ours == 0)
                continue; // filtered out
            std::printf("%6d %10s %12.3f %12.3f %12.3f %12s\n", block, changing ? "yes" : "no", ours, plain,
                        plain > 0 ? ours / plain : 0.0, plain > 0 && ours <= plain ? "yes" : "NO");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Registration has to come before the run below; looping over kBlocks here and in PrintSummary
    // keeps the two in step.
    for (int block : kBlocks) {
        for (int changing : {0, 1})
            benchmark::RegisterBenchmark("Ours", Ours)
                ->Args({block, changing})
                ->Repetitions(9)
                ->ReportAggregatesOnly(true)
                ->MinTime(0.2);
        benchmark::RegisterBenchmark("PlainDoubleLoop", PlainDoubleLoop)
            ->Args({block})
            ->Repetitions(9)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.2);
    }
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
