/*
 * Builds a quarter circle of cosine and sine gains once, then turns the first pan value of a block
 * into one constant gain per side, so there is no ramp inside a block.
 */
#include "vesk/synth/voices/PanTable.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <cmath>

namespace DSP::Vesk {

PanTable::PanTable()
{
    for (uint32_t i = 0; i < kSize; ++i) {
        const double p = kSize == 1 ? -1.0 : static_cast<double>(i) / (kSize - 1) * 2.0 - 1.0;
        const double theta = (p + 1.0) * M_PI / 4.0;
        left_[i] = static_cast<float>(std::cos(theta));
        right_[i] = static_cast<float>(std::sin(theta));
    }
}

void PanTable::Lookup(uint32_t frames, const float* pan, float* left, float* right) const
{
    const float x = (kSize - 1) * (*pan + 1.0f) / 2.0f;
    const float truncated = std::trunc(x);
    float l = 1.0f;
    float r = 0.0f;
    if (!(truncated >= 0.0f)) {
        // Hard left, also for a pan that is not a number.
    } else if (truncated + 1.0f >= static_cast<float>(kSize)) {
        l = 0.0f;
        r = 1.0f;
    } else {
        // Here k is at most 254, so k + 1 stays inside the table. Pan 0 gives x = 127.5: k = 127
        // and f = 0.5, about 0.707 on both sides.
        const auto k = static_cast<uint32_t>(truncated);
        const float f = x - truncated;
        l = left_[k] * (1.0f - f) + left_[k + 1] * f;
        r = right_[k] * (1.0f - f) + right_[k + 1] * f;
    }
    Util::VecMath::Set(static_cast<int>(frames), left, l);
    Util::VecMath::Set(static_cast<int>(frames), right, r);
}

} // namespace DSP::Vesk
