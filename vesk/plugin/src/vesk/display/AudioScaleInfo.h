#pragma once

#include "kvbase/util/ValueRange.h"

#include <cstdint>

namespace UI {

// What a display's scales show, as a calculator needs it: a plain value the
// display fills and the updater keeps per job, never changed once shared.
// A display without one of the scales leaves its fields as they start.
struct AudioScaleInfo {
    // Channel lanes: the amplitude scale's, else the frequency scale's.
    int lanes = 1;
    // Sample positions of the source (the time scale's length).
    uint64_t length = 0;
    value_range<unsigned long long> visible {1, 0};
    value_range<float> ampLimits {1.0f, 0.0f};
    value_range<float> ampVisible {1.0f, 0.0f};
    int freqType = 0;
    // The range of the frequency scale's two parameters, and their values.
    value_range<float> freqLimits {1.0f, 0.0f};
    value_range<float> freqVisible {1.0f, 0.0f};
    value_range<float> magRange {1.0f, 0.0f};
};

} // namespace UI
