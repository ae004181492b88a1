/*
 * Builds a default preset from the factory at construction and pushes given contents into the DSP
 * interface with a signal on either side.
 */
#include "plugincore/editor/PresetHubBase.h"

#include "plugincore/preset/PresetDSPInterfaceBase.h"
#include "plugincore/preset/PresetFileBase.h"
#include "plugincore/preset/PresetFileFactoryBase.h"

#include "ui/core/TestAutomation.h"

namespace Preset {

PresetHubBase::PresetHubBase(PresetFileFactoryBase* factory, PresetDSPInterfaceBase* dspInterface)
    : Object(String("PresetHubBase")), factory_(factory), dspInterface_(dspInterface)
{
    // Without a factory, or a file from it, the default preset stays null.
    if (!factory_)
        return;
    std::shared_ptr<PresetFileBase> file = factory_->CreatePresetFile();
    if (!file)
        return;
    file->ResetToDefaults();
    file->SetName(String("Default"));
    file->SetComments(String("Factory default settings"));
    defaultPreset_ = file;
    defaultContents_ = file->GetContents();
}

PresetHubBase::~PresetHubBase() = default;

void PresetHubBase::Load(const std::shared_ptr<PresetFileBase>& file, const PresetContents& contents)
{
    // Both signals and the log record happen even without a DSP interface; a null file logs an
    // empty name.
    aboutToApply_();
    if (dspInterface_)
        dspInterface_->Apply(contents);
    TestAutomation::Log(String("PresetLoaded"), file ? file->GetName() : String(), 0);
    applied_();
}

} // namespace Preset
