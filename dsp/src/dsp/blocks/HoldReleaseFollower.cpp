#include "dsp/blocks/HoldReleaseFollower.h"

#include <cmath>

namespace DSP {

void HoldReleaseFollower::Init(float rate, float holdMs, float releaseMs, float restValue, bool noFall, bool noRise,
                               float snapThreshold)
{
    value = rest = restValue;
    coefficient = releaseMs == 0.0f ? 1.0f : float(1.0 - std::exp(-1.0 / (double(releaseMs) * 0.001 * rate)));
    holdLength = int(std::round(double(holdMs) * rate * 0.001));
    holdCount = 0;
    noFallJump = noFall;
    noRiseJump = noRise;
    threshold = snapThreshold;
}

void HoldReleaseFollower::Update(float x)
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

void HoldReleaseFollower::Reset()
{
    value = rest;
    holdCount = 0;
}

} // namespace DSP
