// The memory an instance holds before a sample is loaded: in a fresh process per rate, the
// library is loaded as a host loads it, then N instances are created, started, activated and
// given one block each, and the peak resident set grows by N times what one instance holds.
// The figure is (peak RSS after - RSS before) / N; the first instance's one-time work (FFT
// plans, shared tables) is spread over the N.
// Goal: at most 40 MB an instance at 44.1 kHz, at most twice that at 192 kHz.

#include "Session.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kInstances = 8;
constexpr uint32_t kBlock = 64;

struct Figure {
    double megabytesPerInstance = 0.0;
    double secondsPerInstance = 0.0;
    bool ok = false;
};

std::map<int64_t, Figure> gFigures;

int32_t QuietHost(int32_t, uint32_t opcode, uint32_t, void*, void* args)
{
    if (opcode == kHostStart && args != nullptr)
        std::memset(args, 0, 12);
    return 0;
}

double CurrentRssBytes()
{
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0.0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

double PeakRssBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0;
}

// In the child: the figure for the rate, or ok false.
Figure Measure(float sampleRate)
{
    Figure figure;
    PluginHost::Session session;
    std::string error;
    if (!session.Load(KV_PLUGIN_LIBRARY, error))
        return figure;
    const double before = CurrentRssBytes();
    std::vector<void*> instances;
    std::vector<float> left(kBlock, 0.0f), right(kBlock, 0.0f);
    float* channels[2] = {left.data(), right.data()};
    KvTransport transport {};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kInstances; ++i) {
        void* instance = nullptr;
        KvCreationRecord create = PluginHost::MakeCreationRecord(&QuietHost, nullptr, "bench", 0, &instance,
                                                                 sampleRate);
        if (session.Call(kOpcodeCreate, 0, nullptr, &create) != kPluginOk || instance == nullptr)
            return figure;
        instances.push_back(instance);
        session.Call(kOpcodeStart, 0, instance, nullptr);
        uint32_t active[2] = {1, 0};
        session.Call(kOpcodeSetActive, 0, instance, active);
        KvBlockRecord block {};
        block.frames = kBlock;
        block.channels = channels;
        block.transport = &transport;
        if (session.Call(kOpcodeProcessBlock, 0, instance, &block) != kPluginOk)
            return figure;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figure.megabytesPerInstance = (PeakRssBytes() - before) / kInstances / 1e6;
    figure.secondsPerInstance = seconds / kInstances;
    figure.ok = true;
    for (void* instance : instances)
        session.Call(kOpcodeDestroy, 0, instance, nullptr);
    return figure;
}

// A fresh process per measurement, so no rate inherits another's heap.
Figure MeasureInChild(float sampleRate)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        close(fds[0]);
        const Figure figure = Measure(sampleRate);
        const ssize_t written = write(fds[1], &figure, sizeof figure);
        _exit(written == ssize_t(sizeof figure) ? 0 : 1);
    }
    close(fds[1]);
    Figure figure;
    if (read(fds[0], &figure, sizeof figure) != ssize_t(sizeof figure))
        figure = {};
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return figure;
}

void PeakResidentSetPerInstance(benchmark::State& state)
{
    const int64_t rate = state.range(0);
    for (auto _ : state) {
        const Figure figure = MeasureInChild(float(rate));
        if (!figure.ok) {
            state.SkipWithError("the library refused an instance");
            break;
        }
        state.SetIterationTime(figure.secondsPerInstance);
        state.counters["MB_per_instance"] = figure.megabytesPerInstance;
        gFigures[rate] = figure;
    }
}

void PrintSummary(const Bench::MedianReporter&)
{
    std::printf("\nPeak resident set per instance, %d instances in a fresh process, no sample\n", kInstances);
    for (const auto& [rate, figure] : gFigures) {
        const char* goal = rate == 44100 ? "goal <= 40 MB" : rate == 192000 ? "goal <= 80 MB" : "figure only";
        std::printf("%-40s %10.1f MB  (%s)\n", ("instance at " + std::to_string(rate) + " Hz").c_str(),
                    figure.megabytesPerInstance, goal);
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int64_t rate : {44100, 96000, 192000, 384000})
        benchmark::RegisterBenchmark("PeakResidentSetPerInstance", PeakResidentSetPerInstance)
            ->Arg(rate)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
