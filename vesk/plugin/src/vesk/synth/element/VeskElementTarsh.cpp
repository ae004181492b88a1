#include "vesk/synth/element/VeskElement.h"

#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/KillAllVoicesCommand.h"
#include "vesk/synth/voices/ManageTarshPlusInstancesCommand.h"
#include "vesk/synth/voices/TarshPlusData.h"
#include "vesk/synth/voices/TarshVoiceAccess.h"

namespace DSP::Vesk {

void VeskElement::ManageTarshInstances()
{
    tarshPoolsPosted_ = ReadyPools();
    PostCommand(std::make_unique<ManageTarshPlusInstancesCommand>(this, tarshVoices_, vennicRTInstances_));
}

std::bitset<SynthData::kPoolCount> VeskElement::ReadyPools()
{
    std::bitset<SynthData::kPoolCount> ready;
    for (uint32_t n = 0; n < SynthData::kPoolCount; ++n)
        ready[n] = IsPoolReady(n);
    return ready;
}

float VeskElement::TimeStretchRate() const
{
    const float rate = GetSampleRate();
    return vennicRTReducedRate_ ? rate / float(TarshPlusData::RateFactor(true, rate)) : rate;
}

bool VeskElement::HasPreparedStretch(uint32_t n) const
{
    const std::shared_ptr<Sample> sample = GetPoolSample(n);
    return sample && sample->GetPitcher() && sample->GetTimeStretchRate() == TimeStretchRate();
}

void VeskElement::FollowPitchMode(uint32_t n)
{
    if (n >= SynthData::kPoolCount)
        return;
    // A load reads the pools after their parameters: a sample made now would be for the old clip.
    if (updating_) {
        pitchModesToFollow_[n] = true;
        return;
    }
    // The sample a state load would make for this mode; posting it posts the instances too.
    if (IsPoolReady(n) && !HasPreparedStretch(n) && GetPoolClip(n)) {
        ReapplyPoolSelection(n);
        return;
    }
    if (ReadyPools() != tarshPoolsPosted_)
        ManageTarshInstances();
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
