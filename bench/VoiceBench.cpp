// 32 held voices at 44.1 kHz through our voice manager beside FluidSynth doing the same work.
// Ours: a bench-local looping sample generator with 4-point interpolation, the voice filter and
// an envelope per voice; FluidSynth: 4th-order interpolation, reverb and chorus off, one
// looping sample from a SoundFont written here. The cost per frame per voice is (time with 32
// voices - time with none) / (32 x frames). Also the full voice (five LFOs and five envelopes
// besides) for every filter type.

#include "vesk/envelope/PerSampleEG.h"
#include "vesk/filter/VeskFilter.h"
#include "vesk/instrument/LFOGen.h"
#include "vesk/instrument/VoiceManager.h"

#include "support/FluidSynthPeer.h"
#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Runs the same block loop with voices held and with none, so that the summary can subtract the
// fixed cost. On our side a BenchBuilder gives every voice the same loop, wavetable and clock
// output, and a VoiceManager is driven block by block. Each BenchVoice then shapes its sample
// generator's output in OnGeneratorsRendered. main registers the runs and passes PrintSummary to
// the harness; the summary finds medians by function name and argument string, so registration and
// lookup must agree on the order voices, type, full.
constexpr float kRate = 44100.0f;
constexpr uint32_t kBlock = 32;
// A multiple of kBlock, so the block loop in Ours renders exactly this many frames in 128 calls;
// PerFrameVoice divides by the same number.
constexpr uint32_t kFrames = 4096;
constexpr int kVoices = 32;
constexpr Instrument::NoteStart kNote {60, 100};
constexpr uint32_t kLoop = 4410; // 10 Hz fundamental at 44.1 kHz: a loop with rich partials

std::vector<float> LoopSamples()
{
    return Bench::LoopSamples(kLoop);
}

// Loops one sample with 4-point (Hermite) interpolation at a pitch ratio; the position is
// fixed point (32-bit fraction), so stepping it costs no conversions.
class LoopGenerator : public Instrument::Generator {
public:
    // The loop is borrowed and must outlive the generator. The step is the ratio scaled by 2^32: a
    // ratio of 0.5 becomes 2147483648, half a sample per frame.
    LoopGenerator(const std::vector<float>* loop, double ratio)
        : Generator(kRate, 1, kBlock), loop_(loop), step_(uint64_t(std::llround(ratio * 4294967296.0)))
    {
    }
    void Reset() override { state_ = Idle; }
    void NoteOn(uint32_t) override
    {
        state_ = Running;
        position_ = 0;
    }
    void NoteOff(uint32_t) override { state_ = Released; }
    uint32_t Render(uint32_t frames) override
    {
        const float* s = loop_->data();
        const uint32_t n = uint32_t(loop_->size());
        const uint64_t end = uint64_t(n) << 32;
        float* out = GetOutputChannel(0);
        for (uint32_t i = 0; i < frames; ++i) {
            // The high word is the sample index, the low word the fraction between that sample and
            // the next.
            const uint32_t k = uint32_t(position_ >> 32);
            // The factor is 2^-32, so a low word of 0x80000000 gives t = 0.5.
            const float t = float(uint32_t(position_)) * 2.3283064365386963e-10f;
            // Neighbours wrap around the loop's ends: with n = 4410 and k = 4409, xm is s[4408],
            // x1 is s[0] and x2 is s[1]. The loop needs at least two samples for these indices to
            // stay in range.
            const float xm = s[k == 0 ? n - 1 : k - 1], x0 = s[k];
            const float x1 = s[k + 1 < n ? k + 1 : k + 1 - n], x2 = s[k + 2 < n ? k + 2 : k + 2 - n];
            const float c1 = 0.5f * (x1 - xm), c2 = xm - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
            const float c3 = 0.5f * (x2 - xm) + 1.5f * (x0 - x1);
            // The cubic gives x0 at t = 0 and x1 at t = 1, so neighbouring segments meet without a
            // jump.
            out[i] = ((c3 * t + c2) * t + c1) * t + x0;
            position_ += step_;
            // Subtracting the length keeps the fraction, so the pitch does not drift at the seam.
            // One subtraction is enough as long as the ratio is below the loop length.
            if (position_ >= end)
                position_ -= end;
        }
        return frames;
    }

private:
    const std::vector<float>* loop_;
    uint64_t step_;
    uint64_t position_ = 0;
};

// One sample generator, its envelope and the filter; with lfos also five LFOs (rendered,
// not summed) and four more envelopes.
class BenchVoice : public Instrument::Voice {
public:
    BenchVoice(const std::vector<float>* loop, double ratio, uint32_t type, bool full,
               const std::shared_ptr<Instrument::Wavetable>& table,
               const std::shared_ptr<Instrument::PatchableBuffer<double>>& clock)
        : Voice(kRate, 2, kBlock, 20.0f), filter_(kRate, 1), gate_(kBlock, 1.0f),
          cutoff_(std::make_shared<Instrument::PatchableBuffer<float>>(kBlock)), full_(full)
    {
        // Added first, so the sample generator has index 0 and the LFOs follow as 1 to 5; the mute
        // calls below count on that order.
        generator_ = std::make_shared<LoopGenerator>(loop, ratio);
        AddGenerator(generator_);
        // The first envelope shapes the volume and the second, present just in the full voice,
        // moves the cutoff. The other three are processed for their cost alone.
        envelopes_.resize(full ? 5 : 1);
        for (auto& e : envelopes_) {
            e = std::make_unique<DSP::Envelope::PerSampleEG>();
            e->SetAttack(441.0f);
            e->SetDecay(4410.0f);
            e->SetSustain(0.7f);
            e->SetRelease(8820.0f);
        }
        outputs_.assign(envelopes_.size(), std::vector<float>(kBlock, 0.0f));
        if (full) {
            for (int i = 0; i < 5; ++i) {
                auto lfo = std::make_shared<Instrument::LFOGen>(kRate, kBlock, table, clock, uint32_t(i + 1), 2.0);
                lfo->SetFreeRate(0.5 + i);
                AddGenerator(lfo);
                SetGeneratorMuted(uint32_t(i + 1), true);
                lfos_.push_back(lfo);
            }
            // The filter shares this buffer, which OnGeneratorsRendered refills before each filter
            // pass. The basic voice leaves it unconnected and keeps the fixed cutoff set below.
            filter_.SetCutoffInput(cutoff_);
        }
        filter_.SetType(type);
        filter_.SetCutoff(2000.0f);
        filter_.SetResonance(0.5f);
    }
    // Works in place on the sample generator's output, and the order matters: the envelopes come
    // first because cutoff and gain both read them, the cutoff curve must be ready before the
    // filter runs, and the gain is applied to the filtered signal. frames must not exceed kBlock,
    // the size of the buffers used here.
    void OnGeneratorsRendered(uint32_t frames) override
    {
        for (size_t e = 0; e < envelopes_.size(); ++e)
            envelopes_[e]->Process(gate_.data(), frames, outputs_[e].data());
        if (full_) {
            const float* lfo = lfos_[0]->GetOutputChannel(0);
            // With the envelope at 0.7, an LFO value of 1 gives 500 + 2100 x 1.3 = 3230 and a
            // value of -1 gives 500 + 2100 x 0.7 = 1970.
            for (uint32_t i = 0; i < frames; ++i)
                cutoff_->values[i] = 500.0f + 3000.0f * outputs_[1][i] * (1.0f + 0.3f * lfo[i]);
        }
        filter_.Process(frames, generator_->GetOutput());
        float* s = generator_->GetOutputChannel(0);
        for (uint32_t i = 0; i < frames; ++i)
            s[i] *= outputs_[0][i];
    }

private:
    std::shared_ptr<LoopGenerator> generator_;
    std::vector<std::shared_ptr<Instrument::LFOGen>> lfos_;
    std::vector<std::unique_ptr<DSP::Envelope::PerSampleEG>> envelopes_;
    std::vector<std::vector<float>> outputs_;
    DSP::Filter::VeskFilter filter_;
    // Stays at 1.0 from construction on, so the envelopes see a held note throughout.
    std::vector<float> gate_;
    std::shared_ptr<Instrument::PatchableBuffer<float>> cutoff_;
    bool full_;
};

class BenchBuilder : public Instrument::VoiceBuilder {
public:
    BenchBuilder(const std::vector<float>* loop, uint32_t type, bool full)
        : VoiceBuilder(kRate, 2, kBlock), loop_(loop), type_(type), full_(full), clock_(kRate, kBlock, true, true)
    {
        // One sine cycle; the point after the last would equal the first, so it is not stored.
        std::vector<float> sines(2048);
        for (size_t i = 0; i < sines.size(); ++i)
            sines[i] = float(std::sin(2.0 * std::numbers::pi * double(i) / 2048.0));
        auto sample = std::make_shared<Instrument::Sample>(sines.size(), 1, kRate);
        sample->SetInterleaved(sines.data());
        table_ = std::make_shared<Instrument::Wavetable>(2048, kRate);
        table_->SetSample(sample, true);
    }
    void Build(uint32_t count, std::vector<std::shared_ptr<Instrument::Voice>>& voices) override
    {
        voices.resize(count);
        // Ratios rise by a semitone per voice: voice 0 plays at 0.5, voice 12 at 1.0 and voice 31
        // at about 3.0, so the voices read the loop at different speeds.
        for (uint32_t i = 0; i < count; ++i)
            voices[i] = std::make_shared<BenchVoice>(loop_, std::pow(2.0, (double(i) - 12.0) / 12.0), type_, full_,
                                                     table_, clock_.GetOutput());
    }

private:
    const std::vector<float>* loop_;
    uint32_t type_;
    bool full_;
    Instrument::Phasor clock_;
    std::shared_ptr<Instrument::Wavetable> table_;
};

// Ours: range(0) voices held, range(1) the filter type, range(2) 1 for the full voice.
void Ours(benchmark::State& state)
{
    // Static, so it is made once and outlives the generators that point into it.
    static const std::vector<float> loop = LoopSamples();
    const int voices = int(state.range(0));
    auto builder = std::make_shared<BenchBuilder>(&loop, uint32_t(state.range(1)), state.range(2) != 0);
    // Sized for 32 voices even when none are held, so both runs share the same set-up and their
    // difference is the cost of the held voices.
    Instrument::VoiceManager manager(builder, kVoices);
    for (int v = 0; v < voices; ++v)
        manager.AllocateVoice(kNote, 0);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kFrames; done += kBlock)
            manager.Process(kBlock);
        benchmark::DoNotOptimize(manager.GetOutputBuffers()[0][0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void FluidSynth(benchmark::State& state)
{
    // Static, so the SoundFont is written once however often the library calls this function.
    static const std::string soundFont = Bench::WriteLoopSoundFont(LoopSamples(), "vesk-voice-bench.sf2");
    // Voices take keys from 48 upwards, 48 to 79 for 32 of them, so no key is struck twice.
    Bench::RunFluidSynth(
        state, soundFont, 44100.0, int(state.range(0)), [](int v) { return 48 + v; }, int(kFrames), int(kFrames));
}

// Medians come in microseconds; the answer is in nanoseconds.
double PerFrameVoice(double with, double without)
{
    // A difference of 1310.72 microseconds over 32 x 4096 = 131,072 voice-frames comes to 10 ns.
    return (with - without) * 1000.0 / (double(kVoices) * kFrames);
}

// Builds the argument part of a run's name, so Args(32, 0, 1) gives "32/0/1".
std::string Args(int voices, int type, int full)
{
    return std::to_string(voices) + "/" + std::to_string(type) + "/" + std::to_string(full);
}

void PrintSummary(const Bench::MedianReporter& r)
{
    const double fluid = PerFrameVoice(r.Median("FluidSynth", "32"), r.Median("FluidSynth", "0"));
    const int basicType = DSP::Filter::VeskFilter::WarmSynthLP;
    const double ours = PerFrameVoice(r.Median("Ours", Args(32, basicType, 0)),
                                      r.Median("Ours", Args(0, basicType, 0)));
    std::printf("\nVoice cost, median CPU ns per frame per voice (32 held voices, 44.1 kHz)\n");
    std::printf("  ours (4-point sample, \"%s\", envelope): %8.2f\n", DSP::Filter::VeskFilter::kTypeNames[basicType],
                ours);
    std::printf("  FluidSynth (4th order, no reverb/chorus): %8.2f\n", fluid);
    // Without a positive FluidSynth cost, as when its runs were filtered out, the ratio prints as
    // 0.00 instead of dividing by zero.
    std::printf("  ratio ours / FluidSynth: %.2f (goal at most 2.0); goal at most 25 ns per voice-layer\n",
                fluid > 0 ? ours / fluid : 0.0);
    std::printf("\nFull voice (five LFOs, five envelopes), ns per frame per voice, by filter type\n");
    for (int type = 0; type < int(DSP::Filter::VeskFilter::TypeCount); ++type) {
        const double with = r.Median("Ours", Args(32, type, 1)), without = r.Median("Ours", Args(0, type, 1));
        if (with == 0)
            continue; // filtered out
        std::printf("  %2d %-16s %8.2f\n", type, DSP::Filter::VeskFilter::kTypeNames[type],
                    PerFrameVoice(with, without));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Ours and the peer side by side, so slow drift in machine load hits both alike.
    for (int voices : {0, 32}) {
        Bench::RegisterMedianOfFive("Ours", Ours, {voices, DSP::Filter::VeskFilter::WarmSynthLP, 0});
        Bench::RegisterMedianOfFive("FluidSynth", FluidSynth, {voices});
    }
    // Each filter type gets its own run without voices next to the one with 32, so PrintSummary
    // subtracts a baseline of the same type.
    for (int type = 0; type < int(DSP::Filter::VeskFilter::TypeCount); ++type)
        for (int voices : {0, 32})
            Bench::RegisterMedianOfFive("Ours", Ours, {voices, type, 1});
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
