#pragma once

#include <emmintrin.h>

namespace DSP {

// atan2 of four lanes, to the bit what the library's float atan2 gives: the same
// reduction of |y / x| to atan near 0, 0.5, 1, 1.5 or infinity and the same polynomial,
// in the same order of operations, so the vocoder's phases do not change with it.
// Lanes with an infinity or a NaN go to the library one at a time. Real-time safe.
__m128 Atan2(__m128 y, __m128 x);

// Of a spectrum of interleaved (re, im) bins: magnitudes max(sqrt(re^2 + im^2), floor)
// and phases atan2(im, re), the values the scalar functions give. Real-time safe.
void ToPolar(const float* spectrum, int bins, float floor, float* magnitudes, float* phases);

} // namespace DSP
