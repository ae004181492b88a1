/*
 * Copies LFO settings from the synth data, or from arguments, into the LFO generators of one set
 * of modulation sources. Each function handles a single setting of a single LFO and ignores an
 * index of kLFOCount or more. The caller has to repeat the call for each set of sources that
 * should follow the change.
 */
#include "vesk/synth/modulation/LFOAppliers.h"

#include "vesk/instrument/LFOGen.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/modulation/ModulationSources.h"

namespace DSP::Vesk {

void ApplyLFOAttack(ModulationSources& sources, const SynthData& synth, uint32_t n)
{
    if (n < SynthData::kLFOCount)
        sources.GetLFO(n)->SetAttackMs(synth.lfos[n].attack.value);
}

// The parameter is a percentage and the generator takes a factor: 50 becomes 0.5.
void ApplyLFODepth(ModulationSources& sources, const SynthData& synth, uint32_t n)
{
    if (n < SynthData::kLFOCount)
        sources.GetLFO(n)->SetDepth(synth.lfos[n].depth.value / 100.0f);
}

void ApplyLFOPhase(ModulationSources& sources, const SynthData& synth, uint32_t n)
{
    if (n < SynthData::kLFOCount)
        sources.GetLFO(n)->SetStartPhase(synth.lfos[n].phase.value);
}

void ApplyLFOShape(ModulationSources& sources, const SynthData& synth, uint32_t n)
{
    if (n < SynthData::kLFOCount)
        sources.GetLFO(n)->SetMorph(synth.lfos[n].shape.value);
}

void ApplyLFOInvert(ModulationSources& sources, const SynthData& synth, uint32_t n)
{
    if (n < SynthData::kLFOCount)
        sources.GetLFO(n)->SetInvert(synth.lfos[n].invert);
}

// The rate is an argument because a synced LFO's rate is derived from the tempo and is not the one
// in the synth data.
void ApplyLFORate(ModulationSources& sources, uint32_t n, float hz)
{
    if (n < SynthData::kLFOCount)
        sources.GetLFO(n)->SetFreeRate(hz);
}

void ApplyLFOWavetable(ModulationSources& sources, uint32_t n, std::shared_ptr<Instrument::Wavetable> wavetable,
                       bool flag)
{
    if (n >= SynthData::kLFOCount)
        return;
    Instrument::LFOGen& lfo = *sources.GetLFO(n);
    // Tested before the move below, which empties the pointer. Without a wavetable, random is off
    // whatever the flag says.
    lfo.SetRandom(wavetable ? flag : false);
    lfo.SetWavetable(std::move(wavetable));
}

// Takes the caller's pointer by reference, so this function itself neither copies nor releases a
// wavetable on the audio thread. An index out of range leaves that pointer untouched.
void ExchangeLFOWavetable(ModulationSources& sources, uint32_t n, std::shared_ptr<Instrument::Wavetable>& wavetable,
                          bool flag) KV_REALTIME
{
    if (n >= SynthData::kLFOCount)
        return;
    Instrument::LFOGen& lfo = *sources.GetLFO(n);
    lfo.SetRandom(wavetable ? flag : false);
    lfo.ExchangeWavetable(wavetable);
}

} // namespace DSP::Vesk
