/*
 * Looks up a parameter's position in the entry list that a derived class supplies, scanning from
 * the front, so the lowest position wins when a parameter is listed twice.
 */
#include "plugincore/preset/ParamSetBase.h"

#include <variant>

namespace DSP {

checked_value<unsigned> ParamSetBase::IndexOf(const Element* element, const String& parameterId) const
{
    if (!element)
        return {};
    const std::vector<ParamSetEntry>& entries = GetEntries();
    for (unsigned i = 0; i < entries.size(); ++i) {
        if (std::visit([&](const auto& p) { return p.Matches(element, parameterId); }, entries[i].param))
            return i;
    }
    return {};
}

std::optional<unsigned> ParamSetBase::FindParam(const String& elementId, const String& parameterId) const
{
    const std::vector<ParamSetEntry>& entries = GetEntries();
    for (unsigned i = 0; i < entries.size(); ++i) {
        const ParamSetEntry& entry = entries[i];
        // The handle is tested before its name is read, because an entry may hold an empty handle.
        if (entry.elementId == elementId &&
            std::visit([&](const auto& p) { return p.GetImpl() != nullptr && p.GetName() == parameterId; },
                       entry.param))
            return i;
    }
    return std::nullopt;
}

} // namespace DSP
