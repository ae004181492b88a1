/*
 * Clears the oversampler's filter state and solves a quadratic in closed form.
 */
#include "dsp/blocks/AllpassOversampler3.h"

#include <cmath>

namespace DSP {

void AllpassOversampler3::Clear() KV_REALTIME
{
    for (auto& stage : history_)
        for (auto& step : stage)
            step[0] = step[1] = 0.0;
    allpass_ = 0.0;
}

double SolveStageQuadratic(double a, double b) KV_REALTIME
{
    const double c = 1.846248627 - 2.0 * a;
    if (b >= 0.0) {
        // Root of (c/2) y^2 - s y + b = 0, written without dividing by c, which may be zero.
        const double s = b - a + 1.0;
        return 2.0 * b / (std::sqrt(s * s - 2.0 * b * c) + s);
    }
    const double s = a + b - 1.0;
    return -2.0 * b / (s - std::sqrt(s * s + 2.0 * b * c));
}

} // namespace DSP
