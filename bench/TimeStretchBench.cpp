// The two-band time-stretch engine beside the peer stretcher's real-time mode (its
// faster R2 and finer R3 engines) on the same generated stereo signal (tones, clicks,
// noise bursts) at 44.1 kHz, at ratios 0.5, 1, 1.5 and 2, fed in 32-frame calls.
// Prints per engine and ratio the mean CPU per output sample and channel, the worst
// single call (the first, priming call apart for ours), the latency, and our figures
// as ratios of the peer's. Then eight "Vennic RT" players of one looping pool whose
// notes start in one 32-frame block: the worst block of the notes' first second, the
// first one included, beside the peer's finer engine's worst call. Counters for a
// table: worst_call_ms of every run (Ours and Peer: the first call apart; NoteStarts:
// the first included) and first_call_ms of NoteStarts.

#include "vesk/synth/SynthData.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/synth/voices/SamplerGen.h"
#include "vesk/synth/voices/TarshPlusData.h"
#include "vesk/timestretch/SimpleTimer.h"
#include "vesk/timestretch/TarshResampler.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/FileType.h"

#include "kvbase/util/OperationStatus.h"

#include "support/FluidSynthPeer.h"
#include "support/LoopWav.h"
#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 32;
// The time one block lasts when played: 1000 * 32 / 44100 = 0.726 ms. A call that takes longer
// cannot keep up with real time.
constexpr double kDeadlineMs = 1000.0 * kBlock / kRate;
constexpr double kRatios[] = {0.5, 1.0, 1.5, 2.0};
// Six seconds of input, 264,600 frames for each channel.
constexpr size_t kLength = size_t(6 * kRate);
// The values serve as benchmark arguments, as the first half of the key of gFigures and as indices
// into kNames, so the order here and there must agree.
enum Engine { kOurs = 0, kR2 = 1, kR3 = 2 };
const char* const kNames[] = {"ours", "R2", "R3"};

// What one engine did at one ratio, gathered by Record over the repetitions and read by
// PrintSummary once the benchmarks have run. The mean cost keeps its smallest value, the worst and
// first calls their largest.
struct Figures {
    double nsPerSample = 0.0; // best over repetitions
    double worstMs = 0.0;
    double worstWallMs = 0.0;
    double firstMs = 0.0;
    long latency = 0;
};
// Keyed by engine and by index into kRatios, not by the ratio itself, which avoids comparing
// floating-point keys.
std::map<std::pair<int, int>, Figures> gFigures;

const std::vector<std::vector<float>>& TestSignal()
{
    // Built on the first call and then shared. The callers fetch it before their timed loops, so
    // its cost stays out of the figures, and the fixed seed gives every engine the same samples.
    static const std::vector<std::vector<float>> signal = [] {
        std::vector<std::vector<float>> s(2, std::vector<float>(kLength));
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        for (size_t i = 0; i < kLength; ++i) {
            const double t = double(i) / kRate;
            const double tones = 0.15 * std::sin(2 * std::numbers::pi * 220 * t) +
                                 0.1 * std::sin(2 * std::numbers::pi * 1375 * t) +
                                 0.08 * std::sin(2 * std::numbers::pi * 5000 * t);
            // A tenth of a second of noise in each second, from 0.6 to 0.7. The two channels draw
            // their own random values, so the bursts differ between left and right while the
            // clicks are the same in both.
            const bool burst = std::fmod(t, 1.0) > 0.6 && std::fmod(t, 1.0) < 0.7;
            // One sample of 0.8 every 11,025 frames, four a second, beginning with frame 0.
            const float click = i % size_t(0.25 * kRate) == 0 ? 0.8f : 0.0f;
            s[0][i] = float(tones) + click + (burst ? noise(rng) : 0.0f);
            s[1][i] = float(0.8 * tones) + click + (burst ? noise(rng) : 0.0f);
        }
        return s;
    }();
    return signal;
}

double ThreadSeconds()
{
    // This clock counts the calling thread only, so time spent preempted is left out, and so would
    // be any work done on another thread.
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Times calls of call(): the first apart, the worst of the others in thread CPU time
// (what a call costs; the machine's preemptions left out) and in wall time, the CPU
// time of all.
struct CallTimes {
    double cpu = 0.0;
    double worst = 0.0;
    double worstWall = 0.0;
    double first = 0.0;
};

template <typename Call> CallTimes TimeCalls(size_t calls, Call&& call)
{
    CallTimes times;
    const double cpu0 = ThreadSeconds();
    for (size_t i = 0; i < calls; ++i) {
        // The wall clock is read outside the CPU clock's pair of readings, so the wall time also
        // contains the cost of reading the CPU clock.
        const auto t0 = Clock::now();
        const double c0 = ThreadSeconds();
        call();
        const double ms = 1000.0 * (ThreadSeconds() - c0);
        const double wall = Ms(t0, Clock::now());
        // The first call goes into its own field and not into worst, because it may carry start-up
        // work. With a single call worst therefore stays 0, and a caller that wants the first
        // included must take the larger of the two, as NoteStarts does.
        if (i == 0) {
            times.first = ms;
        } else {
            times.worst = std::max(times.worst, ms);
            times.worstWall = std::max(times.worstWall, wall);
        }
    }
    // Covers the whole loop, the first call and the clock readings included; the readings cost
    // each engine the same per call.
    times.cpu = ThreadSeconds() - cpu0;
    return times;
}

void Record(int engine, int ratioIndex, const CallTimes& times, size_t frames, long latency)
{
    Figures& f = gFigures[{engine, ratioIndex}];
    // CPU time spread over both channels' output: 0.1 s for 3,934 calls of 32 frames is 1e8 ns /
    // (125,888 * 2) = 397 ns.
    const double ns = 1e9 * times.cpu / (double(frames) * 2.0);
    // Zero means nothing recorded yet. Disturbances from the machine only add time, so the
    // smallest mean is the closest to the engine's own cost.
    if (f.nsPerSample == 0.0 || ns < f.nsPerSample)
        f.nsPerSample = ns;
    // The largest over the repetitions, unlike the mean above: the goal is that no call is late,
    // so one slow call must not be hidden by a better repetition.
    f.worstMs = std::max(f.worstMs, times.worst);
    f.worstWallMs = std::max(f.worstWallMs, times.worstWall);
    f.firstMs = std::max(f.firstMs, times.first);
    f.latency = latency;
}

void Ours(benchmark::State& state)
{
    const int ratioIndex = int(state.range(0));
    const double ratio = kRatios[ratioIndex];
    const auto& input = TestSignal();
    // The ratio is output length over input length. At 0.5 the input yields 264,600 * 0.5 / 32 =
    // 4,134 blocks, less 200. The 200 blocks, 6,400 output frames, are a margin for the engine's
    // latency, so the input does not run out while calls are still being timed.
    const size_t calls = size_t(double(kLength) * ratio / kBlock) - 200;
    std::vector<float> left(kBlock), right(kBlock);
    for (auto _ : state) {
        state.PauseTiming();
        // A new engine for each run, set up while the benchmark's timer is paused, so that every
        // run starts unprimed and its first call shows the cost of priming.
        DSP::SimpleTimer timer;
        timer.Configure(2, kRate, true, kBlock, 0.5, 2.0);
        timer.SetRatio(ratio);
        state.ResumeTiming();
        const float* in[2] = {input[0].data(), input[1].data()};
        float* out[2] = {left.data(), right.data()};
        int64_t position = 0;
        const CallTimes times = TimeCalls(calls, [&] {
            // The engine says how much input the coming block needs, so it has to be asked again
            // before each Process; the amount varies with the ratio and the engine's state.
            const int64_t required = timer.GetRequiredInput();
            DSP::TimeStretchRequest request;
            request.inputs = in;
            request.outputs = out;
            // Offered is cut to what is left of the signal while wanted keeps the full figure, so
            // a shortfall at the end is visible to the engine.
            request.framesOffered = std::min<int64_t>(required, int64_t(kLength) - position);
            request.framesWanted = required;
            // The input pointers stay at the start of the signal for the whole run; this offset
            // alone tells where the block begins, and it advances by what was offered.
            request.inputOffset = position;
            timer.Process(request);
            position += request.framesOffered;
            benchmark::DoNotOptimize(left.data());
        });
        Record(kOurs, ratioIndex, times, calls * kBlock, timer.GetDelay());
        state.counters["worst_call_ms"] = times.worst;
    }
}

void Peer(benchmark::State& state)
{
    const int engine = int(state.range(0));
    const int ratioIndex = int(state.range(1));
    const double ratio = kRatios[ratioIndex];
    const auto& input = TestSignal();
    // The same number of blocks as in Ours, so that both engines' costs are spread over equal
    // output.
    const size_t calls = size_t(double(kLength) * ratio / kBlock) - 200;
    using RB = RubberBand::RubberBandStretcher;
    const RB::Options options = RB::OptionProcessRealTime |
                                (engine == kR2 ? RB::OptionEngineFaster : RB::OptionEngineFiner);
    std::vector<float> left(kBlock), right(kBlock);
    for (auto _ : state) {
        state.PauseTiming();
        // The ratio is the time ratio and the final 1.0 leaves the pitch unchanged.
        RB stretcher(size_t(kRate), 2, options, ratio, 1.0);
        stretcher.setMaxProcessSize(4096);
        state.ResumeTiming();
        float* out[2] = {left.data(), right.data()};
        size_t position = 0;
        const CallTimes times = TimeCalls(calls, [&] {
            // Feeds until a whole block can be retrieved, so one timed call may hold several
            // process calls or none. That unevenness is what the worst call measures. Once the
            // input is used up the loop ends whatever is available.
            while (stretcher.available() < kBlock && position < kLength) {
                // At least one frame is fed even if none is said to be required; with n at 0 the
                // position would not move and the loop could spin forever. The second bound keeps
                // the last chunk inside the signal.
                const size_t n = std::min(std::max<size_t>(stretcher.getSamplesRequired(), 1), kLength - position);
                const float* in[2] = {input[0].data() + position, input[1].data() + position};
                // The last argument is true only for the chunk that reaches the end of the signal,
                // telling the stretcher that no more input follows.
                stretcher.process(in, n, position + n >= kLength);
                position += n;
            }
            stretcher.retrieve(out, kBlock);
            benchmark::DoNotOptimize(left.data());
        });
        Record(engine, ratioIndex, times, calls * kBlock, long(stretcher.getStartDelay()));
        state.counters["worst_call_ms"] = times.worst;
    }
}

// The pool of the note starts: a 40-partial loop, root 60, at most four times up or down.
struct NotePool {
    DSP::Vesk::SynthData::PoolRecord record;
    DSP::Vesk::PanTable pan;
    KvTarsh::Resampler resampler {1024, 16};

    NotePool()
    {
        // A tenth of a second at 44.1 kHz. The record loops from frame 4,410 to 8,820, one such
        // length after the start.
        constexpr uint32_t kLoop = 4410;
        resampler.SetKernelWidth(8.0f);
        Util::OperationStatus status(String("Creating Velmar clip"));
        Velmar::Clip::Options options;
        options.status = &status;
        options.path = String(
            Bench::WriteLoopWav(Bench::LoopSamples(kLoop), uint32_t(kRate), "vesk-stretch-start-bench.wav").c_str());
        options.fileType = Velmar::Decode::Wav;
        options.makeTempFile = false;
        auto clip = std::make_shared<Velmar::Clip>(options);
        auto sample = std::make_shared<DSP::Vesk::Sample>();
        sample->SetPitchMode(DSP::Vesk::Sample::kPitchVennicRT);
        sample->SetLoopEnabled(true);
        // The rate handed to Build is the sample rate divided by the factor TarshPlusData reports
        // for it, asked of the class so that the two cannot disagree.
        const float internal = float(kRate) / float(DSP::Vesk::TarshPlusData::RateFactor(true, float(kRate)));
        if (status.failed || !sample->Build(1, clip, nullptr, float(kRate), internal, 4.0, nullptr))
            std::fprintf(stderr, "the bench sample was not built\n");
        record.sample = sample;
        record.rootNote = 60.0f;
        record.lowNote = 0.0f;
        record.highNote = 127.0f;
        record.pan.value = 0.0f;
        record.loopEnabled = true;
        record.loopStartFrame = kLoop;
        record.loopEndFrame = 2 * kLoop;
        record.pitchMode = DSP::Vesk::Sample::kPitchVennicRT;
    }
};

constexpr int kStartingNotes = 8;
// Against root 60 these run from an octave down, a ratio of 0.5, to 19 semitones up, 2^(19/12) =
// 3.0, so each stays within the 0.25 to 4 the instances are configured for.
constexpr uint8_t kChord[kStartingNotes] = {48, 55, 60, 64, 67, 72, 76, 79};
double gNoteStartWorstMs = 0.0;
double gNoteStartFirstMs = 0.0;

// Eight players, their notes on in one block; every block of the next second timed as
// the audio thread sees it: all eight players' calls together.
void NoteStarts(benchmark::State& state)
{
    // Declared outside the loop because the players are given raw pointers to its record, pan
    // table and resampler and must not outlive it.
    NotePool pool;
    // 44,100 / 32 cut to 1,378 blocks, just under one second.
    const size_t blocks = size_t(kRate / kBlock);
    double bestWorst = 0.0, bestFirst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<DSP::Vesk::SamplerGen>> players;
        for (int i = 0; i < kStartingNotes; ++i) {
            auto player = std::make_unique<DSP::Vesk::SamplerGen>(float(kRate), 2, kBlock, &pool.record, &pool.pan,
                                                                  &pool.resampler);
            // Each player gets a stretch instance of its own; sharing one would mix the state of
            // eight notes.
            auto instance = std::make_shared<DSP::Vesk::TarshPlusData>(1, float(kRate), kBlock, true);
            instance->Configure(0.25, 4.0);
            player->SetTimeStretchInstance(instance);
            player->Reset();
            // The notes are started before timing begins but rendered only inside it, so the first
            // timed call is the first block of all eight notes.
            player->NoteOn(0);
            player->SetNote(kChord[i]);
            players.push_back(std::move(player));
        }
        state.ResumeTiming();
        const CallTimes times = TimeCalls(blocks, [&] {
            for (auto& player : players)
                benchmark::DoNotOptimize(player->Render(kBlock));
        });
        // A late first block is heard as much as any other, so here the first call counts towards
        // the worst.
        const double worst = std::max(times.worst, times.first);
        // The smallest of the iterations' worst calls, so that one disturbed iteration does not
        // decide the figure. Record does the opposite for the engines and keeps the largest.
        if (bestWorst == 0.0 || worst < bestWorst)
            bestWorst = worst;
        if (bestFirst == 0.0 || times.first < bestFirst)
            bestFirst = times.first;
    }
    state.counters["worst_call_ms"] = bestWorst;
    state.counters["first_call_ms"] = bestFirst;
    if (gNoteStartWorstMs == 0.0 || bestWorst < gNoteStartWorstMs)
        gNoteStartWorstMs = bestWorst;
    if (gNoteStartFirstMs == 0.0 || bestFirst < gNoteStartFirstMs)
        gNoteStartFirstMs = bestFirst;
}

// One iteration is a pass over nearly the whole signal, so it needs no repeating within a run; the
// three repetitions are what Record gathers from.
BENCHMARK(Ours)->DenseRange(0, 3)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer)->ArgsProduct({{kR2, kR3}, {0, 1, 2, 3}})->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(NoteStarts)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond);

void PrintSummary()
{
    std::printf("\n%-5s %-6s %12s %12s %12s %12s %9s\n", "ratio", "engine", "ns/sample/ch", "worst call", "worst wall",
                "first call", "latency");
    for (int r = 0; r < 4; ++r)
        for (int e = 0; e < 3; ++e) {
            const Figures& f = gFigures[{e, r}];
            std::printf("%-5.2f %-6s %12.1f %9.3f ms %9.3f ms %9.3f ms %9ld\n", kRatios[r], kNames[e], f.nsPerSample,
                        f.worstMs, f.worstWallMs, f.firstMs, f.latency);
        }
    // The goals are printed as text here and tested in the loop below, so a changed limit has to
    // be changed in both places.
    std::printf("\nGoals: CPU at most 0.25 x R3's, no call over %.3f ms of CPU (the first, priming call apart; "
                "wall times include the machine's preemptions), latency below R2's\n",
                kDeadlineMs);
    for (int r = 0; r < 4; ++r) {
        const Figures& o = gFigures[{kOurs, r}];
        const Figures& r2 = gFigures[{kR2, r}];
        const Figures& r3 = gFigures[{kR3, r}];
        std::printf("ratio %.2f: CPU %.3f x R3 (%.3f x R2) [%s]; worst call %.3f ms [%s]; latency %ld vs R2 %ld [%s]\n",
                    kRatios[r], o.nsPerSample / r3.nsPerSample, o.nsPerSample / r2.nsPerSample,
                    o.nsPerSample <= 0.25 * r3.nsPerSample ? "met" : "NOT met", o.worstMs,
                    o.worstMs <= kDeadlineMs ? "met" : "NOT met", o.latency, r2.latency,
                    o.latency < r2.latency ? "met" : "NOT met");
    }
    // The peer's worst call over the ratios, the smallest and the largest of them: one
    // preempted call can make the largest far larger than the rest.
    double r3Least = 0.0, r3Most = 0.0;
    for (int r = 0; r < 4; ++r) {
        const double worst = gFigures[{kR3, r}].worstMs;
        // The first ratio's value starts the minimum; starting from the initial 0.0 would leave it
        // at 0 for good.
        r3Least = r == 0 ? worst : std::min(r3Least, worst);
        r3Most = std::max(r3Most, worst);
    }
    std::printf("\n%d \"Vennic RT\" notes starting in one block: worst 32-frame call %.3f ms (the first %.3f ms), "
                "R3's worst call %.3f-%.3f ms over the ratios; goal no call over %.3f ms [%s]\n",
                kStartingNotes, gNoteStartWorstMs, gNoteStartFirstMs, r3Least, r3Most, kDeadlineMs,
                gNoteStartWorstMs > 0.0 && gNoteStartWorstMs <= kDeadlineMs ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    // The reporter passed to the callback goes unused, because the summary is taken from the
    // globals the benchmarks filled.
    return Bench::RunWithSummary(argc, argv, [](const Bench::MedianReporter&) { PrintSummary(); });
}
