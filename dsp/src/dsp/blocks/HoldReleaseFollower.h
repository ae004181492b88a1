#pragma once

#include "kvbase/util/RealTime.h"

namespace DSP {

// Meter ballistics: a new extreme jumps in at once, is held, then glides back to rest
// and lands on it within the threshold. Init on the configuration thread; Update and
// Reset on the processing thread, real-time safe.
class HoldReleaseFollower {
public:
    void Init(float rate, float holdMs, float releaseMs, float restValue, bool noFallJump, bool noRiseJump,
              float snapThreshold);
    void Update(float x) KV_REALTIME;
    void Reset() KV_REALTIME;

    float value = 0.0f;
    float coefficient = 1.0f;
    float rest = 0.0f;
    float threshold = 0.0f;
    int holdCount = 0;
    int holdLength = 0;
    bool noFallJump = false;
    bool noRiseJump = false;
};

} // namespace DSP

namespace DSP::Meter {
// The name the meter streams' users know it by.
using PeakHoldFollower = DSP::HoldReleaseFollower;
} // namespace DSP::Meter
