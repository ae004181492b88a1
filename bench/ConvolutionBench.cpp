// One channel of zero-latency convolution with long kernels, block by block:
// PartConvNoLock (uniform partitions of the block size) and PartConv (nested stages,
// the deepest one's work spread over a period) beside a direct FIR and
// zita-convolver doing the same work.
//
// Set-up checks every convolver against a direct FIR computed in double precision
// (its latency found from an impulse, then the largest error on noise), so no row
// times a convolver that computes something else.
//
// Two runs per case:
// - unpaced: blocks back to back; the process-wide CPU time per block (every thread,
//   so zita's worker threads count as our single thread does), the calling thread's
//   mean, p99.9 and worst block;
// - paced: one call per block of real time at 48 kHz, as an audio callback gets them;
//   the worst call, p99.9, and the late cycles (calls that end after the next block
//   was due).
//
// zita-convolver runs in sync mode (process(true)) with FFTW's measured plans and the
// density its configure derives for one input and one output (1). Its worker threads are
// given a moment to start before the first call: called at once, sync mode raced them and
// gave wrong output (the set-up check caught it). Its smallest partition is 64 frames, so
// at 32-frame blocks it has latency where ours has none: the latency column says so.

#include "dsp/blocks/PartConv.h"
#include "dsp/blocks/PartConvNoLock.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int kKernels[] = {2048, 65536};
constexpr int kBlocks[] = {32, 64, 512};
constexpr double kRate = 48000.0;
// Frames timed per run (after a warm-up of the same length): several periods of the
// deepest stage even for the longest kernel at the smallest block.
constexpr int kTimedFrames = 1 << 17;
// The direct FIR's cost is the same every block: a few blocks tell it.
constexpr int kDirectFrames = 1 << 14;
constexpr int kPacedFrames = 1 << 16;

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

// One block in, one block out.
using Process = std::function<void(const float* in, float* out)>;

struct Convolver {
    std::string refused; // why it could not be built, empty when it was
    Process process;
    std::function<void()> stop;
};

Convolver MakePartConvNoLock(int taps, int block, const std::vector<float>& kernel)
{
    const int order = int(std::lround(std::log2(block)));
    auto conv = std::make_shared<DSP::PartConvNoLock>(taps, 1, 1, order, order);
    const float* kernels[1] = {kernel.data()};
    conv->SetKernel(taps, kernels, false, false);
    return {{},
            [conv, block](const float* in, float* out) {
                const float* ins[1] = {in};
                float* outs[1] = {out};
                conv->Process(block, ins, outs);
            },
            {}};
}

Convolver MakePartConv(int taps, int block, const std::vector<float>& kernel)
{
    auto conv = std::make_shared<DSP::PartConv>();
    conv->Prepare(1, int32_t(kRate), block);
    const float* kernels[1] = {kernel.data()};
    conv->SetKernel(kernels, taps, 1);
    auto scratch = std::make_shared<std::vector<float>>(static_cast<size_t>(block));
    return {{},
            [conv, scratch, block](const float* in, float* out) {
                std::copy(in, in + block, scratch->begin());
                float* ins[1] = {scratch->data()};
                float* outs[1] = {out};
                conv->Process(ins, block, outs);
            },
            {}};
}

// The textbook form, written so that the compiler vectorises it: for each tap, one
// multiply-add across the block (outputs are independent, so no reassociation).
Convolver MakeDirectFir(int taps, int block, const std::vector<float>& kernel)
{
    auto history = std::make_shared<std::vector<float>>(size_t(taps - 1 + block), 0.0f);
    return {{},
            [history, kernel, taps, block](const float* in, float* y) {
                std::copy(history->begin() + block, history->end(), history->begin());
                std::copy(in, in + block, history->end() - block);
                std::fill(y, y + block, 0.0f);
                const float* base = history->data() + (taps - 1);
                for (int k = 0; k < taps; ++k) {
                    const float h = kernel[size_t(k)];
                    const float* __restrict src = base - k;
                    float* __restrict out = y;
                    for (int n = 0; n < block; ++n)
                        out[n] += h * src[n];
                }
            },
            {}};
}

Convolver MakeZita(int taps, int block, std::vector<float> kernel)
{
    auto conv = std::make_shared<Convproc>();
    conv->set_options(Convproc::OPT_FFTW_MEASURE);
    const uint32_t minPart = uint32_t(std::max<int>(Convproc::MINPART, block));
    if (conv->configure(1, 1, uint32_t(taps), uint32_t(block), minPart, Convproc::MAXPART, 1.0f) != 0)
        return {"zita-convolver refused the configuration", {}, {}};
    conv->impdata_create(0, 0, 1, kernel.data(), 0, taps);
    if (conv->start_process(0, SCHED_OTHER) != 0)
        return {"zita-convolver could not start its threads", {}, {}};
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // see the top of the file
    return {{},
            [conv, block](const float* in, float* out) {
                std::copy(in, in + block, conv->inpdata(0));
                conv->process(true);
                std::copy(conv->outdata(0), conv->outdata(0) + block, out);
            },
            [conv] {
                conv->stop_process();
                while (!conv->check_stop())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                conv->cleanup();
            }};
}

struct Check {
    int latency = -1;      // frames; -1 when the impulse never came out
    double maxError = 0.0; // largest error against the direct FIR, over the kernel's peak
};

// An impulse tells the latency; noise then tells the error against a double-precision FIR.
Check CheckAgainstFir(const std::function<Convolver()>& make, int taps, int block, const std::vector<float>& kernel)
{
    Check check;
    const int frames = ((taps + 4 * 8192) / block + 1) * block;
    std::vector<float> out(static_cast<size_t>(block));
    {
        Convolver c = make();
        if (!c.refused.empty())
            return check;
        std::vector<float> impulse(size_t(frames), 0.0f), response;
        impulse[0] = 1.0f;
        for (int at = 0; at < frames; at += block) {
            c.process(impulse.data() + at, out.data());
            response.insert(response.end(), out.begin(), out.end());
        }
        if (c.stop)
            c.stop();
        const auto peakOf = [](const std::vector<float>& v) {
            return int(
                std::max_element(v.begin(), v.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                v.begin());
        };
        if (std::fabs(response[size_t(peakOf(response))]) > 0.0f)
            check.latency = peakOf(response) - peakOf(kernel);
    }
    if (check.latency < 0)
        return check;
    Convolver c = make();
    const std::vector<float> x = Input(frames);
    std::vector<float> y;
    for (int at = 0; at < frames; at += block) {
        c.process(x.data() + at, out.data());
        y.insert(y.end(), out.begin(), out.end());
    }
    if (c.stop)
        c.stop();
    const double peak = std::fabs(
        *std::max_element(kernel.begin(), kernel.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
    for (int n = check.latency; n < frames; n += 97) { // a sample of the outputs is enough
        double expected = 0.0;
        const int m = n - check.latency;
        for (int k = 0; k < taps && k <= m; ++k)
            expected += double(kernel[size_t(k)]) * double(x[size_t(m - k)]);
        check.maxError = std::max(check.maxError, std::fabs(double(y[size_t(n)]) - expected) / peak);
    }
    return check;
}

struct Timing {
    Check check;
    double cpuUs = 0.0;  // process-wide, per block
    double meanUs = 0.0; // calling thread's wall clock, per block
    double p999Us = 0.0;
    double worstUs = 0.0;
    double pacedP999Us = 0.0;
    double pacedWorstUs = 0.0;
    int late = 0;
    int pacedCalls = 0;
};

std::map<std::tuple<std::string, int, int>, Timing>& Results()
{
    static std::map<std::tuple<std::string, int, int>, Timing> results;
    return results;
}

double ProcessCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void Run(benchmark::State& state, const char* name,
         const std::function<Convolver(int, int, const std::vector<float>&)>& factory, int timedFrames)
{
    const int taps = int(state.range(0)), block = int(state.range(1));
    const std::vector<float> kernel = Kernel(taps);
    const auto make = [&] { return factory(taps, block, kernel); };
    Timing t;
    t.check = CheckAgainstFir(make, taps, block, kernel);

    Convolver c = make();
    if (!c.refused.empty()) {
        state.SkipWithError(c.refused.c_str());
        return;
    }
    const int blocks = timedFrames / block;
    const std::vector<float> x = Input(2 * timedFrames);
    std::vector<float> y(static_cast<size_t>(block));
    const auto in = [&](int64_t i) { return x.data() + size_t(i % (2 * blocks)) * size_t(block); };
    for (int i = 0; i < blocks; ++i)
        c.process(in(i), y.data());

    std::vector<double> calls;
    calls.reserve(size_t(blocks));
    const double cpuStart = ProcessCpuSeconds();
    int64_t count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        c.process(in(blocks + count), y.data());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        calls.push_back(seconds * 1e6);
        benchmark::DoNotOptimize(y.data());
        ++count;
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    t.cpuUs = count ? cpu / double(count) * 1e6 : 0.0;
    for (double us : calls)
        t.meanUs += us / double(calls.size());
    t.p999Us = Quantile(calls, 0.999);
    t.worstUs = calls.empty() ? 0.0 : *std::max_element(calls.begin(), calls.end());

    // Paced: block i is due at start + i periods; a call that ends after the next block
    // is due is late.
    const auto period = std::chrono::duration<double>(double(block) / kRate);
    const int paced = std::min(kPacedFrames, timedFrames) / block;
    std::vector<double> pacedCalls;
    pacedCalls.reserve(size_t(paced));
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < paced; ++i) {
        const auto due = begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * i);
        std::this_thread::sleep_until(due);
        const auto start = std::chrono::steady_clock::now();
        c.process(in(i), y.data());
        const auto end = std::chrono::steady_clock::now();
        pacedCalls.push_back(std::chrono::duration<double>(end - start).count() * 1e6);
        if (end > due + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period))
            ++t.late;
    }
    t.pacedCalls = paced;
    t.pacedP999Us = Quantile(pacedCalls, 0.999);
    t.pacedWorstUs = pacedCalls.empty() ? 0.0 : *std::max_element(pacedCalls.begin(), pacedCalls.end());
    if (c.stop)
        c.stop();

    state.counters["cpu_us"] = t.cpuUs;
    state.counters["p999_us"] = t.p999Us;
    state.counters["worst_us"] = t.worstUs;
    state.counters["paced_worst_us"] = t.pacedWorstUs;
    state.counters["late"] = t.late;
    state.counters["latency"] = t.check.latency;
    Results()[{name, taps, block}] = t;
}

void BenchPartConvNoLock(benchmark::State& s)
{
    Run(s, "PartConvNoLock", MakePartConvNoLock, kTimedFrames);
}
void BenchPartConv(benchmark::State& s)
{
    Run(s, "PartConv", MakePartConv, kTimedFrames);
}
void BenchDirectFir(benchmark::State& s)
{
    Run(s, "DirectFir", MakeDirectFir, kDirectFrames);
}
void BenchZita(benchmark::State& s)
{
    Run(s, "zita-convolver", MakeZita, kTimedFrames);
}

void PrintSummary()
{
    auto find = [](const char* name, int taps, int block) {
        auto it = Results().find({name, taps, block});
        return it == Results().end() ? Timing {} : it->second;
    };
    auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    std::printf("\nOne channel, microseconds per block. cpu: process-wide CPU (all threads); p99.9 and worst: the\n"
                "calling thread, unpaced; paced: one call per block of real time at 48 kHz. latency in frames,\n"
                "error against a direct FIR relative to the kernel's peak.\n");
    std::printf("%6s %5s %-15s %7s %9s %8s %8s %8s %9s %9s %10s %10s %10s\n", "taps", "block", "convolver", "latency",
                "error", "cpu", "p99.9", "worst", "paced99.9", "pacedmax", "late", "cpu/zita", "cpu/FIR");
    for (int taps : kKernels)
        for (int block : kBlocks) {
            const Timing fir = find("DirectFir", taps, block), zita = find("zita-convolver", taps, block);
            for (const char* name : {"PartConvNoLock", "PartConv", "DirectFir", "zita-convolver"}) {
                const Timing t = find(name, taps, block);
                if (t.cpuUs == 0.0)
                    continue;
                const std::string late = std::to_string(t.late) + "/" + std::to_string(t.pacedCalls);
                std::printf("%6d %5d %-15s %7d %9.2e %8.2f %8.2f %8.2f %9.2f %9.2f %10s %10.3f %10.3f\n", taps, block,
                            name, t.check.latency, t.check.maxError, t.cpuUs, t.p999Us, t.worstUs, t.pacedP999Us,
                            t.pacedWorstUs, late.c_str(), ratio(t.cpuUs, zita.cpuUs), ratio(t.cpuUs, fir.cpuUs));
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
                 {std::tuple {"PartConvNoLock", &BenchPartConvNoLock, blocks},
                  std::tuple {"PartConv", &BenchPartConv, blocks},
                  std::tuple {"DirectFir", &BenchDirectFir, int64_t(kDirectFrames / block)},
                  std::tuple {"zita-convolver", &BenchZita, blocks}})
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
