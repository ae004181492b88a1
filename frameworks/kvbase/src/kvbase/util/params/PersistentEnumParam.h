#pragma once

#include "kvbase/util/params/EnumParamMemory.h"
#include "kvbase/util/params/PersistentParam.h"

#include <memory>
#include <vector>

namespace Controller {

// A choice that widgets bind to while the parameter behind it comes and goes: its fallback is
// built from the last target's range, default, names and value. UI thread only.
class PersistentEnumParam : public PersistentParam<unsigned, EnumParam, EnumParamMemory> {
public:
    // The target may be null.
    explicit PersistentEnumParam(EnumParam* target);
    // Follows a fallback of the default value over the names.
    PersistentEnumParam(unsigned defaultValue, const std::vector<String>& names);
    ~PersistentEnumParam() override;

    String GetValueName(unsigned value) const override { return Current().GetValueName(value); }

protected:
    std::unique_ptr<EnumParamMemory> MakeFallback(const EnumParam* old) const override;
};

} // namespace Controller
