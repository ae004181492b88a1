#pragma once

#include "kvbase/util/params/EnumParam.h"

#include <vector>

namespace Controller {

// A choice that holds its own value, range, default and value names (none, or
// one per value of the range). Values are clamped to the range, the minimum
// first. UI thread only.
class EnumParamMemory : public EnumParam {
public:
    // The value is both the default and the current value, not clamped.
    EnumParamMemory(unsigned value, unsigned minimum, unsigned maximum);
    // Keeps the names only when there is exactly one per value of the range.
    EnumParamMemory(unsigned value, unsigned minimum, unsigned maximum, const std::vector<String>& names);
    // The range (0, count - 1), or the empty range (1, 0) without names.
    EnumParamMemory(unsigned value, const std::vector<String>& names);

    void SetValue(const unsigned& value) override;
    unsigned GetValue() const override { return value_; }
    value_range<unsigned> GetRange() const override { return {minimum_, maximum_}; }
    unsigned GetDefaultValue() const override { return defaultValue_; }
    String GetValueName(unsigned value) const override;

private:
    unsigned defaultValue_;
    unsigned minimum_;
    unsigned maximum_;
    std::vector<String> names_;
    unsigned value_;
};

} // namespace Controller
