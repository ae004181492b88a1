#pragma once

#include <cstdint>

namespace Preset {

// What a flagged old value needs before it becomes the current parameter.
enum class LegacyConversion : uint8_t {
    None,
    SyncedTime,   // 38 − u: synced times counted the other way round
    Seconds,      // seconds to milliseconds
    FilterMode,   // the old filter numbers
    LfoRate,      // only while the LFO runs free
    LfoRateSync,  // 38 − u, and the LFO becomes synced
    LfoSync,      // synced at the default rate unless a rate came first
    PlaybackMode, // loop modes 4 and up fold into the loop switch
};

// Which field of the legacy-values record an old value is kept in.
enum class LegacyCapture : uint8_t {
    None,
    FilterEnvEnabled,
    LayerLfoEnabled,
    GlobalLfoEnabled,
    LfoHostSync,
    GlideEnabled,
    GlobalLfoDest,
    LayerLfoDest,
    LayerLfoWaveform,
    GlobalLfoWaveform,
    LayerLfoDepth,
    FilterCutoff,
    FilterEnvDepth,
    LayerGain,
    EffectsMode,
    DistortionEnabled,
    ChorusEnabled,
    DelayEnabled,
    ReverbEnabled,
    VelocityEnabled,
    AftertouchEnabled,
    VelocityAmpAmount,
    VelocityModAmount,
};

// One parameter of the older layout; its position in the table is its legacy
// index. A row without a target element is read and dropped.
struct LegacyParamRow {
    uint32_t type;
    int32_t element;
    int32_t param;
    float defaultValue;
    const char* name;
    struct {
        const char* element;
        const char* id;
    } target;
    LegacyConversion conversion;
    LegacyCapture capture;
    // The layer or LFO (0-4), or the modulation target, the row stands for.
    uint8_t slot;

    bool HasTarget() const { return target.element != nullptr; }
};

inline constexpr uint32_t kLegacyParamCount = 209;

// Legacy index below kLegacyParamCount.
const LegacyParamRow& GetLegacyParamRow(uint32_t index);

} // namespace Preset
