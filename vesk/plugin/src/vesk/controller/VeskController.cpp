/*
 * Holds the time-stretch settings and carries them between the user's configuration and the synth
 * element. Each setter stores its value first and then passes it to the element if there is one,
 * so a setting made without an element still reaches the configuration. A change of quality also
 * has the ready pools rendered again and then tells listeners.
 */
#include "vesk/controller/VeskController.h"

#include "vesk/controller/UndoRedoController.h"

#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/DSPSet.h"

#include "kvbase/util/ConfigFile.h"

#include <algorithm>

namespace UI {

namespace {
// These names are what stored values are found by; a renamed key would send users back to the
// defaults 4, 2 and false.
constexpr const char* kInstancesKey = "VennicRTInstances";
constexpr const char* kOctavesKey = "VennicRTOctaves";
constexpr const char* kHighQualityKey = "VennicRTHighQuality";
} // namespace

VeskController::VeskController(Util::ConfigFile* settings, Plugin* plugin, DSP::DSPSet* set,
                               DSP::VeskTransform* transform)
    : Object(String("VeskController")),
      settings_(settings),
      plugin_(plugin),
      set_(set),
      transform_(transform),
      standaloneTempo_(settings ? settings->GetFloat(String("SAHostTempo"), 120.0f) : 120.0)
{
}

VeskController::~VeskController() = default;

void VeskController::CreateControllers()
{
    if (!undoRedo_)
        undoRedo_ = std::make_shared<UndoRedoController>();

    const bool stored = settings_ != nullptr;
    // Going through the setters clamps a stored value and writes it back: 12 instances become 10.
    // Quality comes last, so pools it renders again already have the new instances and octaves.
    SetVennicRTInstances(stored ? settings_->GetInt(String(kInstancesKey), 4) : 4);
    SetVennicRTOctaves(stored ? settings_->GetInt(String(kOctavesKey), 2) : 2);
    SetVennicRTHighQuality(stored ? settings_->GetBool(String(kHighQualityKey), false) : false);
}

// Null without a set, or when the element found there is missing or of another type.
std::shared_ptr<DSP::Vesk::VeskElement> VeskController::GetVeskElement() const
{
    return set_ ? std::dynamic_pointer_cast<DSP::Vesk::VeskElement>(set_->GetElement(String("Vesk Element"))) : nullptr;
}

void VeskController::SetVennicRTInstances(int32_t instances)
{
    instances = std::clamp(instances, 4, 10);
    if (settings_)
        settings_->SetInt(String(kInstancesKey), instances);
    if (const auto element = GetVeskElement())
        element->SetVennicRTInstances(static_cast<uint32_t>(instances));
}

void VeskController::SetVennicRTOctaves(int32_t octaves)
{
    octaves = std::clamp(octaves, 1, 5);
    if (settings_)
        settings_->SetInt(String(kOctavesKey), octaves);
    if (const auto element = GetVeskElement())
        element->SetVennicRTOctaves(octaves);
}

void VeskController::SetVennicRTHighQuality(bool highQuality)
{
    if (settings_)
        settings_->SetBool(String(kHighQualityKey), highQuality);
    const auto element = GetVeskElement();
    // The element keeps the opposite flag. High quality with the reduced rate already off compares
    // equal, so nothing is rendered and no signal fires.
    if (!element || highQuality == !element->IsVennicRTReducedRate())
        return;
    element->SetVennicRTReducedRate(!highQuality);
    // Time-stretched pools were rendered for the old internal rate.
    for (uint32_t pool = 0; pool < DSP::Vesk::SynthData::kPoolCount; ++pool)
        if (element->IsPoolReady(pool))
            SetPoolSelection(pool);
    changed_();
}

void VeskController::SetPoolSelection(uint32_t pool)
{
    if (const auto element = GetVeskElement())
        element->ReapplyPoolSelection(pool);
}

} // namespace UI
