// The whole synthesizer through its transform at 44.1 kHz in 64-frame host blocks: 0, 1, 8
// and 32 held voices of one looping pool, with delay, chorus, distortion and reverb wet in
// the master chain and the maximizer working; beside FluidSynth holding as many voices of
// the same loop with its reverb and chorus on. Figures are real-time factors: seconds of
// audio rendered per second of CPU time. The idle case is an instance whose notes have ended
// and whose effect tails have died away, beside an idle FluidSynth with its effects on; its
// counters carry both costs and their ratio, measured in alternating turns.

#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/FileType.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/OperationStatus.h"

#include "support/FluidSynthPeer.h"
#include "support/LoopWav.h"
#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kRate = 44100.0f;
constexpr uint32_t kBlock = 64;
constexpr uint32_t kFrames = 4096;
constexpr uint32_t kLoop = 4410;
constexpr uint8_t kFirstKey = 48;

std::shared_ptr<Velmar::Clip> OpenLoopClip()
{
    Util::OperationStatus status(String("Creating Velmar clip"));
    Velmar::Clip::Options options;
    options.status = &status;
    options.path = String(
        Bench::WriteLoopWav(Bench::LoopSamples(kLoop), uint32_t(kRate), "vesk-transform-bench.wav").c_str());
    options.fileType = Velmar::Decode::Wav;
    options.makeTempFile = false;
    auto clip = std::make_shared<Velmar::Clip>(options);
    return status.failed ? nullptr : clip;
}

// The transform on the plain element host, the loop in pool 0 (root 60), every effect wet.
struct Synth {
    DSP::ReferenceElementHost host;
    DSP::VeskTransform transform {nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects};

    bool SetUp()
    {
        auto& contents = static_cast<DSP::Vesk::VeskDSPSetContents&>(transform.GetDSPSet()->GetContents());
        DSP::Vesk::VeskElement& vesk = *contents.GetVeskElement();
        auto clip = OpenLoopClip();
        auto sample = std::make_shared<DSP::Vesk::Sample>();
        if (!clip || !sample->Build(1, clip, nullptr, kRate, kRate, 4.0, nullptr))
            return false;
        vesk.SetPoolClip(0, clip);
        vesk.SetPoolSample(0, sample);
        vesk.SetParamValue(1, String("Pool0_Root_MIDI"), 60.0f);
        vesk.SetParamValue(1, String("Poly_Num_Voices"), 32.0f);
        DSP::Element& canopy = *contents.GetCanopy();
        for (const char* effect : {"Delay", "Chorus", "Distortion", "Reverb"}) {
            canopy.SetParamValue(1, String((std::string(effect) + "_MasterEnabled").c_str()), true);
            canopy.SetParamValue(1, String((std::string(effect) + "_WetDry").c_str()), 50.0f);
        }
        transform.GetDSPSet()->GetElement(String("Maximizer Element"))->SetParamValue(1, String("Amount"), 50.0f);
        return true;
    }

    DSP::Vesk::VeskElement& Vesk()
    {
        auto& contents = static_cast<DSP::Vesk::VeskDSPSetContents&>(transform.GetDSPSet()->GetContents());
        return *contents.GetVeskElement();
    }

    void Render(uint32_t frames, std::vector<float>& left, std::vector<float>& right)
    {
        for (uint32_t done = 0; done < frames; done += kBlock) {
            float* channels[] = {left.data() + done, right.data() + done};
            DSP::ReferenceElementHost::ProcessCall call(host);
            transform.Process(kBlock, channels);
        }
    }
};

// range(0) voices.
void Ours(benchmark::State& state)
{
    const int voices = int(state.range(0));
    Synth synth;
    if (!synth.SetUp()) {
        state.SkipWithError("the pool's sample was not built");
        return;
    }
    std::vector<uint32_t> words, offsets;
    for (int v = 0; v < voices; ++v) {
        words.push_back(uint32_t(0x90) << 24 | uint32_t(kFirstKey + v) << 16 | 100u << 8);
        offsets.push_back(0);
    }
    synth.transform.QueueMIDI(uint32_t(words.size()), words.data(), offsets.data());
    std::vector<float> left(kFrames), right(kFrames);
    synth.Render(kFrames, left, right); // the notes start and the effects fill
    for (auto _ : state) {
        synth.Render(kFrames, left, right);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// range(0) voices, on distinct keys from kFirstKey (a key is held once per channel).
void FluidSynth(benchmark::State& state)
{
    static const std::string soundFont = Bench::WriteLoopSoundFont(Bench::LoopSamples(kLoop),
                                                                   "vesk-transform-bench.sf2");
    Bench::RunFluidSynth(
        state, soundFont, kRate, int(state.range(0)), [](int v) { return kFirstKey + v; }, int(kFrames), int(kBlock),
        true);
}

struct IdleRun {
    double ours, peer, ratio;
};
std::vector<IdleRun> idleRuns;

double ThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Eight notes held for a second and released; then as long again as the longest tail
// (the reverb's) needs to die away, so nothing is left sounding. Each iteration renders
// kFrames of ours and of an idle FluidSynth, each timed on its own.
void Idle(benchmark::State& state)
{
    static const std::string soundFont = Bench::WriteLoopSoundFont(Bench::LoopSamples(kLoop),
                                                                   "vesk-transform-bench.sf2");
    Synth synth;
    Bench::FluidSynthPeer peer(soundFont, kRate, true);
    if (!synth.SetUp() || !peer.IsLoaded()) {
        state.SkipWithError("the pool's sample or the SoundFont was not loaded");
        return;
    }
    std::vector<uint32_t> words, offsets(8, 0);
    for (uint32_t v = 0; v < 8; ++v)
        words.push_back(uint32_t(0x90) << 24 | uint32_t(kFirstKey + v) << 16 | 100u << 8);
    synth.transform.QueueMIDI(uint32_t(words.size()), words.data(), offsets.data());
    std::vector<float> left(kFrames), right(kFrames);
    for (uint32_t done = 0; done < uint32_t(kRate); done += kFrames)
        synth.Render(kFrames, left, right);
    for (uint32_t& word : words)
        word &= ~0xff00u; // velocity 0: note off
    synth.transform.QueueMIDI(uint32_t(words.size()), words.data(), offsets.data());
    for (uint32_t done = 0; done < uint32_t(30.0f * kRate); done += kFrames)
        synth.Render(kFrames, left, right);
    if (synth.Vesk().GetVoiceController()->GetActiveVoiceCount() != 0) {
        state.SkipWithError("a voice was still sounding");
        return;
    }
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        synth.Render(kFrames, left, right);
        const double t1 = ThreadSeconds();
        peer.Write(int(kFrames), int(kBlock), left.data(), right.data());
        theirs += ThreadSeconds() - t1;
        ours += t1 - t0;
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    const double audio = double(state.iterations()) * double(kFrames) / double(kRate);
    state.counters["ours_rtf"] = ours > 0.0 ? audio / ours : 0.0;
    state.counters["peer_rtf"] = theirs > 0.0 ? audio / theirs : 0.0;
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
    idleRuns.push_back({state.counters["ours_rtf"], state.counters["peer_rtf"], state.counters["ratio"]});
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// Medians come in microseconds per kFrames.
double RealTimeFactor(double microseconds)
{
    return microseconds > 0.0 ? (double(kFrames) / kRate) * 1e6 / microseconds : 0.0;
}

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nWhole synthesizer, real-time factor (44.1 kHz, 64-frame blocks, effects on)\n");
    std::printf("  %7s %10s %10s %7s\n", "voices", "ours", "FluidSynth", "ratio");
    for (int voices : {0, 1, 8, 32}) {
        const std::string args = std::to_string(voices);
        const double ours = RealTimeFactor(r.Median("Ours", args));
        const double fluid = RealTimeFactor(r.Median("FluidSynth", args));
        if (ours == 0.0)
            continue; // not run
        std::printf("  %7d %10.1f %10.1f %7.2f\n", voices, ours, fluid, fluid > 0.0 ? fluid / ours : 0.0);
    }
    std::printf("  ratio: FluidSynth's factor over ours (above 1: ours costs more)\n");
    // What a voice adds: the 32-voice time less the 0-voice time, per voice and frame.
    const auto perVoice = [&r](const char* function) {
        const double none = r.Median(function, "0"), full = r.Median(function, "32");
        return none > 0.0 && full > 0.0 ? (full - none) * 1e3 / (32.0 * kFrames) : 0.0;
    };
    if (const double ours = perVoice("Ours"), fluid = perVoice("FluidSynth"); ours > 0.0 && fluid > 0.0)
        std::printf("  a voice: ours %.1f ns per frame, FluidSynth %.1f, ratio %.2f\n", ours, fluid, ours / fluid);
    if (!idleRuns.empty()) {
        // The last five are the repetitions; any before them were the library's trial runs.
        std::vector<IdleRun> runs(idleRuns.end() - std::min<ptrdiff_t>(5, ptrdiff_t(idleRuns.size())), idleRuns.end());
        std::sort(runs.begin(), runs.end(), [](const IdleRun& a, const IdleRun& b) { return a.ratio < b.ratio; });
        const IdleRun& m = runs[runs.size() / 2];
        std::printf("\nIdle instance (notes ended, tails died away), real-time factor, median of %zu runs\n",
                    runs.size());
        std::printf("  %10s %10s %7s   (ratio: our CPU over FluidSynth's)\n", "ours", "FluidSynth", "ratio");
        std::printf("  %10.1f %10.1f %7.2f\n", m.ours, m.peer, m.ratio);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The synthesizer reads and writes its settings store: a private one, never the user's.
    const std::string hive = (std::filesystem::temp_directory_path() / "vesk-transform-bench.sqlite3").string();
    ::setenv("VESK_REGISTRY", hive.c_str(), 1);
    for (int voices : {0, 1, 8, 32}) {
        Bench::RegisterMedianOfFive("Ours", Ours, {voices});
        Bench::RegisterMedianOfFive("FluidSynth", FluidSynth, {voices});
    }
    benchmark::RegisterBenchmark("Idle", Idle)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.1)
        ->Unit(benchmark::kMicrosecond);
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
