// Creating an instance of the plug-in library through its entry point, as a host does: the
// first instance of the process (which brings the FFT planner's wisdom in and plans every
// size the product uses) and further instances, while the first is open and after it closed.
// Goal: a second instance in under 50 ms.

#include "Session.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

PluginHost::Session gSession;
double gFirstSeconds = 0.0;
// Every timed creation, by whether the first instance was open.
std::vector<double> gSeconds[2];

int32_t QuietHost(int32_t, uint32_t opcode, uint32_t, void*, void* args)
{
    if (opcode == kHostStart && args != nullptr)
        std::memset(args, 0, 12);
    return 0;
}

void* Create()
{
    void* instance = nullptr;
    KvCreationRecord create = PluginHost::MakeCreationRecord(&QuietHost, nullptr, "bench", 0, &instance, 44100.0f);
    if (gSession.Call(1, 0, nullptr, &create) != kPluginOk)
        return nullptr;
    return instance;
}

void Destroy(void* instance)
{
    if (instance)
        gSession.Call(7, 0, instance, nullptr);
}

// Arg 1: the first instance stays open beside; 0: it was closed before.
void SecondInstance(benchmark::State& state)
{
    void* first = state.range(0) ? Create() : nullptr;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        void* instance = Create();
        const auto end = std::chrono::steady_clock::now();
        if (!instance) {
            state.SkipWithError("the library refused the instance");
            break;
        }
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        gSeconds[state.range(0) ? 1 : 0].push_back(seconds);
        state.PauseTiming();
        Destroy(instance);
        state.ResumeTiming();
    }
    Destroy(first);
}

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nInstance creation through the entry point (opcode 1), wall time\n");
    // Wall time is what a host waits for; the reporter keeps CPU time.
    std::printf("%-40s %10.1f ms\n", "first instance of the process", gFirstSeconds * 1e3);
    std::printf("%-40s %10.1f ms  (median of %zu; goal < 50 ms)\n", "second instance, the first open",
                r.MedianOf(gSeconds[1]) * 1e3, gSeconds[1].size());
    std::printf("%-40s %10.1f ms  (median of %zu; goal < 50 ms)\n", "second instance, the first closed",
                r.MedianOf(gSeconds[0]) * 1e3, gSeconds[0].size());
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    if (!gSession.Load(KV_PLUGIN_LIBRARY, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    void* first = Create();
    gFirstSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!first) {
        std::fprintf(stderr, "the library refused the instance\n");
        return 1;
    }
    Destroy(first);
    for (int beside : {1, 0})
        benchmark::RegisterBenchmark("SecondInstance", SecondInstance)
            ->Arg(beside)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
