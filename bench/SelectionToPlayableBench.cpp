// Selection to playable: the wall time from handing a pool's new selection to the
// extraction thread until the UI's tick collects the built sample, for 10 s and 60 s
// stereo clips at 44.1 kHz through a four-span lasso (reduced-quality analysis rate,
// stretch factor 4), beside a bare FFTW3f STFT of the same frames (N 2048, hop 256,
// both channels), the extractor bench's peer. The tick is polled every 0.1 ms here,
// so the 10 ms timer of the editor is not in the figure.

#include "vesk/controllers/ExtractionThread.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/selection/Region.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/FileType.h"

#include "kvbase/util/OperationStatus.h"

#include "support/BareFftwStft.h"
#include "support/FourSpanLasso.h"
#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Measures how long a background thread takes to turn a selection into a built sample, and
// compares that with a plain STFT of the same signal. A Scene per clip length holds the signal,
// its WAV file, the clip opened from it and the region; it is made on first use and shared by both
// benchmarks. The latency runs collect wall times in a static map, from which the summary takes
// its medians, while the STFT medians come from the reporter.
constexpr uint32_t kRate = 44100;
constexpr int kN = 2048;
constexpr int kHop = 256;

using Signal = std::vector<std::vector<float>>;

// Two sines of about 260 and 3,720 Hz with a peak of at most 0.5. The first is shifted by one
// radian in the second channel, so the channels differ.
Signal Input(size_t frames)
{
    Signal s(2, std::vector<float>(frames));
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < frames; ++i)
            s[c][i] = float(0.3 * std::sin(0.0371 * double(i) + double(c)) + 0.2 * std::sin(0.53 * double(i)));
    return s;
}

// Appends the low bytes of v, least significant first, as WAV requires: 44100 in 4 bytes gives 44
// AC 00 00 in hex. At most 4 bytes may be asked for, since v has 32 bits.
void Put(std::string& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}

// A 32-bit float stereo WAV of the signal, in the temporary folder, removed at exit.
std::string WriteWav(const Signal& x, size_t seconds)
{
    // The process id and the length in the name keep parallel runs and the two clips apart.
    const auto path = std::filesystem::temp_directory_path() /
                      ("selection-to-playable-" + std::to_string(::getpid()) + "-" + std::to_string(seconds) + ".wav");
    const uint32_t frames = uint32_t(x[0].size());
    std::string b = "RIFF";
    // The size field counts what follows it: 36 bytes of remaining header plus 8 bytes per frame
    // (two channels of 4). For 10 s that is 441,000 x 8 + 36 = 3,528,036.
    Put(b, 36 + frames * 8, 4);
    b += "WAVEfmt ";
    Put(b, 16, 4);
    // Format tag 3 is IEEE float; then come 2 channels, the rate, the bytes per second, 8 bytes
    // per frame and 32 bits per sample.
    Put(b, 3, 2);
    Put(b, 2, 2);
    Put(b, kRate, 4);
    Put(b, kRate * 8, 4);
    Put(b, 8, 2);
    Put(b, 32, 2);
    b += "data";
    Put(b, frames * 8, 4);
    b.reserve(b.size() + size_t(frames) * 8);
    for (uint32_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < 2; ++c) {
            uint32_t bits;
            std::memcpy(&bits, &x[c][i], 4);
            Put(b, bits, 4);
        }
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(path, std::ios::binary) << b;
    return path.string();
}

// Ties the WAV file to the clip opened from it: the file stays on disk for as long as the scene
// exists.
struct Scene {
    Signal signal;
    std::string path;
    std::shared_ptr<Velmar::Clip> clip;
    std::shared_ptr<const DSP::Region> region;
    ~Scene() { std::filesystem::remove(path); }
};

Scene& SceneOf(size_t seconds)
{
    static std::map<size_t, std::unique_ptr<Scene>> scenes;
    // A reference to the map's own slot, so filling it below also stores it; a later call with the
    // same length finds it set.
    auto& scene = scenes[seconds];
    if (!scene) {
        scene = std::make_unique<Scene>();
        scene->signal = Input(seconds * kRate);
        scene->path = WriteWav(scene->signal, seconds);
        Util::OperationStatus status(String("Creating Velmar clip"));
        Velmar::Clip::Options options;
        options.status = &status;
        options.path = String(scene->path.c_str());
        options.fileType = Velmar::Decode::Wav;
        options.makeTempFile = false;
        scene->clip = std::make_shared<Velmar::Clip>(options);
        // A null clip is the sign of failure that SelectionToPlayable checks for; the signal
        // remains usable for the STFT.
        if (status.failed)
            scene->clip.reset();
        scene->region = Bench::FourSpanLasso(double(seconds * kRate), kRate);
    }
    return *scene;
}

// Outlives the single runs, because each repetition calls the benchmark function anew and adds its
// one value in milliseconds.
std::map<size_t, std::vector<double>>& Latencies()
{
    static std::map<size_t, std::vector<double>> latencies;
    return latencies;
}

void SelectionToPlayable(benchmark::State& state)
{
    const size_t seconds = size_t(state.range(0));
    Scene& scene = SceneOf(seconds);
    if (!scene.clip) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    // Created outside the loop, so starting the thread is not measured.
    UI::ExtractionThread thread;
    for (auto _ : state) {
        // Each pass gets a new job with an empty sample, as the build fills it in; the clock
        // starts once the job is complete.
        auto job = std::make_shared<UI::ExtractionThreadData>();
        job->clip = scene.clip;
        job->region = scene.region;
        job->sample = std::make_shared<DSP::Vesk::Sample>();
        job->sampleRate = float(kRate);
        job->analysisRate = UI::AnalysisRate(float(kRate), true);
        job->stretchFactor = 4.0;
        const auto start = std::chrono::steady_clock::now();
        thread.Request(job);
        std::shared_ptr<UI::ExtractionThreadData> result;
        // Ends with a result or when nothing is outstanding any more, so a request that yields
        // nothing cannot keep the loop waiting forever.
        while (!(result = thread.Poll()) && thread.IsOutstanding())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!result || !result->sample->IsValid()) {
            state.SkipWithError("the build gave no sample");
            return;
        }
        // Takes seconds, while the map below keeps milliseconds; a failed build has returned
        // before either is recorded.
        state.SetIterationTime(elapsed);
        Latencies()[seconds].push_back(elapsed * 1e3);
    }
}

void BareStft(benchmark::State& state)
{
    const size_t seconds = size_t(state.range(0));
    const Signal& x = SceneOf(seconds).signal;
    Bench::BareFftwStft stft(kN, kHop);
    // One window longer than the input, and reused between passes so that allocation stays out of
    // the time.
    Signal y(2, std::vector<float>(x[0].size() + kN));
    for (auto _ : state) {
        for (size_t c = 0; c < 2; ++c)
            stft.Run(x[c], y[c]);
        benchmark::DoNotOptimize(y[0].data());
        benchmark::ClobberMemory();
    }
}

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nSelection to playable, stereo at 44.1 kHz, four-span lasso (median ms)\n");
    std::printf("%8s %14s %12s %10s\n", "clip", "to playable", "bare STFT", "ratio");
    for (const size_t seconds : {size_t(10), size_t(60)}) {
        // A length that was filtered out gets an empty list here, and its zero median skips the
        // row.
        const double ours = Bench::MedianReporter::MedianOf(Latencies()[seconds]);
        const double bare = r.Median("BareStft", std::to_string(seconds));
        if (ours == 0 || bare == 0)
            continue; // filtered out
        std::printf("%6zu s %14.1f %12.1f %10.2f\n", seconds, ours, bare, ours / bare);
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const int64_t seconds : {10, 60}) {
        // One iteration in five repetitions gives five latencies per length. Manual time is needed
        // because the build runs on another thread, whose work the CPU time of the benchmark
        // thread would miss; the STFT below runs on the calling thread and does without it.
        benchmark::RegisterBenchmark("SelectionToPlayable", SelectionToPlayable)
            ->Arg(seconds)
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BareStft", BareStft)
            ->Arg(seconds)
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    }
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
