#pragma once

// Kaiser windows and the Bessel function they are built from. Any thread; real-time
// safe (nothing allocates).
namespace DSP {

// How a Kaiser window is normalised after it is applied.
enum class KaiserNormalization : int {
    Rms = 0,  // divided by the root of the mean of the squared weights
    Mean = 1, // divided by the mean weight
    None = 2,
};

// Multiplies count values in place by a Kaiser window of shape beta, then
// normalises by mode. The float form multiplies in float with weights from
// BesselI0; the double form uses BesselI0Series. A window of one point is 1.
void ApplyKaiserWindow(float* values, int count, float beta, KaiserNormalization mode);
void ApplyKaiserWindowDouble(double* values, int count, double beta, KaiserNormalization mode);

// Modified Bessel function of the first kind, order 0: a rational approximation
// (full double precision for |x| up to 15, about 5e-7 relative at 20, useless
// beyond 25) and the power series (relative 1e-10, at most 49 terms).
double BesselI0(double x);
double BesselI0Series(double x);

} // namespace DSP
