// The reading half of the preset file: the current layout and the hand-over
// to the legacy handler.
#include "plugincore/preset/PresetFileBase.h"

#include "plugincore/preset/PresetFileStorage.h"
#include "plugincore/preset/PresetXml.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/text/Base64.h"

#include <tinyxml2.h>

#include <utility>

namespace Preset {

namespace {

const char* const kXmlVersion = "1.0";
const char* const kFileProperties[] = {"ReadOnly", "Comments", "LastUsed", "LastModified"};

// Text that is no unsigned number gives an unset value instead of a throw, so each caller decides
// what that means: the validity checks receive it as it is, while messages and the legacy path
// turn it into 0.
checked_value<uint32_t> ReadVersion(const tinyxml2::XMLElement& root, const char* name)
{
    return Xml::AttributeText(root, name).ToUnsigned();
}

[[noreturn]] void ThrowParse(const char* message)
{
    KV_THROW(Exception::Parse(String(message)));
}
[[noreturn]] void ThrowValue(const char* message)
{
    KV_THROW(Exception::Value(String(message)));
}

// The first child of that name, which must be an element; null when there is none.
const tinyxml2::XMLElement* FindSection(const tinyxml2::XMLNode& parent, const char* name, const char* error)
{
    // The match is made on nodes, not on elements, so a matching node of another kind is an error
    // here and is not skipped in favour of a later element.
    const tinyxml2::XMLNode* node = Xml::FirstChildNamed(parent, name);
    if (!node)
        return nullptr;
    const tinyxml2::XMLElement* element = node->ToElement();
    if (!element)
        ThrowParse(error);
    return element;
}

// Calls f(element) for the first child of that name and each next sibling element of it.
template <typename F> void ForEachNamed(const tinyxml2::XMLNode& parent, const char* name, const char* error, F&& f)
{
    // Elements before a bad node have already gone to f when the exception leaves, which is one
    // way the contents end up partly read.
    for (const tinyxml2::XMLNode* node = Xml::FirstChildNamed(parent, name); node;
         node = Xml::NextSiblingNamed(*node, name)) {
        const tinyxml2::XMLElement* element = node->ToElement();
        if (!element)
            ThrowParse(error);
        f(*element);
    }
}

// The same for the children of an optional section of the root.
template <typename F>
void ForEachInSection(const tinyxml2::XMLElement& root, const char* section, const char* sectionError, const char* name,
                      const char* error, F&& f)
{
    // A missing section makes no calls and is no error, which suits the writer: it leaves out
    // "Sliders" and "CheckBoxes" when their lists are empty.
    if (const tinyxml2::XMLElement* element = FindSection(root, section, sectionError))
        ForEachNamed(*element, name, error, std::forward<F>(f));
}

// A missing or unparsable id reads as -1, which is refused like any negative one.
int32_t ReadId(const tinyxml2::XMLElement& element, const char* name, const char* error)
{
    const int32_t id = Xml::AttributeInt(element, name).ValueOr(-1);
    if (id < 0)
        ThrowParse(error);
    return id;
}

// Strict, unlike parameter values: text that is no float throws Value here, while
// SetParamValueText leaves a float entry as it was.
float ReadFloat(const String& text, const char* error)
{
    const checked_value<float> value = text.ToFloat();
    if (!value)
        ThrowValue(error);
    return *value;
}

} // namespace

// Path and name are set before the disk is touched, so after a failed read the object already
// refers to the new path. Parsing, the XML version and the choice of layout follow in that order,
// and contents_ is changed only once a layout has been chosen.
void PresetFileBase::Load(const String& path)
{
    SetPathAndName(path);
    StampLastUsed();
    const std::vector<char> bytes = Storage::ReadWhole(path, kMaxFileBytes);
    tinyxml2::XMLDocument document;
    // The buffer has no terminating zero, so its size must be passed along. An empty file fails
    // here as an empty document and is reported as a read error.
    if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
        KV_THROW(Util::Exception::FileIO(String(document.ErrorStr()), path, Util::Exception::FileIO::ReadError, 0));

    // A document can parse without having a root, for example when it holds only a declaration or
    // comments.
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root)
        ThrowParse("Missing root element.");
    // Stored before any check, because the legacy test below compares it. A refused file therefore
    // still leaves its root name in fileType_.
    fileType_ = String(root->Name());
    const String xmlVersion = Xml::DeclarationVersion(document);
    const checked_value<uint32_t> presetVersion = ReadVersion(*root, "PresetVer");
    const checked_value<uint32_t> pluginVersion = ReadVersion(*root, "PluginVer");
    // This is a comparison of text, so "1.1" and "1" are both refused, whichever layout the rest
    // of the file has.
    if (xmlVersion != kXmlVersion)
        KV_THROW(
            Exception::Parse(String("Invalid xml version, %1. Expected %2.").Arg(xmlVersion).ArgCString(kXmlVersion)));

    // The current layout is tried first, so a root that would satisfy both tests is read as
    // current. The default test looks at the two versions and not at the root name.
    if (IsCurrentFormat(*root)) {
        ReadDocument(*root);
        return;
    }
    if (fileType_ == GetLegacyRootName()) {
        ReadLegacyDocument(presetVersion.ValueOr(0), pluginVersion.ValueOr(0), *root);
        // Set only after the legacy read has returned; if that read throws, the flag keeps its
        // earlier value.
        fromLegacy_ = true;
        return;
    }
    // Neither layout fits. The plugin version is blamed if it is invalid, otherwise the preset
    // version; an unreadable number appears as 0 in the message.
    if (!IsValidPluginVersion(pluginVersion))
        KV_THROW(Exception::Parse(String("Invalid plugin version, %1").ArgUInt(pluginVersion.ValueOr(0))));
    KV_THROW(Exception::Parse(String("Invalid params version, %1").ArgUInt(presetVersion.ValueOr(0))));
}

bool PresetFileBase::IsCurrentFormat(const tinyxml2::XMLElement& root)
{
    return IsValidPresetVersion(ReadVersion(root, "PresetVer")) && IsValidPluginVersion(ReadVersion(root, "PluginVer"));
}

// The categories to look for come from contents_, which must be filled in beforehand, and not from
// the file. Parameters are matched against existing entries in the same way, while sliders and
// check boxes are appended to the lists already held.
void PresetFileBase::ReadDocument(const tinyxml2::XMLElement& root)
{
    ReadFileProperties(root);
    ReadSliders(root);
    ReadCheckBoxes(root);
    for (auto& [name, enabled] : contents_.categories) {
        // A category that is off in contents_ before the read is neither required nor read,
        // whatever the file holds for it.
        if (!enabled)
            continue;
        const tinyxml2::XMLElement* category = FindSection(root, name.CStr(), "Category was not a valid XML element.");
        if (!category)
            KV_THROW(Exception::Parse(String("Missing category: ") + name));
        // The flag now takes the file's state, and text other than "1" counts as off. The
        // parameters and extra bytes are read even then, so a disabled category keeps its
        // settings.
        enabled = Xml::AttributeText(*category, "Enabled") == "1";
        ReadParams(*category);
        ReadCategoryExtraBytes(*category);
    }
}

void PresetFileBase::ReadParams(const tinyxml2::XMLElement& category)
{
    // Only the element and parameter IDs select the entry; the category that holds the "Param" is
    // not compared with the entry's own. Repeated IDs are applied in file order.
    ForEachNamed(category, "Param", "Parameter was not a valid XML element.", [&](const tinyxml2::XMLElement& param) {
        SetParamValueText(Xml::AttributeText(param, "ElementID"), Xml::AttributeText(param, "ParamID"),
                          Xml::AttributeText(param, "Value"));
    });
}

void PresetFileBase::ReadLegacyDocument(uint32_t presetVersion, uint32_t pluginVersion,
                                        const tinyxml2::XMLElement& root)
{
    if (!IsValidLegacyPresetVersion(presetVersion))
        KV_THROW(Exception::Parse(String("Invalid params version, %1").ArgUInt(presetVersion)));
    // Only the thousands have to agree: with a legacy version of 2100, both 2000 and 2999 give 2
    // and pass, while 3000 gives 3 and is refused. Both checks come before anything is read into
    // the contents.
    if (pluginVersion / 1000 != GetLegacyPluginVersion() / 1000)
        KV_THROW(Exception::Parse(String("Invalid plugin version, %1").ArgUInt(pluginVersion)));
    ReadFileProperties(root);
    ReadSliders(root);
    ReadCheckBoxes(root);
    // The two hooks enclose the category read and run even when there is no legacy reader; in that
    // case the categories are skipped without an error.
    BeforeLegacyRead(root, pluginVersion);
    if (LegacyPresetFileHandlerBase* reader = GetLegacyReader())
        reader->ReadCategories(root, pluginVersion);
    AfterLegacyRead(pluginVersion);
}

void PresetFileBase::ReadFileProperties(const tinyxml2::XMLElement& root)
{
    for (const char* name : kFileProperties)
        fileProperties_[String(name)] = Xml::AttributeText(root, name);
}

void PresetFileBase::ReadSliders(const tinyxml2::XMLElement& root)
{
    ForEachInSection(root, "Sliders", "Sliders was not a valid XML element.", "Slider",
                     "Slider was not a valid XML element.", [&](const tinyxml2::XMLElement& s) {
                         PresetSlider slider;
                         slider.name = Xml::AttributeText(s, "Name");
                         slider.id = ReadId(s, "SliderID", "Invalid slider ID.");
                         const String min = Xml::AttributeText(s, "Min");
                         const String max = Xml::AttributeText(s, "Max");
                         const String defaultValue = Xml::AttributeText(s, "Default");
                         const String value = Xml::AttributeText(s, "Value");
                         // A missing or unparsable scale becomes -1 and is refused; 0 to 3 are
                         // accepted. This check comes before the four numbers are parsed, so a
                         // slider with several faults reports its scale first.
                         slider.scale = Xml::AttributeInt(s, "Scale").ValueOr(-1);
                         if (slider.scale < 0 || slider.scale > 3)
                             ThrowParse("Invalid scale type.");
                         slider.min = ReadFloat(min, "Invalid min.");
                         slider.max = ReadFloat(max, "Invalid max.");
                         slider.defaultValue = ReadFloat(defaultValue, "Invalid default.");
                         slider.value = ReadFloat(value, "Invalid value.");
                         slider.biDirectional = Xml::AttributeInt(s, "BiDirectional").ValueOr(0) != 0;
                         // Added last, so a slider that throws never enters the list, though those
                         // read before it stay.
                         contents_.sliders.push_back(slider);
                     });
}

void PresetFileBase::ReadCheckBoxes(const tinyxml2::XMLElement& root)
{
    ForEachInSection(root, "CheckBoxes", "CheckBoxes was not a valid XML element.", "CheckBox",
                     "Checkbox was not a valid XML element.", [&](const tinyxml2::XMLElement& b) {
                         PresetCheckBox box;
                         box.name = Xml::AttributeText(b, "Name");
                         box.id = ReadId(b, "CheckboxID", "Invalid checkbox ID.");
                         const String value = Xml::AttributeText(b, "Value");
                         // Stricter than a category's "Enabled": a missing value or "true" throws
                         // here instead of reading as off.
                         if (value != "0" && value != "1")
                             ThrowValue("Invalid boolean value.");
                         box.value = value == "1";
                         contents_.checkBoxes.push_back(box);
                     });
}

void PresetFileBase::ReadCategoryExtraBytes(const tinyxml2::XMLElement& category)
{
    ForEachNamed(
        category, "ExtraBytes", "Extra bytes was not a valid XML element.", [&](const tinyxml2::XMLElement& entry) {
            const String data = Xml::AttributeText(entry, "Data");
            const String element = Xml::AttributeText(entry, "ElementID");
            // An element that already has an entry keeps the category stored there, and its bytes
            // are decoded into that entry. Only a new entry takes its category from the enclosing
            // XML element's name.
            ExtraBytesEntry& target =
                contents_.extraBytes.try_emplace(element, ExtraBytesEntry {{}, String(category.Name())}).first->second;
            Util::Base64Decode(data, target.bytes);
        });
}

} // namespace Preset
