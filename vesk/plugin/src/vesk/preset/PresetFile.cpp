/*
 * Fits the shared preset file code to this product: it supplies the root name, the version checks
 * and the reader for the older layout.
 */
#include "vesk/preset/PresetFile.h"

#include "vesk/preset/LegacyPresetFileHandler.h"

#include "kvbase/util/io/ConfigFile.h"

#include <utility>

namespace Preset {

PresetFile::PresetFile(PresetDSPInterfaceBase* dspInterface, PresetMetadataBase* metadata,
                       Util::ConfigFile* editorSettings, std::shared_ptr<Util::ConfigFile> productSettings)
    : dspInterface_(dspInterface), metadata_(metadata), editorSettings_(editorSettings),
      productSettings_(std::move(productSettings))
{
    // From this body virtual calls reach this class's overrides, which they would not from the
    // base constructor.
    Init();
}

PresetFile::~PresetFile() = default;

String PresetFile::GetRootName() const
{
    return String("Vesk2");
}

bool PresetFile::IsValidPresetVersion(checked_value<uint32_t> version) const
{
    return version && *version <= GetPresetVersion();
}

bool PresetFile::IsValidPluginVersion(checked_value<uint32_t> version) const
{
    // An empty version is refused before it is read; 1999 and 2011 fail, 2010 passes.
    return version && *version >= 2000 && *version <= GetPluginVersion();
}

void PresetFile::CreateLegacyReader()
{
    SetLegacyReader(std::make_unique<LegacyPresetFileHandler>(this, editorSettings_, productSettings_));
}

} // namespace Preset
