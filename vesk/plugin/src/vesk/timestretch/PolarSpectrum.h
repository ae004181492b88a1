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

// sin and cos of four lanes, to the bit what the library's float sin and cos give:
// the same reduction by pi / 2 and polynomials in double, with fused multiply-adds
// where the library takes them (Fused) or without (Plain). Lanes from 120 on, or not
// finite, go to the library one at a time. Real-time safe.
enum class SinCosPath { Plain, Fused };
// The path the library takes on this processor.
SinCosPath LibrarySinCosPath();
void SinCos(__m128 x, SinCosPath path, __m128& sine, __m128& cosine);

// The interleaved (re, im) spectrum m cos(phase), m sin(phase) of magnitudes and
// phases, the values the scalar functions give. Real-time safe.
void ToCartesian(const float* magnitudes, const float* phases, int bins, float* spectrum);

} // namespace DSP
