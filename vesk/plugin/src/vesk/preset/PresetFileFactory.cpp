/*
 * Creates one settings store with the factory and gives each new preset file a shared pointer to
 * it, so the store lives as long as the last of its holders.
 */
#include "vesk/preset/PresetFileFactory.h"

#include "vesk/preset/PresetFile.h"

#include "kvbase/util/io/ConfigFile.h"

namespace Preset {

PresetFileFactory::PresetFileFactory(PresetDSPInterfaceBase* dspInterface, PresetMetadataBase* metadata,
                                     Util::ConfigFile* editorSettings)
    : dspInterface_(dspInterface), metadata_(metadata), editorSettings_(editorSettings),
      productSettings_(std::make_shared<Util::ConfigFile>(String(kProductSettingsRoot)))
{
}

PresetFileFactory::~PresetFileFactory() = default;

std::shared_ptr<PresetFileBase> PresetFileFactory::CreatePresetFile()
{
    // A new file on each call; nothing is cached.
    return std::make_shared<PresetFile>(dspInterface_, metadata_, editorSettings_, productSettings_);
}

} // namespace Preset
