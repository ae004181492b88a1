#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>

namespace DSP::Vesk {

// The modulated targets the editor meters: 21 target parameters, each for every
// instance of its group, numbered target by target. Any thread; real-time safe.
struct ModMeterTarget {
    uint32_t group;     // index into the group names
    const char* name;   // the target parameter's name
    uint32_t instances; // 1 for the single-instance groups
};

inline constexpr uint32_t kModMeterTargetCount = 21;
inline constexpr uint32_t kModMeterGroupCount = 10;

// "LFO", "ENV", "Filter", "Pool", "Distortion", "Chorus", "Delay", "Reverb", "ModWheel", "Master".
extern const char* const kModMeterGroupNames[kModMeterGroupCount];
extern const ModMeterTarget kModMeterTargets[kModMeterTargetCount];

// Target index ranges of the groups.
inline constexpr uint32_t kLFOTargetFirst = 0;
inline constexpr uint32_t kEnvelopeTargetFirst = 5;
inline constexpr uint32_t kFilterTargetFirst = 9;
inline constexpr uint32_t kPoolTargetFirst = 11;
inline constexpr uint32_t kMasterTargetFirst = 19;

// The sum of the instance counts: 81.
uint32_t CountModMeterSlots();

// The key of (target, instance): "LFO0_Rate", "ENV4_Release", "Filter_Cutoff".
String MakeModMeterKey(uint32_t target, uint32_t instance);

} // namespace DSP::Vesk
