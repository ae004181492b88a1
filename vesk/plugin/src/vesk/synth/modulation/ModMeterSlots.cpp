/*
 * Lays out the metered targets as a fixed table, one row per target, and builds the text key for
 * one instance of a row. Rows are found by position, so their order has to agree with the target
 * index ranges in the header.
 */
#include "vesk/synth/modulation/ModMeterSlots.h"

namespace DSP::Vesk {

const char* const kModMeterGroupNames[kModMeterGroupCount] = {"LFO",    "ENV",   "Filter", "Pool",     "Distortion",
                                                              "Chorus", "Delay", "Reverb", "ModWheel", "Master"};

const ModMeterTarget kModMeterTargets[kModMeterTargetCount] = {
    {0, "Shape", 5},      {0, "Rate", 5},       {0, "Depth", 5},      {0, "Phase", 5},
    {0, "Attack", 5},     {1, "Attack", 5},     {1, "Decay", 5},      {1, "Sustain", 5},
    {1, "Release", 5},    {2, "Cutoff", 1},     {2, "Resonance", 1},  {3, "Gain", 4},
    {3, "Pan", 4},        {3, "CoarseTune", 4}, {3, "FineTune", 4},   {3, "DistortionSend", 4},
    {3, "ChorusSend", 4}, {3, "DelaySend", 4},  {3, "ReverbSend", 4}, {9, "Gain", 1},
    {9, "Pan", 1},
};

uint32_t CountModMeterSlots()
{
    // Nine rows of 5, eight of 4 and four of 1 give 45 + 32 + 4 = 81.
    uint32_t count = 0;
    for (const ModMeterTarget& target : kModMeterTargets)
        count += target.instances;
    return count;
}

String MakeModMeterKey(uint32_t target, uint32_t instance)
{
    if (target >= kModMeterTargetCount)
        return String();
    const ModMeterTarget& t = kModMeterTargets[target];
    String key(kModMeterGroupNames[t.group]);
    // The number appears only when the group has several instances.
    key += t.instances > 1 ? String("%1_").ArgUInt(instance) : String("_");
    key += String(t.name);
    return key;
}

} // namespace DSP::Vesk
