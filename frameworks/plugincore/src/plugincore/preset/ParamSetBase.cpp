#include "plugincore/preset/ParamSetBase.h"

#include "dsp/element/Element.h"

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
        const bool same = std::visit(
            [&](const auto& p) {
                const auto* impl = p.GetImpl();
                const Element* element = impl != nullptr ? impl->GetElement() : nullptr;
                return element != nullptr && element->GetName() == elementId && p.GetName() == parameterId;
            },
            entries[i].param);
        if (same)
            return i;
    }
    return std::nullopt;
}

} // namespace DSP
