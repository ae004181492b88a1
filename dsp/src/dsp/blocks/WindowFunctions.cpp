/*
 * Fills caller-owned arrays with analysis windows, the cosine ones from closed formulas and the
 * Kaiser-Bessel one from a running sum.
 */
#include "dsp/blocks/WindowFunctions.h"

#include "dsp/blocks/KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

void MakeBlackmanWindow(float* values, int n)
{
    for (int i = 0; i < n; ++i) {
        const double x = 2.0 * std::numbers::pi * (i + 0.5) / n;
        values[i] = float(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x));
    }
}

void MakeHannWindow(float* values, int n)
{
    for (int i = 0; i < n; ++i)
        values[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / n));
}

void MakeKBDWindow(double* values, int n, double alpha)
{
    if (n < 2)
        return;
    const double beta = alpha * std::numbers::pi;
    const int half = n / 2;
    auto term = [&](int i) {
        const double t = 4.0 * i / n - 1.0;
        return BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - t * t)));
    };
    // Each value is the root of a partial sum of a symmetric kernel over its total. Mirrored
    // partial sums add up to that total, which makes the squares complementary. Below two points
    // nothing is written.
    double sum = 0.0;
    for (int i = 0; i < half; ++i) {
        sum += term(i);
        values[i] = sum;
    }
    const double total = sum + term(half);
    for (int i = 0; i < half; ++i)
        values[i] = values[n - 1 - i] = std::sqrt(values[i] / total);
}

} // namespace DSP
