#pragma once

#include <array>
#include <cstdint>

namespace Preset {

// What a legacy load remembers of the old file between its passes: old values
// that have no current parameter of their own but shape several current ones.
// Layers 0-3 are "Sample 1" to "Sample 3" and "Sub"; LFO 4 is the global one.
// The four velocity and aftertouch entries stand for LFO 4 depth, amplitude,
// filter cutoff and filter resonance.
struct LegacyValues {
    bool filterEnvEnabled = false;
    std::array<bool, 4> layerLfoEnabled {};
    bool globalLfoEnabled = false;
    std::array<bool, 5> lfoHostSync {};
    bool glideEnabled = false;
    uint32_t globalLfoDest = 1;
    std::array<uint32_t, 4> layerLfoDest {1, 1, 1, 1};
    std::array<uint32_t, 4> layerLfoWaveform {};
    uint32_t globalLfoWaveform = 0;
    std::array<bool, 4> routedLfoEnabled {};
    std::array<float, 4> layerLfoDepth {10.0f, 10.0f, 10.0f, 10.0f};
    float filterCutoff = 800.0f;
    float filterEnvDepth = 0.0f;
    bool filterEnvDepthSet = false;
    std::array<float, 4> layerGain {};
    uint32_t effectsMode = 0;
    bool distortionEnabled = false;
    bool chorusEnabled = false;
    bool delayEnabled = false;
    bool reverbEnabled = false;
    std::array<bool, 5> rateSyncDone {};
    std::array<bool, 4> velocityEnabled {false, true, false, false};
    std::array<bool, 4> aftertouchEnabled {};
    float velocityAmpAmount = 100.0f;
    float velocityModAmount = 100.0f;
    uint32_t cutoffRouteSlot = 0;
};

} // namespace Preset
