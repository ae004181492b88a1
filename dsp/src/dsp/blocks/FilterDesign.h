#pragma once

#include <cstdint>

// Coefficient designers for the small filters of the effects, meters and tools.
// Everything is computed in double and written normalised (a0 = 1):
// a second-order section is b0, b1, b2, a0, a1, a2; a first-order one b0, b1, a0, a1.
// Any thread; real-time safe. Cut-offs the design cannot reach give an explicit
// pass-through or silence instead of a filter with a pole on the unit circle.
namespace DSP {

// Second-order low-pass (cookbook); a cut-off at or above fs / 2 passes everything.
void DesignLowpassBiquad(double* out, double sampleRate, double cutoff, double q);
// Second-order high-pass (cookbook); a cut-off at or above fs / 2 gives silence.
void DesignHighpassBiquad(double* out, double sampleRate, double cutoff, double q);

// First-order low-pass by the bilinear transform, the cut-off optionally prewarped.
// Above fs / 2 (at fs / 2 too when prewarped) it passes everything; a cut-off of 0
// or below gives silence.
void DesignLowpassOnePole(double* out, double sampleRate, double cutoff, bool prewarp);
// First-order high-pass, likewise: silence above fs / 2 (at fs / 2 too when
// prewarped); a cut-off of 0 or below passes everything.
void DesignHighpassOnePole(double* out, double sampleRate, double cutoff, bool prewarp);

// Q of a shelving filter from its slope S and gain (dB); 1 / sqrt(2) for S = 1.
double ShelfSlopeToQ(double slope, double gainDb);

// An order-m section that passes its input: 2m + 2 zeros but b0 = a0 = 1.
// Nothing for order 0.
void SetIdentityCoefficients(double* coefficients, uint32_t order);

} // namespace DSP
