#pragma once

#include "kvbase/util/params/FloatParamMemory.h"

#include <memory>

namespace Controller {

// A float parameter that widgets bind to while the parameter behind it comes
// and goes: it forwards everything to its target, and while it has none to a
// fallback of its own that keeps the last target's default and range.
// The target must stay alive until it is replaced (SetTarget with another or
// null). UI thread only.
class PersistentFloatParam : public FloatParam {
public:
    // The target may be null.
    explicit PersistentFloatParam(FloatParam* target);
    ~PersistentFloatParam() override;

    // Follows the new target (or the fallback when it is null). Fires
    // rangeChanged and valueChanged when the new target's range and value
    // differ from the old one's; switching to the fallback fires nothing.
    void SetTarget(FloatParam* target);
    // Null while the fallback stands in.
    FloatParam* GetTarget() const { return target_; }

    void SetValue(const float& value) override;
    float GetValue() const override;
    void OnGrab() override;
    void OnRelease() override;
    value_range<float> GetRange() const override;
    float GetDefaultValue() const override;
    String GetInfoText() const override;
    bool GetInfoFlag() const override;
    bool IsMinimumMinusInfinity() const override;

private:
    std::unique_ptr<FloatParamMemory> fallback_;
    FloatParam* target_ = nullptr;
    Handle gesture_;
    boost::signals2::scoped_connection valueConnection_;
    boost::signals2::scoped_connection rangeConnection_;
};

} // namespace Controller
