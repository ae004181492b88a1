// The writing half of the preset file: the document of the current layout.
#include "plugincore/preset/PresetFileBase.h"

#include "kvbase/util/ValueRange.h"
#include "kvbase/util/text/Base64.h"

#include <tinyxml2.h>

#include <cmath>
#include <map>
#include <type_traits>
#include <variant>

namespace Preset {

namespace {

// The version here has to equal the one the reader expects, or Load refuses the saved file.
const char* const kDeclaration = "xml version=\"1.0\" standalone=\"yes\"";
const char* const kFileProperties[] = {"ReadOnly", "Comments", "LastUsed", "LastModified"};
constexpr float kDefaultTolerance = 1e-5f;

void SetText(tinyxml2::XMLElement& element, const char* name, const String& text)
{
    element.SetAttribute(name, text.CStr());
}

void SetFloat(tinyxml2::XMLElement& element, const char* name, float value, int precision)
{
    SetText(element, name, String::NumberFloat(value, precision, 'f'));
}

// Floats count as default within an absolute tolerance, whatever their size: with a default of
// 0.5, 0.500005 is at default and 0.50002 is not. Other types must be equal.
template <typename T> bool IsAtDefault(T value, T defaultValue)
{
    if constexpr (std::is_same_v<T, float>)
        return std::fabs(value - defaultValue) < kDefaultTolerance;
    else
        return value == defaultValue;
}

// An empty range sets no limits. With a range of 0 to 10, 12 becomes 10 and -1 becomes 0.
template <typename T> T Clamped(T value, const value_range<T>& range)
{
    if (range.IsEmpty())
        return value;
    return value < range.first ? range.first : value > range.last ? range.last : value;
}

} // namespace

// The contents are not const because numeric values are clamped in place while being written, so
// memory and document agree afterwards. Category elements are made before parameters and extra
// bytes, which are placed inside them.
void PresetFileBase::BuildDocument(tinyxml2::XMLDocument& document, PresetContents& contents)
{
    document.InsertEndChild(document.NewDeclaration(kDeclaration));
    tinyxml2::XMLElement* root = document.NewElement(GetRootName().CStr());
    document.InsertEndChild(root);
    root->SetAttribute("PresetVer", static_cast<int>(GetPresetVersion()));
    root->SetAttribute("PluginVer", static_cast<int>(GetPluginVersion()));
    root->SetAttribute("PluginBuild", static_cast<int>(GetPluginBuild()));
    for (const char* name : kFileProperties) {
        const String value = GetFileProperty(String(name));
        // An empty property gets no attribute at all.
        if (!value.IsEmpty())
            SetText(*root, name, value);
    }

    // The section is left out when there is nothing to put in it; the reader accepts its absence
    // as an empty list.
    if (!contents.sliders.empty()) {
        tinyxml2::XMLElement* sliders = root->InsertNewChildElement("Sliders");
        for (const PresetSlider& slider : contents.sliders) {
            tinyxml2::XMLElement* s = sliders->InsertNewChildElement("Slider");
            SetText(*s, "Name", slider.name);
            s->SetAttribute("SliderID", slider.id);
            SetFloat(*s, "Min", slider.min, 6);
            SetFloat(*s, "Max", slider.max, 6);
            SetFloat(*s, "Default", slider.defaultValue, 6);
            SetFloat(*s, "Value", slider.value, 6);
            s->SetAttribute("Scale", slider.scale);
            s->SetAttribute("BiDirectional", slider.biDirectional ? 1 : 0);
        }
    }
    if (!contents.checkBoxes.empty()) {
        tinyxml2::XMLElement* boxes = root->InsertNewChildElement("CheckBoxes");
        for (const PresetCheckBox& box : contents.checkBoxes) {
            tinyxml2::XMLElement* b = boxes->InsertNewChildElement("CheckBox");
            SetText(*b, "Name", box.name);
            b->SetAttribute("CheckboxID", box.id);
            SetText(*b, "Value", String(box.value ? "1" : "0"));
        }
    }

    // Every category gets an element, even when it is disabled or ends up without parameters,
    // because the reader throws when a category it expects is missing. The map lets the two loops
    // below find the element by name.
    std::map<String, tinyxml2::XMLElement*> categories;
    for (const auto& [name, enabled] : contents.categories) {
        tinyxml2::XMLElement* category = root->InsertNewChildElement(name.CStr());
        SetText(*category, "Enabled", String(enabled ? "1" : "0"));
        categories[name] = category;
    }

    for (auto& [key, entry] : contents.Params()) {
        std::visit(
            [&, &key = key](auto& e) {
                using Entry = std::remove_cvref_t<decltype(e)>;
                // Entries without a category or without a value have no place in the file and are
                // passed over.
                if (e.category.IsEmpty() || !e.value)
                    return;
                // Values at their default are written only in verbose mode. The reader leaves
                // entries that the file doesn't mention unchanged, so the contents being loaded
                // into must already hold the defaults. The comparison uses the value before
                // clamping.
                if (!verbose_ && IsAtDefault(*e.value, e.param.GetDefaultValue()))
                    return;
                const auto category = categories.find(e.category);
                // A category name that is not among contents.categories has no element, so the
                // parameter is left out without an error.
                if (category == categories.end())
                    return;
                tinyxml2::XMLElement* param = category->second->InsertNewChildElement("Param");
                SetText(*param, "ElementID", key.first);
                SetText(*param, "ParamID", key.second);
                // The kinds are separated at compile time, so the range is requested only for
                // float and enumerated entries.
                if constexpr (std::is_same_v<Entry, PresetBoolParam>) {
                    SetText(*param, "Value", String(*e.value ? "1" : "0"));
                } else {
                    const auto range = e.param.GetRange();
                    if constexpr (std::is_same_v<Entry, PresetFloatParam>) {
                        // Units and limits are extra information in verbose files; ReadParams
                        // takes only the two IDs and the value.
                        if (verbose_) {
                            SetText(*param, "Units", e.param.GetInfo().infoText);
                            SetFloat(*param, "Min", range.first, 6);
                            SetFloat(*param, "Max", range.last, 6);
                        }
                        // Stored back into the entry before it is written. Parameter values are
                        // given 8 decimals, against 6 for the limits and the sliders.
                        e.value = Clamped(*e.value, range);
                        SetFloat(*param, "Value", *e.value, 8);
                    } else {
                        if (verbose_) {
                            param->SetAttribute("Min", range.first);
                            param->SetAttribute("Max", range.last);
                        }
                        e.value = Clamped(*e.value, range);
                        param->SetAttribute("Value", *e.value);
                    }
                }
            },
            entry);
    }

    for (const auto& [name, entry] : contents.extraBytes) {
        // An entry with no bytes is not written, so reading the file back does not create one for
        // it.
        if (entry.bytes.empty() || entry.category.IsEmpty())
            continue;
        // An entry whose category has no element is left out; the others still go in.
        const auto category = categories.find(entry.category);
        if (category == categories.end())
            continue;
        tinyxml2::XMLElement* extra = category->second->InsertNewChildElement("ExtraBytes");
        SetText(*extra, "ElementID", name);
        SetText(*extra, "Data", Util::Base64Encode(entry.bytes));
    }
}

} // namespace Preset
