#pragma once

#include <algorithm>
#include <cmath>

namespace UI::RulerSteps {

inline double RoundHalfAway(double x)
{
    return x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

// ceil(log10 x) as an integer; magnitudes under 1e-36 count as a logarithm of -1e35.
inline int CeilLog10(float x)
{
    const double l = std::fabs(double(x)) < 1e-36 ? -1e35 : std::log10(double(x));
    return int(std::clamp(RoundHalfAway(std::ceil(l)), -1e9, 1e9));
}

// The smallest of 1, 2 and 5 times a power of ten that is at least q, with the candidates.
struct Steps {
    int e1 = 0, e2 = 0, e3 = 0;
    double c1 = 0.0, c2 = 0.0, c3 = 0.0, step = 0.0;
};

// ceilLog10 chooses how the exponents are taken; the time ruler takes them in single precision.
inline Steps DecimalSteps(float q, int (*ceilLog10)(float) = CeilLog10)
{
    Steps s;
    s.e1 = ceilLog10(q);
    s.e2 = ceilLog10(2.0f * q);
    s.e3 = ceilLog10(5.0f * q);
    s.c1 = std::pow(10.0, s.e1);
    s.c2 = std::pow(10.0, s.e2) / 2.0;
    s.c3 = std::pow(10.0, s.e3) / 5.0;
    s.step = std::min({s.c1, s.c2, s.c3});
    return s;
}

// Decimals that tell the labels of a decimal step apart.
inline int Decimals(const Steps& s)
{
    if (s.e2 > 0)
        return 0;
    return std::max(-s.e1, -s.e2) + (s.step != s.c1 ? 1 : 0);
}

} // namespace UI::RulerSteps
