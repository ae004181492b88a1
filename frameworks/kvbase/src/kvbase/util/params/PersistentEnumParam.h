#pragma once

#include "kvbase/util/params/EnumParamMemory.h"

#include <memory>
#include <vector>

namespace Controller {

// A choice that widgets bind to while the parameter behind it comes and goes:
// it forwards everything to its target, and while it has none to a fallback
// of its own built from the last target's range, default, names and value.
// The target must stay alive until it is replaced. UI thread only.
class PersistentEnumParam : public EnumParam {
public:
    // The target may be null.
    explicit PersistentEnumParam(EnumParam* target);
    // Follows a fallback of the default value over the names.
    PersistentEnumParam(unsigned defaultValue, const std::vector<String>& names);
    ~PersistentEnumParam() override;

    // Follows the new target (or the fallback when it is null). Fires
    // rangeChanged and valueChanged when the new target's range and value
    // differ from the old one's; switching to the fallback fires nothing.
    void SetTarget(EnumParam* target);
    // Null while the fallback stands in.
    EnumParam* GetTarget() const { return target_; }

    void SetValue(const unsigned& value) override;
    unsigned GetValue() const override;
    void OnGrab() override;
    void OnRelease() override;
    value_range<unsigned> GetRange() const override;
    unsigned GetDefaultValue() const override;
    String GetValueName(unsigned value) const override;

private:
    void Connect();

    std::unique_ptr<EnumParamMemory> fallback_;
    EnumParam* target_ = nullptr;
    Handle gesture_;
    boost::signals2::scoped_connection valueConnection_;
    boost::signals2::scoped_connection rangeConnection_;
};

} // namespace Controller
