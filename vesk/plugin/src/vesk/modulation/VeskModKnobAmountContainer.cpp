/*
 * Builds the three amount knobs and repeats its owner's calls on them, adding the slot number
 * where a knob needs its own path or target. Their places come from the layout file or, failing
 * that, from the constructor.
 */
#include "vesk/modulation/VeskModKnobAmountContainer.h"

#include "vesk/modulation/VeskMiniKnob.h"

namespace UI {

VeskModKnobAmountContainer::VeskModKnobAmountContainer(Frame* frame, Window* parent, const String& name,
                                                       bool horizontal)
    : Window(frame, parent, name)
{
    for (unsigned i = 0; i < 3; ++i) {
        knobs_[i] = new VeskMiniKnob(frame, this, name + String("_Target%1_Amount").ArgUInt(i));
        knobs_[i]->SetLayoutMode(kLayoutFull);
    }
    SetLayoutName(String(horizontal ? "Layout_ModKnobAmountContainer_Horizontal" : "Layout_ModKnobAmountContainer"));
    if (LoadOwnLayout())
        return;
    // A canvas without the product's layouts: the arrangement the layout file gives. Set here, the
    // values would hide those of any layout loaded later, so only when the file is missing.
    for (unsigned i = 0; i < 3; ++i) {
        VeskMiniKnob& knob = *knobs_[i];
        const int offset = 25 * int(i);
        // Slot 2 lands at (1, 50) in a column and at (51, 0) in a row: a pitch of 25 with knobs 23
        // wide.
        knob.SetBounds(horizontal ? 1 + offset : 1, horizontal ? 0 : offset, 23, 25);
        knob.SetProperty<float>("Arc Center X", 11.5f);
        knob.SetProperty<float>("Arc Center Y", 11.5f);
        knob.SetProperty<float>("Arc Radius", 9.5f);
        knob.SetProperty<float>("Arc Weight", 2.0f);
        if (!horizontal)
            knob.SetProperty<int>("Decimal Places", 5);
    }
}

VeskModKnobAmountContainer::~VeskModKnobAmountContainer() = default;

void VeskModKnobAmountContainer::SetAmountKeyPaths(const String& keyPath)
{
    for (unsigned i = 0; i < 3; ++i)
        knobs_[i]->SetControllerKeyPath(keyPath + String("_Target%1_Amount").ArgUInt(i));
}

void VeskModKnobAmountContainer::SetCombineKeyPaths(const String& keyPath)
{
    // "%1" is left unfilled on purpose of the call: the three knobs receive the same pattern, not
    // a path for their own slot.
    for (VeskMiniKnob* knob : knobs_)
        knob->SetCombineKeyPaths(keyPath + String("_Target%1_CombineOperation"));
}

void VeskModKnobAmountContainer::BindTargets(const String& path)
{
    for (unsigned i = 0; i < 3; ++i)
        knobs_[i]->BindTarget(path, i);
}

void VeskModKnobAmountContainer::SetGainSensitivity(bool on)
{
    // Both settings are written in either case, so switching off restores a sensitivity of 1 and
    // clears the fixed key step.
    for (VeskMiniKnob* knob : knobs_) {
        knob->dragSensitivity = on ? 0.25f : 1.0f;
        knob->fixedKeyStep = on ? std::optional<float>(100.0f) : std::nullopt;
    }
}

void VeskModKnobAmountContainer::OnEnabledChanged()
{
    for (VeskMiniKnob* knob : knobs_)
        knob->SetEnabled(IsEnabled());
}

} // namespace UI
