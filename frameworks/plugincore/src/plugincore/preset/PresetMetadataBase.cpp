/*
 * Records which category each element and each parameter belongs to, in two independent maps,
 * beside a set of category names. Assigning an element fills both maps together, and the setters
 * and the exclusion then change single entries. Such changes belong after the assignment, which
 * would otherwise overwrite them or bring an excluded parameter back.
 */
#include "plugincore/preset/PresetMetadataBase.h"

#include "dsp/element/Element.h"
#include "dsp/element/ElementParamAttributes.h"

#include <variant>

namespace Preset {

checked_value<String> PresetMetadataBase::GetParamCategory(const String& element, const String& parameter) const
{
    const auto found = paramCategories_.find(ParamKey(element, parameter));
    // Unset when there is no entry, and also when the entry was stored without a category;
    // HasParamCategory tells the two apart.
    return found == paramCategories_.end() ? checked_value<String>() : found->second;
}

bool PresetMetadataBase::HasParamCategory(const String& element, const String& parameter) const
{
    return paramCategories_.count(ParamKey(element, parameter)) != 0;
}

checked_value<String> PresetMetadataBase::GetElementCategory(const String& element) const
{
    const auto found = elementCategories_.find(element);
    return found == elementCategories_.end() ? checked_value<String>() : found->second;
}

bool PresetMetadataBase::HasElementCategory(const String& element) const
{
    return elementCategories_.count(element) != 0;
}

void PresetMetadataBase::AddCategory(const String& name)
{
    categories_.insert(name);
}

void PresetMetadataBase::AssignElementToCategory(DSP::Element* element, const String& elementName,
                                                 const String& category)
{
    if (!element)
        return;
    for (const auto& [id, handle] : element->GetParamMap()) {
        const int32_t persistence = std::visit([](const auto& p) { return p.GetInfo().persistence; }, handle);
        // Parameters with another persistence get no entry here, and one they already have is left
        // alone.
        if (persistence == DSP::ElementParamAttributes::kSavedInState)
            paramCategories_[ParamKey(elementName, id)] = category;
    }
    elementCategories_[elementName] = category;
}

void PresetMetadataBase::ExcludeParam(const String& elementName, const String& parameterId)
{
    // The element keeps its own category, and a parameter without an entry is no error.
    paramCategories_.erase(ParamKey(elementName, parameterId));
}

void PresetMetadataBase::SetElementCategory(const String& elementName, const checked_value<String>& category)
{
    // An unset category still creates an entry, so HasElementCategory answers true afterwards.
    elementCategories_[elementName] = category;
}

void PresetMetadataBase::SetParamCategory(const String& elementName, const String& parameterId,
                                          const checked_value<String>& category)
{
    paramCategories_[ParamKey(elementName, parameterId)] = category;
}

} // namespace Preset
