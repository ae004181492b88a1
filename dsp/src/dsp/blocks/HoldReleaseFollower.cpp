/*
 * Turns times in milliseconds into the per-update figures that Update uses and puts the follower
 * at rest.
 */
#include "dsp/blocks/HoldReleaseFollower.h"

#include <cmath>

namespace DSP {

void HoldReleaseFollower::Init(float rate, float holdMs, float releaseMs, float restValue, bool noFall, bool noRise,
                               float snapThreshold)
{
    value = rest = restValue;
    coefficient = releaseMs == 0.0f ? 1.0f : float(1.0 - std::exp(-1.0 / (double(releaseMs) * 0.001 * rate)));
    // A count of updates: 10 ms at a rate of 48000 gives 480.
    holdLength = int(std::round(double(holdMs) * rate * 0.001));
    holdCount = 0;
    noFallJump = noFall;
    noRiseJump = noRise;
    threshold = snapThreshold;
}

void HoldReleaseFollower::Reset()
{
    value = rest;
    holdCount = 0;
}

} // namespace DSP
