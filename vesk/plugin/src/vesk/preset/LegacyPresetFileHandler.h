#pragma once

#include "vesk/preset/LegacyValues.h"

#include "plugincore/preset/LegacyPresetFileHandlerBase.h"

#include <memory>

namespace Util {
class ConfigFile;
}

namespace Preset {

struct LegacyParamRow;

// Reads presets of the older layout ("Vesk", plug-in 1xxx): maps each old
// parameter to its current one, converts the values whose meaning changed and,
// after the parameters, derives the current parameters that the old layout
// expressed differently (effect switches, envelope curves, modulation amounts).
// A target index is the legacy index of a row that has a current parameter.
// The loading thread; not reentrant.
class LegacyPresetFileHandler : public LegacyPresetFileHandlerBase {
public:
    // editorSettings may be null; the file owns the handler.
    LegacyPresetFileHandler(PresetFileBase* file, Util::ConfigFile* editorSettings,
                            std::shared_ptr<Util::ConfigFile> productSettings);
    ~LegacyPresetFileHandler() override;

    String GetRootElementName() const override;
    bool IsParamsVersionSupported(uint32_t presetVersion) const override;
    uint32_t GetPluginVersion() const override;
    void BeginRead(const tinyxml2::XMLElement& root, uint32_t pluginVersion) override;
    void EndRead(uint32_t pluginVersion) override;
    void ReadCategories(const tinyxml2::XMLElement& root, uint32_t pluginVersion) override;
    uint32_t GetParamType(const tinyxml2::XMLElement& param) const override;
    void ConvertParam(uint32_t target, float floatValue, bool boolValue, uint32_t unsignedValue) override;
    checked_value<uint32_t> FindLegacyParam(uint32_t type, int32_t elementId, int32_t paramId) const override;
    String GetTargetElement(uint32_t target) const override;
    String GetTargetParamId(uint32_t target) const override;
    checked_value<uint32_t> MapLegacyParam(uint32_t legacy, bool& needsConversion) const override;
    checked_value<String> GetExtraBytesElement(int32_t elementId) const override;
    bool ConvertExtraBytes(const String& element, std::vector<uint8_t>& bytes) override;

    // The path with "VESKLIBRARY" put to the product settings' "Library" when
    // that file exists; empty otherwise or without a library.
    String ResolveLibraryPath(const String& path) const;
    // Whether the path names a file under the editor settings' "Library".
    bool LibraryFileExists(const String& path) const;

    Util::ConfigFile* GetEditorSettings() const { return editorSettings_; }
    const std::shared_ptr<Util::ConfigFile>& GetProductSettings() const { return productSettings_; }

private:
    friend class LegacyStateConverter;

    void ApplyOldDefaults();
    void CaptureOldValues(const tinyxml2::XMLElement& root);
    void Capture(const LegacyParamRow& row, const String& text);
    void SetSyncedFloat(uint32_t target, float value);
    void SetVeskFloat(const char* format, uint32_t number, float value);
    void SetVeskBool(const char* format, uint32_t number, bool value);
    void SetVeskUInt(const char* format, uint32_t number, uint32_t value);
    void SetCanopyBool(const char* id, bool value);
    void DeriveLayerGains();
    void DeriveEnvelopeCurves();
    void DeriveEffectSwitches();
    void DeriveFilterEnvAmount();

    LegacyValues values_;
    Util::ConfigFile* editorSettings_;
    std::shared_ptr<Util::ConfigFile> productSettings_;
};

} // namespace Preset
