/*
 * Binds a group of exclusive buttons to an enumerated parameter in both directions. A click
 * arrives through Selected and is written to the parameter; a change of the parameter selects the
 * matching button. CreateButtons calls the virtual CreateButton, so it cannot run from the base
 * constructor, and a null parameter leaves the group without buttons.
 */
#include "ui/composite/ButtonGroupParamView.h"

#include "kvbase/util/params/EnumParam.h"
#include "ui/core/Window.h"

#include <cstdint>

namespace UI {

ButtonGroupParamView::ButtonGroupParamView(Frame* frame, Window* parent, const String& name,
                                           Controller::EnumParam* param)
    : ButtonGroup(parent, name, true), frame_(frame), parent_(parent), param_(param)
{
    Track(Selected.connect([this](unsigned id) { OnButtonSelected(id); }));
    if (param_ != nullptr)
        Track(param_->valueChanged.connect([this](const unsigned&) { OnParamChanged(); }));
}

ButtonGroupParamView::~ButtonGroupParamView()
{
    DisconnectTracked();
}

void ButtonGroupParamView::CreateButtons()
{
    if (param_ == nullptr)
        return;
    Clear();
    // In 64 bits, so that a range reaching 0xFFFFFFFF has a count and an end.
    for (uint64_t i = 0;; ++i) {
        const value_range<unsigned> range = param_->GetRange();
        // A range of 3 to 5 counts 3, so i runs 0, 1, 2 for the values 3, 4, 5.
        if (range.IsEmpty() || i >= uint64_t {range.last} - range.first + 1)
            break;
        const auto value = static_cast<unsigned>(range.first + i);
        const String name = GetName() + String(" %1 Button").Arg(String::NumberUnsigned(static_cast<unsigned>(i)));
        Add(CreateButton(frame_, parent_, name, param_->GetValueName(value)), value);
    }
    SelectId(param_->GetValue());
}

void ButtonGroupParamView::OnParamChanged()
{
    if (param_ != nullptr)
        SelectId(param_->GetValue());
}

void ButtonGroupParamView::OnButtonSelected(unsigned id)
{
    if (param_ == nullptr)
        return;
    const unsigned before = param_->GetValue();
    param_->SetValueWithGrab(id);
    // The parameter is read back because a click need not change its value; only a real change
    // posts a label.
    if (param_->GetValue() != before)
        PostUndoLabel();
}

void ButtonGroupParamView::PostUndoLabel()
{
    if (undoPrefix.IsEmpty() || param_ == nullptr)
        return;
    UndoLabel(String("%1: %2").Arg(undoPrefix).Arg(param_->GetValueName(param_->GetValue())));
}

} // namespace UI
