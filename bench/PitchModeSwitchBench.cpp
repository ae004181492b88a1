// A pool's pitch mode switched into the time-stretch ("Vennic RT") while eight notes are held:
// through the plug-in library's entry point, the mode set on the audio side (opcode 15, index 0)
// between two blocks as a host's automation lane sets it, live (the offline flag clear, blocks
// paced to real time, so the library's own UI thread builds what the stretch plays with) in host
// blocks of 32 and 64 frames at 44.1 kHz. Per block size: the worst block's thread CPU time in
// the second before the switch (resampling), in the two seconds after it (the switch, its
// cross-fade and the first stretched blocks) and its wall time, beside the block's own length.
// The mean block of the last second, against the mean before the switch, shows that the
// stretch took over. Counters for a table: worst_before_ms, worst_after_ms, worst_after_wall_ms,
// mean_before_ms, mean_last_ms, deadline_ms.

#include "Parameters.h"
#include "SampleFile.h"
#include "Scene.h"
#include "Session.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr double kRate = 44100.0;
constexpr double kBeforeSeconds = 1.0;
constexpr double kAfterSeconds = 2.0;
constexpr uint32_t kChord[] = {48, 50, 52, 53, 55, 57, 59, 60};

double ThreadMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return 1e3 * double(ts.tv_sec) + 1e-6 * double(ts.tv_nsec);
}

int32_t Host(int32_t /*magic*/, uint32_t opcode, uint32_t /*index*/, void* /*reference*/, void* args)
{
    if (opcode == kHostStart && args != nullptr)
        std::memset(args, 0, 12);
    return 0;
}

bool gSampleMade = false;

// Eight seconds of two steady partials: every held note sounds to the end.
const std::string& SamplePath()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() /
                          ("vesk-mode-switch-bench-" + std::to_string(::getpid()) + ".wav");
        std::vector<float> frames;
        for (int i = 0; i < int(8 * kRate); ++i) {
            const double t = i / kRate, w = 2.0 * std::numbers::pi;
            const float x = float(0.2 * std::sin(w * 220.0 * t) + 0.1 * std::sin(w * 660.0 * t));
            frames.push_back(x);
            frames.push_back(x);
        }
        std::string error;
        if (!PluginHost::WriteWav(file.string(), frames, 2, int(kRate), error))
            std::fprintf(stderr, "%s\n", error.c_str());
        gSampleMade = true;
        return file.string();
    }();
    return path;
}

struct Worst {
    double before = 0.0, after = 0.0, afterWall = 0.0;
    double meanBefore = 0.0, meanLast = 0.0;
    double afterAtMs = 0.0; // when the worst block after the switch came, after it
};

bool Run(uint32_t block, Worst& worst, std::string& error)
{
    PluginHost::Session session;
    if (!session.Load(KV_PLUGIN_LIBRARY, error))
        return false;
    void* instance = nullptr;
    KvCreationRecord create = PluginHost::MakeCreationRecord(&Host, nullptr, "vesk-bench", 0, &instance, float(kRate));
    if (session.Call(kOpcodeCreate, 0, nullptr, &create) != kPluginOk || instance == nullptr) {
        error = "the library refused the instance";
        return false;
    }
    PluginHost::Scene scene;
    scene.samplePath = SamplePath();
    std::vector<uint8_t> chunk;
    bool confirmed = false;
    std::vector<PluginHost::ParameterInfo> parameters;
    PluginHost::ParameterValue stretch;
    if (!PluginHost::BringInScene(session.GetEntry(), instance, scene, chunk, confirmed, error) ||
        !PluginHost::ReadElementParameters(session.GetEntry(), instance, parameters) ||
        !PluginHost::ResolveParameter(parameters, "Vesk Pool0_Pitch_Mode=Vennic RT", stretch, error)) {
        session.Call(kOpcodeDestroy, 0, instance, nullptr);
        return false;
    }
    session.Call(kOpcodeStart, 0, instance, nullptr);
    uint32_t active[2] = {1, 0};
    session.Call(kOpcodeSetActive, 0, instance, active);

    std::vector<float> left(block), right(block);
    float* channels[2] = {left.data(), right.data()};
    KvTransport transport {};
    transport.playState = 2;
    transport.positionValid = 1;
    std::vector<uint32_t> words, offsets;
    for (const uint32_t note : kChord) {
        words.push_back(0x90u << 24 | note << 16 | 100u << 8);
        offsets.push_back(0);
    }
    const uint64_t switchFrame = uint64_t(kBeforeSeconds * kRate);
    const uint64_t endFrame = switchFrame + uint64_t(kAfterSeconds * kRate);
    const uint64_t lastFrom = endFrame - uint64_t(kRate);
    double sumBefore = 0.0, sumLast = 0.0;
    int countBefore = 0, countLast = 0;
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t frame = 0; frame < endFrame; frame += block) {
        // Live: each block no sooner than its time.
        std::this_thread::sleep_until(start + std::chrono::duration<double>(double(frame) / kRate));
        if (frame == 0) {
            KvMIDIRecord midi {uint32_t(words.size()), 0, words.data(), offsets.data()};
            session.Call(kOpcodeQueueMIDI, 0, instance, &midi);
        }
        const bool after = frame >= switchFrame;
        if (frame < switchFrame + block && after) {
            KvParameterValue record {stretch.index, stretch.value};
            session.Call(kOpcodeSetElementParameter, 0, instance, &record);
        }
        transport.position = double(frame);
        KvBlockRecord record {};
        record.frames = block;
        record.channels = channels;
        record.transport = &transport;
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = ThreadMs();
        session.Call(kOpcodeProcessBlock, 0, instance, &record);
        const double cpu = ThreadMs() - cpu0;
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
        benchmark::DoNotOptimize(left.data());
        // The first tenth of a second is the notes' start, not the resampling's steady cost.
        if (after) {
            if (cpu > worst.after)
                worst.afterAtMs = 1000.0 * double(frame - switchFrame) / kRate;
            worst.after = std::max(worst.after, cpu);
            worst.afterWall = std::max(worst.afterWall, wall);
        } else if (double(frame) >= 0.1 * kRate) {
            worst.before = std::max(worst.before, cpu);
            sumBefore += cpu;
            ++countBefore;
        }
        if (frame >= lastFrom) {
            sumLast += cpu;
            ++countLast;
        }
    }
    worst.meanBefore = countBefore > 0 ? sumBefore / countBefore : 0.0;
    worst.meanLast = countLast > 0 ? sumLast / countLast : 0.0;
    session.Call(kOpcodeDestroy, 0, instance, nullptr);
    return true;
}

void SwitchIntoStretch(benchmark::State& state)
{
    const auto block = uint32_t(state.range(0));
    Worst worst;
    for (auto _ : state) {
        std::string error;
        if (!Run(block, worst, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    const double deadline = 1000.0 * block / kRate;
    state.counters["worst_before_ms"] = worst.before;
    state.counters["worst_after_ms"] = worst.after;
    state.counters["worst_after_wall_ms"] = worst.afterWall;
    state.counters["worst_after_at_ms"] = worst.afterAtMs;
    state.counters["mean_before_ms"] = worst.meanBefore;
    state.counters["mean_last_ms"] = worst.meanLast;
    state.counters["deadline_ms"] = deadline;
    std::printf(
        "block %4u  worst before %.3f ms  worst after the switch %.3f ms (wall %.3f ms, %.0f ms after it)  mean "
        "before %.3f ms, last second %.3f ms  block length %.3f ms\n",
        block, worst.before, worst.after, worst.afterWall, worst.afterAtMs, worst.meanBefore, worst.meanLast, deadline);
}

BENCHMARK(SwitchIntoStretch)->Arg(32)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

struct RemoveSample {
    ~RemoveSample()
    {
        std::error_code ignored;
        if (gSampleMade)
            std::filesystem::remove(SamplePath(), ignored);
    }
} gRemoveSample;

} // namespace

BENCHMARK_MAIN();
