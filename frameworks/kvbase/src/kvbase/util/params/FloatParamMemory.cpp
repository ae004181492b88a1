#include "kvbase/util/params/FloatParamMemory.h"

#include <cmath>

namespace Controller {

FloatParamMemory::FloatParamMemory(float value, float minimum, float maximum, const String& infoText)
    : defaultValue_(value), minimum_(minimum), maximum_(maximum), value_(value), infoText_(infoText)
{
}

void FloatParamMemory::SetValue(const float& value)
{
    // NaN compares false against both ends and would slip through the clamp
    // into the value, and from there into presets and the engine.
    if (std::isnan(value))
        return;
    float clamped = value;
    if (clamped < minimum_)
        clamped = minimum_;
    else if (clamped > maximum_)
        clamped = maximum_;
    if (clamped == value_)
        return;
    value_ = clamped;
    valueChanged(value_);
}

void FloatParamMemory::SetRange(float minimum, float maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    rangeSet(minimum, maximum);
}

void FloatParamMemory::SetDefaultValue(float value)
{
    if (minimum_ <= value && value <= maximum_)
        defaultValue_ = value;
}

} // namespace Controller
