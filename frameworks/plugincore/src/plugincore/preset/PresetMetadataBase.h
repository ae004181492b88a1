#pragma once

#include "plugincore/preset/PresetContents.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <map>
#include <set>

namespace DSP {
class Element;
}

namespace Preset {

// How the DSP's state is grouped in presets: the categories, the category of
// each saved parameter and of each element's extra bytes. The product's
// metadata fills it with the builder operations. UI thread.
class PresetMetadataBase {
public:
    PresetMetadataBase() = default;
    PresetMetadataBase(const PresetMetadataBase&) = delete;
    PresetMetadataBase& operator=(const PresetMetadataBase&) = delete;
    virtual ~PresetMetadataBase() = default;

    virtual const std::set<String>& GetCategories() const { return categories_; }
    // No value when the key is absent or maps to no category.
    virtual checked_value<String> GetParamCategory(const String& element, const String& parameter) const;
    virtual bool HasParamCategory(const String& element, const String& parameter) const;
    virtual checked_value<String> GetElementCategory(const String& element) const;
    virtual bool HasElementCategory(const String& element) const;

    void AddCategory(const String& name);
    // Every session-saved parameter of the element gets the category, and so do
    // its extra bytes. Nothing for a null element.
    void AssignElementToCategory(DSP::Element* element, const String& elementName, const String& category);
    void ExcludeParam(const String& elementName, const String& parameterId);
    void SetElementCategory(const String& elementName, const checked_value<String>& category);
    void SetParamCategory(const String& elementName, const String& parameterId, const checked_value<String>& category);

private:
    std::set<String> categories_;
    std::map<ParamKey, checked_value<String>> paramCategories_;
    std::map<String, checked_value<String>> elementCategories_;
};

} // namespace Preset
