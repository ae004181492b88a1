/*
 * Draws the name of an enumerated parameter's current value and sets the parameter from a chosen
 * name. A choice runs from ChooseLabel through ValueOfName to the parameter, then out as an undo
 * label and the Changed signal. The categories are only stored; looking up a name asks the
 * parameter, not them.
 */
#include "vesk/panels/PanelDropDown.h"

#include "vesk/controllers/UndoCommandInvocation.h"

#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"

#include "kvbase/util/EnumParam.h"

namespace UI {

PanelDropDown::PanelDropDown(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name), ParamView<unsigned>(this, true)
{
    UndoLabelSignal.connect([this](const String& label) { SendAddToUndoStack(this, label); });
}

PanelDropDown::~PanelDropDown() = default;

void PanelDropDown::OnValueChanged(unsigned) { InvalidateAll(); }

void PanelDropDown::AddCategory(const String& name, const std::vector<String>& labels)
{
    categories_.emplace_back(name, labels);
}

// Tries the values of the range in order, both ends included, so the first of two equal names
// wins.
std::optional<unsigned> PanelDropDown::ValueOfName(const String& label) const
{
    const Controller::EnumParam* param = GetController();
    const value_range<unsigned> range = param->GetRange();
    for (unsigned value = range.first; value <= range.last; ++value)
        if (param->GetValueName(value) == label)
            return value;
    return std::nullopt;
}

bool PanelDropDown::ChooseLabel(const String& label)
{
    const std::optional<unsigned> value = ValueOfName(label);
    if (!value)
        return false;
    Controller::EnumParam* param = GetController();
    // The parameter is set before either signal goes out, so their listeners already read the new
    // value. The undo label reaches the undo stack through the connection made in the constructor.
    param->SetValueWithGrab(*value);
    UndoLabelSignal(String("%1: %2%3").Arg(GetUndoPrefix()).Arg(label).Arg(GetUndoUnits()));
    Changed();
    return true;
}

unsigned PanelDropDown::GetValue() const { return GetController()->GetValue(); }

String PanelDropDown::GetShownLabel() const { return GetController()->GetValueName(GetValue()); }

void PanelDropDown::Draw(DrawContext& context)
{
    const std::optional<uint32_t> colour = GetPaletteColor(String("LabelTextColor"));
    if (const std::shared_ptr<Font> font = GetCanvas()->GetFont(10u, false))
        context.DrawText(font.get(), {3, 2}, GetShownLabel(), colour.value_or(0xFFFFFFFFu), GetEffectiveAlpha());
    Window::Draw(context);
}

} // namespace UI
