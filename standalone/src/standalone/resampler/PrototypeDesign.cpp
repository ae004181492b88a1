/*
 * Computes a low-pass prototype in double precision: a Kaiser-windowed sinc first, then an
 * optional reshaping of its phase through FFTs. WindowedSinc returns a symmetric, linear-phase
 * array; PhaseStep takes such an array, makes it minimum phase, reverses it and, for a positive
 * phase factor, rebuilds the phase spectrum over the kept magnitudes. That last path replaces the
 * caller's vector with one of a different length, so sizes have to be read again afterwards. No
 * state is kept between calls.
 */
#include "standalone/resampler/PrototypeDesign.h"

#include "dsp/blocks/KaiserWindow.h"
#include "platform/fft/DoubleFft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace KvResampler::Design {

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Halves go away from zero whatever the rounding mode: 2.5 gives 3 and -2.5 gives -3.
double RoundAway(double x)
{
    return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

// Minimum phase through the real cepstrum, on the first n coefficients.
void MinimumPhase(std::vector<double>& h, int n)
{
    // A long transform keeps the aliasing of the cepstrum small even for short filters.
    std::size_t size = 131072;
    while (size < 2 * static_cast<std::size_t>(n))
        size *= 2;
    std::vector<Complex> x(size);
    for (int i = 0; i < n; ++i)
        x[i] = h[i];
    const std::vector<Complex> spectrum = Platform::FFT::ComplexForward(x);
    std::vector<double> magnitude(size);
    std::vector<Complex> logMagnitude(size);
    for (std::size_t k = 0; k < size; ++k) {
        // The floor keeps the logarithm finite where the spectrum is zero.
        magnitude[k] = std::max(std::abs(spectrum[k]), 1e-20);
        logMagnitude[k] = std::log(magnitude[k]);
    }
    std::vector<Complex> cepstrum = Platform::FFT::ComplexInverse(logMagnitude);
    // Negating the upper half turns the even cepstrum odd, so its transform carries the minimum
    // phase in the imaginary part. Entries 0 and size / 2 add only real terms, which are not read
    // below.
    for (std::size_t i = 0; i < size; ++i)
        cepstrum[i] = Complex(i >= size / 2 ? -cepstrum[i].real() : cepstrum[i].real(), 0.0);
    const std::vector<Complex> phase = Platform::FFT::ComplexForward(cepstrum);
    std::vector<Complex> shaped(size);
    for (std::size_t k = 0; k < size; ++k)
        shaped[k] = magnitude[k] * Complex(std::cos(phase[k].imag()), std::sin(phase[k].imag()));
    const std::vector<Complex> y = Platform::FFT::ComplexInverse(shaped);
    for (int i = 0; i < n; ++i)
        h[i] = y[i].real();
}

// Kaiser-Bessel-derived window of even length n, alpha 8.
std::vector<double> KbdWindow(int n)
{
    // Each weight is the root of a running sum over half + 1 Bessel values. For n = 4 these are
    // v0, v1, v2 with v2 = v0, so w[0]² + w[1]² = (2 v0 + v1) / total = 1.
    const int half = n / 2;
    const double beta = 8.0 * kPi;
    std::vector<double> v(static_cast<std::size_t>(half) + 1);
    double total = 0.0;
    for (int j = 0; j <= half; ++j) {
        const double t = 4.0 * j / n - 1.0;
        v[j] = DSP::BesselI0Series(beta * std::sqrt(std::max(0.0, 1.0 - t * t)));
        total += v[j];
    }
    std::vector<double> w(static_cast<std::size_t>(n));
    double sum = 0.0;
    for (int j = 0; j < half; ++j) {
        sum += v[j];
        w[j] = w[n - 1 - j] = std::sqrt(sum / total);
    }
    return w;
}

} // namespace

std::vector<double> WindowedSinc(int n, int k, int r, double bandwidth, double attenuation)
{
    std::vector<double> h(static_cast<std::size_t>(n), 0.0);
    if (n <= 0)
        return h;
    const double omega = kPi * bandwidth / std::max(k, r);
    const int c = (n - 1) / 2;
    // Set apart from the loop, where sin(t) / t would be 0 / 0.
    h[c] = 1.0;
    for (int i = 0; i < c; ++i) {
        const double t = omega * (i - c);
        h[i] = h[2 * c - i] = std::sin(t) / t;
    }
    // An even n has no middle tap: n = 8 gives c = 3, taps 0 to 6 mirror around it and tap 7 stays
    // zero. The window then spans 7 taps, so that its peak also falls on c.
    if (n % 2 == 0)
        h[n - 1] = 0.0;
    const double beta = std::max(0.0, (attenuation - 12.8) / 8.82);
    DSP::ApplyKaiserWindowDouble(h.data(), n % 2 ? n : n - 1, beta, DSP::KaiserNormalization::None);
    return h;
}

void PhaseStep(std::vector<double>& h, int n, int k, int r, float bandwidth, float phaseFactor, int q)
{
    MinimumPhase(h, n);
    std::reverse(h.begin(), h.end());
    if (phaseFactor <= 0.0f)
        return;

    // At least 4n points: the result below is at most (2 + 2) * n long, so both of its halves fit
    // in the inverse transform.
    std::size_t size = 8;
    while (size < 4 * static_cast<std::size_t>(n))
        size *= 2;
    const std::size_t half = size / 2;
    std::vector<double> padded(size, 0.0);
    std::copy(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(std::min(h.size(), size)), padded.begin());
    const std::vector<Complex> bins = Platform::FFT::RealForwardDouble(padded);
    std::vector<double> a(half + 1), p(half + 1);
    for (std::size_t i = 0; i <= half; ++i) {
        a[i] = std::abs(bins[i]);
        p[i] = std::atan2(bins[i].imag(), bins[i].real());
    }
    // Unwraps in ascending order, as each bin is compared with its already corrected neighbour.
    // From 3.0 to -3.0 the step is -6.0, so 2 pi is added and the bin becomes 3.28.
    for (std::size_t i = 1; i <= half; ++i) {
        if (p[i] > p[i - 1] + kPi)
            p[i] -= 2 * kPi * std::trunc((p[i] - p[i - 1]) / (2 * kPi) + 0.5);
        else if (p[i] < p[i - 1] - kPi)
            p[i] += 2 * kPi * std::trunc((p[i - 1] - p[i]) / (2 * kPi) + 0.5);
    }
    // A linear phase is a pure delay; taking out the first bin's slope leaves the curvature.
    const double slope = p[1] - p[0];
    for (std::size_t i = 0; i <= half; ++i)
        p[i] -= static_cast<double>(i) * slope;

    // With size 4096, max(k, r) = 4, bandwidth 1 and phaseFactor 0.25, u is 512 and v and w are
    // 256; z is then 128 and s 192, so the blend covers bins 192 to 319.
    const auto u = static_cast<uint32_t>(
        std::trunc(static_cast<float>(size) * 0.5f / static_cast<float>(std::max(k, r)) * bandwidth + 0.5f));
    const auto v = static_cast<uint32_t>(std::trunc(std::sqrt(phaseFactor) * static_cast<float>(u) + 0.5f));
    const uint32_t w = v < 2 ? 2 : std::min<uint32_t>(v, static_cast<uint32_t>(half));
    uint32_t z = std::max<uint32_t>(2, std::min<uint32_t>(w / 2, 2 * (u - w))); // wraps when w > u, as intended
    // Even, so that it halves exactly. As z is at most the larger of 2 and w / 2, s stays at least
    // 1 and can divide below.
    z &= ~1u;
    const uint32_t halfWidth = z / 2;
    const uint32_t s = w - halfWidth;
    const double linear = p[s] / s;
    for (uint32_t i = 0; i < s; ++i)
        p[i] = i * linear;
    // The weight g falls from nearly 1 to nearly 0, leading from the straight line back to the
    // filter's own phase without a jump.
    for (uint32_t i = s; i < w + halfWidth && i <= half; ++i) {
        const double rr = 0.5 + 0.5 * std::cos(kPi * (i + 0.5 - s) / z);
        const double g = std::pow(rr, 2 - rr * rr);
        p[i] += g * (i * linear - p[i]);
    }
    // Whole-sample delay alignment; at the first bin there is nothing to align.
    const uint32_t at = s - 1;
    if (at > 0) {
        const double omega = 2 * kPi * at / static_cast<double>(size);
        const double delay = RoundAway(p[at] / omega);
        const double correction = (omega * delay - p[at]) / at;
        for (std::size_t i = 0; i <= half; ++i)
            p[i] += static_cast<double>(i) * correction;
    }
    std::vector<Complex> shaped(half + 1);
    for (std::size_t i = 0; i <= half; ++i)
        shaped[i] = a[i] * Complex(std::cos(p[i]), std::sin(p[i]));
    const std::vector<double> y = Platform::FFT::RealInverseDouble(shaped, static_cast<int>(size));

    // For n = 1000, phaseFactor 0.25 and q = 160 this is 3000, cut to 2880.
    auto length = static_cast<int>(std::nearbyint((2.0f * std::sqrt(phaseFactor) + 2.0f) * static_cast<float>(n)));
    length -= length % q;
    const int m = length / 2;
    std::vector<double> result(static_cast<std::size_t>(length));
    // The inverse is circular: negative times sit at its end, so they go first and time zero lands
    // at index m.
    for (int i = 0; i < m; ++i) {
        result[i] = y[size - m + i];
        result[m + i] = y[i];
    }
    const std::vector<double> window = KbdWindow(length);
    for (int i = 0; i < length; ++i)
        result[i] *= window[i];
    h = std::move(result);
}

} // namespace KvResampler::Design
