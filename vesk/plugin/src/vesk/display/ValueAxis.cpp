/*
 * Keeps the limits and visible range of a value scale; SetLimits silently empties the range, so a
 * SetRange call has to follow it.
 */
#include "vesk/display/ValueAxis.h"

namespace UI {

ValueAxis::ValueAxis(const String& name) : Object(name)
{
}

ValueAxis::~ValueAxis() = default;

void ValueAxis::SetLimits(const value_range<float>& limits)
{
    limits_ = limits;
    visible_ = {1.0f, 0.0f};
}

void ValueAxis::SetRange(const value_range<float>& range, bool force)
{
    if (!force && SameRange(range, visible_))
        return;
    visible_ = range;
    rangeChanged();
}

} // namespace UI
