/*
 * Holds, in one constant array, what the loader needs for the parameters of the older preset
 * layout: how an old file names them, their defaults, the current parameter they feed, the
 * conversion and the field that keeps the raw value. LegacyPresetFileHandler finds a row by type,
 * element and param number, then passes the row's position around as the identity of both the old
 * parameter and its target. The order of the rows is therefore part of the data. A row may have a
 * target, a capture, both or neither: row 35 has both, row 24 only a capture, row 120 neither.
 */
#include "vesk/preset/LegacyParamTable.h"

#include "plugincore/preset/LegacyPresetFileHandlerBase.h"

#include <array>

namespace Preset {

namespace {

// These codes must be the base handler's own, because FindLegacyParam compares a row's type with
// what GetParamType returned for the file. The type is part of the key since param numbers restart
// for each type: element 1, param 8 is row 43 as a float, row 150 as a bool and row 187 as an
// unsigned. The numbers also have gaps, such as float 107 and bool 35 in element 1, so a param
// number can't serve as an offset into the array.
constexpr uint32_t kFloat = LegacyPresetFileHandlerBase::kFloat;
// Unsigned rows keep their default as a float like the others, and ApplyOldDefaults casts it to
// uint32_t, so it has to be a whole number of zero or more. The LFO sync rates show why the value
// matters: their default 3.0f becomes 3, which LfoRateSync turns into 38 - 3 = 35, the same rate
// that LfoSync writes by itself. If one of the two changed alone, a synced preset that names no
// rate would load differently from one that names the old default.
constexpr uint32_t kUnsigned = LegacyPresetFileHandlerBase::kUnsigned;
// Bool defaults are floats too, and one above 0.5 counts as true. That holds just for rows with a
// target, since ApplyOldDefaults skips the rest: the 1.0f of row 169 is not written anywhere by
// it, and a file without that entry leaves velocityEnabled[1] as a fresh LegacyValues has it.
// Several bool rows work through their capture alone, because their effect depends on other old
// values: "Delay Enabled" in row 24 reaches the current preset through DeriveEffectSwitches, which
// also needs the effects mode.
constexpr uint32_t kBool = LegacyPresetFileHandlerBase::kBool;
using Conversion = LegacyConversion;
using Capture = LegacyCapture;

// Old elements: 0 effects, 1 synthesizer, 2 global, 4 loudness and histogram.
constexpr std::array<LegacyParamRow, kLegacyParamCount> kRows = {{
    {kFloat, 0, 0, 0.0f, "Delay Master Wet/Dry", {"EffectCanopy", "Delay_WetDry"}, Conversion::None, Capture::None, 0}, // 0
    {kFloat, 0, 1, 350.0f, "Delay Time Left", {"EffectCanopy", "Delay_TimeLeft"}, Conversion::None, Capture::None, 0}, // 1
    {kFloat, 0, 2, 550.0f, "Delay Time Right", {"EffectCanopy", "Delay_TimeRight"}, Conversion::None, Capture::None, 0}, // 2
    {kFloat, 0, 3, 35.0f, "Delay Feedback Left", {"EffectCanopy", "Delay_FeedbackLeft"}, Conversion::None, Capture::None, 0}, // 3
    {kFloat, 0, 4, 25.0f, "Delay Feedback Right", {"EffectCanopy", "Delay_FeedbackRight"}, Conversion::None, Capture::None, 0}, // 4
    {kFloat, 0, 5, 0.0f, "Delay Pan", {"EffectCanopy", "Delay_Pan"}, Conversion::None, Capture::None, 0}, // 5
    {kFloat, 0, 6, 20.0f, "Delay Cutoff Low", {"EffectCanopy", "Delay_LowCutoff"}, Conversion::None, Capture::None, 0}, // 6
    {kFloat, 0, 7, 20000.0f, "Delay Cutoff High", {"EffectCanopy", "Delay_HighCutoff"}, Conversion::None, Capture::None, 0}, // 7
    {kFloat, 0, 8, 0.0f, "Chorus Master Wet/Dry", {"EffectCanopy", "Chorus_WetDry"}, Conversion::None, Capture::None, 0}, // 8
    {kFloat, 0, 9, 75.0f, "Chorus Depth", {"EffectCanopy", "Chorus_Depth"}, Conversion::None, Capture::None, 0}, // 9
    {kFloat, 0, 10, 1.2f, "Chorus Rate", {"EffectCanopy", "Chorus_Rate"}, Conversion::None, Capture::None, 0}, // 10
    {kFloat, 0, 11, 4.0f, "Chorus Delay", {"EffectCanopy", "Chorus_Delay"}, Conversion::None, Capture::None, 0}, // 11
    {kFloat, 0, 12, 100.0f, "Chorus Width", {"EffectCanopy", "Chorus_Width"}, Conversion::None, Capture::None, 0}, // 12
    {kFloat, 0, 13, 0.0f, "Chorus Feedback", {"EffectCanopy", "Chorus_Feedback"}, Conversion::None, Capture::None, 0}, // 13
    {kFloat, 0, 14, 0.0f, "Distortion Master Wet/Dry", {"EffectCanopy", "Distortion_WetDry"}, Conversion::None, Capture::None, 0}, // 14
    {kFloat, 0, 15, 35.0f, "Distortion Amount", {"EffectCanopy", "Distortion_Amount"}, Conversion::None, Capture::None, 0}, // 15
    {kFloat, 0, 16, 50.0f, "Distortion Tone", {"EffectCanopy", "Distortion_Tone"}, Conversion::None, Capture::None, 0}, // 16
    {kFloat, 0, 17, 0.0f, "Reverb Master Wet/Dry", {"EffectCanopy", "Reverb_WetDry"}, Conversion::None, Capture::None, 0}, // 17
    {kFloat, 0, 18, 1.5f, "Reverb Size", {"EffectCanopy", "Reverb_Size"}, Conversion::None, Capture::None, 0}, // 18
    {kFloat, 0, 19, 60.0f, "Reverb Density", {"EffectCanopy", "Reverb_Density"}, Conversion::None, Capture::None, 0}, // 19
    {kFloat, 0, 20, 0.0f, "Reverb Pre-delay", {"EffectCanopy", "Reverb_Predelay"}, Conversion::None, Capture::None, 0}, // 20
    {kFloat, 0, 21, 70.0f, "Reverb Width", {"EffectCanopy", "Reverb_Width"}, Conversion::None, Capture::None, 0}, // 21
    {kFloat, 0, 22, 20.0f, "Reverb Low Cutoff", {"EffectCanopy", "Reverb_LowCutoff"}, Conversion::None, Capture::None, 0}, // 22
    {kFloat, 0, 23, 20000.0f, "Reverb High Cutoff", {"EffectCanopy", "Reverb_HighCutoff"}, Conversion::None, Capture::None, 0}, // 23
    {kBool, 0, 0, 0.0f, "Delay Enabled", {}, Conversion::None, Capture::DelayEnabled, 0}, // 24
    {kBool, 0, 1, 0.0f, "Delay Host Sync", {"EffectCanopy", "Delay Host Sync"}, Conversion::None, Capture::None, 0}, // 25
    {kBool, 0, 2, 0.0f, "Delay Crossmix", {"EffectCanopy", "Delay Cross Mix"}, Conversion::None, Capture::None, 0}, // 26
    {kBool, 0, 3, 0.0f, "Delay Analog", {"EffectCanopy", "Delay Analog"}, Conversion::None, Capture::None, 0}, // 27
    {kBool, 0, 4, 0.0f, "Chorus Enabled", {}, Conversion::None, Capture::ChorusEnabled, 0}, // 28
    {kBool, 0, 5, 0.0f, "Distortion Enabled", {}, Conversion::None, Capture::DistortionEnabled, 0}, // 29
    {kBool, 0, 6, 0.0f, "Reverb Enabled", {}, Conversion::None, Capture::ReverbEnabled, 0}, // 30
    {kUnsigned, 0, 0, 0.0f, "Effects Mode", {"EffectCanopy", "FX Mode"}, Conversion::None, Capture::EffectsMode, 0}, // 31
    {kUnsigned, 0, 1, 0.0f, "Delay Sync Time Left", {"EffectCanopy", "Delay_TimeSyncedLeft"}, Conversion::SyncedTime, Capture::None, 0}, // 32
    {kUnsigned, 0, 2, 0.0f, "Delay Sync Time Right", {"EffectCanopy", "Delay_TimeSyncedRight"}, Conversion::SyncedTime, Capture::None, 0}, // 33
    {kUnsigned, 0, 3, 0.0f, "Distortion Type", {"EffectCanopy", "Distortion Type"}, Conversion::None, Capture::None, 0}, // 34
    {kFloat, 1, 0, 0.0f, "Sample 1 Gain", {"Vesk Element", "Pool0_Gain"}, Conversion::None, Capture::LayerGain, 0}, // 35
    {kFloat, 1, 1, 0.0f, "Sample 2 Gain", {"Vesk Element", "Pool1_Gain"}, Conversion::None, Capture::LayerGain, 1}, // 36
    {kFloat, 1, 2, 0.0f, "Sample 3 Gain", {"Vesk Element", "Pool2_Gain"}, Conversion::None, Capture::LayerGain, 2}, // 37
    {kFloat, 1, 3, 0.0f, "Sub Gain", {"Vesk Element", "Pool3_Gain"}, Conversion::None, Capture::LayerGain, 3}, // 38
    {kFloat, 1, 4, 0.0f, "Sample 1 Pan", {"Vesk Element", "Pool0_Pan"}, Conversion::None, Capture::None, 0}, // 39
    {kFloat, 1, 5, 0.0f, "Sample 2 Pan", {"Vesk Element", "Pool1_Pan"}, Conversion::None, Capture::None, 1}, // 40
    {kFloat, 1, 6, 0.0f, "Sample 3 Pan", {"Vesk Element", "Pool2_Pan"}, Conversion::None, Capture::None, 2}, // 41
    {kFloat, 1, 7, 0.0f, "Sub Pan", {"Vesk Element", "Pool3_Pan"}, Conversion::None, Capture::None, 3}, // 42
    {kFloat, 1, 8, -90.0f, "Sample 1 Delay Send", {"Vesk Element", "Pool0_DelaySend"}, Conversion::None, Capture::None, 0}, // 43
    {kFloat, 1, 9, -90.0f, "Sample 2 Delay Send", {"Vesk Element", "Pool1_DelaySend"}, Conversion::None, Capture::None, 1}, // 44
    {kFloat, 1, 10, -90.0f, "Sample 3 Delay Send", {"Vesk Element", "Pool2_DelaySend"}, Conversion::None, Capture::None, 2}, // 45
    {kFloat, 1, 11, -90.0f, "Sub Delay Send", {"Vesk Element", "Pool3_DelaySend"}, Conversion::None, Capture::None, 3}, // 46
    {kFloat, 1, 12, -90.0f, "Sample 1 Chorus Send", {"Vesk Element", "Pool0_ChorusSend"}, Conversion::None, Capture::None, 0}, // 47
    {kFloat, 1, 13, -90.0f, "Sample 2 Chorus Send", {"Vesk Element", "Pool1_ChorusSend"}, Conversion::None, Capture::None, 1}, // 48
    {kFloat, 1, 14, -90.0f, "Sample 3 Chorus Send", {"Vesk Element", "Pool2_ChorusSend"}, Conversion::None, Capture::None, 2}, // 49
    {kFloat, 1, 15, -90.0f, "Sub Chorus Send", {"Vesk Element", "Pool3_ChorusSend"}, Conversion::None, Capture::None, 3}, // 50
    {kFloat, 1, 16, -90.0f, "Sample 1 Distortion Send", {"Vesk Element", "Pool0_DistortionSend"}, Conversion::None, Capture::None, 0}, // 51
    {kFloat, 1, 17, -90.0f, "Sample 2 Distortion Send", {"Vesk Element", "Pool1_DistortionSend"}, Conversion::None, Capture::None, 1}, // 52
    {kFloat, 1, 18, -90.0f, "Sample 3 Distortion Send", {"Vesk Element", "Pool2_DistortionSend"}, Conversion::None, Capture::None, 2}, // 53
    {kFloat, 1, 19, -90.0f, "Sub Distortion Send", {"Vesk Element", "Pool3_DistortionSend"}, Conversion::None, Capture::None, 3}, // 54
    {kFloat, 1, 20, -90.0f, "Sample 1 Reverb Send", {"Vesk Element", "Pool0_ReverbSend"}, Conversion::None, Capture::None, 0}, // 55
    {kFloat, 1, 21, -90.0f, "Sample 2 Reverb Send", {"Vesk Element", "Pool1_ReverbSend"}, Conversion::None, Capture::None, 1}, // 56
    {kFloat, 1, 22, -90.0f, "Sample 3 Reverb Send", {"Vesk Element", "Pool2_ReverbSend"}, Conversion::None, Capture::None, 2}, // 57
    {kFloat, 1, 23, -90.0f, "Sub Reverb Send", {"Vesk Element", "Pool3_ReverbSend"}, Conversion::None, Capture::None, 3}, // 58
    {kFloat, 1, 24, 0.001f, "Sample 1 Env Attack", {"Vesk Element", "ENV0_Attack"}, Conversion::Seconds, Capture::None, 0}, // 59
    {kFloat, 1, 25, 0.001f, "Sample 2 Env Attack", {"Vesk Element", "ENV1_Attack"}, Conversion::Seconds, Capture::None, 1}, // 60
    {kFloat, 1, 26, 0.001f, "Sample 3 Env Attack", {"Vesk Element", "ENV2_Attack"}, Conversion::Seconds, Capture::None, 2}, // 61
    {kFloat, 1, 27, 0.001f, "Sub Env Attack", {"Vesk Element", "ENV3_Attack"}, Conversion::Seconds, Capture::None, 3}, // 62
    {kFloat, 1, 28, 10.0f, "Sample 1 Env Decay", {"Vesk Element", "ENV0_Decay"}, Conversion::Seconds, Capture::None, 0}, // 63
    {kFloat, 1, 29, 10.0f, "Sample 2 Env Decay", {"Vesk Element", "ENV1_Decay"}, Conversion::Seconds, Capture::None, 1}, // 64
    {kFloat, 1, 30, 10.0f, "Sample 3 Env Decay", {"Vesk Element", "ENV2_Decay"}, Conversion::Seconds, Capture::None, 2}, // 65
    {kFloat, 1, 31, 10.0f, "Sub Env Decay", {"Vesk Element", "ENV3_Decay"}, Conversion::Seconds, Capture::None, 3}, // 66
    {kFloat, 1, 32, 100.0f, "Sample 1 Env Sustain", {"Vesk Element", "ENV0_Sustain"}, Conversion::None, Capture::None, 0}, // 67
    {kFloat, 1, 33, 100.0f, "Sample 2 Env Sustain", {"Vesk Element", "ENV1_Sustain"}, Conversion::None, Capture::None, 1}, // 68
    {kFloat, 1, 34, 100.0f, "Sample 3 Env Sustain", {"Vesk Element", "ENV2_Sustain"}, Conversion::None, Capture::None, 2}, // 69
    {kFloat, 1, 35, 100.0f, "Sub Env Sustain", {"Vesk Element", "ENV3_Sustain"}, Conversion::None, Capture::None, 3}, // 70
    {kFloat, 1, 36, 0.02f, "Sample 1 Env Release", {"Vesk Element", "ENV0_Release"}, Conversion::Seconds, Capture::None, 0}, // 71
    {kFloat, 1, 37, 0.02f, "Sample 2 Env Release", {"Vesk Element", "ENV1_Release"}, Conversion::Seconds, Capture::None, 1}, // 72
    {kFloat, 1, 38, 0.02f, "Sample 3 Env Release", {"Vesk Element", "ENV2_Release"}, Conversion::Seconds, Capture::None, 2}, // 73
    {kFloat, 1, 39, 0.02f, "Sub Env Release", {"Vesk Element", "ENV3_Release"}, Conversion::Seconds, Capture::None, 3}, // 74
    {kFloat, 1, 40, 176.0f, "Sample 1 Crossfade Length", {"Vesk Element", "Pool0_XFade_Length"}, Conversion::None, Capture::None, 0}, // 75
    {kFloat, 1, 41, 176.0f, "Sample 2 Crossfade Length", {"Vesk Element", "Pool1_XFade_Length"}, Conversion::None, Capture::None, 1}, // 76
    {kFloat, 1, 42, 176.0f, "Sample 3 Crossfade Length", {"Vesk Element", "Pool2_XFade_Length"}, Conversion::None, Capture::None, 2}, // 77
    {kFloat, 1, 43, 176.0f, "Sub Crossfade Length", {"Vesk Element", "Pool3_XFade_Length"}, Conversion::None, Capture::None, 3}, // 78
    {kFloat, 1, 44, 0.0f, "Sample 1 Start Offset", {"Vesk Element", "Pool0_Start_Offset"}, Conversion::None, Capture::None, 0}, // 79
    {kFloat, 1, 45, 0.0f, "Sample 2 Start Offset", {"Vesk Element", "Pool1_Start_Offset"}, Conversion::None, Capture::None, 1}, // 80
    {kFloat, 1, 46, 0.0f, "Sample 3 Start Offset", {"Vesk Element", "Pool2_Start_Offset"}, Conversion::None, Capture::None, 2}, // 81
    {kFloat, 1, 47, 0.0f, "Sub Start Offset", {"Vesk Element", "Pool3_Start_Offset"}, Conversion::None, Capture::None, 3}, // 82
    {kFloat, 1, 48, 0.0f, "Sample 1 Start Delay", {"Vesk Element", "Pool0_Start_Delay"}, Conversion::None, Capture::None, 0}, // 83
    {kFloat, 1, 49, 0.0f, "Sample 2 Start Delay", {"Vesk Element", "Pool1_Start_Delay"}, Conversion::None, Capture::None, 1}, // 84
    {kFloat, 1, 50, 0.0f, "Sample 3 Start Delay", {"Vesk Element", "Pool2_Start_Delay"}, Conversion::None, Capture::None, 2}, // 85
    {kFloat, 1, 51, 0.0f, "Sub Start Delay", {"Vesk Element", "Pool3_Start_Delay"}, Conversion::None, Capture::None, 3}, // 86
    {kFloat, 1, 52, 60.0f, "Sample 1 Root Note", {"Vesk Element", "Pool0_Root_MIDI"}, Conversion::None, Capture::None, 0}, // 87
    {kFloat, 1, 53, 60.0f, "Sample 2 Root Note", {"Vesk Element", "Pool1_Root_MIDI"}, Conversion::None, Capture::None, 1}, // 88
    {kFloat, 1, 54, 60.0f, "Sample 3 Root Note", {"Vesk Element", "Pool2_Root_MIDI"}, Conversion::None, Capture::None, 2}, // 89
    {kFloat, 1, 55, 60.0f, "Sub Root Note", {"Vesk Element", "Pool3_Root_MIDI"}, Conversion::None, Capture::None, 3}, // 90
    {kFloat, 1, 56, 0.0f, "Sample 1 Low MIDI Note", {"Vesk Element", "Pool0_Low_MIDI"}, Conversion::None, Capture::None, 0}, // 91
    {kFloat, 1, 57, 0.0f, "Sample 2 Low MIDI Note", {"Vesk Element", "Pool1_Low_MIDI"}, Conversion::None, Capture::None, 1}, // 92
    {kFloat, 1, 58, 0.0f, "Sample 3 Low MIDI Note", {"Vesk Element", "Pool2_Low_MIDI"}, Conversion::None, Capture::None, 2}, // 93
    {kFloat, 1, 59, 0.0f, "Sub Low MIDI Note", {"Vesk Element", "Pool3_Low_MIDI"}, Conversion::None, Capture::None, 3}, // 94
    {kFloat, 1, 60, 127.0f, "Sample 1 High MIDI Note", {"Vesk Element", "Pool0_High_MIDI"}, Conversion::None, Capture::None, 0}, // 95
    {kFloat, 1, 61, 127.0f, "Sample 2 High MIDI Note", {"Vesk Element", "Pool1_High_MIDI"}, Conversion::None, Capture::None, 1}, // 96
    {kFloat, 1, 62, 127.0f, "Sample 3 High MIDI Note", {"Vesk Element", "Pool2_High_MIDI"}, Conversion::None, Capture::None, 2}, // 97
    {kFloat, 1, 63, 127.0f, "Sub High MIDI Note", {"Vesk Element", "Pool3_High_MIDI"}, Conversion::None, Capture::None, 3}, // 98
    {kFloat, 1, 64, 0.0f, "Sample 1 Coarse Tune", {"Vesk Element", "Pool0_CoarseTune"}, Conversion::None, Capture::None, 0}, // 99
    {kFloat, 1, 65, 0.0f, "Sample 2 Coarse Tune", {"Vesk Element", "Pool1_CoarseTune"}, Conversion::None, Capture::None, 1}, // 100
    {kFloat, 1, 66, 0.0f, "Sample 3 Coarse Tune", {"Vesk Element", "Pool2_CoarseTune"}, Conversion::None, Capture::None, 2}, // 101
    {kFloat, 1, 67, 0.0f, "Sub Coarse Tune", {"Vesk Element", "Pool3_CoarseTune"}, Conversion::None, Capture::None, 3}, // 102
    {kFloat, 1, 68, 0.0f, "Sample 1 Fine Tune", {"Vesk Element", "Pool0_FineTune"}, Conversion::None, Capture::None, 0}, // 103
    {kFloat, 1, 69, 0.0f, "Sample 2 Fine Tune", {"Vesk Element", "Pool1_FineTune"}, Conversion::None, Capture::None, 1}, // 104
    {kFloat, 1, 70, 0.0f, "Sample 3 Fine Tune", {"Vesk Element", "Pool2_FineTune"}, Conversion::None, Capture::None, 2}, // 105
    {kFloat, 1, 71, 0.0f, "Sub Fine Tune", {"Vesk Element", "Pool3_FineTune"}, Conversion::None, Capture::None, 3}, // 106
    {kFloat, 1, 72, 3.5f, "Sample 1 LFO Rate", {"Vesk Element", "LFO0_Rate"}, Conversion::LfoRate, Capture::None, 0}, // 107
    {kFloat, 1, 73, 3.5f, "Sample 2 LFO Rate", {"Vesk Element", "LFO1_Rate"}, Conversion::LfoRate, Capture::None, 1}, // 108
    {kFloat, 1, 74, 3.5f, "Sample 3 LFO Rate", {"Vesk Element", "LFO2_Rate"}, Conversion::LfoRate, Capture::None, 2}, // 109
    {kFloat, 1, 75, 3.5f, "Sub LFO Rate", {"Vesk Element", "LFO3_Rate"}, Conversion::LfoRate, Capture::None, 3}, // 110
    {kFloat, 1, 76, 10.0f, "Sample 1 LFO Depth", {"Vesk Element", "LFO0_Depth"}, Conversion::None, Capture::LayerLfoDepth, 0}, // 111
    {kFloat, 1, 77, 10.0f, "Sample 2 LFO Depth", {"Vesk Element", "LFO1_Depth"}, Conversion::None, Capture::LayerLfoDepth, 1}, // 112
    {kFloat, 1, 78, 10.0f, "Sample 3 LFO Depth", {"Vesk Element", "LFO2_Depth"}, Conversion::None, Capture::LayerLfoDepth, 2}, // 113
    {kFloat, 1, 79, 10.0f, "Sub LFO Depth", {"Vesk Element", "LFO3_Depth"}, Conversion::None, Capture::LayerLfoDepth, 3}, // 114
    {kFloat, 1, 80, 0.0f, "Sample 1 LFO Attack", {"Vesk Element", "LFO0_Attack"}, Conversion::Seconds, Capture::None, 0}, // 115
    {kFloat, 1, 81, 0.0f, "Sample 2 LFO Attack", {"Vesk Element", "LFO1_Attack"}, Conversion::Seconds, Capture::None, 1}, // 116
    {kFloat, 1, 82, 0.0f, "Sample 3 LFO Attack", {"Vesk Element", "LFO2_Attack"}, Conversion::Seconds, Capture::None, 2}, // 117
    {kFloat, 1, 83, 0.0f, "Sub LFO Attack", {"Vesk Element", "LFO3_Attack"}, Conversion::Seconds, Capture::None, 3}, // 118
    {kFloat, 1, 84, 10.0f, "Num Voices", {"Vesk Element", "Poly_Num_Voices"}, Conversion::None, Capture::None, 0}, // 119
    {kFloat, 1, 85, 2.0f, "Pitch Bend Range", {}, Conversion::None, Capture::None, 0}, // 120
    {kFloat, 1, 86, 800.0f, "Filter Cutoff", {"Vesk Element", "Filter_Cutoff"}, Conversion::None, Capture::FilterCutoff, 0}, // 121
    {kFloat, 1, 87, 0.1f, "Filter Res", {"Vesk Element", "Filter_Resonance"}, Conversion::None, Capture::None, 0}, // 122
    {kFloat, 1, 88, 100.0f, "Filter Tracking", {"Vesk Element", "Filter_Key_Tracking"}, Conversion::None, Capture::None, 0}, // 123
    {kFloat, 1, 89, 3.5f, "Global LFO Rate", {"Vesk Element", "LFO4_Rate"}, Conversion::LfoRate, Capture::None, 4}, // 124
    {kFloat, 1, 90, 10.0f, "Global LFO Depth", {"Vesk Element", "LFO4_Depth"}, Conversion::None, Capture::None, 0}, // 125
    {kFloat, 1, 91, 100.0f, "Velocity Mod Amount", {}, Conversion::None, Capture::VelocityModAmount, 0}, // 126
    {kFloat, 1, 92, 100.0f, "Velocity Amp Amount", {}, Conversion::None, Capture::VelocityAmpAmount, 0}, // 127
    {kFloat, 1, 93, 0.0f, "AftrTch Mod Amount", {}, Conversion::None, Capture::None, 0}, // 128
    {kFloat, 1, 94, 0.0f, "AftrTch Amp Amount", {}, Conversion::None, Capture::None, 0}, // 129
    {kFloat, 1, 95, 0.0f, "Velocity Filter CF Amount", {}, Conversion::None, Capture::None, 0}, // 130
    {kFloat, 1, 96, 0.0f, "Velocity Filter Res Amount", {}, Conversion::None, Capture::None, 0}, // 131
    {kFloat, 1, 97, 0.0f, "Velocity LFO Depth Amount", {}, Conversion::None, Capture::None, 0}, // 132
    {kFloat, 1, 98, 0.0f, "AftrTch Filter CF Amount", {}, Conversion::None, Capture::None, 0}, // 133
    {kFloat, 1, 99, 0.0f, "AftrTch Filter Res Amount", {}, Conversion::None, Capture::None, 0}, // 134
    {kFloat, 1, 100, 0.0f, "AftrTch LFO Depth Amount", {}, Conversion::None, Capture::None, 0}, // 135
    {kFloat, 1, 101, 0.001f, "Filter Env Attack", {"Vesk Element", "ENV4_Attack"}, Conversion::Seconds, Capture::None, 0}, // 136
    {kFloat, 1, 102, 0.6f, "Filter Env Decay", {"Vesk Element", "ENV4_Decay"}, Conversion::Seconds, Capture::None, 0}, // 137
    {kFloat, 1, 103, 0.0f, "Filter Env Sustain", {"Vesk Element", "ENV4_Sustain"}, Conversion::None, Capture::None, 0}, // 138
    {kFloat, 1, 104, 0.001f, "Filter Env Release", {"Vesk Element", "ENV4_Release"}, Conversion::Seconds, Capture::None, 0}, // 139
    {kFloat, 1, 105, 100.0f, "Filter Env Depth", {}, Conversion::None, Capture::FilterEnvDepth, 0}, // 140
    {kFloat, 1, 106, 0.3f, "Glide Time", {"Vesk Element", "Glide_Time"}, Conversion::Seconds, Capture::None, 0}, // 141
    {kFloat, 1, 108, 0.0f, "Macro Knob 1", {}, Conversion::None, Capture::None, 0}, // 142
    {kFloat, 1, 109, 0.0f, "Macro Knob 2", {}, Conversion::None, Capture::None, 0}, // 143
    {kFloat, 1, 110, 0.0f, "Macro Knob 3", {}, Conversion::None, Capture::None, 0}, // 144
    {kFloat, 1, 111, 0.0f, "Macro Knob 4", {}, Conversion::None, Capture::None, 0}, // 145
    {kFloat, 1, 112, 0.0f, "Macro Knob 5", {}, Conversion::None, Capture::None, 0}, // 146
    {kFloat, 1, 113, 0.0f, "Macro Knob 6", {}, Conversion::None, Capture::None, 0}, // 147
    {kFloat, 1, 114, 0.0f, "Macro Knob 7", {}, Conversion::None, Capture::None, 0}, // 148
    {kFloat, 1, 115, 0.0f, "Macro Knob 8", {}, Conversion::None, Capture::None, 0}, // 149
    {kBool, 1, 8, 0.0f, "Sample 1 LFO Enabled", {}, Conversion::None, Capture::LayerLfoEnabled, 0}, // 150
    {kBool, 1, 9, 0.0f, "Sample 2 LFO Enabled", {}, Conversion::None, Capture::LayerLfoEnabled, 1}, // 151
    {kBool, 1, 10, 0.0f, "Sample 3 LFO Enabled", {}, Conversion::None, Capture::LayerLfoEnabled, 2}, // 152
    {kBool, 1, 11, 0.0f, "Sub LFO Enabled", {}, Conversion::None, Capture::LayerLfoEnabled, 3}, // 153
    {kBool, 1, 12, 0.0f, "Sample 1 LFO Host Sync", {"Vesk Element", "LFO0_Sync"}, Conversion::LfoSync, Capture::LfoHostSync, 0}, // 154
    {kBool, 1, 13, 0.0f, "Sample 2 LFO Host Sync", {"Vesk Element", "LFO1_Sync"}, Conversion::LfoSync, Capture::LfoHostSync, 1}, // 155
    {kBool, 1, 14, 0.0f, "Sample 3 LFO Host Sync", {"Vesk Element", "LFO2_Sync"}, Conversion::LfoSync, Capture::LfoHostSync, 2}, // 156
    {kBool, 1, 15, 0.0f, "Sub LFO Host Sync", {"Vesk Element", "LFO3_Sync"}, Conversion::LfoSync, Capture::LfoHostSync, 3}, // 157
    {kBool, 1, 16, 1.0f, "Sample 1 LFO Restart", {"Vesk Element", "LFO0_Restart"}, Conversion::None, Capture::None, 0}, // 158
    {kBool, 1, 17, 1.0f, "Sample 2 LFO Restart", {"Vesk Element", "LFO1_Restart"}, Conversion::None, Capture::None, 1}, // 159
    {kBool, 1, 18, 1.0f, "Sample 3 LFO Restart", {"Vesk Element", "LFO2_Restart"}, Conversion::None, Capture::None, 2}, // 160
    {kBool, 1, 19, 1.0f, "Sub LFO Restart", {"Vesk Element", "LFO3_Restart"}, Conversion::None, Capture::None, 3}, // 161
    {kBool, 1, 20, 1.0f, "Sample 1 Retrigger", {"Vesk Element", "Pool0_Retrigger"}, Conversion::None, Capture::None, 0}, // 162
    {kBool, 1, 21, 1.0f, "Sample 2 Retrigger", {"Vesk Element", "Pool1_Retrigger"}, Conversion::None, Capture::None, 1}, // 163
    {kBool, 1, 22, 1.0f, "Sample 3 Retrigger", {"Vesk Element", "Pool2_Retrigger"}, Conversion::None, Capture::None, 2}, // 164
    {kBool, 1, 23, 1.0f, "Sub Retrigger", {"Vesk Element", "Pool3_Retrigger"}, Conversion::None, Capture::None, 3}, // 165
    {kBool, 1, 24, 0.0f, "Filter Enabled", {"Vesk Element", "Filter_Enabled"}, Conversion::None, Capture::None, 0}, // 166
    {kBool, 1, 25, 0.0f, "Global LFO Enabled", {}, Conversion::None, Capture::GlobalLfoEnabled, 0}, // 167
    {kBool, 1, 26, 0.0f, "Global LFO Host Sync", {"Vesk Element", "LFO4_Sync"}, Conversion::LfoSync, Capture::LfoHostSync, 4}, // 168
    {kBool, 1, 27, 1.0f, "Velocity Amp Enabled", {}, Conversion::None, Capture::VelocityEnabled, 1}, // 169
    {kBool, 1, 28, 0.0f, "AftrTch Amp Enabled", {}, Conversion::None, Capture::AftertouchEnabled, 1}, // 170
    {kBool, 1, 29, 0.0f, "Velocity Filter CF Enabled", {}, Conversion::None, Capture::VelocityEnabled, 2}, // 171
    {kBool, 1, 30, 0.0f, "Velocity Filter Res Enabled", {}, Conversion::None, Capture::VelocityEnabled, 3}, // 172
    {kBool, 1, 31, 0.0f, "Velocity LFO Depth Enabled", {}, Conversion::None, Capture::VelocityEnabled, 0}, // 173
    {kBool, 1, 32, 0.0f, "AftrTch Filter CF Enabled", {}, Conversion::None, Capture::AftertouchEnabled, 2}, // 174
    {kBool, 1, 33, 0.0f, "AftrTch Filter Res Enabled", {}, Conversion::None, Capture::AftertouchEnabled, 3}, // 175
    {kBool, 1, 34, 0.0f, "AftrTch LFO Depth Enabled", {}, Conversion::None, Capture::AftertouchEnabled, 0}, // 176
    {kBool, 1, 36, 0.0f, "Filter Env Enabled", {}, Conversion::None, Capture::FilterEnvEnabled, 0}, // 177
    {kBool, 1, 37, 0.0f, "Glide Enabled", {}, Conversion::None, Capture::GlideEnabled, 0}, // 178
    {kUnsigned, 1, 0, 0.0f, "Sample 1 Loop Mode", {"Vesk Element", "Pool0_Playback_Mode"}, Conversion::PlaybackMode, Capture::None, 0}, // 179
    {kUnsigned, 1, 1, 0.0f, "Sample 2 Loop Mode", {"Vesk Element", "Pool1_Playback_Mode"}, Conversion::PlaybackMode, Capture::None, 1}, // 180
    {kUnsigned, 1, 2, 0.0f, "Sample 3 Loop Mode", {"Vesk Element", "Pool2_Playback_Mode"}, Conversion::PlaybackMode, Capture::None, 2}, // 181
    {kUnsigned, 1, 3, 0.0f, "Sub Loop Mode", {"Vesk Element", "Pool3_Playback_Mode"}, Conversion::PlaybackMode, Capture::None, 3}, // 182
    {kUnsigned, 1, 4, 0.0f, "Sample 1 Pitch Mode", {"Vesk Element", "Pool0_Pitch_Mode"}, Conversion::None, Capture::None, 0}, // 183
    {kUnsigned, 1, 5, 0.0f, "Sample 2 Pitch Mode", {"Vesk Element", "Pool1_Pitch_Mode"}, Conversion::None, Capture::None, 1}, // 184
    {kUnsigned, 1, 6, 0.0f, "Sample 3 Pitch Mode", {"Vesk Element", "Pool2_Pitch_Mode"}, Conversion::None, Capture::None, 2}, // 185
    {kUnsigned, 1, 7, 0.0f, "Sub Pitch Mode", {"Vesk Element", "Pool3_Pitch_Mode"}, Conversion::None, Capture::None, 3}, // 186
    {kUnsigned, 1, 8, 3.0f, "Sample 1 LFO Sync Rate", {"Vesk Element", "LFO0_RateSync"}, Conversion::LfoRateSync, Capture::None, 0}, // 187
    {kUnsigned, 1, 9, 3.0f, "Sample 2 LFO Sync Rate", {"Vesk Element", "LFO1_RateSync"}, Conversion::LfoRateSync, Capture::None, 1}, // 188
    {kUnsigned, 1, 10, 3.0f, "Sample 3 LFO Sync Rate", {"Vesk Element", "LFO2_RateSync"}, Conversion::LfoRateSync, Capture::None, 2}, // 189
    {kUnsigned, 1, 11, 3.0f, "Sub LFO Sync Rate", {"Vesk Element", "LFO3_RateSync"}, Conversion::LfoRateSync, Capture::None, 3}, // 190
    {kUnsigned, 1, 12, 0.0f, "Sample 1 LFO Waveform", {}, Conversion::None, Capture::LayerLfoWaveform, 0}, // 191
    {kUnsigned, 1, 13, 0.0f, "Sample 2 LFO Waveform", {}, Conversion::None, Capture::LayerLfoWaveform, 1}, // 192
    {kUnsigned, 1, 14, 0.0f, "Sample 3 LFO Waveform", {}, Conversion::None, Capture::LayerLfoWaveform, 2}, // 193
    {kUnsigned, 1, 15, 0.0f, "Sub LFO Waveform", {}, Conversion::None, Capture::LayerLfoWaveform, 3}, // 194
    {kUnsigned, 1, 16, 1.0f, "Sample 1 LFO Dest", {}, Conversion::None, Capture::LayerLfoDest, 0}, // 195
    {kUnsigned, 1, 17, 1.0f, "Sample 2 LFO Dest", {}, Conversion::None, Capture::LayerLfoDest, 1}, // 196
    {kUnsigned, 1, 18, 1.0f, "Sample 3 LFO Dest", {}, Conversion::None, Capture::LayerLfoDest, 2}, // 197
    {kUnsigned, 1, 19, 1.0f, "Sub LFO Dest", {}, Conversion::None, Capture::LayerLfoDest, 3}, // 198
    {kUnsigned, 1, 20, 2.0f, "Voice Mode", {"Vesk Element", "Poly_Mode"}, Conversion::None, Capture::None, 0}, // 199
    {kUnsigned, 1, 21, 0.0f, "Filter Type", {"Vesk Element", "Filter_Mode"}, Conversion::FilterMode, Capture::None, 0}, // 200
    {kUnsigned, 1, 22, 3.0f, "Global LFO Sync Rate", {"Vesk Element", "LFO4_RateSync"}, Conversion::LfoRateSync, Capture::None, 4}, // 201
    {kUnsigned, 1, 23, 0.0f, "Global LFO Waveform", {}, Conversion::None, Capture::GlobalLfoWaveform, 0}, // 202
    {kUnsigned, 1, 24, 1.0f, "Global LFO Dest", {}, Conversion::None, Capture::GlobalLfoDest, 0}, // 203
    {kUnsigned, 1, 25, 2.0f, "Transpose", {}, Conversion::None, Capture::None, 0}, // 204
    {kFloat, 2, 0, -8.0f, "Global Gain", {"Global Element", "Global_Gain"}, Conversion::None, Capture::None, 0}, // 205
    {kFloat, 2, 1, 0.0f, "Global Pan", {"Vesk Element", "Master_Pan"}, Conversion::None, Capture::None, 0}, // 206
    {kFloat, 4, 0, 0.0f, "Loudness", {"Maximizer Element", "Amount"}, Conversion::None, Capture::None, 0}, // 207
    {kBool, 4, 1, 1.0f, "Enable Histogram", {}, Conversion::None, Capture::None, 0}, // 208
}};

} // namespace

// Returns a reference into the constant array, valid for the life of the program. The index is not
// checked here: 208 is the last valid one and anything above it is undefined behaviour, which is
// why MapLegacyParam, ConvertParam and the target lookups compare with kLegacyParamCount first.
// The array takes its size from that constant, so too many rows don't compile, but too few leave
// zeroed rows at the end without an error. A row put in the middle moves the later ones, and the
// numbers in the row comments must move with them.
const LegacyParamRow& GetLegacyParamRow(uint32_t index) { return kRows[index]; }

} // namespace Preset
