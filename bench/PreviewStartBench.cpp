// A sample browser's preview start (the whole file read and made into a playable sample) of a
// 10 s stereo 24-bit WAV, beside libsndfile reading the same file to float in one go.

#include "vesk/synth/pools/Sample.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// 441,000 frames; buffers hold a float per channel, so 882,000.
constexpr sf_count_t kFrames = sf_count_t {10} * kRate;

const std::string& TestFile()
{
    // A function-local static runs the lambda once, on the first call, so both benchmarks read the
    // same file.
    static const std::string path = [] {
        // An unset or empty TMPDIR falls back to /tmp.
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/vesk-preview-bench-" + std::to_string(::getpid()) +
                        ".wav";
        SF_INFO info {};
        info.samplerate = kRate;
        info.channels = kChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        SNDFILE* file = sf_open(p.c_str(), SFM_WRITE, &info);
        // The fixed seed writes the same noise in each run, which keeps timings comparable.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.9f, 0.9f);
        std::vector<float> all(static_cast<std::size_t>(kFrames) * kChannels);
        for (float& s : all)
            s = noise(random);
        sf_writef_float(file, all.data(), kFrames);
        sf_close(file);
        std::atexit([] { std::remove(TestFile().c_str()); });
        return p;
    }();
    return path;
}

void PreviewStart(benchmark::State& state)
{
    // Asking for the path here writes the file, if it is not there yet, before timing begins.
    const String path(TestFile().c_str());
    for (auto _ : state) {
        const auto sample = DSP::Vesk::Sample::SampleFromFile(path, float(kRate), float(kRate), 4.0);
        // A null or invalid sample ends the benchmark with an error, so a failed load is not
        // reported as a fast one.
        if (!sample || !sample->IsValid()) {
            state.SkipWithError("the preview did not load");
            return;
        }
        benchmark::DoNotOptimize(sample.get());
    }
}
BENCHMARK(PreviewStart)->Unit(benchmark::kMillisecond);

void PeerRead(benchmark::State& state)
{
    // The buffer is allocated once, so the loop times only opening, reading, converting to float
    // and closing.
    std::vector<float> out(static_cast<std::size_t>(kFrames) * kChannels);
    for (auto _ : state) {
        SF_INFO info {};
        SNDFILE* file = sf_open(TestFile().c_str(), SFM_READ, &info);
        // The count is in frames, not single samples; libsndfile fills both interleaved channels
        // for each.
        sf_readf_float(file, out.data(), kFrames);
        sf_close(file);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PeerRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
