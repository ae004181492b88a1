#pragma once

#include "vesk/display/ScaleBasics.h"

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

namespace UI {

// What the amplitude and note scales share: float limits and a visible float
// range inside them. UI thread, or a calculator's private copy.
class ValueAxis : public Object {
public:
    boost::signals2::signal<void()> rangeChanged;

    ~ValueAxis() override;

    value_range<float> GetLimits() const { return limits_; }
    value_range<float> GetRange() const { return visible_; }

    // Also empties the visible range; emits nothing.
    void SetLimits(const value_range<float>& limits);
    // An equal range changes nothing unless forced.
    void SetRange(const value_range<float>& range, bool force = false);

protected:
    explicit ValueAxis(const String& name);

    value_range<float> limits_ {1.0f, 0.0f};
    value_range<float> visible_ {1.0f, 0.0f};
};

} // namespace UI
