// Sample players of one looping pool each, 1, 8 and 32 at 44.1 kHz in 32-frame chunks,
// beside FluidSynth holding as many voices and written in 32-frame calls. Ours: the
// "Resample" mode at ratios 1.06 and 2 and the "Vennic RT" mode (at most 10 instances
// exist, so 1 and 8 players); FluidSynth: 4th-order interpolation, reverb and chorus off,
// the same loop from a SoundFont written here (its kernel is fixed, so its cost does not
// depend on the ratio). The cost per frame per voice is (time with n - time with none) /
// (n x frames). Players alone: the voice around them (envelopes, filter, sends) is not here.

#include "vesk/synth/SynthData.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/synth/voices/SamplerGen.h"
#include "vesk/synth/voices/TarshPlusData.h"
#include "vesk/timestretch/TarshResampler.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/FileType.h"

#include "kvbase/util/OperationStatus.h"

#include "support/FluidSynthPeer.h"
#include "support/LoopWav.h"
#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using DSP::Vesk::SamplerGen;

constexpr float kRate = 44100.0f;
constexpr uint32_t kChunk = 32;
constexpr uint32_t kFrames = 4096;
constexpr uint32_t kLoop = 4410;
enum Mode { Resample106, Resample2, VennicRT, ModeCount };
const char* const kModeNames[ModeCount] = {"Resample 1.06", "Resample 2", "Vennic RT"};

// The pool: the loop's middle period looping, root 60, built for the mode.
struct BenchPool {
    DSP::Vesk::SynthData::PoolRecord record;
    DSP::Vesk::PanTable pan;
    KvTarsh::Resampler resampler {1024, 16};

    explicit BenchPool(Mode mode)
    {
        resampler.SetKernelWidth(8.0f);
        const bool stretch = mode == VennicRT;
        Util::OperationStatus status(String("Creating Velmar clip"));
        Velmar::Clip::Options options;
        options.status = &status;
        options.path = String(
            Bench::WriteLoopWav(Bench::LoopSamples(kLoop), uint32_t(kRate), "vesk-player-bench.wav").c_str());
        options.fileType = Velmar::Decode::Wav;
        options.makeTempFile = false;
        auto clip = std::make_shared<Velmar::Clip>(options);
        auto sample = std::make_shared<DSP::Vesk::Sample>();
        sample->SetPitchMode(stretch ? DSP::Vesk::Sample::kPitchVennicRT : DSP::Vesk::Sample::kPitchResample);
        sample->SetLoopEnabled(true);
        const float internal = kRate / float(DSP::Vesk::TarshPlusData::RateFactor(true, kRate));
        if (status.failed || !sample->Build(1, clip, nullptr, kRate, internal, 4.0, nullptr))
            std::fprintf(stderr, "the bench sample was not built\n");
        record.sample = sample;
        record.rootNote = 60.0f;
        record.lowNote = 0.0f;
        record.highNote = 127.0f;
        record.pan.value = 0.0f;
        record.loopEnabled = true;
        record.loopStartFrame = kLoop;
        record.loopEndFrame = 2 * kLoop;
        record.pitchMode = stretch ? DSP::Vesk::Sample::kPitchVennicRT : DSP::Vesk::Sample::kPitchResample;
        // 1.06 is 100.87 cents above the root.
        record.fineTune.value = mode == Resample106 ? float(1200.0 * std::log2(1.06)) : 0.0f;
    }
};

uint8_t Note(Mode mode)
{
    return mode == Resample2 ? 72 : 60;
}

// range(0) players, range(1) the mode.
void Ours(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Mode mode = Mode(state.range(1));
    BenchPool pool(mode);
    std::vector<std::unique_ptr<SamplerGen>> players;
    for (int i = 0; i < count; ++i) {
        players.push_back(std::make_unique<SamplerGen>(kRate, 2, kChunk, &pool.record, &pool.pan, &pool.resampler));
        if (mode == VennicRT) {
            auto ts = std::make_shared<DSP::Vesk::TarshPlusData>(1, kRate, 32, true);
            ts->Configure(0.25, 4.0);
            players.back()->SetTimeStretchInstance(ts);
        }
        players.back()->Reset();
        players.back()->NoteOn(0);
        players.back()->SetNote(Note(mode));
    }
    std::vector<float> left(kChunk), right(kChunk);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kFrames; done += kChunk) {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            for (auto& player : players) {
                const uint32_t n = player->Render(kChunk);
                const float* l = player->GetOutputChannel(0);
                const float* r = player->GetOutputChannel(1);
                for (uint32_t i = 0; i < n; ++i)
                    left[i] += l[i], right[i] += r[i];
            }
            benchmark::DoNotOptimize(left.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// range(0) voices, range(1) the key of voices 0..15 (the next 16 an octave higher).
void FluidSynth(benchmark::State& state)
{
    static const std::string soundFont = Bench::WriteLoopSoundFont(Bench::LoopSamples(kLoop), "vesk-player-bench.sf2");
    const int key = int(state.range(1));
    Bench::RunFluidSynth(
        state, soundFont, kRate, int(state.range(0)), [key](int v) { return key + 12 * (v / 16); }, int(kFrames),
        int(kChunk));
}

// Medians come in microseconds; the answer is in nanoseconds.
double PerFrameVoice(double with, double without, int voices)
{
    return voices > 0 ? (with - without) * 1000.0 / (double(voices) * kFrames) : 0.0;
}

std::string Args(int a, int b)
{
    return std::to_string(a) + "/" + std::to_string(b);
}

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nPlayer cost, median CPU ns per frame per voice (44.1 kHz, 32-frame chunks)\n");
    std::printf("  %-14s %7s %10s %10s %7s\n", "mode", "voices", "ours", "FluidSynth", "ratio");
    for (int mode = 0; mode < ModeCount; ++mode) {
        const int key = Note(Mode(mode));
        for (int voices : {1, 8, 32}) {
            const double ours = PerFrameVoice(r.Median("Ours", Args(voices, mode)), r.Median("Ours", Args(0, mode)),
                                              voices);
            const double fluid = PerFrameVoice(r.Median("FluidSynth", Args(voices, key)),
                                               r.Median("FluidSynth", Args(0, key)), voices);
            if (r.Median("Ours", Args(voices, mode)) == 0.0)
                continue; // not run
            std::printf("  %-14s %7d %10.2f %10.2f %7.2f\n", kModeNames[mode], voices, ours, fluid,
                        fluid > 0.0 ? ours / fluid : 0.0);
        }
    }
    std::printf("  goal: ratio at most 2.0 and at most 25 ns per frame per voice-layer\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Ours and the peer side by side, so slow drift in machine load hits both alike.
    for (int mode = 0; mode < ModeCount; ++mode) {
        for (int voices : {0, 1, 8, 32}) {
            if (mode == VennicRT && voices > 10)
                continue;
            Bench::RegisterMedianOfFive("Ours", Ours, {voices, mode});
            Bench::RegisterMedianOfFive("FluidSynth", FluidSynth, {voices, Note(Mode(mode))});
        }
    }
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
