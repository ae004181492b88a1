/*
 * Converts decibels to linear gain and takes base-10 logarithms, with cut-offs that give very low
 * levels a gain of exactly 0 and near-zero values a finite logarithm.
 */
#include "plugincore/DecibelHelpers.h"

#include <cmath>

namespace Decibels {

float ToGain(const float& decibels)
{
    if (decibels < -400.0f)
        return 0.0f;
    // The factor is ln(10) / 20, so -20 dB becomes exp(-2.3026), about 0.1.
    const float scaled = decibels * 0.115129255f;
    return static_cast<float>(std::exp(static_cast<double>(scaled)));
}

float GuardedLog10(const float& value)
{
    if (value > -1e-36f && value < 1e-36f)
        return -1e35f;
    return static_cast<float>(std::log10(static_cast<double>(value)));
}

} // namespace Decibels
