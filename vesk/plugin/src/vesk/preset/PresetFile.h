#pragma once

#include "plugincore/preset/PresetFileBase.h"

#include <memory>

namespace Util {
class ConfigFile;
}

namespace Preset {

// The product's preset file: root "Vesk2", written by plug-in 2010 build 363 in
// preset version 1; reads plug-in versions 2000-2010 and the older layout.
// UI thread.
class PresetFile : public PresetFileBase {
public:
    // Pointers not owned; editorSettings may be null.
    PresetFile(PresetDSPInterfaceBase* dspInterface, PresetMetadataBase* metadata, Util::ConfigFile* editorSettings,
               std::shared_ptr<Util::ConfigFile> productSettings);
    ~PresetFile() override;

    PresetDSPInterfaceBase* GetDSPInterface() override { return dspInterface_; }
    PresetMetadataBase* GetMetadata() override { return metadata_; }
    String GetRootName() const override;
    uint32_t GetPluginVersion() const override { return 2010; }
    uint32_t GetPluginBuild() const override { return 363; }
    uint32_t GetPresetVersion() const override { return 1; }
    bool IsValidPresetVersion(checked_value<uint32_t> version) const override;
    bool IsValidPluginVersion(checked_value<uint32_t> version) const override;
    Util::ConfigFile* GetSettings() override { return editorSettings_; }
    void CreateLegacyReader() override;

private:
    PresetDSPInterfaceBase* dspInterface_;
    PresetMetadataBase* metadata_;
    Util::ConfigFile* editorSettings_;
    std::shared_ptr<Util::ConfigFile> productSettings_;
};

} // namespace Preset
