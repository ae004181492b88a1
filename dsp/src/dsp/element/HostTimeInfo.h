#pragma once

#include "kvbase/util/CheckedValue.h"

#include <cstdint>

namespace DSP {

// The host's transport at one moment; each value may be unknown.
struct HostTimeInfo {
    checked_value<int32_t> isPlaying;      // 0 or 1
    checked_value<int64_t> samplePosition; // frames
    // Only the standalone engine's host supplies it; a plug-in leaves it as it is.
    checked_value<int32_t> extraValue;
};

} // namespace DSP
