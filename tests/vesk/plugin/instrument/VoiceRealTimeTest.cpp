// Test labels: realtime
// Rendering 32 voices on the audio thread must neither allocate nor wait on a lock: voices with
// an oscillator, five LFOs, five envelopes and the voice filter, under note-ons, releases,
// steals, filter type changes and resets.

#include "vesk/envelope/PerSampleEG.h"
#include "vesk/filter/VeskFilter.h"
#include "vesk/instrument/LFOGen.h"
#include "vesk/instrument/VoiceManager.h"

#include "vesk/plugin/instrument/WavetableTestSupport.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using Instrument::LFOGen;
using Instrument::PatchableBuffer;

constexpr Instrument::NoteStart kNote {60, 100};

// A voice as the synthesizer builds one: an oscillator summed into the output, five LFOs
// rendered but muted (modulation only), five envelopes and the filter run between rendering
// and summing.
class FullVoice : public Instrument::Voice {
public:
    // Generators keep the index they were added with: the oscillator is 0 and the LFOs are 1 to 5.
    // The fade of 20 ms is 882 frames at 44100 Hz, so a steal or release stretches over some 28
    // blocks of 32 frames. LFO seeds start at seed * 7, so with five LFOs no two voices share one:
    // voice seed 1 uses 7 to 11, seed 2 uses 14 to 18.
    FullVoice(float rate, uint32_t block, const std::shared_ptr<Instrument::Wavetable>& table,
              const std::shared_ptr<PatchableBuffer<double>>& clock, uint32_t seed)
        : Voice(rate, 2, block, 20.0f), filter_(rate, 1), gate_(block, 0.0f),
          cutoff_(std::make_shared<PatchableBuffer<float>>(block))
    {
        oscillator_ = std::make_shared<LFOGen>(rate, block, table, clock, seed, 2.0);
        oscillator_->SetFreeRate(220.0 + seed);
        AddGenerator(oscillator_);
        for (uint32_t i = 0; i < lfos_.size(); ++i) {
            lfos_[i] = std::make_shared<LFOGen>(rate, block, table, clock, seed * 7 + i, 2.0);
            lfos_[i]->SetFreeRate(0.5 + i);
            lfos_[i]->SetRetrigger(i % 2 == 0);
            lfos_[i]->SetRandom(i == 4);
            lfos_[i]->SetAttackMs(5.0f);
            AddGenerator(lfos_[i]);
            // The index is i + 1 because the oscillator already took 0; muting i would silence the
            // oscillator and let the last LFO into the mix.
            SetGeneratorMuted(i + 1, true);
        }
        for (auto& e : envelopes_) {
            e = std::make_unique<DSP::Envelope::PerSampleEG>();
            e->SetAttack(100.0f);
            e->SetDecay(400.0f);
            e->SetSustain(0.6f);
            e->SetRelease(300.0f);
        }
        for (auto& out : envelopeOutput_)
            out.assign(block, 0.0f);
        // The filter and this voice share one cutoff buffer, so values written into it before
        // filter_.Process need no further call.
        filter_.SetCutoffInput(cutoff_);
        filter_.SetResonance(0.7f);
    }

    void NoteOn(uint32_t offset) override
    {
        // The resets come before the base note-on so that a stolen voice starts without its
        // previous note's state, and so that they cannot undo the new start.
        Reset();
        filter_.Reset();
        Voice::NoteOn(offset);
        std::fill(gate_.begin() + offset, gate_.end(), 1.0f);
    }
    void NoteOff(uint32_t offset) override
    {
        Voice::NoteOff(offset);
        // Fades the voice from offset and lets it reset itself when the fade ends, which frees it
        // without waiting for its generators to finish.
        ScheduleRelease(offset);
        std::fill(gate_.begin() + offset, gate_.end(), 0.0f);
    }
    // The order matters: the envelopes feed both the cutoff and the final gain, and the cutoff
    // must be filled before the filter reads it. The filter works in place on the oscillator's
    // output, which the base voice sums afterwards. With envelope 1 at 0.6 and an LFO value of 1,
    // the cutoff is 300 + 6000 * 0.6 * 1.5 = 5700.
    void OnGeneratorsRendered(uint32_t frames) override
    {
        for (size_t e = 0; e < envelopes_.size(); ++e)
            envelopes_[e]->Process(gate_.data(), frames, envelopeOutput_[e].data());
        const float* lfo = lfos_[0]->GetOutputChannel(0);
        for (uint32_t i = 0; i < frames; ++i)
            cutoff_->values[i] = 300.0f + 6000.0f * envelopeOutput_[1][i] * (1.0f + 0.5f * lfo[i]);
        filter_.Process(frames, oscillator_->GetOutput());
        float* sound = oscillator_->GetOutputChannel(0);
        for (uint32_t i = 0; i < frames; ++i)
            sound[i] *= envelopeOutput_[0][i];
    }
    void SetFilterType(uint32_t type) { filter_.SetType(type); }

private:
    std::shared_ptr<LFOGen> oscillator_;
    std::array<std::shared_ptr<LFOGen>, 5> lfos_;
    // Envelope 0 shapes the level and envelope 1 the cutoff; the other three are processed only
    // for their load.
    std::array<std::unique_ptr<DSP::Envelope::PerSampleEG>, 5> envelopes_;
    std::array<std::vector<float>, 5> envelopeOutput_;
    DSP::Filter::VeskFilter filter_;
    std::vector<float> gate_;
    std::shared_ptr<PatchableBuffer<float>> cutoff_;
};

class FullVoiceBuilder : public Instrument::VoiceBuilder {
public:
    FullVoiceBuilder(std::shared_ptr<Instrument::Wavetable> table, std::shared_ptr<PatchableBuffer<double>> clock)
        : VoiceBuilder(44100.0f, 2, 32), table_(std::move(table)), clock_(std::move(clock))
    {
    }
    void Build(uint32_t count, std::vector<std::shared_ptr<Instrument::Voice>>& voices) override
    {
        voices.resize(count);
        // Seeds start at 1, which gives 32 voices oscillator rates from 221 to 252. Table and
        // clock are shared by all voices.
        for (uint32_t i = 0; i < count; ++i)
            voices[i] = std::make_shared<FullVoice>(GetSampleRate(), GetBlockLength(), table_, clock_, i + 1);
    }

private:
    std::shared_ptr<Instrument::Wavetable> table_;
    std::shared_ptr<PatchableBuffer<double>> clock_;
};

TEST(VoiceRealTimeTest, RenderingThirtyTwoVoicesAllocatesNothingAndTakesNoLock)
{
    // Waveform w holds w + 1 sine periods at amplitude 1 / (w + 1).
    const auto table = WavetableTest::Make(2048, 8, 44100.0f, [](uint32_t w, uint32_t i) {
        return float(std::sin(2.0 * 3.141592653589793 * i * (w + 1) / 2048.0) / (w + 1));
    });
    Instrument::Phasor clock(44100.0f, 32, true, true);
    clock.SetRate(2.0);
    Instrument::VoiceManager manager(std::make_shared<FullVoiceBuilder>(table, clock.GetOutput()), 32);
    manager.SetStealMode(Instrument::VoiceManager::FadeAndHandOver);

    int allocations = 0, locks = 0, started = 0;
    float loudest = 0.0f;
    {
        // Tables, voices and the clock are built before the scope opens, so their allocations are
        // not counted.
        RealTimeProbe::Scope scope;
        for (int block = 0; block < 600; ++block) {
            // The clock advances before the voices are processed, since they read its output
            // buffer in the same block.
            clock.Advance(32, 0);
            if (block % 3 == 0 && manager.AllocateVoice(kNote, uint32_t(block % 32)))
                ++started;
            // Release offsets can lie beyond the 32 frames of a block: block 49 asks for offset
            // 49.
            if (block % 7 == 0)
                if (auto oldest = manager.GetLastActiveVoice())
                    manager.SetPendingRelease(*oldest, uint32_t(block % 50));
            // Each voice moves on one filter type every 50 blocks, from 0 up to 11 at block 550,
            // while notes are sounding. The cast holds because the builder makes nothing but
            // FullVoice.
            if (block % 50 == 0)
                for (uint32_t v = 0; v < manager.GetVoiceCount(); ++v)
                    static_cast<FullVoice&>(*manager.GetVoice(v)).SetFilterType(uint32_t(block / 50) % 17);
            if (block == 400)
                manager.ResetVoices();
            manager.Process(32);
            for (uint32_t i = 0; i < 32; ++i)
                loudest = std::max(loudest, std::fabs(manager.GetOutputBuffers()[0][i]));
        }
        // Counting stops and the totals are copied before the expectations run, as gtest may
        // allocate on its own.
        RealTimeProbe::tCounting = false;
        allocations = RealTimeProbe::gAllocations;
        locks = RealTimeProbe::gBlockingLocks;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    EXPECT_GT(started, 32); // steals happened
    EXPECT_GT(loudest, 0.0f);
    EXPECT_TRUE(std::isfinite(loudest));
}

} // namespace
