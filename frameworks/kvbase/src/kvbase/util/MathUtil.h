#pragma once

#include <cstdint>

// Scalar helpers. Any thread; real-time safe.
namespace Math {

// Nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3), exact for
// every float: values just below a half, such as 0.49999997, round down.
int64_t Round(float x);

// value mapped linearly from [inLow, inHigh] onto [outLow, outHigh] in float
// arithmetic, rounded halves away from zero; outLow when inLow equals inHigh.
int MapRangeRounded(uint32_t value, uint32_t inLow, uint32_t inHigh, uint32_t outLow, uint32_t outHigh);

// Index of the smallest value, the first one on ties; 0 when count is below 2.
int IndexOfMin(const float* values, int count);

} // namespace Math
