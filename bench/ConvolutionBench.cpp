// One channel of zero-latency convolution with long kernels, block by block:
// PartConvNoLock (uniform partitions of the block size) and PartConv (nested stages,
// the deepest one's work spread over a period) beside a direct FIR and
// zita-convolver doing the same work. Each benchmark iteration is one block; the
// mean and the worst block time are reported, then a summary with our ratios to
// each peer.
//
// zita-convolver runs in its sync mode (process(true)): its later partitions are
// computed on its own worker threads, and the call waits for them when their output
// is due, so its block time includes all of its work as ours does. It needs
// partitions of at least 64 frames.

#include "dsp/PartConv.h"
#include "dsp/PartConvNoLock.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kKernels[] = {2048, 65536};
constexpr int kBlocks[] = {32, 64, 512};
// Frames timed per case (after a warm-up of the same length): several periods of
// the deepest stage even for the longest kernel at the smallest block.
constexpr int kTimedFrames = 1 << 17;
// The direct FIR's cost is the same every block: a few blocks tell it.
constexpr int kDirectFrames = 1 << 14;

std::vector<float> Kernel(int taps)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> k(static_cast<size_t>(taps));
    for (int i = 0; i < taps; ++i)
        k[size_t(i)] = dist(rng) * float(std::exp(-4.0 * i / taps)) / 64.0f;
    return k;
}

std::vector<float> Input(int frames)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(frames));
    for (float& v : x)
        v = dist(rng);
    return x;
}

struct Timing {
    double meanUs = 0.0;
    double worstUs = 0.0;
};

std::map<std::tuple<std::string, int, int>, Timing>& Results()
{
    static std::map<std::tuple<std::string, int, int>, Timing> results;
    return results;
}

// Runs process(block offset) once per iteration with manual timing; warmBlocks
// untimed calls first.
template <typename F>
void TimeBlocks(benchmark::State& state, const char* name, int taps, int block, int warmBlocks, F&& process)
{
    for (int i = 0; i < warmBlocks; ++i)
        process(i);
    double total = 0.0, worst = 0.0;
    int64_t count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        process(int(warmBlocks + count));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        worst = std::max(worst, seconds);
        ++count;
    }
    Timing t;
    t.meanUs = count ? total / double(count) * 1e6 : 0.0;
    t.worstUs = worst * 1e6;
    state.counters["mean_us"] = t.meanUs;
    state.counters["worst_us"] = t.worstUs;
    Results()[{name, taps, block}] = t;
}

void BenchPartConvNoLock(benchmark::State& state)
{
    const int taps = int(state.range(0)), block = int(state.range(1));
    const int order = int(std::lround(std::log2(block)));
    DSP::PartConvNoLock conv(taps, 1, 1, order, order);
    const std::vector<float> kernel = Kernel(taps);
    const float* kernels[1] = {kernel.data()};
    conv.SetKernel(taps, kernels, false, false);
    const int blocks = kTimedFrames / block;
    const std::vector<float> x = Input(2 * kTimedFrames);
    std::vector<float> y(static_cast<size_t>(block));
    TimeBlocks(state, "PartConvNoLock", taps, block, blocks, [&](int i) {
        const float* in[1] = {x.data() + size_t(i % (2 * blocks)) * size_t(block)};
        float* out[1] = {y.data()};
        conv.Process(block, in, out);
        benchmark::DoNotOptimize(y.data());
    });
}

void BenchPartConv(benchmark::State& state)
{
    const int taps = int(state.range(0)), block = int(state.range(1));
    DSP::PartConv conv;
    conv.Prepare(1, 44100, block);
    const std::vector<float> kernel = Kernel(taps);
    const float* kernels[1] = {kernel.data()};
    conv.SetKernel(kernels, taps, 1);
    const int blocks = kTimedFrames / block;
    std::vector<float> x = Input(2 * kTimedFrames);
    std::vector<float> y(static_cast<size_t>(block));
    TimeBlocks(state, "PartConv", taps, block, blocks, [&](int i) {
        float* in[1] = {x.data() + size_t(i % (2 * blocks)) * size_t(block)};
        float* out[1] = {y.data()};
        conv.Process(in, block, out);
        benchmark::DoNotOptimize(y.data());
    });
}

// The textbook form, written so that the compiler vectorises it: for each tap, one
// multiply-add across the block (outputs are independent, so no reassociation).
void BenchDirectFir(benchmark::State& state)
{
    const int taps = int(state.range(0)), block = int(state.range(1));
    const std::vector<float> kernel = Kernel(taps);
    const std::vector<float> x = Input(kDirectFrames + taps);
    std::vector<float> history(static_cast<size_t>(taps - 1 + block), 0.0f);
    std::vector<float> y(static_cast<size_t>(block));
    const int blocks = kDirectFrames / block;
    TimeBlocks(state, "DirectFir", taps, block, 2, [&](int i) {
        const float* in = x.data() + size_t(i % blocks) * size_t(block);
        std::copy(history.begin() + block, history.end(), history.begin());
        std::copy(in, in + block, history.end() - block);
        std::fill(y.begin(), y.end(), 0.0f);
        const float* base = history.data() + (taps - 1);
        float* __restrict out = y.data();
        for (int k = 0; k < taps; ++k) {
            const float h = kernel[size_t(k)];
            const float* __restrict src = base - k;
            for (int n = 0; n < block; ++n)
                out[n] += h * src[n];
        }
        benchmark::DoNotOptimize(y.data());
    });
}

void BenchZita(benchmark::State& state)
{
    const int taps = int(state.range(0)), block = int(state.range(1));
    Convproc conv;
    const uint32_t minPart = uint32_t(std::max<int>(Convproc::MINPART, block));
    if (conv.configure(1, 1, uint32_t(taps), uint32_t(block), minPart, Convproc::MAXPART, 0.0f) != 0) {
        state.SkipWithError("zita-convolver refused the configuration");
        return;
    }
    std::vector<float> kernel = Kernel(taps);
    conv.impdata_create(0, 0, 1, kernel.data(), 0, taps);
    if (conv.start_process(0, SCHED_OTHER) != 0) {
        state.SkipWithError("zita-convolver could not start its threads");
        return;
    }
    const int blocks = kTimedFrames / block;
    const std::vector<float> x = Input(2 * kTimedFrames);
    TimeBlocks(state, "zita-convolver", taps, block, blocks, [&](int i) {
        const float* in = x.data() + size_t(i % (2 * blocks)) * size_t(block);
        std::copy(in, in + block, conv.inpdata(0));
        conv.process(true);
        benchmark::DoNotOptimize(conv.outdata(0));
    });
    conv.stop_process();
    while (!conv.check_stop())
        ;
    conv.cleanup();
}

void PrintSummary()
{
    auto find = [](const char* name, int taps, int block) {
        auto it = Results().find({name, taps, block});
        return it == Results().end() ? Timing{} : it->second;
    };
    auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    std::printf("\nOne channel, microseconds per block: mean / worst, and our ratio to each peer (lower is better)\n");
    std::printf("%6s %5s %-15s %10s %10s %12s %12s %12s %12s\n", "taps", "block", "convolver", "mean", "worst",
                "mean/FIR", "worst/FIR", "mean/zita", "worst/zita");
    for (int taps : kKernels)
        for (int block : kBlocks) {
            const Timing fir = find("DirectFir", taps, block), zita = find("zita-convolver", taps, block);
            for (const char* name : {"PartConvNoLock", "PartConv", "DirectFir", "zita-convolver"}) {
                const Timing t = find(name, taps, block);
                if (t.meanUs == 0.0)
                    continue;
                std::printf("%6d %5d %-15s %10.2f %10.2f %12.3f %12.3f %12.3f %12.3f\n", taps, block, name, t.meanUs,
                            t.worstUs, ratio(t.meanUs, fir.meanUs), ratio(t.worstUs, fir.worstUs),
                            ratio(t.meanUs, zita.meanUs), ratio(t.worstUs, zita.worstUs));
            }
        }
}

} // namespace

int main(int argc, char** argv)
{
    for (int taps : kKernels)
        for (int block : kBlocks) {
            const int64_t blocks = kTimedFrames / block;
            for (auto [name, function, iterations] :
                 {std::tuple{"PartConvNoLock", &BenchPartConvNoLock, blocks},
                  std::tuple{"PartConv", &BenchPartConv, blocks},
                  std::tuple{"DirectFir", &BenchDirectFir, int64_t(kDirectFrames / block)},
                  std::tuple{"zita-convolver", &BenchZita, blocks}})
                benchmark::RegisterBenchmark(name, function)
                    ->Args({taps, block})
                    ->Iterations(iterations)
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
    benchmark::Shutdown();
    return 0;
}
