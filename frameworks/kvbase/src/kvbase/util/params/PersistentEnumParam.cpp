/*
 * Builds the fallback that lets an enum choice go on answering after its target has gone, by
 * asking the last target for each value's name.
 */
#include "kvbase/util/params/PersistentEnumParam.h"

#include <cstdint>

namespace Controller {

PersistentEnumParam::PersistentEnumParam(EnumParam* target)
{
    // Called here and not in the base constructor, because SetTarget may need MakeFallback, which
    // is pure virtual in the base.
    SetTarget(target);
}

PersistentEnumParam::PersistentEnumParam(unsigned defaultValue, const std::vector<String>& names)
    : PersistentParam(std::make_unique<EnumParamMemory>(defaultValue, names))
{
}

PersistentEnumParam::~PersistentEnumParam() = default;

std::unique_ptr<EnumParamMemory> PersistentEnumParam::MakeFallback(const EnumParam* old) const
{
    if (!old)
        return std::make_unique<EnumParamMemory>(0u, std::vector<String>());
    const value_range<unsigned> range = old->GetRange();
    std::vector<String> names;
    // The 64-bit counter lets the loop end even when range.last is the largest unsigned. A range
    // of 2 to 4 gives three names, the first for 2.
    for (std::uint64_t v = range.first; v <= range.last; ++v)
        names.push_back(old->GetValueName(unsigned(v)));
    auto fallback = std::make_unique<EnumParamMemory>(old->GetDefaultValue(), range.first, range.last, names);
    fallback->SetValueWithGrab(old->GetValue());
    return fallback;
}

} // namespace Controller
