#include "vesk/synth/element/VeskElement.h"

#include "vesk/synth/voices/KillAllVoicesCommand.h"
#include "vesk/synth/voices/ManageTarshPlusInstancesCommand.h"
#include "vesk/synth/voices/TarshVoiceAccess.h"

namespace DSP::Vesk {

void VeskElement::ManageTarshInstances()
{
    PostCommand(std::make_unique<ManageTarshPlusInstancesCommand>(this, tarshVoices_, vennicRTInstances_));
}

void VeskElement::SetVennicRTInstances(uint32_t budget)
{
    // Voices must not keep sounding through instances of the old budget.
    if (CountReadyPools() != 0)
        PostCommand(std::make_unique<KillAllVoicesCommand>(this));
    vennicRTInstances_ = budget;
    ManageTarshInstances();
    timeStretchSettingsChanged_();
}

void VeskElement::SetVennicRTOctaves(int32_t octaves)
{
    vennicRTOctaves_ = octaves;
    ManageTarshInstances();
    timeStretchSettingsChanged_();
}

void VeskElement::SetVennicRTReducedRate(bool reduced)
{
    if (reduced == vennicRTReducedRate_)
        return;
    vennicRTReducedRate_ = reduced;
    ManageTarshInstances();
}

void VeskElement::ReleaseAllAndForgetKeys() KV_REALTIME
{
    if (tarshVoices_)
        tarshVoices_->StopAllAndForgetKeys();
}

} // namespace DSP::Vesk
