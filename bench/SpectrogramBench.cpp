// The spectrogram calculator, wall-clock times (its task queue may use more
// threads): 10 s of stereo at 2048 points and hop 512 into a finished 1080 x 512
// picture through the updater (goal under 30 ms) beside a bare FFTW double STFT
// with |X|^2 and a logarithm per bin; a full redraw of that picture from the
// column cache (goal under 4 ms) beside a bare table-lookup fill; and the longest
// UI-thread call (UpdateScales, Resize, RemoveJob) while a minute computes on the
// worker (goal under 1 ms).

#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/SpectrogramCalculator.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Drives the calculator through AudioUpdater in three ways: a whole picture, a redraw after a
// colour change, and calls made while a background job computes. The benchmarks share the audio
// and view of Stereo and the fixed resolution of Settings. A job is added, then enabled, and
// removed at the end; the last argument of AddJob is true just for the background case. The two
// peers use plain arrays and no updater, and so show the cost of the bare arithmetic.
constexpr float kRate = 44100.0f;
constexpr int kWidth = 1080;
constexpr int kHeight = 512;

// A slowly rising tone with a little noise. The phase 0.05 i + 1e-8 i^2 climbs from about 351 Hz
// to 413 Hz over 10 s. The generator relies on unsigned wrap-around, and reading x as signed
// spreads the noise over about -0.01 to 0.01. A seed fixes the noise, so runs repeat exactly while
// the two channels differ.
std::vector<float> Signal(size_t n, uint32_t seed)
{
    std::vector<float> v(n);
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        v[i] = 0.5f * std::sin(0.05f * float(i) + 1e-6f * float(i) * float(i) / 100.0f) +
               0.01f * float(int32_t(x)) / 2147483648.0f;
    }
    return v;
}

// Audio and the scales to show it with. The member order matters: right takes its length from
// left, so left has to be initialised first.
struct Stereo {
    explicit Stereo(double seconds) : left(Signal(size_t(seconds * kRate), 1)), right(Signal(left.size(), 2))
    {
        const float* channels[] = {left.data(), right.data()};
        source = std::make_shared<UI::AudioDisplayMemorySource>("bench", kRate, 2, uint32_t(left.size()), channels, 0,
                                                                0);
        snapshot.lanes = 2;
        snapshot.length = left.size();
        // The last visible sample is inclusive: 10 s gives 441000 samples, shown as 0 to 440999.
        snapshot.visible = {0, left.size() - 1};
        snapshot.freqType = UI::FreqScale::kLog;
        snapshot.freqLimits = {0.0f, kRate / 2};
        // The visible range starts at 20 Hz, not at the lower limit of 0, because a logarithmic
        // axis cannot reach zero.
        snapshot.freqVisible = {20.0f, kRate / 2};
    }
    std::vector<float> left, right;
    std::shared_ptr<UI::AudioDisplayMemorySource> source;
    UI::AudioScaleInfo snapshot;
};

UI::SpectrogramSettings Settings()
{
    UI::SpectrogramSettings s;
    // The presence of the variable counts, not its value: even NEAREST=0 turns interpolation off.
    if (std::getenv("NEAREST"))
        s.interpolate = 0;
    s.autoResolution = 0;
    s.fftSizeIndex = 6; // 2048
    s.overlapIndex = 2; // hop 512
    return s;
}

void BM_SpectrogramPicture(benchmark::State& state)
{
    Stereo audio(10.0);
    for (auto _ : state) {
        // Updater and calculator are new in each pass, so no columns from the pass before can be
        // reused. Their construction and the removal are part of the measured time.
        UI::AudioUpdater updater;
        auto calculator = std::make_shared<UI::SpectrogramCalculator>(audio.source, Settings(), false);
        // A foreground job computes as it is enabled.
        auto picture = updater.AddJob(calculator, kWidth, kHeight, audio.snapshot, false);
        updater.SetEnabled(calculator.get(), true);
        benchmark::DoNotOptimize(picture->Pixels());
        updater.RemoveJob(calculator.get());
    }
    state.SetLabel("goal: under 30 ms");
}
BENCHMARK(BM_SpectrogramPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The multi-resolution (1) and adaptively sparse (2) pictures of the same 10 s
// at 8192 points and hop 256, so that the cost of the sparse weights shows.
void BM_SpectrogramPictureByAlgorithm(benchmark::State& state)
{
    Stereo audio(10.0);
    UI::SpectrogramSettings settings = Settings();
    // The one field that departs from Settings(), so the two runs differ in the algorithm alone.
    settings.algorithm = int(state.range(0));
    for (auto _ : state) {
        UI::AudioUpdater updater;
        auto calculator = std::make_shared<UI::SpectrogramCalculator>(audio.source, settings, false);
        auto picture = updater.AddJob(calculator, kWidth, kHeight, audio.snapshot, false);
        updater.SetEnabled(calculator.get(), true);
        benchmark::DoNotOptimize(picture->Pixels());
        updater.RemoveJob(calculator.get());
    }
    state.SetLabel("no goal: sparse beside multi-resolution");
}
BENCHMARK(BM_SpectrogramPictureByAlgorithm)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FFTWDoubleStft(benchmark::State& state)
{
    Stereo audio(10.0);
    const int n = 2048, hop = 512;
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    // Planned once, outside the timing. The plan is tied to these two buffers, so each column has
    // to be copied into in before it is executed.
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    std::vector<double> window(n);
    for (int i = 0; i < n; ++i)
        window[size_t(i)] = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
    std::vector<float> column(n / 2 + 1);
    const int64_t length = int64_t(audio.left.size());
    for (auto _ : state) {
        for (const std::vector<float>* channel : {&audio.left, &audio.right})
            for (int64_t c = 0; c * hop < length + hop; ++c) {
                for (int i = 0; i < n; ++i) {
                    // Signed, because the first column starts at -1024; positions outside the
                    // audio read as zero.
                    const int64_t at = c * hop - n / 2 + i;
                    in[i] = at >= 0 && at < length ? (*channel)[size_t(at)] * window[size_t(i)] : 0.0;
                }
                fftw_execute(plan);
                for (int j = 0; j <= n / 2; ++j)
                    column[size_t(j)] = float(std::log(out[j][0] * out[j][0] + out[j][1] * out[j][1] + 1e-30));
                benchmark::DoNotOptimize(column.data());
            }
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    state.SetLabel("peer");
}
BENCHMARK(BM_FFTWDoubleStft)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpectrogramRedrawFromCache(benchmark::State& state)
{
    Stereo audio(10.0);
    UI::AudioUpdater updater;
    auto calculator = std::make_shared<UI::SpectrogramCalculator>(audio.source, Settings(), false);
    auto picture = updater.AddJob(calculator, kWidth, kHeight, audio.snapshot, false);
    // Computes the picture once before the timing starts, which fills the cache the loop draws
    // from.
    updater.SetEnabled(calculator.get(), true);
    UI::SpectrogramSettings s = Settings();
    std::vector<uint8_t> bytes(sizeof s);
    for (auto _ : state) {
        // A colour map change redraws from the cache and computes nothing.
        s.colourMap = s.colourMap == 1 ? 2 : 1;
        std::memcpy(bytes.data(), &s, sizeof s);
        updater.SetSettings(calculator.get(), bytes.size(), bytes.data());
        benchmark::DoNotOptimize(picture->Pixels());
    }
    updater.RemoveJob(calculator.get());
    state.SetLabel("goal: under 4 ms");
}
BENCHMARK(BM_SpectrogramRedrawFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookupFill(benchmark::State& state)
{
    std::vector<uint8_t> cells(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = uint8_t(i * 2654435761u >> 24) % 255;
    uint32_t table[255];
    for (int i = 0; i < 255; ++i)
        table[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
    std::vector<uint32_t> picture(cells.size());
    for (auto _ : state) {
        for (size_t i = 0; i < cells.size(); ++i)
            picture[i] = table[cells[i]];
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetLabel("peer");
}
BENCHMARK(BM_LookupFill)->Unit(benchmark::kMillisecond)->UseRealTime();

// The slowest of the UI thread's calls while a minute of stereo computes.
void BM_LongestUICallWhileComputing(benchmark::State& state)
{
    Stereo audio(60.0);
    // Declared outside the loop, so the maxima run over all iterations. The slots are
    // UpdateScales, Resize and RemoveJob, in the order of the counters below.
    double longest[3] = {};
    for (auto _ : state) {
        UI::AudioUpdater updater;
        auto calculator = std::make_shared<UI::SpectrogramCalculator>(audio.source, Settings(), false);
        updater.AddJob(calculator, kWidth, kHeight, audio.snapshot, true);
        updater.SetEnabled(calculator.get(), true);
        auto timed = [&](int which, auto call) {
            const auto start = std::chrono::steady_clock::now();
            call();
            longest[which] = std::max(
                longest[which],
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        };
        UI::AudioScaleInfo zoomed = audio.snapshot;
        for (int i = 0; i < 20; ++i) {
            // A window of about half the audio that moves on by 1000 samples a step, from 0 to
            // 1322999 up to 19000 to 1341999, so each call brings new scales.
            zoomed.visible = {uint64_t(i) * 1000, audio.snapshot.visible.last / 2 + uint64_t(i) * 1000};
            timed(0, [&] { updater.UpdateScales(calculator.get(), zoomed); });
            timed(1, [&] { updater.Resize(calculator.get(), kWidth - i, kHeight); });
            // Spreads the calls over at least 40 ms of the worker's computing. The sleeps are in
            // the benchmark's own time, so the counters are the figures to read.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        timed(2, [&] { updater.RemoveJob(calculator.get()); });
    }
    state.counters["UpdateScales_ms"] = longest[0];
    state.counters["Resize_ms"] = longest[1];
    state.counters["RemoveJob_ms"] = longest[2];
    state.SetLabel("goal: longest under 1 ms");
}
BENCHMARK(BM_LongestUICallWhileComputing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
