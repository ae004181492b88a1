// One active profiler bracket (alerts on, logging on, clearing as the log fills) beside its
// peer: two reads of the monotonic clock, the least a measured bracket can cost. Goal: at most 2x.

#include "dsp/element/BufferProfiler.h"

#include "kvbase/util/Timer.h"
#include "kvbase/util/io/ConfigFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::unique_ptr<DSP::BufferProfilerRegistry> MakeRegistry()
{
    const auto hive = std::filesystem::temp_directory_path() / ("profiler-bench-" + std::to_string(::getpid()));
    ::setenv("VESK_REGISTRY", hive.c_str(), 1);
    auto store = std::make_unique<Util::ConfigFile>(String("SOFTWARE/Tolvane/BufferProfilerBench"));
    store->SetInt(String("EnablePerfLogging"), 1);
    store->SetInt(String("DropoutAlerts"), 1);
    auto registry = std::make_unique<DSP::BufferProfilerRegistry>(std::move(store));
    std::filesystem::remove(hive);
    return registry;
}

void BM_ActiveBracket(benchmark::State& state)
{
    auto registry = MakeRegistry();
    DSP::BufferProfiler profiler(String("Plugin"), std::nullopt, 48000.0f, std::nullopt, registry.get());
    uint32_t n = 0;
    for (auto _ : state) {
        profiler.StartBuffer(256, true);
        profiler.EndBuffer();
        if (++n == DSP::BufferProfiler::kLogCapacity) {
            n = 0;
            registry->ClearLogs();
        }
    }
}
BENCHMARK(BM_ActiveBracket)->Name("ProfilerBracket/ours");

void BM_TwoClockReads(benchmark::State& state)
{
    for (auto _ : state) {
        const double start = Util::GetPerformanceSeconds();
        benchmark::DoNotOptimize(Util::GetPerformanceSeconds() - start);
    }
}
BENCHMARK(BM_TwoClockReads)->Name("ProfilerBracket/peer");

} // namespace

BENCHMARK_MAIN();
