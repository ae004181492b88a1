#pragma once

#include "kvbase/util/ValueRange.h"
#include "kvbase/util/params/FloatParamMemory.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>

namespace UI {

// The two float parameters that hold a scale's visible range, so that the
// range can be observed, clamped and restored like any other parameter. A
// change of either from outside calls the owner back; the owner's own writes
// do not. UI thread.
class RangeParams {
public:
    // Both parameters span minimum .. maximum.
    RangeParams(float low, float high, float minimum, float maximum, std::function<void()> changedOutside);

    // (low value, high value).
    value_range<float> GetRange() const { return {low_->GetValue(), high_->GetValue()}; }
    const std::shared_ptr<Controller::FloatParamMemory>& Low() const { return low_; }
    const std::shared_ptr<Controller::FloatParamMemory>& High() const { return high_; }

    // Whether the range was written: an equal range is not unless forced, a
    // span under 1 never; an inverted range writes the empty (1, 0). Each
    // parameter clamps its value into its own range. As a gesture each write
    // is bracketed by the parameter's grab and release.
    bool Write(const value_range<float>& range, bool force, bool asGesture);

private:
    std::shared_ptr<Controller::FloatParamMemory> high_;
    std::shared_ptr<Controller::FloatParamMemory> low_;
    boost::signals2::scoped_connection highConnection_;
    boost::signals2::scoped_connection lowConnection_;
};

} // namespace UI
