#pragma once

#include "kvbase/util/params/BoolParamMemory.h"

#include <memory>

namespace Controller {

// A switch that widgets bind to while the parameter behind it comes and goes:
// it forwards everything to its target, and while it has none to a fallback
// of its own that takes the last target's value at each detachment.
// The target must stay alive until it is replaced. UI thread only.
class PersistentBoolParam : public BoolParam {
public:
    // The target may be null.
    explicit PersistentBoolParam(BoolParam* target);
    ~PersistentBoolParam() override;

    // Follows the new target (or the fallback when it is null). Fires
    // valueChanged when the new target's value differs from the old one's;
    // switching to the fallback fires nothing.
    void SetTarget(BoolParam* target);
    // Null while the fallback stands in.
    BoolParam* GetTarget() const { return target_; }

    void SetValue(const bool& value) override;
    bool GetValue() const override;
    void OnGrab() override;
    void OnRelease() override;
    bool GetDefaultValue() const override;

private:
    std::unique_ptr<BoolParamMemory> fallback_;
    BoolParam* target_ = nullptr;
    Handle gesture_;
    boost::signals2::scoped_connection valueConnection_;
};

} // namespace Controller
