/*
 * Holds a choice in memory: SetValue clamps, stores and then signals, and names are found by their
 * distance from the minimum.
 */
#include "kvbase/util/params/EnumParamMemory.h"

#include <algorithm>
#include <cstdint>

namespace Controller {

EnumParamMemory::EnumParamMemory(unsigned value, unsigned minimum, unsigned maximum)
    : defaultValue_(value), minimum_(minimum), maximum_(maximum), value_(value)
{
}

EnumParamMemory::EnumParamMemory(unsigned value, unsigned minimum, unsigned maximum, const std::vector<String>& names)
    : EnumParamMemory(value, minimum, maximum)
{
    // Counted in 64 bits because the full unsigned range would wrap to 0; 3 to 5 gives 3 names, a
    // reversed range 0.
    const std::uint64_t count = maximum >= minimum ? std::uint64_t(maximum) - minimum + 1 : 0;
    if (names.size() == count)
        names_ = names;
}

EnumParamMemory::EnumParamMemory(unsigned value, const std::vector<String>& names)
    : EnumParamMemory(value, names.empty() ? 1u : 0u, names.empty() ? 0u : unsigned(names.size() - 1), names)
{
}

void EnumParamMemory::SetValue(const unsigned& value)
{
    const unsigned clamped = value < minimum_ ? minimum_ : std::min(value, maximum_);
    if (clamped == value_)
        return;
    value_ = clamped;
    valueChanged(value_);
}

String EnumParamMemory::GetValueName(unsigned value) const
{
    // The minimum is tested before the subtraction, which would otherwise wrap; with minimum 3,
    // value 4 reads names_[1].
    if (value < minimum_ || value > maximum_ || value - minimum_ >= names_.size())
        return String();
    return names_[value - minimum_];
}

} // namespace Controller
