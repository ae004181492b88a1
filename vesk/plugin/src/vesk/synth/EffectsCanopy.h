#pragma once

#include "dsp/element/ElementDispatcher.h"

#include "dsp/blocks/SmoothedValue.h"
#include "vesk/instrument/PatchableBuffer.h"
#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace DSP::Delay {
class Delay;
}

namespace DSP::Vesk {

class BasicModule;
class ModRoutingController;

// An effect's wet amount: glides with the one-pole step, snaps while set after a reset.
using WetDrySmoother = SmoothedValue;

// The synthesizer's four effects (distortion, chorus, delay, reverb). In "Send" mode
// each enabled effect runs on the send bus the voices fill and is added to the main
// signal; in "Master" mode the effects whose master switch is on run in series on the
// main signal, each mixed in by a smoothed wet amount. Once per chunk the canopy pushes
// its (possibly modulated) settings into the effects. Built by the element set under
// "EffectCanopy".
class EffectsCanopy : public ElementDispatcher {
public:
    static constexpr uint32_t kEffectCount = 4;
    static constexpr uint32_t kChunkFrames = 32;
    static constexpr uint32_t kTargetCount = 24;
    static constexpr uint32_t kSlotCount = 3;
    static constexpr uint32_t kParamCount = 183;
    enum Effect : uint32_t { kDistortion, kChorus, kDelay, kReverb };
    enum FXMode : uint32_t { kMaster, kSend };

    // While the element set is being built.
    EffectsCanopy(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~EffectsCanopy() override;

    // Zeroes all four buses. Audio thread, once per chunk before the elements run;
    // real-time safe.
    void ClearSendBuffers() KV_REALTIME;
    // Channel channel of bus bus (0-3; a channel past the last is the last); null for
    // any other bus. Audio thread; real-time safe.
    float* GetSendBuffer(uint32_t bus, uint32_t channel) KV_REALTIME;
    // The send switch of effect 0-3, whatever the mode; false otherwise. Audio thread;
    // real-time safe.
    // Asked by every voice for every chunk: defined here to be inlined there.
    bool IsSendEnabled(uint32_t effect) const KV_REALTIME
    {
        static constexpr uint32_t kSendIndex[kEffectCount] = {kDistortionSendEnabled, kChorusSendEnabled,
                                                              kDelaySendEnabled, kReverbSendEnabled};
        return effect < kEffectCount && switches_[kSendIndex[effect]];
    }
    // Beats per minute; re-syncs the delay times when it differs from the known one.
    // Audio thread; real-time safe.
    void SetTempo(double tempo) KV_REALTIME;
    // Resets the effects' tails on the processing side. UI thread.
    void RequestSettle();
    // Registers the four effect modules. UI thread, once after the set is built.
    void RegisterEffectModules(ModRoutingController& routing);

    // Target i's modulation buffer (0-23); empty otherwise. Any thread.
    std::shared_ptr<Instrument::PatchableBuffer<float>> GetModulationBuffer(uint32_t target) const;
    // Turns the combined modulation in target's buffer (frames values) into parameter
    // values in place and marks the buffer written for this chunk. The module input's
    // consumer; audio thread, real-time safe.
    void ConsumeModulation(uint32_t target, uint32_t frames) KV_REALTIME;

    using ModMeterDelegate = Meter::MeterResultDelegate<MeterResults::ModResult>;
    // Target key ("Delay_TimeLeft" and so on) to its modulation meter. UI thread.
    const std::map<String, std::shared_ptr<ModMeterDelegate>>& GetModulationMeterDelegates() const
    {
        return meterByKey_;
    }
    // What target's meter shows: the chunk's last modulated value, for a synced delay
    // time its note position in 0..1. Audio thread; real-time safe.
    float GetMeterValue(uint32_t target) const KV_REALTIME;

    // Inspection, processing side.
    float GetEffectiveDelayTime(uint32_t side) const { return effectiveTime_[side & 1]; }
    const WetDrySmoother& GetWetSmoother(uint32_t effect) const { return wet_[effect & 3]; }
    ElementDispatcher* GetEffect(uint32_t effect) const { return effect < kEffectCount ? effects_[effect] : nullptr; }
    DSP::Delay::Delay* GetDelay() const { return delay_.get(); }
    // The delay's left and right levels in dB for a pan of -100..100 (-400 for silence).
    static std::array<float, 2> DelayPanLevels(float pan);
    // The module names RegisterEffectModules hands on, in order.
    static const char* GetModuleName(uint32_t effect);
    // Effect 0-3's module, whose inputs fill the modulation buffers; empty otherwise.
    std::shared_ptr<BasicModule> GetModule(uint32_t effect) const;

    // Parameter indexes the canopy's own code and tests use.
    enum ParamIndex : uint32_t {
        kDelayWetDry = 0,
        kDelayTimeLeft = 1,
        kDelayTimeRight = 2,
        kDelayTimeSyncedLeft = 3,
        kDelayTimeSyncedRight = 4,
        kDelayPan = 7,
        kChorusWetDry = 10,
        kDistortionWetDry = 16,
        kReverbWetDry = 19,
        kFloatParamCount = 26,
        kDelayHostSync = 26,
        kDelayCrossMix = 27,
        kDelayAnalog = 28,
        kDelayMasterEnabled = 29,
        kChorusMasterEnabled = 30,
        kDistortionMasterEnabled = 31,
        kReverbMasterEnabled = 32,
        kFXMode = 33,
        kDelaySendEnabled = 34,
        kChorusSendEnabled = 35,
        kDistortionSendEnabled = 36,
        kReverbSendEnabled = 37,
        kDistortionType = 38,
        kFirstSlotParam = 39,
    };

protected:
    int32_t OnGetLatency(int32_t side) override;
    void OnReset() KV_REALTIME override;
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;

private:
    struct Target;
    static const Target kTargets[kTargetCount];

    void BuildEffectModules();
    // Slot amounts and operations reach the modules from the UI side.
    void ConnectSlotSettings();
    void RegisterParams();
    void RegisterEffectFloat(uint32_t index);
    void RegisterSlots(uint32_t paramIndex);
    void RegisterSwitch(uint32_t index, uint32_t effect);

    bool IsWritten(uint32_t target) const;
    float LastModulated(uint32_t target) const;
    // The modulated value of the parameter's target when written this chunk, else the plain value.
    float CurrentValue(uint32_t paramIndex) const;
    bool MasterEnabled(uint32_t effect) const;

    void OnFloatChanged(uint32_t index);
    void UpdateWetTarget(uint32_t effect) KV_REALTIME;
    void PushPlain(uint32_t paramIndex, float value) KV_REALTIME;
    // The processing-side set of an effect's parameter, skipped when it holds the value already.
    void PushTo(uint32_t effect, uint32_t param, float value) KV_REALTIME;
    void PushEnumTo(uint32_t effect, uint32_t param, uint32_t value) KV_REALTIME;
    void PushBoolTo(uint32_t effect, uint32_t param, bool value) KV_REALTIME;
    void RefreshEffectParameters() KV_REALTIME;
    void ApplyDelayPan() KV_REALTIME;
    void ApplyDelayTime(uint32_t side) KV_REALTIME;
    void ApplySyncedDelayTime(uint32_t side) KV_REALTIME;
    void PushDelayTime(uint32_t side) KV_REALTIME;
    void ResyncDelayTimes() KV_REALTIME;
    void OnDelayAnalogChanged(bool on) KV_REALTIME;
    float Tempo() const { return tempoKnown_ ? tempo_ : 120.0f; }

    void ProcessChunk(uint32_t frames, float** channels) KV_REALTIME;
    void ProcessSend(uint32_t frames, float** channels) KV_REALTIME;
    void PostModulationMeters() KV_REALTIME;
    void BuildModulationMeters();
    void ProcessMaster(uint32_t frames, float** channels) KV_REALTIME;

    uint32_t channelCount_;
    std::array<ElementDispatcher*, kEffectCount> effects_ {};
    std::unique_ptr<ElementDispatcher> distortion_;
    std::unique_ptr<ElementDispatcher> chorus_;
    std::unique_ptr<DSP::Delay::Delay> delay_;
    std::unique_ptr<ElementDispatcher> reverb_;
    std::array<std::vector<float>, kEffectCount> buses_;
    std::array<std::array<float*, 2>, kEffectCount> busChannels_ {};
    // Whether a bus may hold other than +0 since it was last cleared.
    std::array<bool, kEffectCount> busWritten_ {};
    std::array<std::shared_ptr<BasicModule>, kEffectCount> modules_;
    std::array<std::shared_ptr<Instrument::PatchableBuffer<float>>, kTargetCount> modulation_;
    std::array<bool, kTargetCount> written_ {};
    // Set when an effect was reset while fully dry; cleared once it runs again.
    std::array<bool, kEffectCount> restingDry_ {};
    // Set when a push changed an effect's settings in the current chunk.
    std::array<bool, kEffectCount> changedWhileDry_ {};

    // Parameter storage by index.
    std::array<float, kFloatParamCount> floats_ {};
    std::array<bool, kDistortionType> switches_ {};
    uint32_t fxMode_ = kMaster;
    uint32_t distortionType_ = 0;
    std::array<std::array<float, kSlotCount>, kTargetCount> slotAmounts_ {};
    std::array<std::array<uint32_t, kSlotCount>, kTargetCount> slotOperations_ {};

    std::array<WetDrySmoother, kEffectCount> wet_ {};
    std::vector<std::shared_ptr<ModMeterDelegate>> meters_;
    std::vector<std::function<float()>> meterValues_;
    std::map<String, std::shared_ptr<ModMeterDelegate>> meterByKey_;
    float tempo_ = 0.0f;
    bool tempoKnown_ = false;
    std::array<float, 2> effectiveTime_ {};
};

} // namespace DSP::Vesk
