// The modulation meters: what the newest playing voice's modulated targets hold.
#include "vesk/synth/element/VeskElement.h"

#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"
#include "vesk/synth/element/TempoSync.h"
#include "vesk/synth/modulation/ModMeterSlots.h"
#include "vesk/synth/modulation/ModuleInput.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include <algorithm>

namespace DSP::Vesk {

namespace {

// Reports to subscribed meters the value each modulated target holds for the newest playing voice.
// CreateModMeterDelegates lays out the slots and must run before CreateModMeterReaders, which
// makes one reader for each slot; the slot number then joins delegate, reader, active flag and
// target input. PublishModulationMeters picks the voice and walks the slots, FindTargetBuffer
// finds the voice's buffer and ReadModMeter turns it into a result. The active flags and their
// count remember which slots still owe their listeners an end message.
constexpr uint32_t kMeterDecimation = 32;
constexpr uint32_t kRateTarget = 1;
constexpr float kSyncFirst = 18.0f;
constexpr float kSyncLast = 47.0f;

} // namespace

String VeskElement::MakeModMeterKey(uint32_t target, uint32_t instance)
{
    return DSP::Vesk::MakeModMeterKey(target, instance);
}

void VeskElement::ClearModResult(MeterResults::ModResult& result) KV_REALTIME
{
    result.value = 0.0f;
    result.present = false;
}

void VeskElement::CreateModMeterDelegates()
{
    modMeterActive_.assign(CountModMeterSlots(), false);
    modMeterActiveCount_ = 0;
    modMeterSlots_.clear();
    // The nesting fixes the slot numbers: all instances of target 0 come first, then those of
    // target 1. targetInputs_ is indexed with the same numbers, so its order has to agree.
    for (uint32_t t = 0; t < kModMeterTargetCount; ++t)
        for (uint32_t k = 0; k < kModMeterTargets[t].instances; ++k)
            modMeterSlots_.emplace_back(t, k);

    modMeterDelegates_.reserve(modMeterSlots_.size());
    for (const auto& [t, k] : modMeterSlots_) {
        const String key = MakeModMeterKey(t, k);
        std::shared_ptr<ModMeterDelegate> delegate = ModMeterDelegate::Create(this, key);
        delegate->SetPublishDivisor(kMeterDecimation);
        modMeterDelegatesByKey_[key] = delegate;
        modMeterDelegates_.push_back(std::move(delegate));
    }
}

void VeskElement::CreateModMeterReaders()
{
    modMeterReaders_.reserve(modMeterSlots_.size());
    for (uint32_t j = 0; j < modMeterSlots_.size(); ++j)
        modMeterReaders_.push_back([this, j](MeterResults::ModResult& result) { ReadModMeter(j, result); });
}

// An input with one channel serves every voice. With more, the voice number is held to the last
// channel, so voice 10 of an 8-channel input reads channel 7. A slot past the table, or an input
// without channels, gives null.
const Instrument::PatchableBuffer<float>* VeskElement::FindTargetBuffer(uint32_t slot, uint32_t voice) const
{
    const ModuleInput* input = slot < targetInputs_.size() ? targetInputs_[slot] : nullptr;
    if (!input || input->GetChannelCount() == 0)
        return nullptr;
    return input->GetChannelCount() > 1 ? input->GetChannel(std::min(voice, input->GetChannelCount() - 1)).get()
                                        : input->GetChannel(0).get();
}

// Without a voice or a buffer the result stays as the caller passed it.
void VeskElement::ReadModMeter(uint32_t slot, MeterResults::ModResult& result) const KV_REALTIME
{
    const Instrument::PatchableBuffer<float>* buffer = meterVoice_ ? FindTargetBuffer(slot, meterVoice_->GetIndex())
                                                                   : nullptr;
    if (!buffer)
        return;
    // The newest value is the block's last frame: 64 frames read values[63]. The clamp makes a
    // block of 0 frames read values[0] and keeps a long block inside the buffer.
    const float last = buffer->values[std::clamp<size_t>(blockFrames_, 1, buffer->values.size()) - 1];
    result.present = true;
    result.value = last;
    const auto [t, k] = modMeterSlots_[slot];
    if (t == kRateTarget && synthData_->lfos[k].sync) {
        // Where the synced rate sits between the slowest and the fastest note value.
        const float tempo = float(tempo_.ValueOr(0.0));
        // Beats per second over cycles per second gives the cycle's length in beats: at 120 BPM a
        // rate of 2 Hz is 1 beat. A rate of 0 or less would divide badly, so it takes the first
        // index.
        const float index = last > 0.0f ? float(SyncIndexForLength(tempo / 60.0f / last)) : kSyncFirst;
        // The scale runs backwards: index 18 gives 1, index 47 gives 0 and index 31 gives 1 -
        // 13/29, about 0.55.
        result.value = kSyncLast == kSyncFirst ? 1.0f : 1.0f - (index - kSyncFirst) / (kSyncLast - kSyncFirst);
    }
}

// Changing flag and count together, and just on a real change, keeps the count equal to the number
// of set flags. The early return in PublishModulationMeters relies on that.
void VeskElement::SetModMeterActive(uint32_t slot, bool active) KV_REALTIME
{
    if (modMeterActive_[slot] == active)
        return;
    modMeterActive_[slot] = active;
    if (active)
        ++modMeterActiveCount_;
    else
        --modMeterActiveCount_;
}

void VeskElement::PublishModulationMeters() KV_REALTIME
{
    bool metered = false;
    if (const std::optional<uint32_t> newest = voiceController_->GetNewestActiveVoice()) {
        if (*newest < voices_.size() && voices_[*newest]->IsActive()) {
            // meterVoice_ keeps its last voice when none plays, so the code below asks metered
            // before it uses the pointer.
            meterVoice_ = voices_[*newest];
            metered = true;
        }
    }
    // No voice to read and no slot's end still to announce: every slot would pass.
    if (!metered && modMeterActiveCount_ == 0)
        return;
    // The list is fixed once built: its start and length are read once, not at every slot.
    const std::shared_ptr<ModMeterDelegate>* delegates = modMeterDelegates_.data();
    const uint32_t count = uint32_t(modMeterDelegates_.size());
    for (uint32_t j = 0; j < count; ++j) {
        ModMeterDelegate& delegate = *delegates[j];
        if (delegate.GetSubscriberCount() == 0) {
            // Nobody to tell, now or of the end later: a listener that comes starts afresh.
            if (modMeterActiveCount_ != 0 && modMeterActive_[j])
                SetModMeterActive(j, false);
            continue;
        }
        const Instrument::PatchableBuffer<float>* buffer = metered ? FindTargetBuffer(j, meterVoice_->GetIndex())
                                                                   : nullptr;
        if (buffer && buffer->valid) {
            delegate.Update([this, j](MeterResults::ModResult& result) {
                result.markA = false;
                result.markB = false;
                modMeterReaders_[j](result);
            });
            SetModMeterActive(j, true);
        } else if (modMeterActive_[j]) {
            // The end of modulation goes out at once, whatever the decimation.
            delegate.SetPublishDivisor(1);
            delegate.Update([](MeterResults::ModResult& result) {
                result.markA = false;
                result.markB = false;
                ClearModResult(result);
            });
            // The delegate outlives this end message, so the usual divisor is put back for the
            // next modulation.
            delegate.SetPublishDivisor(kMeterDecimation);
            SetModMeterActive(j, false);
        }
    }
}

} // namespace DSP::Vesk
