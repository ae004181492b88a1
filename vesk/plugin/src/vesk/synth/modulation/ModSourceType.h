#pragma once

#include <cstdint>

namespace DSP::Vesk {

// The kinds of modulation source a drag carries; layouts name them by kModSourceTypeNames.
enum class ModSourceType : uint32_t {
    None = 0,
    Envelope = 1,
    LFO = 2,
    Macro = 3,
    Velocity = 4,
    KeyTracking = 5,
    Aftertouch = 6,
    ModWheel = 7,
};

inline constexpr unsigned kModSourceTypeCount = 8;
inline constexpr const char* kModSourceTypeNames[kModSourceTypeCount] = {
    "None", "Envelope", "LFO", "Macro", "Velocity", "KeyTracking", "Aftertouch", "ModWheel",
};

} // namespace DSP::Vesk
