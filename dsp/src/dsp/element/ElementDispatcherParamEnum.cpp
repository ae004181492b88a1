/*
 * Adds value names to an unsigned dispatcher parameter held as a member. The names are copied once
 * at construction and indexed by distance from the start of the range.
 */
#include "dsp/element/ElementDispatcherParamEnum.h"

namespace DSP {

ElementDispatcherParamEnum::ElementDispatcherParamEnum(const String& name, ElementDispatcher* element,
                                                       DispatchTable* table, uint32_t index,
                                                       value_range<unsigned> range, unsigned defaultValue,
                                                       const ElementParamAttributes& info,
                                                       const char* const* valueNames)
    : param_(name, element, table, index, range, defaultValue, info)
{
    // With no names copied, GetValueName returns an empty string for every value.
    if (!valueNames || range.last < range.first)
        return;
    // The sum is 64-bit because the full unsigned range has 4294967296 values, which would wrap to
    // 0 in 32 bits. The caller's array must hold at least this many entries.
    const uint64_t count = uint64_t(range.last) - range.first + 1;
    names_.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
        names_.emplace_back(valueNames[i]);
}

ElementDispatcherParamEnum::~ElementDispatcherParamEnum() = default;

String ElementDispatcherParamEnum::GetValueName(unsigned value) const
{
    const value_range<unsigned> range = param_.GetRange();
    if (value < range.first || value > range.last)
        return String();
    // For a range of 2 to 4, value 3 gives offset 1, the second name.
    const uint64_t offset = uint64_t(value) - range.first;
    return offset < names_.size() ? names_[offset] : String();
}

} // namespace DSP
