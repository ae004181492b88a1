#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

namespace DSP {

// What std::sqrt, std::rint and std::ceil give, inline: baseline x86-64 makes library
// calls of rint and ceil and keeps a branch for errno beside every sqrt, which hot loops
// pay for.

// For values that are never negative (sums of squares, ratios of levels).
inline float SquareRoot(float x)
{
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
}
inline double SquareRoot(double x)
{
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(x)));
}

// std::rint for |x| < 2^52 rounding to nearest, ties to even (adding 2^52 to the
// magnitude leaves no fraction).
inline double RoundToInteger(double x)
{
    constexpr double kShift = 0x1p52;
    return std::signbit(x) ? -((-x + kShift) - kShift) : (x + kShift) - kShift;
}

// int64_t(std::ceil(x)) for |x| < 2^63 (where the conversion is defined), without the
// library call: below 2^53 the truncation is exact in double, above it x is whole.
inline int64_t CeilingToInteger(double x)
{
    const int64_t t = int64_t(x);
    return double(t) < x ? t + 1 : t;
}

} // namespace DSP
