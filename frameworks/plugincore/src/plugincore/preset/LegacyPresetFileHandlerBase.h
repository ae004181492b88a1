#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

namespace tinyxml2 {
class XMLElement;
class XMLNode;
} // namespace tinyxml2

namespace Preset {

class PresetFileBase;

// Reads presets of the older layout into the preset file that owns it: the
// skeleton (categories, their parameters, their extra bytes) and its errors are
// here, everything that depends on the product is asked of the virtual
// operations. The framework's answers accept no legacy file at all.
// The loading thread; not reentrant.
class LegacyPresetFileHandlerBase {
public:
    enum ParamType : uint32_t { kFloat = 0, kUnsigned = 1, kBool = 3 };

    // The file owns the handler and outlives it.
    explicit LegacyPresetFileHandlerBase(PresetFileBase* file) : file_(file) {}
    LegacyPresetFileHandlerBase(const LegacyPresetFileHandlerBase&) = delete;
    LegacyPresetFileHandlerBase& operator=(const LegacyPresetFileHandlerBase&) = delete;
    virtual ~LegacyPresetFileHandlerBase() = default;

    virtual String GetRootElementName() const { return String(); }
    virtual bool IsParamsVersionSupported(uint32_t /*presetVersion*/) const { return false; }
    virtual uint32_t GetPluginVersion() const { return 0; }
    virtual bool IsCategoryRequired(const String& /*category*/) const { return true; }
    virtual void BeginRead(const tinyxml2::XMLElement& /*root*/, uint32_t /*pluginVersion*/) {}
    virtual void EndRead(uint32_t /*pluginVersion*/) {}
    virtual void ReadCategories(const tinyxml2::XMLElement& root, uint32_t pluginVersion);
    virtual uint32_t GetParamType(const tinyxml2::XMLElement& /*param*/) const { return kFloat; }
    virtual void ConvertParam(uint32_t /*target*/, float /*floatValue*/, bool /*boolValue*/, uint32_t /*unsignedValue*/)
    {
    }
    virtual checked_value<uint32_t> FindLegacyParam(uint32_t /*type*/, int32_t /*elementId*/, int32_t /*paramId*/) const
    {
        return {};
    }
    virtual void OnUnmappedParam(uint32_t /*legacy*/) {}
    virtual String GetTargetElement(uint32_t /*target*/) const { return String(); }
    virtual String GetTargetParamId(uint32_t /*target*/) const { return String(); }
    virtual checked_value<uint32_t> MapLegacyParam(uint32_t /*legacy*/, bool& /*needsConversion*/) const { return {}; }
    virtual checked_value<String> GetExtraBytesElement(int32_t /*elementId*/) const { return {}; }
    // True when the bytes were handled here.
    virtual bool ConvertExtraBytes(const String& /*element*/, std::vector<uint8_t>& /*bytes*/) { return false; }

    // The node as an element; else Parse "<name> was not a valid XML element.".
    static const tinyxml2::XMLElement& CheckElement(const tinyxml2::XMLNode& node, const char* name);
    // "ElementID" / "ParamID" read the way atoi reads; a negative one is a Parse error.
    static int32_t ReadElementId(const tinyxml2::XMLElement& element);
    static int32_t ReadParamId(const tinyxml2::XMLElement& element);
    void ReadParams(const tinyxml2::XMLElement& category, uint32_t pluginVersion);
    void ReadExtraBytes(const tinyxml2::XMLElement& category, uint32_t pluginVersion);

    // Hand a value or bytes to the file, which ignores what it does not hold.
    void SetParamFromText(uint32_t target, const String& text);
    void SetParamFloat(uint32_t target, float value);
    void SetParamBool(uint32_t target, bool value);
    void SetParamUInt(uint32_t target, uint32_t value);
    void StoreExtraBytes(const String& element, const std::vector<uint8_t>& bytes);

protected:
    PresetFileBase* GetFile() const { return file_; }

private:
    PresetFileBase* file_;
};

} // namespace Preset
