/*
 * Polls for parameter changes before passing on a seen controller or a changed macro, and looks
 * after the wavetable of each LFO. Choosing a table loads it, records its name and whether it was
 * missing, posts it to the shared and per-voice modulation sources, and then signals the change.
 * The queries answer from the recorded name and flag, so a table that could not be loaded still
 * reports the name that was asked for.
 */
#include "vesk/synth/element/VeskElement.h"

#include "vesk/instrument/Wavetable.h"
#include "vesk/instrument/WavetableManager.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/Global.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/modulation/LFOWavetableCommand.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

namespace DSP::Vesk {

void VeskElement::RefreshEditedElements()
{
    PollParameterChanges();
    if (synthData_->canopy)
        synthData_->canopy->PollParameterChanges();
    if (synthData_->globalElement)
        synthData_->globalElement->PollParameterChanges();
}

void VeskElement::OnControllerSeen(uint32_t controller)
{
    // Polling comes first so that the signal's slots run after pending parameter changes have been
    // picked up.
    RefreshEditedElements();
    controllerSeen_(controller);
}

void VeskElement::OnMacroChanged()
{
    RefreshEditedElements();
    macroChanged_();
}

std::vector<ModulationSources*> VeskElement::CollectLFOTargets() const
{
    std::vector<ModulationSources*> targets;
    if (!voiceController_)
        return targets;
    targets.reserve(voices_.size() + 1);
    // The shared sources go first and the voices follow, hence the extra reserved entry. Without a
    // voice controller the list stays empty.
    targets.push_back(voiceController_->GetModulationSources().get());
    for (VeskVoice* voice : voices_)
        targets.push_back(voice->GetModulationSources().get());
    return targets;
}

bool VeskElement::SetLFOWavetable(const String& name, uint32_t lfo)
{
    if (lfo >= kLFOCount)
        return false;
    std::shared_ptr<Instrument::Wavetable> wavetable = wavetableManager_ ? wavetableManager_->LoadWavetable(name)
                                                                         : nullptr;
    // The name is kept even when loading gave nothing, and the flag marks it as missing. The
    // command is still posted, then with a null table, and the result is false.
    lfoWavetableNames_[lfo] = name;
    lfoWavetableFlags_[lfo] = !wavetable;
    const bool sampleAndHold = name.IndexOfString("Sample & Hold", 0, false).IsValid();
    PostCommand(std::make_unique<LFOWavetableCommand>(CollectLFOTargets(), lfo, wavetable, sampleAndHold));
    GetLFOWavetableChangedSignal()(lfo);
    return wavetable != nullptr;
}

String VeskElement::GetLFOWavetableName(uint32_t lfo) const
{
    return lfo < kLFOCount ? lfoWavetableNames_[lfo] : String();
}

bool VeskElement::IsLFOWavetableMissing(uint32_t lfo) const
{
    return lfo < kLFOCount && lfoWavetableFlags_[lfo];
}

std::shared_ptr<Instrument::Wavetable> VeskElement::GetLFOWavetable(uint32_t lfo)
{
    if (lfo >= kLFOCount || !wavetableManager_)
        return nullptr;
    // Loads by the recorded name on each call, so the result can be null for a missing table.
    return wavetableManager_->LoadWavetable(lfoWavetableNames_[lfo]);
}

std::shared_ptr<VeskElement::ModMeterDelegate> VeskElement::GetModMeterDelegate(const String& key)
{
    // at() raises the out-of-range error for a key without a meter.
    return modMeterDelegatesByKey_.at(key);
}

} // namespace DSP::Vesk
