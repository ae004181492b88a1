/*
 * Smooths a sequence with a raised-cosine window at a cost per value that does not grow with the
 * window. Both overloads share one template, which sums the first window in full, then slides it,
 * keeping the sums in double even for float data.
 */
#include "dsp/blocks/RaisedCosineSmooth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace Math {

namespace {

template <typename T> void Smooth(const T* source, T* destination, int count, int halfWidth)
{
    int a = halfWidth;
    // Keeps the mirrored reads inside source; a count of 3 always ends with a = 0 and is copied.
    if (count > 2 && a >= count / 2)
        a = count / 2 - 1;
    if (count <= 2 || a <= 0) {
        std::copy(source, source + std::max(count, 0), destination);
        return;
    }
    auto at = [source, count](int j) -> double {
        if (j < 0)
            return source[-j];
        if (j >= count)
            return source[2 * count - 1 - j];
        return source[j];
    };
    const int taps = 2 * a + 1;
    const double theta = std::numbers::pi / taps;
    // The plain sum and the sum weighted by e^(j theta (2i + 1)), whose real part is
    // the cosine-weighted sum; sliding the window rotates the second by e^(-2j theta).
    double sum = 0.0;
    std::complex<double> rotating = 0.0;
    for (int i = 0; i < taps; ++i) {
        const double x = at(i - a);
        sum += x;
        rotating += std::polar(1.0, theta * (2 * i + 1)) * x;
    }
    const std::complex<double> entry = std::polar(1.0, theta);
    const std::complex<double> step = std::polar(1.0, -2.0 * theta);
    for (int k = 0; k < count; ++k) {
        destination[k] = static_cast<T>((sum - rotating.real()) / taps);
        const double in = at(k + a + 1);
        const double out = at(k - a);
        sum += in - out;
        // The entering value would carry e^(j theta (2 taps + 1)), a full turn past the leaving
        // value's e^(j theta), so both share one factor, applied before the rotation moves every
        // weight down a place.
        rotating = step * (rotating + entry * (in - out));
    }
}

} // namespace

void RaisedCosineSmooth(const double* source, double* destination, int count, int halfWidth)
{
    Smooth(source, destination, count, halfWidth);
}

void RaisedCosineSmooth(const float* source, float* destination, int count, int halfWidth)
{
    Smooth(source, destination, count, halfWidth);
}

} // namespace Math
