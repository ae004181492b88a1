// Host tempo and transport, and the tempo-synced LFO rates.
#include "vesk/synth/element/VeskElement.h"

#include "vesk/synth/element/TempoSync.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

namespace DSP::Vesk {

namespace {

// Used for synced LFOs as long as tempo_ holds no valid value.
constexpr double kTempoWithoutHost = 120.0;

// A value that is not present leaves the stored one alone, so the last one reported remains.
void StoreIfChanged(checked_value<double>& stored, double value, bool present)
{
    if (present && (!stored.IsValid() || *stored != value))
        stored = value;
}

} // namespace

// Two invalid tempos count as equal whatever number comes with them, which spares the LFOs a
// resync.
void VeskElement::SetTempo(double tempo, bool valid)
{
    if (valid == tempo_.IsValid() && (!valid || tempo == *tempo_))
        return;
    tempo_ = valid ? checked_value<double>(tempo) : checked_value<double>();
    for (uint32_t n = 0; n < kLFOCount; ++n)
        ResyncLFO(n);
}

void VeskElement::SetHostTransportValueA(double value, bool present)
{
    StoreIfChanged(transportA_, value, present);
}

void VeskElement::SetHostTransportValueB(double value, bool present)
{
    StoreIfChanged(transportB_, value, present);
}

// Works out one LFO's rate and hands it to the getter's store, the voices and the controller. An
// unsynced LFO takes its own rate unchanged.
void VeskElement::ResyncLFO(uint32_t n)
{
    if (n >= kLFOCount)
        return;
    const SynthData::LFOParams& lfo = synthData_->lfos[n];
    float rate = lfo.rate;
    if (lfo.sync) {
        // The tempo passes through a float, as the host hands it to the effects.
        const double beatsPerSecond = double(float(tempo_.ValueOr(kTempoWithoutHost))) / 60.0;
        // Beats per second over the note length in beats: 120 BPM gives 2, and a length of 0.5
        // gives 4 Hz.
        rate = float(beatsPerSecond / double(GetSyncNoteLength(uint32_t(lfo.rateSync))));
    }
    // Relaxed is enough, as each rate stands alone and orders no other data.
    lfoEffectiveRates_[n].store(rate, std::memory_order_relaxed);
    for (VeskVoice* voice : GetVoices())
        voice->SetLFORate(n, rate);
    GetVoiceController()->SetLFORate(n, rate);
}

float VeskElement::GetLFOEffectiveRate(uint32_t n) const
{
    return n < kLFOCount ? lfoEffectiveRates_[n].load(std::memory_order_relaxed) : 0.0f;
}

} // namespace DSP::Vesk
