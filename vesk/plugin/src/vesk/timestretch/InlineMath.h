#pragma once

#include <emmintrin.h>

#include <cmath>

namespace DSP {

// What std::sqrt and std::rint give, inline: baseline x86-64 makes a library call of
// rint and keeps a branch for errno beside every sqrt, which hot loops pay for.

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

} // namespace DSP
