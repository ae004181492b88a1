#pragma once

#include "plugincore/preset/PresetFileFactoryBase.h"

#include <memory>

namespace Util {
class ConfigFile;
}

namespace Preset {

class PresetDSPInterfaceBase;
class PresetMetadataBase;

// Makes the product's preset files; every file it makes shares one store of
// the product's own settings ("SOFTWARE\Tolvane\Vesk"). UI thread.
class PresetFileFactory : public PresetFileFactoryBase {
public:
    static constexpr const char* kProductSettingsRoot = "SOFTWARE\\Tolvane\\Vesk";

    // Pointers not owned; they outlive the factory and its files.
    PresetFileFactory(PresetDSPInterfaceBase* dspInterface, PresetMetadataBase* metadata,
                      Util::ConfigFile* editorSettings);
    ~PresetFileFactory() override;

    std::shared_ptr<PresetFileBase> CreatePresetFile() override;

    const std::shared_ptr<Util::ConfigFile>& GetProductSettings() const { return productSettings_; }

private:
    PresetDSPInterfaceBase* dspInterface_;
    PresetMetadataBase* metadata_;
    Util::ConfigFile* editorSettings_;
    std::shared_ptr<Util::ConfigFile> productSettings_;
};

} // namespace Preset
