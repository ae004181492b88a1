/*
 * Fills a preset file from an older XML layout in which parameters are identified by type, element
 * id and parameter id. ReadCategories walks the categories the preset already holds and passes
 * each matching XML element to ReadParams and ReadExtraBytes. A parameter is looked up as a legacy
 * id, mapped to a current target, then stored as text or converted first. Malformed elements and
 * negative ids throw and end the whole read, while ids without a mapping do not.
 */
#include "plugincore/preset/LegacyPresetFileHandlerBase.h"

#include "plugincore/preset/PresetFileBase.h"
#include "plugincore/preset/PresetXml.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/text/Base64.h"

#include <tinyxml2.h>

#include <climits>

namespace Preset {

namespace {

// Leading white space, a sign and the digits that follow; anything else ends
// the number, and no digits give 0. Saturates instead of overflowing.
int32_t ReadLikeAtoi(const String& text)
{
    const char* p = text.CStr();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    // One sign at most is consumed, so "--5" stops at the second minus and gives 0.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // The cap sits one above INT_MAX so that -2147483648 still comes out exactly. A capped
        // value grows to at most 21474836489 with the next digit before being capped again, far
        // inside 64 bits.
        if (value > static_cast<int64_t>(INT_MAX) + 1)
            value = static_cast<int64_t>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    return value > INT_MAX ? INT_MAX : static_cast<int32_t>(value);
}

int32_t ReadId(const tinyxml2::XMLElement& element, const char* name, const char* error)
{
    // Text without leading digits reads as 0 and is accepted: "abc" gives id 0, "12x" gives 12,
    // and only a negative number such as "-3" throws.
    const int32_t id = ReadLikeAtoi(Xml::AttributeText(element, name));
    if (id < 0)
        KV_THROW(Exception::Parse(String(error)));
    return id;
}

} // namespace

void LegacyPresetFileHandlerBase::ReadCategories(const tinyxml2::XMLElement& root, uint32_t pluginVersion)
{
    // The flag is bound by reference because it is both the filter here and the place the XML
    // value is written to below.
    for (auto& [name, enabled] : file_->GetContents().categories) {
        if (!enabled)
            continue;
        const tinyxml2::XMLNode* node = Xml::FirstChildNamed(root, name.CStr());
        if (!node) {
            // An optional category that is absent keeps its flag as it was.
            if (IsCategoryRequired(name))
                KV_THROW(Exception::Parse(String("Missing category: ") + name));
            continue;
        }
        const tinyxml2::XMLElement* category = node->ToElement();
        if (!category)
            KV_THROW(Exception::Parse(String("Category was not a valid XML element.")));
        // Only the exact text "1" enables. The parameters and extra bytes are read even when the
        // flag turns false, so a disabled category still gets its stored values.
        enabled = Xml::AttributeText(*category, "Enabled") == "1";
        ReadParams(*category, pluginVersion);
        ReadExtraBytes(*category, pluginVersion);
    }
}

// The returned reference points into the XML document and is valid only while that document lives.
const tinyxml2::XMLElement& LegacyPresetFileHandlerBase::CheckElement(const tinyxml2::XMLNode& node, const char* name)
{
    const tinyxml2::XMLElement* element = node.ToElement();
    if (!element)
        KV_THROW(Exception::Parse(String("%1 was not a valid XML element.").ArgCString(name)));
    return *element;
}

int32_t LegacyPresetFileHandlerBase::ReadElementId(const tinyxml2::XMLElement& element)
{
    return ReadId(element, "ElementID", "Invalid element ID.");
}

int32_t LegacyPresetFileHandlerBase::ReadParamId(const tinyxml2::XMLElement& element)
{
    return ReadId(element, "ParamID", "Invalid parameter ID.");
}

void LegacyPresetFileHandlerBase::ReadParams(const tinyxml2::XMLElement& category, uint32_t /*pluginVersion*/)
{
    for (const tinyxml2::XMLNode* node = Xml::FirstChildNamed(category, "Param"); node;
         node = Xml::NextSiblingNamed(*node, "Param")) {
        const tinyxml2::XMLElement& param = CheckElement(*node, "Param");
        const int32_t elementId = ReadElementId(param);
        const uint32_t type = GetParamType(param);
        const int32_t paramId = ReadParamId(param);
        const String text = Xml::AttributeText(param, "Value");
        // The target's type is not known yet, so the text is read in three ways and ConvertParam
        // receives them all. "1" gives 1.0, true and 1; text that fails to parse as a number gives
        // 0 instead of an error.
        const float floatValue = text.ToFloat().ValueOr(0.0f);
        const bool boolValue = text == "1";
        const uint32_t unsignedValue = text.ToUnsigned().ValueOr(0);

        if (const checked_value<uint32_t> legacy = FindLegacyParam(type, elementId, paramId)) {
            bool needsConversion = false;
            if (const checked_value<uint32_t> target = MapLegacyParam(*legacy, needsConversion)) {
                if (needsConversion)
                    ConvertParam(*target, floatValue, boolValue, unsignedValue);
                else
                    SetParamFromText(*target, text);
                continue;
            }
        }
        // Reached when either lookup came up empty. Asking again separates a known legacy
        // parameter without a target, which is reported, from an unknown one, which is dropped
        // silently.
        if (const checked_value<uint32_t> legacy = FindLegacyParam(type, elementId, paramId))
            OnUnmappedParam(*legacy);
    }
}

void LegacyPresetFileHandlerBase::ReadExtraBytes(const tinyxml2::XMLElement& category, uint32_t /*pluginVersion*/)
{
    for (const tinyxml2::XMLNode* node = Xml::FirstChildNamed(category, "ExtraBytes"); node;
         node = Xml::NextSiblingNamed(*node, "ExtraBytes")) {
        const tinyxml2::XMLElement& entry = CheckElement(*node, "ExtraBytes");
        const String data = Xml::AttributeText(entry, "Data");
        const int32_t elementId = ReadElementId(entry);
        std::vector<uint8_t> bytes;
        Util::Base64Decode(data, bytes);
        // An element id without a name drops that entry only, not the ones after it.
        const checked_value<String> name = GetExtraBytesElement(elementId);
        if (!name)
            continue;
        // The converter goes first; the decoded bytes are stored under the element's name only
        // when it returns false.
        if (!ConvertExtraBytes(*name, bytes))
            StoreExtraBytes(*name, bytes);
    }
}

void LegacyPresetFileHandlerBase::SetParamFromText(uint32_t target, const String& text)
{
    // A target is a single number, split here into the element and parameter id that the file's
    // setters expect.
    file_->SetParamValueText(GetTargetElement(target), GetTargetParamId(target), text);
}

void LegacyPresetFileHandlerBase::SetParamFloat(uint32_t target, float value)
{
    file_->SetFloatParamValue(GetTargetElement(target), GetTargetParamId(target), value);
}

void LegacyPresetFileHandlerBase::SetParamBool(uint32_t target, bool value)
{
    file_->SetBoolParamValue(GetTargetElement(target), GetTargetParamId(target), value);
}

void LegacyPresetFileHandlerBase::SetParamUInt(uint32_t target, uint32_t value)
{
    file_->SetEnumParamValue(GetTargetElement(target), GetTargetParamId(target), value);
}

void LegacyPresetFileHandlerBase::StoreExtraBytes(const String& element, const std::vector<uint8_t>& bytes)
{
    file_->SetExtraBytes(element, bytes);
}

} // namespace Preset
