// Windows of the vector-math family. The weights are computed in double and
// multiplied into the buffer.
#include "kvbase/util/vecmath/VecMath.h"

#include <cmath>
#include <numbers>

namespace Util::VecMath {

namespace {

template <typename Weight> void ApplyWindow(int n, float* buffer, Weight weight)
{
    // A window of one point is 1; nothing to multiply.
    if (n <= 1 || !buffer)
        return;
    const double m = double(n - 1);
    for (int k = 0; k < n; ++k)
        buffer[k] = float(double(buffer[k]) * weight(double(k), m));
}

// The double forms round-trip through a float vector, so they give exactly what
// the float window gives.
template <typename FloatWindow> void ApplyAtFloatPrecision(int n, double* buffer, FloatWindow window)
{
    if (n <= 0 || !buffer)
        return;
    float* temporary = Malloc<float>(n);
    if (!temporary)
        return;
    Convert(n, buffer, temporary);
    window(temporary);
    Convert(n, temporary, buffer);
    Free(temporary);
}

double BesselI0(double x)
{
    // Power series; its terms fall quickly once k passes x / 2.
    const double q = x * x / 4.0;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 500; ++k) {
        term *= q / (double(k) * double(k));
        sum += term;
        if (term < sum * 1e-16)
            break;
    }
    return sum;
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

} // namespace

void WindowBartlett(int n, float* buffer)
{
    ApplyWindow(n, buffer, [](double k, double m) { return k <= m / 2.0 ? 2.0 * k / m : 2.0 - 2.0 * k / m; });
}

void WindowHann(int n, float* buffer)
{
    ApplyWindow(n, buffer, [](double k, double m) { return 0.5 - 0.5 * std::cos(kTwoPi * k / m); });
}

void WindowHamming(int n, float* buffer)
{
    ApplyWindow(n, buffer, [](double k, double m) { return 0.54 - 0.46 * std::cos(kTwoPi * k / m); });
}

void WindowBlackman(int n, float* buffer, float alpha)
{
    const double a = alpha;
    ApplyWindow(n, buffer, [a](double k, double m) {
        return (a + 1.0) / 2.0 - 0.5 * std::cos(kTwoPi * k / m) - (a / 2.0) * std::cos(2.0 * kTwoPi * k / m);
    });
}

void WindowKaiser(int n, float* buffer, float alpha)
{
    const double a = alpha;
    // Evaluated once per call, not per sample.
    double denominator = 0.0;
    ApplyWindow(n, buffer, [a, &denominator](double k, double m) {
        const double half = m / 2.0;
        if (denominator == 0.0)
            denominator = BesselI0(a * half);
        const double offset = k - half;
        const double radicand = half * half - offset * offset;
        return BesselI0(a * std::sqrt(radicand > 0.0 ? radicand : 0.0)) / denominator;
    });
}

void WindowBartlett(int n, double* buffer)
{
    ApplyAtFloatPrecision(n, buffer, [n](float* f) { WindowBartlett(n, f); });
}

void WindowHann(int n, double* buffer)
{
    ApplyAtFloatPrecision(n, buffer, [n](float* f) { WindowHann(n, f); });
}

void WindowHamming(int n, double* buffer)
{
    ApplyAtFloatPrecision(n, buffer, [n](float* f) { WindowHamming(n, f); });
}

void WindowBlackman(int n, double* buffer, double alpha)
{
    ApplyAtFloatPrecision(n, buffer, [n, alpha](float* f) { WindowBlackman(n, f, float(alpha)); });
}

} // namespace Util::VecMath
