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

} // namespace DSP
