/*
 * Puts the same new table into one slot per target, then on the audio thread exchanges each slot
 * with the table held by that target's LFO.
 */
#include "vesk/synth/modulation/LFOWavetableCommand.h"

#include "vesk/instrument/Wavetable.h"
#include "vesk/synth/modulation/LFOAppliers.h"

#include <utility>

namespace DSP::Vesk {

LFOWavetableCommand::LFOWavetableCommand(std::vector<ModulationSources*> targets, uint32_t lfo,
                                         std::shared_ptr<Instrument::Wavetable> wavetable, bool sampleAndHold)
    : targets_(std::move(targets)), slots_(targets_.size(), wavetable), lfo_(lfo), sampleAndHold_(sampleAndHold)
{
}

bool LFOWavetableCommand::ExecuteOnProcessing() KV_REALTIME
{
    // A null target is skipped, and its slot goes on holding the new table.
    for (std::size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i] != nullptr)
            ExchangeLFOWavetable(*targets_[i], lfo_, slots_[i], sampleAndHold_);
    return false;
}

} // namespace DSP::Vesk
