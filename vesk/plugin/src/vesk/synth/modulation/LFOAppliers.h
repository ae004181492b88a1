#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <memory>

namespace Instrument {
class Wavetable;
}

namespace DSP::Vesk {

class ModulationSources;
struct SynthData;

// The element's settings of LFO n handed to LFO n of a source set: the global one and every
// voice's apply them alike. The processing side (the notifiers) or construction;
// indices past the fifth are ignored.
void ApplyLFOAttack(ModulationSources& sources, const SynthData& synth, uint32_t n);
void ApplyLFODepth(ModulationSources& sources, const SynthData& synth, uint32_t n);
void ApplyLFOPhase(ModulationSources& sources, const SynthData& synth, uint32_t n);
void ApplyLFOShape(ModulationSources& sources, const SynthData& synth, uint32_t n);
void ApplyLFOInvert(ModulationSources& sources, const SynthData& synth, uint32_t n);
void ApplyLFORate(ModulationSources& sources, uint32_t n, float hz);
// An empty wavetable clears the sample-and-hold flag with it.
void ApplyLFOWavetable(ModulationSources& sources, uint32_t n, std::shared_ptr<Instrument::Wavetable> wavetable,
                       bool flag);
// Installs the table (none clears it and the flag) and leaves the one it replaced in
// wavetable. Audio thread; real-time safe.
void ExchangeLFOWavetable(ModulationSources& sources, uint32_t n, std::shared_ptr<Instrument::Wavetable>& wavetable,
                          bool flag) KV_REALTIME;

} // namespace DSP::Vesk
