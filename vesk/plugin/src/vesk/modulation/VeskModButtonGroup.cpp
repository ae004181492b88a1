/*
 * Fills a button group from either a boolean or an enumerated parameter. An enumerated group is
 * left to the base class, while a boolean one gets two buttons with ids 0 and 1 and is kept in
 * step in both directions: a selection writes the parameter, and a parameter change selects the
 * button.
 */
#include "vesk/modulation/VeskModButtonGroup.h"

#include "vesk/widgets/VeskProperOnOffButton.h"

#include "kvbase/util/params/BoolParam.h"

namespace UI {

VeskModButtonGroup::VeskModButtonGroup(Frame* frame, Window* parent, const String& name,
                                       Controller::BoolParam* boolParam, Controller::EnumParam* enumParam)
    // The enumerated machinery of the base stays idle for a boolean group.
    : ButtonGroupParamView(frame, parent, name, boolParam != nullptr ? nullptr : enumParam), boolParam_(boolParam)
{
    // Buttons are made in this body because virtual calls here reach this class's CreateButton;
    // during the base's constructor they would not.
    if (boolParam_ != nullptr)
        CreateBoolButtons(frame, parent);
    else
        CreateButtons();
}

VeskModButtonGroup::~VeskModButtonGroup() = default;

Button* VeskModButtonGroup::CreateButton(Frame* frame, Window* parent, const String& name, const String& caption)
{
    // The button gets a null parameter because the group, not the single button, carries the
    // value.
    return new VeskProperOnOffButton(frame, parent, name, caption, VeskProperOnOffButton::Normal,
                                     static_cast<Controller::BoolParam*>(nullptr));
}

void VeskModButtonGroup::CreateBoolButtons(Frame* frame, Window* parent)
{
    Clear();
    Add(CreateButton(frame, parent, GetName() + " False Button", String(kFalseLabel)), 0);
    Add(CreateButton(frame, parent, GetName() + " True Button", String(kTrueLabel)), 1);
    // Selected before the handler is connected, so showing the initial value neither writes the
    // parameter nor adds an undo label.
    SelectId(boolParam_->GetValue() ? 1 : 0);
    // Tracked, so the base's destructor releases them with its own.
    Track(Selected.connect([this](unsigned id) { OnBoolButtonSelected(id); }));
    Track(boolParam_->valueChanged.connect([this](const bool& value) { SelectId(value ? 1 : 0); }));
}

void VeskModButtonGroup::OnBoolButtonSelected(unsigned id)
{
    // The value is read back after the write, so an undo label goes out only for a real change. A
    // selection that merely mirrors a parameter change finds both equal and stays silent. With the
    // prefix "Sync", switching on gives "Sync: On".
    const bool before = boolParam_->GetValue();
    boolParam_->SetValueWithGrab(id != 0);
    const bool after = boolParam_->GetValue();
    if (after != before && !undoPrefix.IsEmpty())
        UndoLabel(String("%1: %2").Arg(undoPrefix).Arg(String(after ? kTrueLabel : kFalseLabel)));
}

} // namespace UI
