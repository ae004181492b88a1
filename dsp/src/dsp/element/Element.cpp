/*
 * Maps channel-format codes to channel counts, fires the destroyed signal and looks up controllers
 * by name, asking for the controller set afresh on each call.
 */
#include "dsp/element/Element.h"

#include "kvbase/util/params/ControllerSet.h"

namespace DSP {

uint32_t ChannelCountForFormat(uint32_t format)
{
    if (format <= 5)
        return format + 1;
    if (format == 6)
        return 8;
    if (format <= 28)
        return format - 4;
    return 0;
}

Element::~Element()
{
    // The derived parts are gone by now, so a slot must not call the element's virtual operations.
    destroyed_();
}

Controller::FloatParam* Element::GetFloatController(const String& name)
{
    Controller::ControllerSet* set = GetControllerSet();
    return set ? set->GetFloatController(name) : nullptr;
}

Controller::BoolParam* Element::GetBoolController(const String& name)
{
    Controller::ControllerSet* set = GetControllerSet();
    return set ? set->GetBoolController(name) : nullptr;
}

Controller::EnumParam* Element::GetEnumController(const String& name)
{
    Controller::ControllerSet* set = GetControllerSet();
    return set ? set->GetEnumController(name) : nullptr;
}

} // namespace DSP
