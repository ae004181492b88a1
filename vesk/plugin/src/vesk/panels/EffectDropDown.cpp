/*
 * Shows an enumerated parameter as a list of names and a selected index. A new controller rebuilds
 * the names from the parameter's range, and a value change derives the index from it. A choice
 * runs the other way, from index to value.
 */
#include "vesk/panels/EffectDropDown.h"

#include "kvbase/util/EnumParam.h"
#include "ui/core/PropertyTypes.h"

namespace UI {

EffectDropDown::EffectDropDown(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name), ParamView<unsigned>(this, true)
{
    AddProperty<int>("TabXOffset", PropertyType::kInt, 0);
    new Window(frame, this, String("Drop Down Button"));
    new Window(frame, this, String("Up Arrow"));
    new Window(frame, this, String("Down Arrow"));
    auto* popup = new Window(frame, this, String("Drop Down Popup"));
    popup->Hide();
    auto* list = new Window(frame, popup, String("Drop Down List Box"));
    auto* items = new Window(frame, list, String("Drop Down Items"));
    items->AddProperty<unsigned>("Cell Width", PropertyType::kUInt, 0u);
    ParamView<unsigned>::Refresh();
}

EffectDropDown::~EffectDropDown() = default;

void EffectDropDown::OnControllerChanged()
{
    items_.clear();
    const Controller::EnumParam* param = GetController();
    const value_range<unsigned> range = param->GetRange();
    // The 64-bit counter can pass the largest unsigned value, so the loop still ends when the
    // range reaches up to it.
    if (!range.IsEmpty())
        for (uint64_t value = range.first; value <= range.last; ++value)
            items_.push_back(param->GetValueName(static_cast<unsigned>(value)));
}

void EffectDropDown::OnValueChanged(unsigned value)
{
    const value_range<unsigned> range = GetController()->GetRange();
    selected_.reset();
    // With a range of 3..7 the value 5 selects index 2; a value outside selects nothing.
    if (!range.IsEmpty() && value >= range.first && value <= range.last)
        selected_ = size_t(value - range.first);
    InvalidateAll();
}

void EffectDropDown::ChooseItem(size_t index)
{
    if (index >= items_.size())
        return;
    // Index 2 over 3..7 sets 5. selected_ is left for OnValueChanged to update.
    Controller::EnumParam* param = GetController();
    param->SetValueWithGrab(static_cast<unsigned>(param->GetRange().first + index));
}

} // namespace UI
