// The waveform display's overview of 10 minutes of stereo at 44.1 kHz, 1080
// columns by 512 rows, from nothing (no block peaks yet): read, peaks, columns
// and drawing, one thread. Beside it the least any overview costs, one bare
// min/max pass over the same planar samples. Goal: under 20 ms.

#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/WaveformCalculator.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kFrames = 10 * 60 * 44100;
constexpr int kWidth = 1080;
constexpr int kHeight = 512;

// The channel pointers aim into the two vectors' own storage. Moving a Clip keeps them valid,
// because the storage moves along; a copy would still point into the original.
struct Clip {
    std::vector<float> left, right;
    const float* channels[2];
};

const Clip& TenMinutes()
{
    static const Clip clip = [] {
        Clip c;
        c.left.resize(kFrames);
        c.right.resize(kFrames);
        uint32_t x = 1;
        for (uint32_t i = 0; i < kFrames; ++i) {
            // Unsigned arithmetic wraps modulo 2^32 by definition, so the clip is the same in each
            // run.
            x = x * 1664525u + 1013904223u;
            // The upper 24 bits, which a float holds exactly, divided by 2^24 and shifted to lie
            // around zero: 0 gives -0.5 and 16777215 just under 0.5.
            const float noise = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
            // The remainder keeps the sine's argument below 1000, where a float still resolves it
            // finely; i itself runs past 26 million. The sum stays within ±0.6, inside the
            // amplitude limits of ±1.
            c.left[i] = 0.5f * std::sin(0.01f * static_cast<float>(i % 100000)) + 0.2f * noise;
            c.right[i] = -c.left[i] * 0.7f;
        }
        c.channels[0] = c.left.data();
        c.channels[1] = c.right.data();
        return c;
    }();
    return clip;
}

void BM_WaveformOverviewFromNothing(benchmark::State& state)
{
    const Clip& clip = TenMinutes();
    auto source = std::make_shared<UI::AudioDisplayMemorySource>("Ten Minutes", 44100.0f, 2, kFrames, clip.channels, 0,
                                                                 kFrames);
    UI::AudioScaleInfo snapshot;
    snapshot.lanes = 2;
    snapshot.length = kFrames;
    // The range includes its last frame, hence one less than the length.
    snapshot.visible = {0, kFrames - 1};
    snapshot.ampLimits = {-1.0f, 1.0f};
    snapshot.ampVisible = {-1.0f, 1.0f};
    const UI::WaveformSettings settings;
    auto picture = UI::DIBits::Create(kWidth, kHeight, 0, true);
    for (auto _ : state) {
        // A new calculator per iteration, so none starts with what the one before it worked out.
        // The source, settings and picture are made outside the timing and outlive it.
        UI::WaveformCalculator calculator(source, &settings, false);
        value_range<unsigned long long> data, draw;
        // The order matters: UpdateScales fills both ranges from the snapshot, SetRanges hands
        // them on, and Calculate then works on the picture.
        calculator.UpdateScales(snapshot, &data, &draw, picture);
        calculator.SetRanges(data, draw);
        benchmark::DoNotOptimize(calculator.Calculate(picture));
        benchmark::DoNotOptimize(picture->Pixels());
    }
}

// Plain loops the compiler vectorises: what reading every sample once costs here.
void BM_BareMinMaxPass(benchmark::State& state)
{
    const Clip& clip = TenMinutes();
    for (auto _ : state) {
        float low[2], high[2];
        for (int c = 0; c < 2; ++c) {
            const float* s = clip.channels[c];
            // Eight separate running lows and highs, so no lane waits for another and the inner
            // loop can become vector instructions.
            float lo[8], hi[8];
            // Starting from a real sample keeps the result within the clip's values, with no
            // special start value needed.
            std::fill_n(lo, 8, s[0]);
            std::fill_n(hi, 8, s[0]);
            // Reads whole groups of eight. 26,460,000 frames make exactly 3,307,500 groups; a
            // length that is not a multiple of eight would leave up to seven samples unread.
            for (uint32_t i = 0; i + 8 <= kFrames; i += 8)
                for (int k = 0; k < 8; ++k) {
                    lo[k] = s[i + k] < lo[k] ? s[i + k] : lo[k];
                    hi[k] = s[i + k] > hi[k] ? s[i + k] : hi[k];
                }
            low[c] = *std::min_element(lo, lo + 8);
            high[c] = *std::max_element(hi, hi + 8);
        }
        benchmark::DoNotOptimize(low);
        benchmark::DoNotOptimize(high);
    }
}

// The source's interleaved read of every frame in the calculator's chunks, alone.
void BM_InterleavedRead(benchmark::State& state)
{
    const Clip& clip = TenMinutes();
    UI::AudioDisplayMemorySource source("Ten Minutes", 44100.0f, 2, kFrames, clip.channels, 0, kFrames);
    std::vector<float> chunk(32768 * 2);
    for (auto _ : state) {
        // The reads below pass no position, so the source has to be put back to the start for each
        // pass.
        source.SetPosition(0);
        // 807 full chunks cover 26,443,776 frames, and the last read takes the remaining 16,224.
        for (uint32_t done = 0; done < kFrames; done += 32768)
            source.ReadInterleaved(std::min<uint32_t>(32768, kFrames - done), chunk.data());
        benchmark::DoNotOptimize(chunk.data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The names registered here are the keys for the Median calls below; change one and its lookup
    // must change too.
    Bench::RegisterMedianOfFive("BM_WaveformOverviewFromNothing", BM_WaveformOverviewFromNothing, {});
    Bench::RegisterMedianOfFive("BM_BareMinMaxPass", BM_BareMinMaxPass, {});
    Bench::RegisterMedianOfFive("BM_InterleavedRead", BM_InterleavedRead, {});
    Bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Medians can be read once the run above has filled the reporter. They are divided by 1e3 for
    // printing in milliseconds, so they are taken as microseconds.
    const double overview = reporter.Median("BM_WaveformOverviewFromNothing", "");
    const double bare = reporter.Median("BM_BareMinMaxPass", "");
    std::printf("\n1080 x 512 overview of 10 min stereo from nothing, median CPU time\n");
    std::printf("%-36s %9.2f ms  (goal < 20 ms)\n", "waveform calculator", overview / 1e3);
    std::printf("%-36s %9.2f ms\n", "bare min/max pass", bare / 1e3);
    std::printf("%-36s %9.2f ms\n", "the source's interleaved read alone",
                reporter.Median("BM_InterleavedRead", "") / 1e3);
    benchmark::Shutdown();
    return 0;
}
