/*
 * Turns cut-off, Q or slope settings into normalised filter coefficients. Each designer first
 * handles cut-offs at the edges of its range with fixed coefficients, then evaluates its formula
 * and passes the result to a writer that fixes the array layout. The functions share no state, so
 * they can be called in any order.
 */
#include "dsp/blocks/FilterDesign.h"

#include <cmath>
#include <numbers>

namespace DSP {

namespace {

void Write(double* out, double b0, double b1, double b2, double a1, double a2)
{
    out[0] = b0;
    out[1] = b1;
    out[2] = b2;
    out[3] = 1.0;
    out[4] = a1;
    out[5] = a2;
}

void WriteFirstOrder(double* out, double b0, double b1, double a1)
{
    out[0] = b0;
    out[1] = b1;
    out[2] = 1.0;
    out[3] = a1;
}

// At fs / 2 the cookbook sections put a double pole on z = -1, and a prewarped
// one-pole a pole there: such cut-offs get the explicit answer.
bool AtOrAboveNyquist(double sampleRate, double cutoff)
{
    return 2.0 * cutoff >= sampleRate;
}

// Gives the bilinear factor relative to the cut-off. With prewarping, a cut-off of fs / 4 gives 1
// / tan(pi / 4) = 1, which makes the low-pass b0 = b1 = 0.5 and a1 = 0.
double OnePoleK(double sampleRate, double cutoff, bool prewarp)
{
    if (prewarp)
        return 1.0 / std::tan(std::numbers::pi * cutoff / sampleRate);
    return 2.0 * sampleRate / (2.0 * std::numbers::pi * cutoff);
}

} // namespace

void DesignLowpassBiquad(double* out, double sampleRate, double cutoff, double q)
{
    if (AtOrAboveNyquist(sampleRate, cutoff)) {
        Write(out, 1.0, 0.0, 0.0, 0.0, 0.0);
        return;
    }
    const double w = 2.0 * std::numbers::pi * cutoff / sampleRate;
    const double cosW = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    // This is a0 before normalisation, so every other coefficient is divided by it.
    const double n = 1.0 + alpha;
    const double b0 = (1.0 - cosW) / 2.0 / n;
    Write(out, b0, (1.0 - cosW) / n, b0, -2.0 * cosW / n, (1.0 - alpha) / n);
}

void DesignHighpassBiquad(double* out, double sampleRate, double cutoff, double q)
{
    if (AtOrAboveNyquist(sampleRate, cutoff)) {
        Write(out, 0.0, 0.0, 0.0, 0.0, 0.0);
        return;
    }
    const double w = 2.0 * std::numbers::pi * cutoff / sampleRate;
    const double cosW = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double n = 1.0 + alpha;
    // The numerator is b0 times 1, -2, 1, which sums to zero and so blocks DC.
    const double b0 = (1.0 + cosW) / 2.0 / n;
    Write(out, b0, -(1.0 + cosW) / n, b0, -2.0 * cosW / n, (1.0 - alpha) / n);
}

void DesignLowpassOnePole(double* out, double sampleRate, double cutoff, bool prewarp)
{
    // Without prewarping a cut-off of exactly fs / 2 still gives a finite k of 2 / pi and a usable
    // pole, hence the strict comparison there.
    if (prewarp ? AtOrAboveNyquist(sampleRate, cutoff) : 2.0 * cutoff > sampleRate) {
        WriteFirstOrder(out, 1.0, 0.0, 0.0);
        return;
    }
    // Must precede OnePoleK, which would divide by zero at a cut-off of 0.
    if (cutoff <= 0.0) {
        WriteFirstOrder(out, 0.0, 0.0, 0.0);
        return;
    }
    const double k = OnePoleK(sampleRate, cutoff, prewarp);
    const double b = 1.0 / (1.0 + k);
    WriteFirstOrder(out, b, b, (1.0 - k) / (1.0 + k));
}

void DesignHighpassOnePole(double* out, double sampleRate, double cutoff, bool prewarp)
{
    if (prewarp ? AtOrAboveNyquist(sampleRate, cutoff) : 2.0 * cutoff > sampleRate) {
        WriteFirstOrder(out, 0.0, 0.0, 0.0);
        return;
    }
    if (cutoff <= 0.0) {
        WriteFirstOrder(out, 1.0, 0.0, 0.0);
        return;
    }
    const double k = OnePoleK(sampleRate, cutoff, prewarp);
    // The pole matches the low-pass of the same settings, and the two outputs add up to the input.
    const double b = k / (k + 1.0);
    WriteFirstOrder(out, b, -b, (1.0 - k) / (k + 1.0));
}

double ShelfSlopeToQ(double slope, double gainDb)
{
    // Dividing by 40 gives the square root of the amplitude gain. At 0 dB a is 1, so a slope of
    // 0.5 yields Q = 1 / sqrt(4) = 0.5.
    const double a = std::pow(10.0, gainDb / 40.0);
    return 1.0 / std::sqrt((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
}

void SetIdentityCoefficients(double* coefficients, uint32_t order)
{
    if (order == 0)
        return;
    for (uint32_t i = 0; i < 2 * order + 2; ++i)
        coefficients[i] = 0.0;
    // The b coefficients fill indices 0 to order and a0 follows at order + 1, which is index 3 for
    // a second-order section.
    coefficients[0] = 1.0;
    coefficients[order + 1] = 1.0;
}

} // namespace DSP
