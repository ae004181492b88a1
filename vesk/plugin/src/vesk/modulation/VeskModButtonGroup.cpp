#include "vesk/modulation/VeskModButtonGroup.h"

#include "vesk/widgets/VeskProperOnOffButton.h"

namespace UI {

VeskModButtonGroup::VeskModButtonGroup(Frame* frame, Window* parent, const String& name,
                                       Controller::EnumParam* param)
    : ButtonGroupParamView(frame, parent, name, param)
{
    CreateButtons();
}

VeskModButtonGroup::~VeskModButtonGroup() = default;

Button* VeskModButtonGroup::CreateButton(Frame* frame, Window* parent, const String& name, const String& caption)
{
    return new VeskProperOnOffButton(frame, parent, name, caption, VeskProperOnOffButton::Normal,
                                     static_cast<Controller::BoolParam*>(nullptr));
}

} // namespace UI
