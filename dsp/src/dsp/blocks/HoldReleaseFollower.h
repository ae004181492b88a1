#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cmath>

namespace DSP {

// Meter ballistics: a new extreme jumps in at once, is held, then glides back to rest
// and lands on it within the threshold. Init on the configuration thread; Update and
// Reset on the processing thread, real-time safe.
class HoldReleaseFollower {
public:
    void Init(float rate, float holdMs, float releaseMs, float restValue, bool noFallJump, bool noRiseJump,
              float snapThreshold);
    // Inline: meters run it for every frame.
    void Update(float x) KV_REALTIME
    {
        if ((!noRiseJump && x > rest && x > value) || (!noFallJump && x < rest && x < value)) {
            value = x;
            holdCount = 1;
            return;
        }
        if (holdCount != 0) {
            holdCount = holdCount + 1 > holdLength ? 0 : holdCount + 1;
            // The update that ends the hold already releases.
            if (holdCount != 0)
                return;
        }
        if (std::fabs(value - rest) > threshold)
            value += (rest - value) * coefficient;
        else
            value = rest;
    }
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
