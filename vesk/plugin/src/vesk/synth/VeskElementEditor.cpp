/*
 * Serves the editor's side of the synthesizer element: relaying controller and macro changes,
 * choosing LFO wavetables and finding modulation meters. The relays poll for changed parameters
 * before they raise their signal. An LFO's choice is kept as a name with a missing flag, while the
 * loaded table travels in a command, so later reads start from the name.
 */
#include "vesk/synth/VeskElement.h"

#include "vesk/effects/EffectsCanopy.h"
#include "vesk/instrument/Wavetable.h"
#include "vesk/instrument/WavetableManager.h"
#include "vesk/synth/Global.h"
#include "vesk/synth/LFOWavetableCommand.h"
#include "vesk/synth/SynthData.h"

#include <stdexcept>

namespace DSP::Vesk {

namespace {

const char* const kDefaultWavetable = "Analog/Sines.wavetable";

} // namespace

// Needs synthData_ to be set, while its canopy and global element may be absent.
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
    RefreshEditedElements();
    controllerSeen_(controller);
}

void VeskElement::OnMacroChanged()
{
    RefreshEditedElements();
    macroChanged_();
}

std::array<std::shared_ptr<const String>, VeskElement::kLFOCount> VeskElement::DefaultWavetableNames()
{
    std::array<std::shared_ptr<const String>, kLFOCount> names;
    for (auto& name : names)
        name = std::make_shared<const String>(kDefaultWavetable);
    return names;
}

std::vector<ModulationSources*> VeskElement::CollectLFOTargets() const
{
    // No voice engine is attached to the element yet.
    return {};
}

void VeskElement::SetWavetableManager(std::shared_ptr<Instrument::WavetableManager> manager)
{
    wavetableManager_ = std::move(manager);
}

bool VeskElement::SetLFOWavetable(std::shared_ptr<const String> name, uint32_t lfo)
{
    if (lfo >= kLFOCount)
        return false;
    // An empty string replaces null because GetLFOWavetable dereferences the stored name
    // unchecked.
    if (!name)
        name = std::make_shared<const String>();
    std::shared_ptr<Instrument::Wavetable> wavetable =
        wavetableManager_ ? wavetableManager_->LoadWavetable(*name) : nullptr;
    // The name is stored even when nothing loads, so the choice survives a missing table and
    // IsLFOWavetableMissing can report it; the command and the signal still go out, the command
    // with a null table.
    lfoWavetableNames_[lfo] = name;
    lfoWavetableMissing_[lfo] = !wavetable;
    const bool sampleAndHold = name->IndexOfString("Sample & Hold", 0, false).IsValid();
    PostCommand(new LFOWavetableCommand(CollectLFOTargets(), lfo, wavetable, sampleAndHold));
    GetLFOWavetableChangedSignal()(lfo);
    return wavetable != nullptr;
}

std::shared_ptr<const String> VeskElement::GetLFOWavetableName(uint32_t lfo) const
{
    return lfo < kLFOCount ? lfoWavetableNames_[lfo] : std::make_shared<const String>();
}

bool VeskElement::IsLFOWavetableMissing(uint32_t lfo) const
{
    return lfo < kLFOCount && lfoWavetableMissing_[lfo];
}

// Asks the manager by name at each call and leaves the missing flag as SetLFOWavetable set it.
std::shared_ptr<Instrument::Wavetable> VeskElement::GetLFOWavetable(uint32_t lfo)
{
    if (lfo >= kLFOCount || !wavetableManager_)
        return nullptr;
    return wavetableManager_->LoadWavetable(*lfoWavetableNames_[lfo]);
}

std::shared_ptr<VeskElementProxy::ModMeterDelegate>
VeskElement::GetModMeterDelegate(const std::shared_ptr<const String>& key)
{
    // Raised here so that a null key fails with the same exception type as an unknown one.
    if (!key)
        throw std::out_of_range("no meter key");
    // at() raises the out-of-range error for a key without a meter.
    return std::dynamic_pointer_cast<ModMeterDelegate>(GetMeterDelegateMap().at(*key));
}

} // namespace DSP::Vesk
