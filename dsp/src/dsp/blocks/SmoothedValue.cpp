/*
 * Converts time constants and decibels into the step coefficients and linear gains used for
 * gliding values.
 */
#include "dsp/blocks/SmoothedValue.h"

#include <cmath>

namespace DSP {

double SmoothingCoefficient(double seconds, double sampleRate)
{
    const double samples = seconds * sampleRate;
    // Negated so that NaN also gives 1.
    if (!(samples > 0.0))
        return 1.0;
    return 1.0 - std::exp(-1.0 / samples);
}

double DecibelsToGain(double dB)
{
    if (dB < -400.0)
        return 0.0;
    return std::exp(dB * 0.115129255);
}

} // namespace DSP
