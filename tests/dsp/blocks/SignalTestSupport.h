#pragma once

// Reference computations and test signals shared by the convolution, crossover and
// filterbank tests. Everything here is computed in double, independently of the
// FFT-based code under test.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace DSPTest {

inline std::vector<float> Noise(size_t n, uint32_t seed, float amplitude = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<float> x(n);
    for (float& v : x)
        v = dist(rng);
    return x;
}

// A kernel that decays like a room response, scaled so that its absolute values sum
// to 1 (outputs stay within the input's range).
inline std::vector<float> DecayingKernel(size_t taps, uint32_t seed)
{
    std::vector<float> k = Noise(taps, seed);
    double sum = 0.0;
    for (size_t i = 0; i < taps; ++i) {
        k[i] *= float(std::exp(-3.0 * double(i) / double(taps)));
        sum += std::fabs(k[i]);
    }
    for (float& v : k)
        v = float(v / sum);
    return k;
}

// y[t] = sum over i of kernel[i] x[t - i], for t < x.size().
inline std::vector<double> DirectFir(const std::vector<float>& x, const std::vector<float>& kernel)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t t = 0; t < x.size(); ++t) {
        double sum = 0.0;
        const size_t taps = std::min(kernel.size(), t + 1);
        for (size_t i = 0; i < taps; ++i)
            sum += double(kernel[i]) * double(x[t - i]);
        y[t] = sum;
    }
    return y;
}

// The same for an input that is zero except at a few frames (cheap for long kernels).
struct Impulse {
    size_t frame;
    float amplitude;
};

inline std::vector<float> ImpulseSignal(size_t n, const std::vector<Impulse>& impulses)
{
    std::vector<float> x(n, 0.0f);
    for (const Impulse& i : impulses)
        x[i.frame] += i.amplitude;
    return x;
}

inline std::vector<double> SparseFir(size_t n, const std::vector<Impulse>& impulses, const std::vector<float>& kernel)
{
    std::vector<double> y(n, 0.0);
    for (const Impulse& i : impulses)
        for (size_t k = 0; k < kernel.size() && i.frame + k < n; ++k)
            y[i.frame + k] += double(i.amplitude) * double(kernel[k]);
    return y;
}

// Bins 0 .. n / 2 of the DFT by definition.
inline std::vector<std::complex<double>> DirectDft(const float* x, size_t n)
{
    std::vector<std::complex<double>> bins(n / 2 + 1);
    for (size_t k = 0; k < bins.size(); ++k)
        for (size_t t = 0; t < n; ++t)
            bins[k] += double(x[t]) * std::polar(1.0, -2.0 * std::numbers::pi * double(k * t % n) / double(n));
    return bins;
}

// Largest |a[i] - b[i]| over the common range from first.
template <typename A, typename B>
double MaxDifference(const A& a, const B& b, size_t first = 0, size_t count = SIZE_MAX)
{
    double worst = 0.0;
    const size_t end = std::min({a.size(), b.size(), count == SIZE_MAX ? SIZE_MAX : first + count});
    for (size_t i = first; i < end; ++i)
        worst = std::max(worst, std::fabs(double(a[i]) - double(b[i])));
    return worst;
}

} // namespace DSPTest
