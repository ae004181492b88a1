#pragma once

#include <bit>
#include <cstdint>

namespace DSP::EnvelopeFunctions {

// The default segment shape: f(x) = x.
template <typename T> struct Linear {
    T operator()(T x) const { return x; }
};

// e^y from the bit pattern of a float: y x 2^23 / ln 2 added to the pattern of 1.0
// lowered by 60416, which spreads the error of the linear mantissa; fastexp(0) is
// therefore 0.99639893, not 1.
inline float FastExp(float y)
{
    const float bits = y * 12102203.0f + 1065292800.0f;
    return std::bit_cast<float>(int32_t(bits));
}

// An exponential segment shape of curvature a: f(x) = (1 - fastexp(a x)) / (1 -
// fastexp(a)), a straight line for a = 0. Positive curvatures start slowly.
template <typename T> struct VariableExp {
    T curvature = 0;
    T coefficient = T(1) - FastExp(0.0f);
    T reciprocal = T(1) / (T(1) - FastExp(0.0f));

    VariableExp() = default;
    explicit VariableExp(T a) : curvature(a), coefficient(T(1) - FastExp(float(a))), reciprocal(T(1) / coefficient) {}

    T operator()(T x) const
    {
        if (curvature == T(0) || coefficient == T(0))
            return x;
        // Near 0 the offset of fastexp(0) no longer cancels, and the raw formula leaves
        // 0 .. 1 (curvature 0.01 starts at -0.56); the segment stays inside it.
        const T y = (T(1) - T(FastExp(float(curvature * x)))) * reciprocal;
        return y < T(0) ? T(0) : y > T(1) ? T(1) : y;
    }
};

} // namespace DSP::EnvelopeFunctions
