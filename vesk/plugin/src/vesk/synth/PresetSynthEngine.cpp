/*
 * Passes the preset library's calls on to three targets: the transform, the effects canopy and the
 * synthesizer element. The constructor looks up the two elements by name, once, and holds them by
 * shared_ptr, while the transform is a plain pointer that must outlive this object. Calls check
 * their own target first, so a missing one turns setters into no-ops and getters into empty
 * values.
 */
#include "vesk/synth/PresetSynthEngine.h"

#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/DSPSet.h"

namespace UI {

PresetSynthEngine::PresetSynthEngine(DSP::DSPSetBase* dspSet, DSP::VeskTransform* transform) : transform_(transform)
{
    // Without a set both elements stay empty, but the transform is already stored, so the
    // begin/end bracket still works.
    if (!dspSet)
        return;
    // Both names must match the ones VeskDSPSetContents builds the elements under. An element of
    // another type casts to an empty pointer, the same as having none.
    element_ = std::dynamic_pointer_cast<DSP::Vesk::VeskElement>(dspSet->GetElement(String("Vesk Element")));
    canopy_ = std::dynamic_pointer_cast<DSP::Vesk::EffectsCanopy>(dspSet->GetElement(String("EffectCanopy")));
}

PresetSynthEngine::~PresetSynthEngine() = default;

void PresetSynthEngine::BeginPresetChange()
{
    if (transform_)
        transform_->BeginPresetChange();
}

void PresetSynthEngine::EndPresetChange()
{
    if (transform_)
        transform_->EndPresetChange();
}

void PresetSynthEngine::RequestSettle()
{
    if (canopy_)
        canopy_->RequestSettle();
}

String PresetSynthEngine::GetPoolFilePath(uint32_t pool) const
{
    // The local shared_ptr keeps the string alive until it has been copied into the result.
    const std::shared_ptr<const String> path = element_ ? element_->GetPoolFilePath(pool) : nullptr;
    return path ? *path : String();
}

PresetSynth::LoadMode PresetSynthEngine::GetLoadMode() const
{
    if (!element_)
        return {};
    const auto [mode, loading] = element_->GetLoadMode();
    return {mode, loading};
}

void PresetSynthEngine::SetLoadMode(LoadMode mode)
{
    if (element_)
        element_->SetLoadMode(mode.mode, mode.loading);
}

void PresetSynthEngine::SetLibraryFolder(const String& folder)
{
    if (element_)
        element_->SetLibraryFolder(folder);
}

void PresetSynthEngine::SetLibrarySubPath(const String& folder)
{
    if (element_)
        element_->SetLibrarySubPath(folder);
}

checked_value<String> PresetSynthEngine::GetPresetName() const
{
    return element_ ? element_->GetPresetName() : checked_value<String>();
}

void PresetSynthEngine::SetPresetName(const checked_value<String>& name)
{
    if (element_)
        element_->SetPresetName(name);
}

checked_value<String> PresetSynthEngine::GetPresetCategory() const
{
    return element_ ? element_->GetPresetCategory() : checked_value<String>();
}

void PresetSynthEngine::SetPresetCategory(const checked_value<String>& category)
{
    if (element_)
        element_->SetPresetCategory(category);
}

checked_value<String> PresetSynthEngine::GetPresetSamplesFolder() const
{
    return element_ ? element_->GetPresetSamplesFolder() : checked_value<String>();
}

void PresetSynthEngine::SetPresetSamplesFolder(const checked_value<String>& folder)
{
    if (element_)
        element_->SetPresetSamplesFolder(folder);
}

} // namespace UI
