#pragma once

#include "kvbase/util/params/FloatParam.h"

namespace Controller {

// A float parameter that holds its own value, range, default and info text.
// Values are clamped to the range; NaN is refused. UI thread only.
class FloatParamMemory : public FloatParam {
public:
    // Fired by SetRange with the new minimum and maximum.
    boost::signals2::signal<void(float, float)> rangeSet;

    // The value is both the default and the current value, not clamped.
    FloatParamMemory(float value, float minimum, float maximum, const String& infoText);

    void SetValue(const float& value) override;
    float GetValue() const override { return value_; }
    value_range<float> GetRange() const override { return {minimum_, maximum_}; }
    float GetDefaultValue() const override { return defaultValue_; }
    String GetInfoText() const override { return infoText_; }
    bool GetInfoFlag() const override { return false; }

    // Neither the value nor the default is clamped to the new range, and
    // rangeChanged does not fire (rangeSet does).
    virtual void SetRange(float minimum, float maximum);
    // Ignored unless the value lies in the range.
    virtual void SetDefaultValue(float value);

private:
    float defaultValue_;
    float minimum_;
    float maximum_;
    float value_;
    String infoText_;
};

} // namespace Controller
