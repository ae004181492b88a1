// The synthesizer element's 700 parameters, registered in their fixed order
// over the shared synth data.
#include "vesk/synth/element/VeskElement.h"

#include "vesk/synth/SynthData.h"

#include "dsp/element/ElementParamAttributes.h"

#include <cmath>

namespace DSP::Vesk {

namespace {

using Handle = ElementDispatcher::ParamHandle;

constexpr uint32_t kParamCount = 700;
constexpr int32_t kHostUnitFrequency = 16;
constexpr int32_t kHostUnitSend = 26;
// Both the bottom of the send range and its default, so a new send starts silent. The send
// notifier turns this value into a factor of exactly 0, where the formula alone would leave about
// 0.00003.
constexpr float kSilentSendDb = -90.0f;

// Code 3 (minimum) has no name of its own; it shows as "Minimum" so that no
// reader runs past the list.
const char* const kCombineNames[] = {"Sum", "Product", "Maximum", "Minimum"};
const char* const kPolyModeNames[] = {"Mono", "Legato", "Poly"};
const char* const kPoolNames[] = {"1", "2", "3", "4"};
const char* const kFiveNames[] = {"1", "2", "3", "4", "5"};
const char* const kModViewNames[] = {"LFO", "ENV"};
const char* const kPlaybackModeNames[] = {"Forwards", "Fwds/Bkwds", "Backwards", "Bkwds/Fwds"};
const char* const kPitchModeNames[] = {"Resample", "Vennic RT", "Fixed"};
// The position in the list is the stored mode number. There are 17 names for the range 0 to 16
// that Filter_Mode registers, so a new mode needs both changed.
const char* const kFilterModeNames[] = {
    "New York LP", "Tokyo LP", "Warm Synth LP", "Retro LP", "Saturated LP",   "New York BP",
    "Retro BP",    "Rez BP",   "Saturated BP",  "Formant",  "Formant Bright", "Screaming Peak",
    "New York HP", "Tokyo HP", "Retro HP",      "Rez HP",   "Saturated HP"};

// Like the other small helpers here, this hands the handle back so that calls can be nested around
// a registration.
Handle CC(Handle handle)
{
    handle.GetInfo().AddProperty(String(ParamProperty::kMIDICCAssignable), String("Bool"), true);
    return handle;
}

Handle Uint(Handle handle, const char* key, uint32_t value)
{
    handle.GetInfo().AddProperty(String(key), String("uint"), value);
    return handle;
}

Handle Scale(Handle handle, uint32_t scale)
{
    return Uint(handle, ParamProperty::kScaleType, scale);
}

// "Pool Copyable" and "Pool Index".
Handle OfPool(Handle handle, uint32_t copyable, uint32_t pool)
{
    Uint(handle, ParamProperty::kPoolCopyable, copyable);
    return Uint(handle, ParamProperty::kPoolIndex, pool);
}

// The number goes in as given, counted from 0, so the first pool's gain is "Pool0_Gain". These ids
// must match the module names that the slot notifiers compare with.
String Id(const char* pattern, uint32_t n)
{
    return String(pattern).ArgUInt(n);
}

} // namespace

// The constant is ln(10)/20, which makes this 10^(db/20): 6 dB gives about 1.995, -6 dB about
// 0.501 and 0 dB exactly 1. Anything under -400 dB becomes a true 0 instead of a tiny remainder.
float VeskElement::DecibelsToFactor(float db)
{
    return db < -400.0f ? 0.0f : static_cast<float>(std::exp(0.115129254758358 * db));
}

// Takes seven indices in a row: the value at index, then an amount and an operation for each of
// three slots. Filter_Cutoff at 250 has its amounts at 251, 253 and 255 and its operations at 252,
// 254 and 256, so the next parameter can start at 257. OnMasterGain relies on this layout when it
// writes index 687, the slot 2 amount of Master_Gain at 682. A pool of -1 means that the parameter
// belongs to no pool.
Handle VeskElement::AddModulated(uint32_t index, const String& id, value_range<float> range, float defaultValue,
                                 float& value, std::array<float, 3>& amounts, std::array<uint32_t, 3>& operations,
                                 FloatNotifier notifier, int32_t pool, const char* target)
{
    Handle handle = AddFloatParam(index, id, range, defaultValue, &value, std::move(notifier));
    CC(handle);
    // The target's module is the id's first part: "Pool0", "LFO3", "Filter", "Master".
    const checked_value<unsigned> separator = id.IndexOf('_');
    // An id without an underscore is taken whole as the module name.
    const String module = separator.IsValid() ? id.Left(*separator) : id;
    const String input(target);
    for (uint32_t s = 0; s < 3; ++s) {
        // OnUI files the notifier in the element's own list and returns an empty one, so the
        // dispatcher gets nothing to call for the slots. The lambda copies module, input and s
        // because it runs long after this function has returned.
        Handle amount = AddFloatParam(
            index + 1 + 2 * s, id + String("_Target%1_Amount").ArgUInt(s), {-1.0f, 1.0f}, 0.5f, &amounts[s],
            OnUI(index + 1 + 2 * s,
                 FloatNotifier([this, module, input, s](float v) { OnModulationAmount(module, input, s, v); })));
        Handle operation = AddEnumParam(index + 2 + 2 * s, id + String("_Target%1_CombineOperation").ArgUInt(s), {0, 3},
                                        0, kCombineNames, &operations[s],
                                        OnUI(index + 2 + 2 * s, EnumNotifier([this, module, input, s](uint32_t v) {
                                                 OnModulationOperation(module, input, s, v);
                                             })));
        // The slots get their properties here because the caller receives the value's handle alone
        // and can't reach them.
        for (Handle* slot : {&amount, &operation}) {
            CC(*slot);
            if (pool >= 0)
                OfPool(*slot, 1, static_cast<uint32_t>(pool));
        }
    }
    // Scale, OfPool and SetHostKind, when wrapped around this call, therefore change the value
    // parameter and leave its six slot parameters as they are.
    return handle;
}

// For values stored together with their slots in one record. The LFO rate keeps its amounts and
// operations apart from its value and calls the longer form directly.
Handle VeskElement::AddModulated(uint32_t index, const String& id, value_range<float> range, float defaultValue,
                                 SynthData::Modulated& storage, FloatNotifier notifier, int32_t pool,
                                 const char* target)
{
    return AddModulated(index, id, range, defaultValue, storage.value, storage.amounts, storage.operations,
                        std::move(notifier), pool, target);
}

// One solo or mute switch can change the state of every pool, so all of them are worked out again
// each time. With solo on pool 1 alone, pools 0, 2 and 3 fall silent; if pool 1 is muted as well,
// all four are silent, because mute wins over a pool's own solo.
void VeskElement::UpdateSilencedPools()
{
    bool anySolo = false;
    // The solos are gathered in a pass of their own, since pool 0 can't be decided before the last
    // pool's switch has been read.
    for (uint32_t n = 0; n < SynthData::kPoolCount; ++n)
        anySolo = anySolo || GetBoolParamValue(0, kSoloIndex + n);
    for (uint32_t n = 0; n < SynthData::kPoolCount; ++n) {
        const bool solo = GetBoolParamValue(0, kSoloIndex + n);
        const bool mute = GetBoolParamValue(0, kMuteIndex + n);
        synthData_->pools[n].silenced = mute || (anySolo && !solo);
    }
}

// Indices are grouped by parameter first and by pool second. Gain takes 7 * n, which fills 0 to 27
// for four pools, and pan starts at 28. A fifth pool's gain would land on pool 0's pan.
void VeskElement::RegisterPoolParams(uint32_t n)
{
    // The notifiers below keep a reference to this record, so it must stay at its address for as
    // long as they can run.
    SynthData::PoolRecord& pool = synthData_->pools[n];
    const auto p = static_cast<int32_t>(n);
    OfPool(Scale(AddModulated(
                     7 * n, Id("Pool%1_Gain", n), {-100.0f, 6.0f}, 0.0f, pool.gain,
                     [&pool](float v) { pool.gainFactor = DecibelsToFactor(v); }, p, "Gain"),
                 2),
           1, n);
    OfPool(AddModulated(28 + 7 * n, Id("Pool%1_Pan", n), {-100.0f, 100.0f}, 0.0f, pool.pan, {}, p, "Pan"), 1, n);
    static const char* const kSendTargets[] = {"DelaySend", "ChorusSend", "DistortionSend", "ReverbSend"};
    const char* const sends[] = {"Pool%1_DelaySend", "Pool%1_ChorusSend", "Pool%1_DistortionSend", "Pool%1_ReverbSend"};
    for (uint32_t k = 0; k < SynthData::kSendCount; ++k) {
        // Each kind of send fills 28 indices, seven for each pool. The last one, k = 3 for pool 3,
        // starts at 161 and ends at 167, just before the crossfade lengths at 168.
        Handle send = AddModulated(
            56 + 28 * k + 7 * n, Id(sends[k], n), {kSilentSendDb, 12.0f}, kSilentSendDb, pool.sends[k],
            [&pool, k](float v) { pool.sendFactors[k] = v <= kSilentSendDb ? 0.0f : DecibelsToFactor(v); }, p,
            kSendTargets[k]);
        OfPool(Scale(send, 2), 1, n).SetHostKind(kHostUnitSend).SetInfoFlag();
    }
    // Solo and mute share one notifier, which ignores the new value and reads all the switches
    // again through the parameters.
    const auto silence = [this](bool) { UpdateSilencedPools(); };
    CC(AddBoolParam(kSoloIndex + n, Id("Pool_%1_Solo", n), false, &pool.solo, silence)).MakeTransient();
    CC(AddBoolParam(kMuteIndex + n, Id("Pool_%1_Mute", n), false, &pool.mute, silence)).MakeTransient();
    OfPool(CC(AddEnumParam(308 + n, Id("Pool%1_Playback_Mode", n), {0, 3}, 0, kPlaybackModeNames, &pool.playbackMode)),
           1, n);
    CC(AddBoolParam(312 + n, Id("Pool%1_Loop_Enabled", n), true, &pool.loopEnabled));
    OfPool(AddFloatParam(168 + n, Id("Pool%1_XFade_Length", n), {0.0f, 5760000.0f}, 176.0f, &pool.xfadeLength), 2, n);
    OfPool(AddFloatParam(172 + n, Id("Pool%1_Start_Offset", n), {0.0f, 5760000.0f}, 0.0f, &pool.startOffset), 2, n);
    OfPool(AddFloatParam(176 + n, Id("Pool%1_Start_Delay", n), {0.0f, 5760000.0f}, 0.0f, &pool.startDelay), 2, n);
    OfPool(AddFloatParam(180 + n, Id("Pool%1_Root_MIDI", n), {0.0f, 127.0f}, 48.0f, &pool.rootNote), 2, n);
    OfPool(AddModulated(192 + 7 * n, Id("Pool%1_CoarseTune", n), {-36.0f, 36.0f}, 0.0f, pool.coarseTune, {}, p,
                        "CoarseTune"),
           1, n);
    OfPool(AddModulated(220 + 7 * n, Id("Pool%1_FineTune", n), {-50.0f, 50.0f}, 0.0f, pool.fineTune, {}, p, "FineTune"),
           1, n);
    // Registered through OnUI, so FollowPitchMode runs on the UI thread. It is given the pool
    // number and not the new mode.
    OfPool(AddEnumParam(316 + n, Id("Pool%1_Pitch_Mode", n), {0, 2}, 0, kPitchModeNames, &pool.pitchMode,
                        OnUI(316 + n, EnumNotifier([this, n](uint32_t) { FollowPitchMode(n); }))),
           1, n);
    // The key range carries no pool properties, unlike the root note above it. The defaults of 0
    // and 127 let a new pool cover the whole keyboard.
    AddFloatParam(184 + n, Id("Pool%1_Low_MIDI", n), {0.0f, 127.0f}, 0.0f, &pool.lowNote);
    AddFloatParam(188 + n, Id("Pool%1_High_MIDI", n), {0.0f, 127.0f}, 127.0f, &pool.highNote);
    OfPool(CC(AddBoolParam(293 + n, Id("Pool%1_Retrigger", n), true, &pool.retrigger)), 1, n);
}

// The five modulated parameters take 35 indices each, from 323 to 497, and the switches and synced
// rates take five each after that. The spacing is written for five LFOs: a sixth one's rate would
// start at 358, which is LFO 0's depth.
void VeskElement::RegisterLFOParams(uint32_t n)
{
    SynthData::LFOParams& lfo = synthData_->lfos[n];
    // OnLFORate does nothing while sync is on, so moving the free rate then leaves the running LFO
    // alone. The new value is still stored and counts once sync is switched off.
    Scale(AddModulated(323 + 7 * n, Id("LFO%3_Rate", n), {0.001f, 50.0f}, 0.5f, lfo.rate, lfo.rateAmounts,
                       lfo.rateOperations,
                       OnProcessing(323 + 7 * n, FloatNotifier([this, n](float v) { OnLFORate(n, v); })), -1, "Rate"),
          1)
        .SetHostKind(kHostUnitFrequency);
    // The range 18 to 47 is a span of note value indices. The rate meter scales its result with
    // the same two limits, so both places must change together.
    Scale(CC(AddFloatParam(513 + n, Id("LFO%3_RateSync", n), {18.0f, 47.0f}, 31.0f, &lfo.rateSync,
                           OnProcessing(513 + n, FloatNotifier([this, n](float) { OnLFOResync(n); })))),
          0);
    Scale(AddModulated(358 + 7 * n, Id("LFO%3_Depth", n), {0.0f, 100.0f}, 100.0f, lfo.depth,
                       OnProcessing(358 + 7 * n, FloatNotifier([this, n](float v) { OnLFODepth(n, v); })), -1, "Depth"),
          0);
    Scale(AddModulated(393 + 7 * n, Id("LFO%3_Phase", n), {0.0f, 360.0f}, 0.0f, lfo.phase,
                       OnProcessing(393 + 7 * n, FloatNotifier([this, n](float v) { OnLFOPhase(n, v); })), -1, "Phase"),
          0);
    Scale(AddModulated(428 + 7 * n, Id("LFO%3_Shape", n), {0.0f, 1.0f}, 0.0f, lfo.shape,
                       OnProcessing(428 + 7 * n, FloatNotifier([this, n](float v) { OnLFOShape(n, v); })), -1, "Shape"),
          0);
    Scale(AddModulated(463 + 7 * n, Id("LFO%3_Attack", n), {0.0f, 2500.0f}, 0.0f, lfo.attack,
                       OnProcessing(463 + 7 * n, FloatNotifier([this, n](float v) { OnLFOAttack(n, v); })), -1,
                       "Attack"),
          1);
    // Switching sync changes which of the two rates applies, so it takes the same resync path as a
    // new synced rate.
    CC(AddBoolParam(498 + n, Id("LFO%3_Sync", n), false, &lfo.sync,
                    OnProcessing(498 + n, BoolNotifier([this, n](bool) { OnLFOResync(n); }))));
    CC(AddBoolParam(503 + n, Id("LFO%3_Restart", n), true, &lfo.restart,
                    OnProcessing(503 + n, BoolNotifier([this, n](bool v) { OnLFORestart(n, v); }))));
    CC(AddBoolParam(508 + n, Id("LFO%3_Invert", n), false, &lfo.invert,
                    OnProcessing(508 + n, BoolNotifier([this, n](bool v) { OnLFOInvert(n, v); }))));
}

// Attack, decay, sustain and release fill 519 to 658 with seven indices for each envelope. The
// curves and the invert switch have no modulation slots and take one index each, from 659 to 678.
void VeskElement::RegisterEnvelopeParams(uint32_t n)
{
    SynthData::EnvelopeParams& env = synthData_->envelopes[n];
    using Stage = EnvelopeStage;
    // The scale also picks the range: 0 means a percentage from 0 to 100, anything else a time
    // from 1 to 10000. Capturing by reference works because this helper is called just inside this
    // function, while the notifiers passed to it outlive the call and copy n.
    const auto timed = [&](uint32_t index, const char* pattern, float defaultValue, SynthData::Modulated& storage,
                           uint32_t scale, const char* target, FloatNotifier notifier) {
        Uint(Scale(AddModulated(index, Id(pattern, n), {scale == 0 ? 0.0f : 1.0f, scale == 0 ? 100.0f : 10000.0f},
                                defaultValue, storage, OnProcessing(index, std::move(notifier)), -1, target),
                   scale),
             ParamProperty::kPoolCopyable, 1);
    };
    timed(519 + 7 * n, "ENV%3_Attack", 1.0f, env.attack, 3, "Attack",
          [this, n](float v) { OnEnvelopeTime(n, Stage::kAttack, v); });
    timed(554 + 7 * n, "ENV%3_Decay", 1000.0f, env.decay, 3, "Decay",
          [this, n](float v) { OnEnvelopeTime(n, Stage::kDecay, v); });
    timed(589 + 7 * n, "ENV%3_Sustain", 85.0f, env.sustain, 0, "Sustain",
          [this, n](float v) { OnEnvelopeSustain(n, v); });
    timed(624 + 7 * n, "ENV%3_Release", 200.0f, env.release, 3, "Release",
          [this, n](float v) { OnEnvelopeTime(n, Stage::kRelease, v); });
    Uint(CC(AddFloatParam(
             659 + n, Id("ENV%3_AttackCurve", n), {-30.0f, 30.0f}, -1.6f, &env.attackCurve,
             OnProcessing(659 + n, FloatNotifier([this, n](float v) { OnEnvelopeCurve(n, Stage::kAttack, v); })))),
         ParamProperty::kPoolCopyable, 1);
    Uint(CC(AddFloatParam(
             664 + n, Id("ENV%3_DecayCurve", n), {-30.0f, 30.0f}, 4.85f, &env.decayCurve,
             OnProcessing(664 + n, FloatNotifier([this, n](float v) { OnEnvelopeCurve(n, Stage::kDecay, v); })))),
         ParamProperty::kPoolCopyable, 1);
    Uint(CC(AddFloatParam(
             669 + n, Id("ENV%3_ReleaseCurve", n), {-30.0f, 30.0f}, 4.85f, &env.releaseCurve,
             OnProcessing(669 + n, FloatNotifier([this, n](float v) { OnEnvelopeCurve(n, Stage::kRelease, v); })))),
         ParamProperty::kPoolCopyable, 1);
    // Envelope 4 alone starts inverted. The default master gain route depends on that, together
    // with the negative slot 2 amount that OnMasterGain writes.
    Uint(CC(AddBoolParam(674 + n, Id("ENV%3_Invert", n), n == 4, &env.invert,
                         OnProcessing(674 + n, BoolNotifier([this, n](bool v) { OnEnvelopeInvert(n, v); })))),
         ParamProperty::kPoolCopyable, 1);
}

// Each call names its index, so the calls need not follow index order. What matters is that no
// index is used twice and that synthData_ exists first, since the parameters are handed the
// addresses of its fields.
void VeskElement::RegisterParams()
{
    SynthData::GlobalRecord& g = synthData_->global;
    for (uint32_t n = 0; n < SynthData::kPoolCount; ++n)
        RegisterPoolParams(n);
    AddEnumParam(322, String("Selected_Pool"), {0, 3}, 0, kPoolNames, &selectedPool_);
    // The count is stored as a float, and OnVoiceCount rounds it to a whole number of voices.
    AddFloatParam(248, String("Poly_Num_Voices"), {1.0f, 32.0f}, 10.0f, &g.voiceCount,
                  OnProcessing(248, FloatNotifier([this](float v) { OnVoiceCount(v); })));
    AddEnumParam(320, String("Poly_Mode"), {0, 2}, 2, kPolyModeNames, &g.polyMode,
                 OnProcessing(320, EnumNotifier([this](uint32_t v) { OnPolyMode(v); })));
    AddFloatParam(249, String("Pitch_Bend_Up"), {1.0f, 24.0f}, 2.0f, &g.pitchBendUp);
    // The downward range is negative, and SetPitchWheel counts on the sign: a wheel at -8191 with
    // the default -2 gives -1 * -2 * -100, or -200 cents.
    AddFloatParam(681, String("Pitch_Bend_Down"), {-24.0f, -1.0f}, -2.0f, &g.pitchBendDown);
    AddBoolParam(307, String("Glide_Enabled"), false, &g.glideEnabled);
    Scale(CC(AddFloatParam(275, String("Glide_Time"), {0.0f, 2000.0f}, 0.0f, &g.glideTime,
                           OnProcessing(275, FloatNotifier([this](float v) { OnGlideTime(v); })))),
          1);
    CC(AddBoolParam(297, String("Filter_Enabled"), false, &g.filterEnabled));
    Scale(AddModulated(250, String("Filter_Cutoff"), {30.0f, 20000.0f}, 800.0f, g.cutoff, {}, -1, "Cutoff"), 1)
        .SetHostKind(kHostUnitFrequency);
    AddModulated(257, String("Filter_Resonance"), {0.05f, 0.95f}, 0.1f, g.resonance, {}, -1, "Resonance");
    CC(AddFloatParam(264, String("Filter_Key_Tracking"), {-200.0f, 200.0f}, 100.0f, &g.keyTracking));
    CC(AddEnumParam(321, String("Filter_Mode"), {0, 16}, 0, kFilterModeNames, &g.filterMode));

    for (uint32_t n = 0; n < SynthData::kLFOCount; ++n)
        RegisterLFOParams(n);
    AddEnumParam(518, String("Selected_LFO"), {0, 4}, 0, kFiveNames, &g.selectedLFO);
    for (uint32_t n = 0; n < SynthData::kEnvelopeCount; ++n)
        RegisterEnvelopeParams(n);
    AddEnumParam(679, String("Selected_ENV"), {0, 4}, 0, kFiveNames, &g.selectedEnvelope);
    AddEnumParam(680, String("Selected_Mod_View"), {0, 1}, 0, kModViewNames, &g.selectedModView);

    // The order in both arrays follows the parameter indices: amounts[i] belongs to 265 + i and
    // switches[i] to 298 + i. The calls below run in a different order, so check a new entry
    // against the index and not against its neighbour.
    float* amounts = g.modAmounts.data();
    bool* switches = g.modSwitches.data();
    AddFloatParam(265, String("Mod_Velocity_Amount"), {0.0f, 100.0f}, 100.0f, &amounts[0]);
    AddFloatParam(267, String("Mod_Aftertouch_Amount"), {0.0f, 100.0f}, 0.0f, &amounts[2]);
    AddBoolParam(298, String("Mod_Velocity_Amplitude_Enabled"), true, &switches[0]);
    CC(AddFloatParam(266, String("Mod_Velocity_Amplitude_Amount"), {-100.0f, 100.0f}, 60.0f, &amounts[1]));
    AddBoolParam(299, String("Mod_Aftertouch_Amplitude_Enabled"), false, &switches[1]);
    AddFloatParam(268, String("Mod_Aftertouch_Amplitude_Amount"), {-100.0f, 100.0f}, 0.0f, &amounts[3]);
    AddBoolParam(300, String("Mod_Velocity_Filter_CF_Enabled"), false, &switches[2]);
    Scale(AddFloatParam(269, String("Mod_Velocity_Filter_CF_Amount"), {-100.0f, 100.0f}, 0.0f, &amounts[4]), 1);
    AddBoolParam(301, String("Mod_Velocity_Filter_Res_Enabled"), false, &switches[3]);
    AddFloatParam(270, String("Mod_Velocity_Filter_Res_Amount"), {-100.0f, 100.0f}, 0.0f, &amounts[5]);
    AddBoolParam(302, String("Mod_Velocity_LFO_Depth_Enabled"), false, &switches[4]);
    AddFloatParam(271, String("Mod_Velocity_LFO_Depth_Amount"), {-100.0f, 100.0f}, 0.0f, &amounts[6]);
    AddBoolParam(303, String("Mod_Aftertouch_Filter_CF_Enabled"), false, &switches[5]);
    AddFloatParam(272, String("Mod_Aftertouch_Filter_CF"), {-100.0f, 100.0f}, 0.0f, &amounts[7]);
    AddBoolParam(304, String("Mod_Aftertouch_FIlter_res_Enabled"), false, &switches[6]);
    AddFloatParam(273, String("Mod_Aftertouch_Filter_Res"), {-100.0f, 100.0f}, 0.0f, &amounts[8]);
    AddBoolParam(305, String("Mod_Aftertouch_LFO_Depth_Enabled"), false, &switches[7]);
    AddFloatParam(274, String("Mod_Aftertouch_LFO_Depth"), {-100.0f, 100.0f}, 0.0f, &amounts[9]);

    AddBoolParam(306, String("MIDI_Learn_Enabled"), false, &midiLearnEnabled_).MakeTransient();
    // OnModWheel writes incoming wheel messages to this index through its own constant, so the two
    // numbers must stay equal.
    AddFloatParam(276, String("Mod Wheel"), {0.0f, 127.0f}, 0.0f, &g.modWheel).MakeTransient();
    // Macro names count from 1 while indices and storage count from 0: Macro_Knob_1 is index 277
    // and macros[0].
    for (uint32_t m = 0; m < SynthData::kMacroCount; ++m)
        CC(AddFloatParam(277 + m, String("Macro_Knob_%1").ArgUInt(m + 1), {0.0f, 100.0f}, 0.0f, &g.macros[m]));
    // Fills 682 to 688 with its slots. OnMasterGain passes the gain to the voices and also
    // rewrites the slot 2 amount at 687, so a value set there by hand lasts until the gain next
    // changes.
    Scale(AddModulated(682, String("Master_Gain"), {-100.0f, 6.0f}, 0.0f, g.masterGain,
                       OnProcessing(682, FloatNotifier([this](float v) { OnMasterGain(v); })), -1, "Gain"),
          2);
    AddModulated(689, String("Master_Pan"), {-100.0f, 100.0f}, 0.0f, g.masterPan,
                 OnProcessing(689, FloatNotifier([this](float v) { OnMasterPan(v); })), -1, "Pan");

    for (uint32_t n = 0; n < SynthData::kPoolCount; ++n) {
        SynthData::PoolRecord& pool = synthData_->pools[n];
        // The range of 12 dB either way becomes a factor from about 0.25 to about 3.98, with 1 at
        // the default.
        AddFloatParam(696 + n, Id("Pool %1 Balance", n), {-12.0f, 12.0f}, 0.0f, &pool.balance,
                      [&pool](float v) { pool.balanceFactor = DecibelsToFactor(v); });
    }
    // The balances are the last block, so 696 plus four pools must give 700. This stops the build
    // when the pool count changes, but it can't notice a gap or an overlap among the lower
    // indices.
    static_assert(kParamCount == 696 + SynthData::kPoolCount);
}

} // namespace DSP::Vesk
