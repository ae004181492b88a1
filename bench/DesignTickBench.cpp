// One idle tick of a frame of 100 windows whose design mode is enabled but off (no lock key
// toggled: the switching rule runs to the lock-key state each tick), beside the same tick of a
// frame kept out of design mode, whose rule stops at its first test. Goal: the tick within the
// 0.2 ms idle frame.

#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The settings live in a store of this run's own.
struct Hive {
    Hive()
        : path((std::filesystem::temp_directory_path() / ("design-bench-" + std::to_string(::getpid()) + ".sqlite3"))
                   .string())
    {
        ::setenv("VESK_REGISTRY", path.c_str(), 1);
        Util::ConfigFile("SOFTWARE/Tolvane").SetInt("RuntimeDesignEnable", 1);
    }
    ~Hive()
    {
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path + suffix, ignored);
    }
    std::string path;
};

void Tick(benchmark::State& state, bool excluded)
{
    static Hive hive;
    UI::Canvas canvas("DesignTickBench");
    UI::MemoryDrawContext context("DesignTickBench");
    const UI::Native::NativeWindow window = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::Frame frame(&canvas, window, &context, {}, {0, 399, 0, 299});
    frame.ReloadDesignSettings();
    frame.SetDesignExcluded(excluded);
    for (int i = 0; i < 100; ++i)
        new UI::Window(&frame, nullptr, String("W%1").ArgInt(i));
    for (auto _ : state) {
        frame.Tick();
        benchmark::DoNotOptimize(frame.IsDesignMode());
    }
    if (frame.IsDesignMode())
        state.SkipWithError("design mode came on");
}

void BM_DesignOffIdleTick(benchmark::State& state)
{
    Tick(state, false);
}
void BM_DesignExcludedIdleTick(benchmark::State& state)
{
    Tick(state, true);
}

} // namespace

BENCHMARK(BM_DesignOffIdleTick);
BENCHMARK(BM_DesignExcludedIdleTick);
BENCHMARK_MAIN();
