// One snap of a dragged loop point at 44.1 kHz (20 pixels spanning more than the 100 ms search
// half-width), beside the reads of the two windows it makes.
#include "vesk/sampleeditor/LoopSnap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

struct Sample {
    // Ten seconds of interleaved stereo, 441,000 frames in 882,000 floats. The 100 Hz sine repeats
    // after 441 frames.
    Sample() : frames(size_t(kRate) * 10 * 2)
    {
        for (size_t i = 0; i < frames.size() / 2; ++i)
            frames[2 * i] = frames[2 * i + 1] = float(std::sin(2.0 * M_PI * 100.0 * double(i) / kRate));
        source.channels = 2;
        source.sampleRate = kRate;
        source.length = frames.size() / 2;
        // The callback holds this object's address, so a Sample must stay where it was built. It
        // counts in frames, checks no bounds, and needs room for 2 * n floats.
        source.read = [this](uint64_t start, uint32_t n, float* destination) {
            std::memcpy(destination, frames.data() + start * 2, size_t(n) * 2 * sizeof(float));
            return true;
        };
    }
    std::vector<float> frames;
    UI::LoopSnapSource source;
};

void BM_LoopSnap(benchmark::State& state)
{
    Sample sample;
    int64_t pointer = 200000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(UI::SnapLoopPoint(sample.source, pointer, 100000, true, 1000000));
        // The step of 37 frames is no divisor of the 441-frame period, so successive snaps start
        // at different phases of the wave.
        pointer += 37;
    }
}
BENCHMARK(BM_LoopSnap)->Unit(benchmark::kMicrosecond);

void BM_WindowReads(benchmark::State& state)
{
    Sample sample;
    // 4410 frames of search plus 441 more give g = 4851, so each window is 9703 frames long. The
    // starts, 195149 and 95149, stay inside the sample.
    const int64_t g = int64_t(kRate * 0.1) + std::llround(kRate * 0.01);
    std::vector<float> window(size_t(2 * g + 1) * 2);
    for (auto _ : state) {
        sample.source.read(uint64_t(200000 - g), uint32_t(2 * g + 1), window.data());
        sample.source.read(uint64_t(100000 - g), uint32_t(2 * g + 1), window.data());
        benchmark::DoNotOptimize(window.data());
    }
}
BENCHMARK(BM_WindowReads)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
