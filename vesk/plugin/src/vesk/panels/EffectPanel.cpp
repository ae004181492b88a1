#include "vesk/panels/EffectPanel.h"

#include "vesk/modulation/VeskModKnob.h"

namespace UI {

EffectPanel::EffectPanel(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : Window(frame, parent, name), controller_(controller)
{
}

EffectPanel::~EffectPanel() = default;

void EffectPanel::Refresh()
{
    OnRefresh();
}

VeskModKnob* EffectPanel::MakeKnob(const KnobRow& row)
{
    auto* knob = new VeskModKnob(GetFrame(), this, String(row.name));
    // The text only: the "Label" property keeps following what the layout gives it.
    if (*row.label != '\0')
        knob->SetLabelText(String(row.label));
    if (row.scale != kNoScale)
        knob->SetScaleType(row.scale);
    if (row.units != nullptr)
        knob->SetUnits(String(row.units));
    return knob;
}

void EffectPanel::MakeKnobs(std::initializer_list<KnobRow> rows, std::vector<Window*>& controls)
{
    for (const KnobRow& row : rows)
        controls.push_back(MakeKnob(row));
}

void EffectPanel::LoadLayoutLast(const String& layout, const std::vector<Window*>& controls)
{
    SetLayoutName(layout);
    LoadOwnLayout();
    // A knob names its undo steps in code as soon as it is bound, so a layout's "UndoPrefix" only
    // reaches its stored value; the layout's word is the last one here (empty: no undo label).
    for (Window* control : controls) {
        const auto [name, entry] = control->GetPropertyEntry(String("UndoPrefix"));
        const String* stored = std::any_cast<String>(&entry.StoredValue);
        if (!name.IsEmpty() && entry.InLayout && !entry.FollowsStored && stored != nullptr)
            control->SetProperty<String>("UndoPrefix", *stored);
    }
}

void EffectPanel::EnableAll(const std::vector<Window*>& controls, bool enabled)
{
    for (Window* control : controls)
        control->SetEnabled(enabled);
}

} // namespace UI
