// The synthesizer element's parameter notifiers. Those that write into the voices, their
// LFOs and envelopes and the voice controller run on the processing side, right after
// the new value is stored: the audio thread is then the only writer of what it reads,
// and a UI edit reaches the voices when its command runs, not before with the value it
// replaces. The slot notifiers run on the UI thread on every change there (a UI edit at
// once, a processing-side change when the UI poll finds it): the module inputs take
// their slot settings from the UI thread.
#include "vesk/synth/element/VeskElement.h"

#include "vesk/envelope/VeskEnvelope.h"
#include "vesk/synth/element/ParamChangeNotifier.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModulationSources.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "dsp/element/DispatchTable.h"
#include "dsp/element/ElementHost.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <utility>

namespace DSP::Vesk {

namespace {

constexpr uint32_t kMasterGainSlot2Amount = 687;
// 10^(6/20): the linear value of "Master_Gain"'s 6 dB maximum.
constexpr float kMasterGainMax = 1.9952623149688795f;

using EnvelopeSetter = void (Envelope::VeskEnvelope::*)(float);

void SetOnEveryEnvelope(const std::vector<VeskVoice*>& voices, uint32_t envelope, EnvelopeSetter setter, float value)
{
    for (VeskVoice* voice : voices)
        (voice->GetModulationSources()->GetEnvelope(envelope).get()->*setter)(value);
}

// LFO n of every voice, then the controller's, takes its settings from the record.
void ApplyToEveryLFO(const std::vector<VeskVoice*>& voices, VeskVoiceController& controller, uint32_t lfo,
                     void (VeskVoice::*voiceApplier)(uint32_t),
                     void (VeskVoiceController::*controllerApplier)(uint32_t))
{
    for (VeskVoice* voice : voices)
        (voice->*voiceApplier)(lfo);
    (controller.*controllerApplier)(lfo);
}

// The processing side's notifier: silent until the element is finished.
template <typename T> std::function<void(T)> WhenLive(const std::atomic<bool>& live, std::function<void(T)> notifier)
{
    return [&live, notifier = std::move(notifier)](T value) {
        if (live.load(std::memory_order_acquire))
            notifier(value);
    };
}

} // namespace

void VeskElement::AddNotifier(Notifier notifier)
{
    notifiers_.push_back(std::move(notifier));
}

ElementDispatcher::FloatNotifier VeskElement::OnUI(uint32_t index, FloatNotifier notifier)
{
    AddNotifier(Notifier {index, false, std::move(notifier), {}, {}});
    return {};
}

ElementDispatcher::BoolNotifier VeskElement::OnUI(uint32_t index, BoolNotifier notifier)
{
    AddNotifier(Notifier {index, false, {}, std::move(notifier), {}});
    return {};
}

ElementDispatcher::EnumNotifier VeskElement::OnUI(uint32_t index, EnumNotifier notifier)
{
    AddNotifier(Notifier {index, false, {}, {}, std::move(notifier)});
    return {};
}

ElementDispatcher::FloatNotifier VeskElement::OnProcessing(uint32_t index, FloatNotifier notifier)
{
    AddNotifier(Notifier {index, true, notifier, {}, {}});
    return WhenLive<float>(notifiersLive_, std::move(notifier));
}

ElementDispatcher::BoolNotifier VeskElement::OnProcessing(uint32_t index, BoolNotifier notifier)
{
    AddNotifier(Notifier {index, true, {}, notifier, {}});
    return WhenLive<bool>(notifiersLive_, std::move(notifier));
}

ElementDispatcher::EnumNotifier VeskElement::OnProcessing(uint32_t index, EnumNotifier notifier)
{
    AddNotifier(Notifier {index, true, {}, {}, notifier});
    return WhenLive<uint32_t>(notifiersLive_, std::move(notifier));
}

void VeskElement::RunNotifiersOnce()
{
    if (!notifiersLive_.load(std::memory_order_relaxed)) {
        for (const Notifier& n : notifiers_) {
            if (n.processing)
                continue;
            if (n.onFloat)
                ConnectChangeNotifier<float>(*this, n.index, n.onFloat);
            else if (n.onBool)
                ConnectChangeNotifier<bool>(*this, n.index, n.onBool);
            else if (n.onEnum)
                ConnectChangeNotifier<uint32_t>(*this, n.index, n.onEnum);
        }
    }
    // The processing side's values, so a notifier sees what an earlier one derived
    // there ("Master_Gain" sets its slot 2 amount). No block runs yet: this thread
    // stands in for the audio side.
    for (const Notifier& n : notifiers_) {
        if (n.onFloat)
            n.onFloat(GetFloatParamValue(0, n.index));
        else if (n.onBool)
            n.onBool(GetBoolParamValue(0, n.index));
        else if (n.onEnum)
            n.onEnum(GetEnumParamValue(0, n.index));
    }
    // Published with the element, which reaches the audio side after this.
    notifiersLive_.store(true, std::memory_order_release);
    // The UI copies take over what the notifiers derived; the next refresh announces it.
    GetDispatchTable().PollAll();
}

void VeskElement::OnVoiceCount(float value)
{
    // Half away from zero: 10.5 voices are 11.
    GetVoiceController()->SetVoiceLimit(uint32_t(std::lround(value)));
}

void VeskElement::OnPolyMode(uint32_t value)
{
    GetVoiceController()->SetVoiceMode(int32_t(value));
}

// The voice controller turns the stored milliseconds into seconds at each note.
void VeskElement::OnGlideTime(float)
{
}

void VeskElement::OnLFORate(uint32_t lfo, float)
{
    if (lfo < kLFOCount && !synthData_->lfos[lfo].sync)
        ResyncLFO(lfo);
}

void VeskElement::OnLFOResync(uint32_t lfo)
{
    ResyncLFO(lfo);
}

void VeskElement::OnLFODepth(uint32_t lfo, float)
{
    ApplyToEveryLFO(GetVoices(), *GetVoiceController(), lfo, &VeskVoice::SetLFODepth,
                    &VeskVoiceController::SetLFODepth);
}

void VeskElement::OnLFOPhase(uint32_t lfo, float)
{
    ApplyToEveryLFO(GetVoices(), *GetVoiceController(), lfo, &VeskVoice::SetLFOPhase,
                    &VeskVoiceController::SetLFOPhase);
}

void VeskElement::OnLFOShape(uint32_t lfo, float)
{
    ApplyToEveryLFO(GetVoices(), *GetVoiceController(), lfo, &VeskVoice::SetLFOShape,
                    &VeskVoiceController::SetLFOShape);
}

void VeskElement::OnLFOAttack(uint32_t lfo, float)
{
    ApplyToEveryLFO(GetVoices(), *GetVoiceController(), lfo, &VeskVoice::SetLFOAttack,
                    &VeskVoiceController::SetLFOAttack);
}

// The LFO process function reads the flag every chunk.
void VeskElement::OnLFORestart(uint32_t, bool)
{
}

void VeskElement::OnLFOInvert(uint32_t lfo, bool)
{
    for (VeskVoice* voice : GetVoices())
        voice->SetLFOInvert(lfo);
}

void VeskElement::OnEnvelopeTime(uint32_t envelope, EnvelopeStage stage, float value)
{
    static constexpr EnvelopeSetter kSetters[] = {&Envelope::VeskEnvelope::SetAttackTime,
                                                  &Envelope::VeskEnvelope::SetDecayTime,
                                                  &Envelope::VeskEnvelope::SetReleaseTime};
    SetOnEveryEnvelope(GetVoices(), envelope, kSetters[uint32_t(stage)], value);
}

void VeskElement::OnEnvelopeSustain(uint32_t envelope, float value)
{
    SetOnEveryEnvelope(GetVoices(), envelope, &Envelope::VeskEnvelope::SetSustainPercent, value);
}

void VeskElement::OnEnvelopeCurve(uint32_t envelope, EnvelopeStage stage, float value)
{
    static constexpr EnvelopeSetter kSetters[] = {&Envelope::VeskEnvelope::SetAttackCurve,
                                                  &Envelope::VeskEnvelope::SetDecayCurve,
                                                  &Envelope::VeskEnvelope::SetReleaseCurve};
    SetOnEveryEnvelope(GetVoices(), envelope, kSetters[uint32_t(stage)], value);
}

void VeskElement::OnEnvelopeInvert(uint32_t envelope, bool value)
{
    for (VeskVoice* voice : GetVoices())
        voice->GetModulationSources()->GetEnvelope(envelope)->SetInverted(value);
}

void VeskElement::OnMasterGain(float value)
{
    const float gain = DecibelsToFactor(value);
    // The default route (ENV4 inverted into slot 2) pulls the gain back to 0 over the
    // release: its amount follows the gain.
    SetFloatParamValue(0, kMasterGainSlot2Amount, -gain / kMasterGainMax);
    if (ElementHost* host = GetElementHost())
        host->RequestUpdate();
    for (VeskVoice* voice : GetVoices())
        voice->SetMasterGain(gain);
}

void VeskElement::OnMasterPan(float value)
{
    for (VeskVoice* voice : GetVoices())
        voice->SetMasterPan(value);
}

void VeskElement::OnModulationAmount(const String& module, const String& input, uint32_t slot, float value)
{
    for (const auto& m : GetModules())
        if (m->GetName() == module)
            m->SetSlotAmount(input, slot, value);
}

void VeskElement::OnModulationOperation(const String& module, const String& input, uint32_t slot, uint32_t value)
{
    for (const auto& m : GetModules())
        if (m->GetName() == module)
            m->SetSlotOperation(input, slot, int32_t(value));
}

} // namespace DSP::Vesk
