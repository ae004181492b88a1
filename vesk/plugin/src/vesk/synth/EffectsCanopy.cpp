/*
 * Runs audio through distortion, chorus, delay and reverb, either in series with a smoothed
 * wet/dry mix for each effect or in parallel, each on its own send bus. Parameter callbacks push
 * settings to the effects; modulation inputs are converted in place to parameter units and marked
 * as written. In each chunk the refresh pushes settings, the effects run, the meters are posted
 * and the marks are cleared, so modulation has to be consumed before the chunk is processed. The
 * tables of rows and targets tie parameter indices, module inputs and conversions together, and
 * several functions rely on their order.
 */
#include "vesk/synth/EffectsCanopy.h"

#include "vesk/effects/ChorusEffect.h"
#include "vesk/effects/Delay.h"
#include "vesk/effects/Distortion.h"
#include "vesk/effects/Reverb.h"
#include "vesk/synth/element/ParamChangeNotifier.h"
#include "vesk/synth/element/TempoSync.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "dsp/blocks/DSPFunctions.h"
#include "dsp/element/DSPCommand.h"
#include "dsp/element/ElementParamAttributes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <string>

namespace DSP::Vesk {

namespace {

// The same limits as in the Delay_TimeLeft and Delay_TimeRight rows. Modulated times are mapped
// over these constants and not over the row's range, so the two have to change together.
constexpr float kMinDelayMs = 1.0f;
constexpr float kMaxDelayMs = 4000.0f;

// Carries a Reset over to the processing side. It holds a plain pointer, so the canopy must still
// exist when the command runs.
class SettleRequestCommand : public DSPCommand {
public:
    explicit SettleRequestCommand(EffectsCanopy* canopy) : canopy_(canopy) {}
    bool ExecuteOnProcessing() override
    {
        canopy_->Reset();
        return false;
    }

private:
    EffectsCanopy* canopy_;
};

// 20 log10(r) as the delay takes its levels; -400 for r below 2^-63.
float LevelDecibels(float r)
{
    if (r < 1.0842022e-19f)
        return -400.0f;
    // The factor is 20 log10(2), so a ratio of 0.5 gives about -6.02 dB. The test above keeps zero
    // away from the logarithm.
    return 6.0206f * std::log2(r);
}

// Synced times can leave the range: 4 beats at 30 BPM last 8000 ms and come out as 4000.
float ClampTime(float ms)
{
    return std::clamp(ms, kMinDelayMs, kMaxDelayMs);
}

// The four "WetDry" targets by their parameter: the refresh asks for every target in every chunk.
constexpr bool IsWetDry(uint32_t param)
{
    return param == EffectsCanopy::kDistortionWetDry || param == EffectsCanopy::kChorusWetDry ||
           param == EffectsCanopy::kDelayWetDry || param == EffectsCanopy::kReverbWetDry;
}

} // namespace

// How a modulation buffer becomes parameter values: as a share of the range added to the setting,
// through the logarithmic mapping, or as a delay time, which moves in whole note lengths while
// host sync is on.
enum class Consumer : uint8_t { kLinear, kLogarithmic, kDelayTime };

// Binds one module input to the float parameter it modulates and to the indices of its slot
// settings.
struct EffectsCanopy::Target {
    uint32_t effect;
    const char* input;
    uint32_t param;
    // The slots follow each other from this index. The table spaces both this and firstOperation
    // three apart, so more than three slots would run into the indices of another target.
    uint32_t firstAmount;
    uint32_t firstOperation;
    Consumer consumer;
};

// Describes one float parameter and is found by position alone: row i belongs to floats_[i], and a
// target's param is the same number. Moving a row therefore changes what its parameter means.
struct FloatRow {
    const char* id;
    value_range<float> range;
    float defaultValue;
    bool logScale;
};

// By parameter index 0-25.
constexpr FloatRow kFloatRows[EffectsCanopy::kFloatParamCount] = {
    {"Delay_WetDry", {0.0f, 100.0f}, 0.0f, false},
    {"Delay_TimeLeft", {1.0f, 4000.0f}, 350.0f, true},
    {"Delay_TimeRight", {1.0f, 4000.0f}, 550.0f, true},
    {"Delay_TimeSyncedLeft", {18.0f, 38.0f}, 31.0f, false},
    {"Delay_TimeSyncedRight", {18.0f, 38.0f}, 31.0f, false},
    {"Delay_FeedbackLeft", {0.0f, 95.0f}, 35.0f, false},
    {"Delay_FeedbackRight", {0.0f, 95.0f}, 25.0f, false},
    {"Delay_Pan", {-100.0f, 100.0f}, 0.0f, false},
    {"Delay_LowCutoff", {20.0f, 1000.0f}, 20.0f, true},
    {"Delay_HighCutoff", {2000.0f, 20000.0f}, 20000.0f, true},
    {"Chorus_WetDry", {0.0f, 100.0f}, 0.0f, false},
    {"Chorus_Depth", {0.0f, 100.0f}, 75.0f, false},
    {"Chorus_Rate", {0.1f, 5.0f}, 1.2f, true},
    {"Chorus_Delay", {4.0f, 70.0f}, 4.0f, false},
    {"Chorus_Width", {0.0f, 100.0f}, 100.0f, false},
    {"Chorus_Feedback", {0.0f, 99.0f}, 0.0f, false},
    {"Distortion_WetDry", {0.0f, 100.0f}, 0.0f, false},
    {"Distortion_Amount", {0.0f, 100.0f}, 35.0f, false},
    {"Distortion_Tone", {0.0f, 100.0f}, 50.0f, false},
    {"Reverb_WetDry", {0.0f, 100.0f}, 0.0f, false},
    {"Reverb_Size", {0.25f, 4.0f}, 1.5f, false},
    {"Reverb_Density", {0.0f, 100.0f}, 60.0f, false},
    {"Reverb_Predelay", {0.0f, 200.0f}, 0.0f, false},
    {"Reverb_Width", {0.0f, 100.0f}, 70.0f, false},
    {"Reverb_LowCutoff", {20.0f, 1000.0f}, 20.0f, true},
    {"Reverb_HighCutoff", {2000.0f, 20000.0f}, 20000.0f, true},
};

// In target order: the order of the modulation buffers, meters and the per-chunk refresh.
const EffectsCanopy::Target EffectsCanopy::kTargets[kTargetCount] = {
    {kDistortion, "WetDry", 16, 39, 111, Consumer::kLinear},
    {kDistortion, "Amount", 17, 42, 114, Consumer::kLinear},
    {kDistortion, "Tone", 18, 45, 117, Consumer::kLinear},
    {kChorus, "WetDry", 10, 48, 120, Consumer::kLinear},
    {kChorus, "Depth", 11, 51, 123, Consumer::kLinear},
    {kChorus, "Rate", 12, 54, 126, Consumer::kLogarithmic},
    {kChorus, "Width", 14, 60, 132, Consumer::kLinear},
    {kChorus, "Delay", 13, 57, 129, Consumer::kLinear},
    {kChorus, "Feedback", 15, 63, 135, Consumer::kLinear},
    {kDelay, "WetDry", 0, 66, 138, Consumer::kLinear},
    {kDelay, "TimeLeft", 1, 69, 141, Consumer::kDelayTime},
    {kDelay, "TimeRight", 2, 72, 144, Consumer::kDelayTime},
    {kDelay, "FeedbackLeft", 5, 75, 147, Consumer::kLinear},
    {kDelay, "FeedbackRight", 6, 78, 150, Consumer::kLinear},
    {kDelay, "HighCutoff", 9, 84, 156, Consumer::kLogarithmic},
    {kDelay, "LowCutoff", 8, 87, 159, Consumer::kLogarithmic},
    {kDelay, "Pan", 7, 81, 153, Consumer::kLinear},
    {kReverb, "WetDry", 19, 90, 162, Consumer::kLinear},
    {kReverb, "Size", 20, 93, 165, Consumer::kLinear},
    {kReverb, "Density", 21, 96, 168, Consumer::kLinear},
    {kReverb, "Predelay", 22, 99, 171, Consumer::kLinear},
    {kReverb, "Width", 23, 102, 174, Consumer::kLinear},
    {kReverb, "HighCutoff", 25, 108, 180, Consumer::kLogarithmic},
    {kReverb, "LowCutoff", 24, 105, 177, Consumer::kLogarithmic},
};

// The table follows the effect constants. The names are also the first half of the meter keys, so
// a change here changes those keys as well. An index out of range gives an empty name.
const char* EffectsCanopy::GetModuleName(uint32_t effect)
{
    static constexpr const char* kNames[kEffectCount] = {"Distortion", "Chorus", "Delay", "Reverb"};
    return effect < kEffectCount ? kNames[effect] : "";
}

// Format 1 gives two channels, all others one. The order of the steps matters: the modules and
// effects exist before parameters are registered, and connecting the slots needs both the modules
// and the finished registration.
EffectsCanopy::EffectsCanopy(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("EffectsCanopy"), sampleRate, channelFormat, 0, 0, 1),
      channelCount_(channelFormat == 1 ? 2 : 1)
{
    for (uint32_t i = 0; i < kEffectCount; ++i) {
        buses_[i].assign(std::size_t(channelCount_) * kChunkFrames, 0.0f);
        // The channels of a bus lie one after another, kChunkFrames apart. In mono both pointers
        // lead to the single channel, so callers can take two pointers in either case.
        for (uint32_t c = 0; c < 2; ++c)
            busChannels_[i][c] = buses_[i].data() + std::size_t(std::min(c, channelCount_ - 1)) * kChunkFrames;
    }
    BuildEffectModules();

    chorus_ = std::make_unique<ChorusEffect::ChorusEffect>(host, sampleRate, channelFormat);
    delay_ = std::make_unique<DSP::Delay::Delay>(host, sampleRate, channelFormat);
    distortion_ = std::make_unique<Distortion::Distortion>(host, sampleRate, channelFormat);
    reverb_ = std::make_unique<Reverb::Reverb>(host, sampleRate, channelFormat);
    // Indexed by the effect constants, which is also the order the effects run in. The children
    // below are added in a different order, so a child's place says nothing about its effect
    // index.
    effects_ = {distortion_.get(), chorus_.get(), delay_.get(), reverb_.get()};
    AddChild(delay_.get());
    AddChild(chorus_.get());
    AddChild(distortion_.get());
    AddChild(reverb_.get());
    RegisterParams();
    FinishParamRegistration();
    // Reads the registered slot values to initialise the modules, so it has to come after both are
    // in place.
    ConnectSlotSettings();
    BuildModulationMeters();

    const float coefficient = OnePoleCoefficient(0.05, sampleRate);
    for (WetDrySmoother& smoother : wet_)
        smoother.coefficient = coefficient;
}

EffectsCanopy::~EffectsCanopy() = default;

namespace {

constexpr const char* kFXModeNames[] = {"Master", "Send"};
constexpr const char* kDistortionTypeNames[] = {"Tube", "Saturate", "Clipping", "Asymmetrical", "Scream", "Aliasing"};
// The module graph also knows a fourth operation; its name is not in the list.
constexpr const char* kCombineNames[] = {"Sum", "Product", "Maximum"};
constexpr const char* kCombineFallback = "Minimum";
constexpr uint32_t kCombineLast = 3;

// Operations 0 to 2 take their name from the list; 3, the last one the parameter allows, gives the
// fallback name.
const char* CombineName(uint32_t operation)
{
    return operation < std::size(kCombineNames) ? kCombineNames[operation] : kCombineFallback;
}

// What the registry reads: one name for every value 0..3.
const char* const kCombineValueNames[kCombineLast + 1] = {CombineName(0), CombineName(1), CombineName(2),
                                                          CombineName(3)};

void MarkCCAssignable(ElementDispatcher::ParamHandle handle)
{
    handle.GetInfo().AddProperty(String(ParamProperty::kMIDICCAssignable), String("Bool"), true);
}

} // namespace

// Binds the parameter to floats_[index] and sends its changes to OnFloatChanged under the same
// index. Rows marked logScale also get the scale property.
void EffectsCanopy::RegisterEffectFloat(uint32_t index)
{
    const FloatRow& row = kFloatRows[index];
    auto handle = RegisterFloatParam(index, String(row.id), row.range, row.defaultValue, &floats_[index],
                                     [this, index](float) { OnFloatChanged(index); }, {});
    MarkCCAssignable(handle);
    if (row.logScale)
        handle.GetInfo().AddProperty(String(ParamProperty::kScaleType), String("uint"), uint32_t(1));
    // The two synced times have no entry in kTargets, so the search in RegisterSlots would run
    // past the end of the table for them.
    if (index != kDelayTimeSyncedLeft && index != kDelayTimeSyncedRight)
        RegisterSlots(index);
}

// Registers an amount and an operation for each slot of the target that modulates this parameter.
// For Delay_Pan, slot 0 is Delay_Pan_Target0_Amount at index 81 and its operation sits at index
// 153.
void EffectsCanopy::RegisterSlots(uint32_t paramIndex)
{
    uint32_t target = 0;
    // The search has no end test: the parameter must appear in kTargets.
    while (kTargets[target].param != paramIndex)
        ++target;
    const std::string id = kFloatRows[paramIndex].id;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        const std::string prefix = id + "_Target" + std::to_string(slot);
        MarkCCAssignable(AddFloatParam(kTargets[target].firstAmount + slot, String((prefix + "_Amount").c_str()),
                                       {-1.0f, 1.0f}, 0.5f, &slotAmounts_[target][slot]));
        MarkCCAssignable(AddEnumParam(kTargets[target].firstOperation + slot,
                                      String((prefix + "_CombineOperation").c_str()), {0, kCombineLast}, 0,
                                      kCombineValueNames, &slotOperations_[target][slot]));
    }
}

void EffectsCanopy::RegisterSwitch(uint32_t index, uint32_t effect)
{
    // Indexed by the distance from kDelayHostSync. The null entry keeps the later names lined up
    // with their indices, and that index must not be registered here.
    static constexpr const char* kIds[] = {
        "Delay Host Sync",      "Delay Cross Mix",          "Delay Analog",           "Delay_MasterEnabled",
        "Chorus_MasterEnabled", "Distortion_MasterEnabled", "Reverb_MasterEnabled",   nullptr,
        "Delay_SendEnabled",    "Chorus_SendEnabled",       "Distortion_SendEnabled", "Reverb_SendEnabled"};
    // The send switches keep an empty notifier: ProcessSend asks for their state in each chunk, so
    // a change needs no action here.
    BoolNotifier notifier;
    if (index == kDelayHostSync)
        notifier = [this](bool) { ResyncDelayTimes(); };
    else if (index == kDelayCrossMix)
        notifier = [this](bool on) { PushTo(kDelay, DSP::Delay::Delay::kCrossMix, on ? 100.0f : 0.0f); };
    else if (index == kDelayAnalog)
        notifier = [this](bool on) { OnDelayAnalogChanged(on); };
    else if (index >= kDelayMasterEnabled && index <= kReverbMasterEnabled)
        notifier = [this, effect](bool) { UpdateWetTarget(effect); };
    // Host sync is the one switch that starts on.
    const bool defaultValue = index == kDelayHostSync;
    MarkCCAssignable(
        AddBoolParam(index, String(kIds[index - kDelayHostSync]), defaultValue, &switches_[index], notifier));
}

// The order of registration differs from the order of the indices: host sync, for instance, is
// registered between floats 4 and 5. The index passed to each call identifies the parameter.
void EffectsCanopy::RegisterParams()
{
    AddEnumParam(kFXMode, String("FX Mode"), {kMaster, kSend}, kMaster, kFXModeNames, &fxMode_);

    RegisterSwitch(kDelayMasterEnabled, kDelay);
    RegisterSwitch(kDelaySendEnabled, kDelay);
    for (uint32_t index : {0u, 1u, 2u, 3u, 4u})
        RegisterEffectFloat(index);
    RegisterSwitch(kDelayHostSync, kDelay);
    for (uint32_t index : {5u, 6u, 7u})
        RegisterEffectFloat(index);
    RegisterSwitch(kDelayCrossMix, kDelay);
    RegisterEffectFloat(8);
    RegisterEffectFloat(9);
    RegisterSwitch(kDelayAnalog, kDelay);

    RegisterSwitch(kChorusMasterEnabled, kChorus);
    RegisterSwitch(kChorusSendEnabled, kChorus);
    for (uint32_t index = 10; index <= 15; ++index)
        RegisterEffectFloat(index);

    RegisterSwitch(kDistortionMasterEnabled, kDistortion);
    RegisterSwitch(kDistortionSendEnabled, kDistortion);
    for (uint32_t index = 16; index <= 18; ++index)
        RegisterEffectFloat(index);
    MarkCCAssignable(AddEnumParam(kDistortionType, String("Distortion Type"), {0, 5}, 0, kDistortionTypeNames,
                                  &distortionType_, [this](uint32_t type) {
                                      // A type outside the six names is not passed on, and the
                                      // effect keeps the one it has.
                                      if (type <= 5)
                                          PushEnumTo(kDistortion, 2, type);
                                  }));

    RegisterSwitch(kReverbMasterEnabled, kReverb);
    RegisterSwitch(kReverbSendEnabled, kReverb);
    for (uint32_t index = 19; index <= 25; ++index)
        RegisterEffectFloat(index);
}

// Writes only when the effect holds a different value. The refresh calls this in each chunk, so
// without the test changedWhileDry_ would be set all the time and a fully dry effect would be
// reset in each chunk.
void EffectsCanopy::PushTo(uint32_t effect, uint32_t param, float value)
{
    ElementDispatcher* element = effects_[effect];
    if (!element || element->GetFloatParamValue(0, param) == value)
        return;
    element->SetFloatParamValue(0, param, value);
    changedWhileDry_[effect] = true;
}

void EffectsCanopy::PushEnumTo(uint32_t effect, uint32_t param, uint32_t value)
{
    ElementDispatcher* element = effects_[effect];
    if (!element || element->GetEnumParamValue(0, param) == value)
        return;
    element->SetEnumParamValue(0, param, value);
    changedWhileDry_[effect] = true;
}

void EffectsCanopy::PushBoolTo(uint32_t effect, uint32_t param, bool value)
{
    ElementDispatcher* element = effects_[effect];
    if (!element || element->GetBoolParamValue(0, param) == value)
        return;
    element->SetBoolParamValue(0, param, value);
    changedWhileDry_[effect] = true;
}

std::shared_ptr<Instrument::PatchableBuffer<float>> EffectsCanopy::GetModulationBuffer(uint32_t target) const
{
    return target < kTargetCount ? modulation_[target] : nullptr;
}

// busWritten_ is set by GetSendBuffer and by both processing modes, since running an effect also
// leaves its output in the bus.
void EffectsCanopy::ClearSendBuffers()
{
    // A bus nothing wrote since it was last cleared still holds +0 throughout.
    for (uint32_t i = 0; i < kEffectCount; ++i) {
        if (busWritten_[i])
            std::fill(buses_[i].begin(), buses_[i].end(), 0.0f);
        busWritten_[i] = false;
    }
}

float* EffectsCanopy::GetSendBuffer(uint32_t bus, uint32_t channel)
{
    if (bus >= kEffectCount)
        return nullptr;
    // Whoever asks for the bus may write to it.
    busWritten_[bus] = true;
    // In mono each requested channel leads to channel 0.
    return busChannels_[bus][std::min(channel, channelCount_ - 1)];
}

bool EffectsCanopy::MasterEnabled(uint32_t effect) const
{
    // Needed because the switch indices run delay, chorus, distortion, reverb, while the effect
    // constants start with distortion and chorus.
    static constexpr uint32_t kMasterIndex[kEffectCount] = {kDistortionMasterEnabled, kChorusMasterEnabled,
                                                            kDelayMasterEnabled, kReverbMasterEnabled};
    return effect < kEffectCount && switches_[kMasterIndex[effect]];
}

void EffectsCanopy::SetTempo(double tempo)
{
    const float bpm = float(tempo);
    // tempoKnown_ lets the first call through even when the tempo equals the initial value of
    // tempo_. Later calls with the same tempo cost nothing more than this test.
    if (tempoKnown_ && bpm == tempo_)
        return;
    tempo_ = bpm;
    tempoKnown_ = true;
    ResyncDelayTimes();
}

// Only queues the reset, so the effects are not yet settled when this returns.
void EffectsCanopy::RequestSettle()
{
    // Without memory for the command the post is empty and nothing runs.
    PostCommand(std::unique_ptr<SettleRequestCommand>(new (std::nothrow) SettleRequestCommand(this)));
}

void EffectsCanopy::RegisterEffectModules(ModRoutingController& routing)
{
    for (uint32_t effect = 0; effect < kEffectCount; ++effect)
        routing.RegisterModule(modules_[effect], 0);
}

std::shared_ptr<BasicModule> EffectsCanopy::GetModule(uint32_t effect) const
{
    return effect < kEffectCount ? modules_[effect] : nullptr;
}

// Builds one module for each effect, with an input for each of its targets. The first callback of
// an input stores the buffer in modulation_; the consumer then converts the contents of that
// buffer in place. A target's buffer has to be stored before LastModulated may be used on it.
void EffectsCanopy::BuildEffectModules()
{
    for (uint32_t effect = 0; effect < kEffectCount; ++effect) {
        auto module = std::make_shared<BasicModule>(String(GetModuleName(effect)));
        for (uint32_t target = 0; target < kTargetCount; ++target) {
            if (kTargets[target].effect != effect)
                continue;
            const String input(kTargets[target].input);
            module->AddInput(
                input, [this, target](const ModBufferHandle& buffer) { modulation_[target] = buffer; }, kChunkFrames);
            module->SetInputConsumer(input, [this, target](float, float, const ModBufferHandle&, uint32_t frames) {
                ConsumeModulation(target, frames);
            });
        }
        modules_[effect] = std::move(module);
    }
}

// Forwards the slot parameters to the modules. Each pair of lambdas serves twice, as the listener
// for later changes and for the first transfer below, so both take the same path.
void EffectsCanopy::ConnectSlotSettings()
{
    for (uint32_t target = 0; target < kTargetCount; ++target) {
        const Target& t = kTargets[target];
        BasicModule* module = modules_[t.effect].get();
        const String input(t.input);
        for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
            const auto amount = [module, input, slot](float v) { module->SetSlotAmount(input, slot, v); };
            const auto operation = [module, input, slot](uint32_t v) {
                module->SetSlotOperation(input, slot, int32_t(v));
            };
            ConnectChangeNotifier<float>(*this, t.firstAmount + slot, amount);
            ConnectChangeNotifier<uint32_t>(*this, t.firstOperation + slot, operation);
            // The module starts from the parameters, not from its own defaults.
            amount(GetFloatParamValue(1, t.firstAmount + slot));
            operation(GetEnumParamValue(1, t.firstOperation + slot));
        }
    }
}

// Adds up the effects' latencies whether or not they are switched on, and in send mode too, so the
// sum does not depend on the master or send switches.
int32_t EffectsCanopy::OnGetLatency(int32_t side)
{
    int32_t latency = 0;
    for (ElementDispatcher* effect : effects_)
        if (effect)
            latency += effect->GetLatency(side);
    return latency;
}

// Brings buses, effects and wet/dry amounts to rest together.
void EffectsCanopy::OnReset()
{
    // Marking each bus as written forces ClearSendBuffers to wipe them all instead of skipping
    // those it takes for empty.
    busWritten_.fill(true);
    ClearSendBuffers();
    for (ElementDispatcher* effect : effects_)
        if (effect)
            effect->Reset();
    for (WetDrySmoother& smoother : wet_)
        smoother.Snap();
    // The effects were just reset, so the fully dry path in ProcessMaster need not reset them
    // again.
    restingDry_.fill(true);
    changedWhileDry_.fill(false);
}

bool EffectsCanopy::IsWritten(uint32_t target) const
{
    return target < kTargetCount && written_[target];
}

// Valid for short chunks too, because ConsumeModulation repeats the final value up to the end of
// the buffer. The buffer must exist, so callers check written_ first or know that the input is
// connected.
float EffectsCanopy::LastModulated(uint32_t target) const
{
    return modulation_[target]->values[kChunkFrames - 1];
}

// Prefers this chunk's modulated value. Once the written marks are cleared at the end of the
// chunk, it gives the stored parameter again.
float EffectsCanopy::CurrentValue(uint32_t paramIndex) const
{
    for (uint32_t t = 0; t < kTargetCount; ++t)
        if (kTargets[t].param == paramIndex && written_[t])
            return LastModulated(t);
    return floats_[paramIndex];
}

// Turns 0 to 100 percent into a mix of 0 to 1; an effect that is switched off gets 0. Only the
// target is set here, and the smoother moves towards it while audio runs.
void EffectsCanopy::UpdateWetTarget(uint32_t effect)
{
    static constexpr uint32_t kWetIndex[kEffectCount] = {kDistortionWetDry, kChorusWetDry, kDelayWetDry, kReverbWetDry};
    const float x = CurrentValue(kWetIndex[effect]);
    wet_[effect].SetTarget(MasterEnabled(effect) ? x / 100.0f : 0.0f);
}

// Sends a value to the effect parameter behind a float index. Wet/dry, delay times and pan fall
// through to the default, because they need more than a plain copy and have functions of their
// own.
void EffectsCanopy::PushPlain(uint32_t index, float v)
{
    using DSP::Delay::Delay;
    switch (index) {
    case 5:
        PushTo(kDelay, Delay::kFeedbackPercentL, v);
        break;
    case 6:
        PushTo(kDelay, Delay::kFeedbackPercentR, v);
        break;
    case 8:
        PushTo(kDelay, Delay::kLowCutoff, v);
        break;
    case 9:
        PushTo(kDelay, Delay::kHighCutoff, v);
        break;
    case 11:
        PushTo(kChorus, 1, v);
        break; // Depth
    case 12:
        PushTo(kChorus, 2, v);
        break; // Rate
    case 13:
        PushTo(kChorus, 0, v);
        break; // Delay
    case 14:
        PushTo(kChorus, 3, v);
        break; // Width
    case 15:
        PushTo(kChorus, 4, v);
        break; // Feedback
    case 17:
        PushTo(kDistortion, 0, v);
        break; // Amount: 0-100 onto 0-100
    case 18:
        PushTo(kDistortion, 1, v);
        break; // Tone
    case 20:
        PushTo(kReverb, 4, v);
        break; // Decay
    case 21:
        // One setting drives two reverb parameters in opposite directions: a density of 60 gives
        // 40 here and 60 in the next line.
        PushTo(kReverb, 5, 100.0f - v); // Damping
        PushTo(kReverb, 6, v);          // Diffusion
        break;
    case 22:
        PushTo(kReverb, 0, v);
        break; // Pre Delay
    case 23:
        // The effect takes a fraction: 70 percent arrives as 0.7.
        PushTo(kReverb, 7, v / 100.0f);
        break; // Width
    case 24:
        PushTo(kReverb, 1, v);
        break; // Low Cutoff
    case 25:
        PushTo(kReverb, 2, v);
        break; // High Cutoff
    default:
        break;
    }
}

// Runs on a change of the stored parameter. The plain value is pushed even if the parameter is
// modulated; the refresh of the next chunk replaces it when the input has written.
void EffectsCanopy::OnFloatChanged(uint32_t index)
{
    switch (index) {
    case kDistortionWetDry:
        UpdateWetTarget(kDistortion);
        break;
    case kChorusWetDry:
        UpdateWetTarget(kChorus);
        break;
    case kDelayWetDry:
        UpdateWetTarget(kDelay);
        break;
    case kReverbWetDry:
        UpdateWetTarget(kReverb);
        break;
    case kDelayTimeLeft:
        ApplyDelayTime(0);
        break;
    case kDelayTimeRight:
        ApplyDelayTime(1);
        break;
    case kDelayTimeSyncedLeft:
        ApplySyncedDelayTime(0);
        break;
    case kDelayTimeSyncedRight:
        ApplySyncedDelayTime(1);
        break;
    case kDelayPan:
        ApplyDelayPan();
        break;
    default:
        PushPlain(index, floats_[index]);
        break;
    }
}

// Pan only lowers the side it moves away from and never raises the other: -50 gives {0, about
// -6.02}, and 100 gives {-400, 0}.
std::array<float, 2> EffectsCanopy::DelayPanLevels(float p)
{
    if (p < 0.0f)
        return {0.0f, LevelDecibels((100.0f - std::fabs(p)) / 100.0f)};
    if (p > 0.0f)
        return {LevelDecibels((100.0f - p) / 100.0f), 0.0f};
    return {0.0f, 0.0f};
}

void EffectsCanopy::ApplyDelayPan()
{
    // The delay keeps its own level range: silence arrives as its floor.
    const std::array<float, 2> levels = DelayPanLevels(CurrentValue(kDelayPan));
    PushTo(kDelay, DSP::Delay::Delay::kDelayLevelL, std::max(levels[0], DSP::Delay::Delay::kMinLevel));
    PushTo(kDelay, DSP::Delay::Delay::kDelayLevelR, std::max(levels[1], DSP::Delay::Delay::kMinLevel));
}

void EffectsCanopy::PushDelayTime(uint32_t side)
{
    // These are the places of TimeLeft and TimeRight in kTargets, so they have to change when
    // entries before them are added, removed or moved.
    const uint32_t target = side == 0 ? 10 : 11;
    const float ms = written_[target] ? LastModulated(target) : effectiveTime_[side];
    PushTo(kDelay, side == 0 ? DSP::Delay::Delay::kDelayTimeL : DSP::Delay::Delay::kDelayTimeR, ClampTime(ms));
}

// While host sync is on, the free time does not touch effectiveTime_; the push then repeats the
// synced time, which PushTo drops if nothing changed.
void EffectsCanopy::ApplyDelayTime(uint32_t side)
{
    if (!switches_[kDelayHostSync])
        effectiveTime_[side] = floats_[side == 0 ? kDelayTimeLeft : kDelayTimeRight];
    PushDelayTime(side);
}

void EffectsCanopy::ApplySyncedDelayTime(uint32_t side)
{
    if (switches_[kDelayHostSync]) {
        const auto index = uint32_t(floats_[side == 0 ? kDelayTimeSyncedLeft : kDelayTimeSyncedRight]);
        // Seconds per beat times the length in beats: one beat at 120 BPM gives 500 ms.
        effectiveTime_[side] = 60.0f / Tempo() * GetSyncNoteLength(index) * 1000.0f;
    }
    PushDelayTime(side);
}

void EffectsCanopy::ResyncDelayTimes()
{
    for (uint32_t side = 0; side < 2; ++side) {
        if (switches_[kDelayHostSync])
            ApplySyncedDelayTime(side);
        else
            ApplyDelayTime(side);
    }
    PushDelayTime(0);
    PushDelayTime(1);
}

void EffectsCanopy::OnDelayAnalogChanged(bool on)
{
    using DSP::Delay::Delay;
    PushEnumTo(kDelay, Delay::kDelayMode, Delay::kAnalog);
    PushEnumTo(kDelay, Delay::kDistortionMode, on ? Delay::kShapeAnalog : Delay::kShapeNone);
    PushBoolTo(kDelay, Delay::kEnableDistortionFilter, on);
}

// Rewrites the input's buffer from modulation amounts into values in the parameter's own unit, so
// LastModulated and the meters can read them directly. The buffer must therefore be converted only
// once for each time it is filled.
void EffectsCanopy::ConsumeModulation(uint32_t target, uint32_t frames)
{
    if (target >= kTargetCount)
        return;
    const Target& t = kTargets[target];
    float* values = modulation_[target]->values.data();
    // The buffer holds one chunk, so a larger count is cut to that.
    frames = std::min(frames, kChunkFrames);
    written_[target] = true;
    const value_range<float> range = kFloatRows[t.param].range;
    const float lo = range.first;
    const float hi = range.last;
    switch (t.consumer) {
    case Consumer::kLinear: {
        const float v = floats_[t.param];
        // An amount of 1 spans the whole range: for a pan of 0 in -100 to 100, a modulation of
        // 0.25 gives 50. The clamp catches sums beyond the ends.
        for (uint32_t i = 0; i < frames; ++i)
            values[i] = std::clamp(v + values[i] * (hi - lo), lo, hi);
        break;
    }
    case Consumer::kLogarithmic:
        MapUnitToLogRange(frames, values, lo, hi, floats_[t.param]);
        break;
    case Consumer::kDelayTime: {
        const uint32_t side = t.param == kDelayTimeLeft ? 0 : 1;
        if (!switches_[kDelayHostSync]) {
            // Starts from effectiveTime_, which equals the free time parameter while sync is off.
            MapUnitToLogRange(frames, values, kMinDelayMs, kMaxDelayMs, effectiveTime_[side]);
            break;
        }
        const float bpm = Tempo();
        // Finds the note step for the current time. Tempo times milliseconds over 60000 is the
        // length in beats: 120 BPM and 500 ms give 1.
        const float k = float(SyncIndexForLength(bpm * effectiveTime_[side] / 60000.0f));
        for (uint32_t i = 0; i < frames; ++i) {
            // Rounding to a whole step means that only times from the note table can result.
            // Positive modulation lowers the index, and the clamp keeps it inside the table's
            // limits.
            const float index = std::clamp(std::round(k - values[i] * float(kSyncIndexMax - kSyncIndexMin)),
                                           float(kSyncIndexMin), float(kSyncIndexMax));
            values[i] = 60.0f / bpm * GetSyncNoteLength(uint32_t(index)) * 1000.0f;
        }
        break;
    }
    }
    // Short chunks still leave their final value where the refresh reads it.
    if (frames > 0 && frames < kChunkFrames)
        std::fill(values + frames, values + kChunkFrames, values[frames - 1]);
}

// A key joins module and input name, such as Delay_TimeLeft. The map and the list share each
// delegate: the map finds it by key, while the list is in target order for posting.
void EffectsCanopy::BuildModulationMeters()
{
    for (uint32_t target = 0; target < kTargetCount; ++target) {
        const String key = String::ConcatCString(String(GetModuleName(kTargets[target].effect)),
                                                 (std::string("_") + kTargets[target].input).c_str());
        auto delegate = ModMeterDelegate::Create(this, key);
        delegate->SetPublishDivisor(kChunkFrames);
        meterByKey_[key] = delegate;
        meters_.push_back(std::move(delegate));
    }
    for (uint32_t target = 0; target < kTargetCount; ++target)
        meterValues_.emplace_back([this, target] { return GetMeterValue(target); });
}

// Gives the last modulated value in the parameter's unit, except for synced delay times. Those
// become a position from 0 to 1 over the note steps, with the lowest index at 1, which matches the
// direction in which ConsumeModulation moves the index.
float EffectsCanopy::GetMeterValue(uint32_t target) const
{
    const Target& t = kTargets[target];
    if (t.consumer == Consumer::kDelayTime && switches_[kDelayHostSync]) {
        const float bpm = Tempo();
        const auto g = float(SyncIndexForLength(bpm * LastModulated(target) / 60000.0f));
        return 1.0f - (g - float(kSyncIndexMin)) / float(kSyncIndexMax - kSyncIndexMin);
    }
    return LastModulated(target);
}

// Updates only the meters of targets written in this chunk, so it has to run before the marks are
// cleared.
void EffectsCanopy::PostModulationMeters()
{
    for (uint32_t target = 0; target < kTargetCount; ++target) {
        if (!written_[target])
            continue;
        meters_[target]->Update([&](MeterResults::ModResult& result) {
            result.markA = false;
            result.markB = false;
            result.value = meterValues_[target]();
            result.present = true;
        });
    }
}

// Brings the effects up to date once per chunk, using the last value of each written buffer.
// Values inside a chunk are not followed frame by frame.
void EffectsCanopy::RefreshEffectParameters()
{
    for (uint32_t target = 0; target < kTargetCount; ++target) {
        const Target& t = kTargets[target];
        const bool written = written_[target];
        if (IsWetDry(t.param)) {
            if (written)
                UpdateWetTarget(t.effect);
        } else if (t.consumer == Consumer::kDelayTime) {
            if (written)
                PushDelayTime(t.param == kDelayTimeLeft ? 0 : 1);
        } else if (t.param == kDelayPan) {
            // Needs no test for modulation, as CurrentValue already chooses between the modulated
            // and the stored pan.
            ApplyDelayPan();
        } else {
            // Without modulation in this chunk the stored value is pushed, so the effect returns
            // to its setting as soon as the input stops writing.
            PushPlain(t.param, written ? LastModulated(target) : floats_[t.param]);
        }
    }
}

void EffectsCanopy::ProcessAudio(uint32_t frames, float** channels)
{
    // The buses hold one chunk: a longer call runs chunk by chunk.
    for (uint32_t at = 0; at < frames; at += kChunkFrames) {
        // In mono both pointers lead to channel 0, so the second one is always valid to pass on.
        float* piece[2] = {channels[0] + at, channels[std::min(1u, channelCount_ - 1)] + at};
        ProcessChunk(std::min(kChunkFrames, frames - at), piece);
    }
}

// The refresh comes first so that the effects run with this chunk's settings. The marks are
// cleared last, because both the refresh and the meters read them.
void EffectsCanopy::ProcessChunk(uint32_t frames, float** channels)
{
    RefreshEffectParameters();
    if (fxMode_ == kSend)
        ProcessSend(frames, channels);
    else
        ProcessMaster(frames, channels);
    PostModulationMeters();
    // A target counts as modulated only in the chunk its input wrote.
    written_.fill(false);
    changedWhileDry_.fill(false);
}

// Runs each enabled effect in place on its own bus and adds the result to the output. The effects
// do not hear each other here, and the wet/dry amounts are not applied.
void EffectsCanopy::ProcessSend(uint32_t frames, float** channels)
{
    for (uint32_t i = 0; i < kEffectCount; ++i) {
        if (!IsSendEnabled(i) || !effects_[i])
            continue;
        float* bus[2] = {busChannels_[i][0], busChannels_[i][1]};
        busWritten_[i] = true;
        effects_[i]->ProcessMainBus(frames, bus);
        // The effect may now hold a tail, so a later change to master mode with the mix at zero
        // has to reset it.
        restingDry_[i] = false;
        for (uint32_t c = 0; c < channelCount_; ++c)
            for (uint32_t n = 0; n < frames; ++n)
                channels[c][n] += bus[c][n];
    }
}

// Runs the enabled effects one after another: each takes what the previous one left in channels.
// The bus serves as the wet copy, and the dry signal stays in channels until the mix.
void EffectsCanopy::ProcessMaster(uint32_t frames, float** channels)
{
    bool anyOn = false;
    for (uint32_t i = 0; i < kEffectCount; ++i)
        anyOn = anyOn || MasterEnabled(i);
    if (!anyOn)
        return;
    for (uint32_t i = 0; i < kEffectCount; ++i) {
        if (!effects_[i] || !MasterEnabled(i))
            continue;
        float* bus[2] = {busChannels_[i][0], busChannels_[i][1]};
        WetDrySmoother& wet = wet_[i];
        // A one-pole smoother only creeps towards zero, so an amount below 1e-8 is taken as fully
        // dry and the effect is not run at all.
        if (wet.target == 0.0f && wet.current < 1e-8f) {
            // Fully dry: the tail is cleared once, and again only when the effect ran or
            // its settings changed since; a reset of a reset effect would change nothing.
            if (!restingDry_[i] || changedWhileDry_[i]) {
                effects_[i]->Reset();
                restingDry_[i] = true;
            }
            continue;
        }
        restingDry_[i] = false;
        busWritten_[i] = true;
        // The effect works in place, so it gets a copy and the dry signal stays available for the
        // mix.
        for (uint32_t c = 0; c < channelCount_; ++c)
            std::copy(channels[c], channels[c] + frames, bus[c]);
        effects_[i]->ProcessMainBus(frames, bus);
        if (frames > 0 && wet.current == wet.target) {
            // Arrived: every step gives the same amount, so the block mixes with one.
            const float w = wet.Step();
            for (uint32_t c = 0; c < channelCount_; ++c)
                for (uint32_t n = 0; n < frames; ++n)
                    channels[c][n] = bus[c][n] * w + (1.0f - w) * channels[c][n];
            continue;
        }
        // The smoother steps once per frame and the channels share that amount, so the frame loop
        // is the outer one. With an amount of 0.25, the result is a quarter of the wet and three
        // quarters of the dry signal.
        for (uint32_t n = 0; n < frames; ++n) {
            const float w = wet.Step();
            for (uint32_t c = 0; c < channelCount_; ++c)
                channels[c][n] = bus[c][n] * w + (1.0f - w) * channels[c][n];
        }
    }
}

} // namespace DSP::Vesk
