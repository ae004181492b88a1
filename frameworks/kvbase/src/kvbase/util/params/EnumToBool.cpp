/*
 * Shows one value of a choice as a switch that stores no on/off state: reads compare, writes and
 * gestures pass to the choice.
 */
#include "kvbase/util/params/EnumToBool.h"

namespace Controller {

EnumToBool::EnumToBool(EnumParam* enumParam, unsigned onValue, unsigned offValue, bool offSettable)
    : enum_(enumParam), onValue_(onValue), offValue_(offValue), offSettable_(offSettable)
{
    Track(enum_->valueChanged.connect([this](const unsigned&) { valueChanged(GetValue()); }));
}

EnumToBool::~EnumToBool()
{
    DisconnectTracked();
}

// Does not signal itself; valueChanged follows from the choice's own signal.
void EnumToBool::SetValue(const bool& value)
{
    if (value)
        enum_->SetValueWithGrab(onValue_);
    else if (offSettable_)
        enum_->SetValueWithGrab(offValue_);
}

bool EnumToBool::GetValue() const
{
    return enum_->GetValue() == onValue_;
}

void EnumToBool::OnGrab()
{
    // Holding the handle keeps the choice's gesture open, so SetValue joins it.
    gesture_ = enum_->Grab();
}

void EnumToBool::OnRelease()
{
    gesture_.reset();
}

bool EnumToBool::GetDefaultValue() const
{
    return enum_->GetDefaultValue() == onValue_;
}

} // namespace Controller
