/*
 * Writes a scale's range into its two parameters and keeps the owner's callback silent meanwhile.
 * The constructor connects that callback to both value signals; Write filters the range, blocks
 * the two connections and then sets the values.
 */
#include "vesk/display/RangeParams.h"

#include "vesk/display/ScaleBasics.h"

#include <boost/signals2/shared_connection_block.hpp>

namespace UI {

RangeParams::RangeParams(float low, float high, float minimum, float maximum, std::function<void()> changedOutside)
    : high_(std::make_shared<Controller::FloatParamMemory>(high, minimum, maximum, String())),
      low_(std::make_shared<Controller::FloatParamMemory>(low, minimum, maximum, String()))
{
    highConnection_ = high_->valueChanged.connect([changedOutside](const float&) { changedOutside(); });
    lowConnection_ = low_->valueChanged.connect([changedOutside](const float&) { changedOutside(); });
}

bool RangeParams::Write(const value_range<float>& range, bool force, bool asGesture)
{
    if (!force && SameRange(range, GetRange()))
        return false;
    // Holds even when forced: 3.0 to 3.5 is refused, while an inverted range passes on to be
    // written as empty.
    if (range.first <= range.last && range.last - range.first < 1.0f)
        return false;
    // Only these two connections are blocked, until the return; other listeners of the parameters
    // still hear the change.
    const boost::signals2::shared_connection_block blockHigh(highConnection_);
    const boost::signals2::shared_connection_block blockLow(lowConnection_);
    auto write = [asGesture](Controller::FloatParamMemory& param, float value) {
        if (asGesture)
            param.SetValueWithGrab(value);
        else
            param.SetValue(value);
    };
    if (range.last >= range.first) {
        write(*high_, range.last);
        write(*low_, range.first);
    } else {
        write(*low_, 1.0f);
        write(*high_, 0.0f);
    }
    return true;
}

} // namespace UI
