/*
 * Passes the preset library's calls on to the transform, the effects canopy and the synthesizer
 * element. The last two are looked up by name once, at construction, and held by shared pointers,
 * so they stay alive as long as this object.
 */
#include "vesk/preset/PresetSynthEngine.h"

#include "vesk/effects/EffectsCanopy.h"
#include "vesk/synth/VeskElement.h"
#include "vesk/synth/VeskTransform.h"

#include "dsp/DSPSet.h"

namespace UI {

PresetSynthEngine::PresetSynthEngine(DSP::DSPSetBase* dspSet, DSP::VeskTransform* transform) : transform_(transform)
{
    if (!dspSet)
        return;
    // An element of another type also gives null here, and HasElement then reports false.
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
    const std::shared_ptr<const String> path = element_ ? element_->GetPoolFilePath(pool) : nullptr;
    return path ? *path : String();
}

} // namespace UI
