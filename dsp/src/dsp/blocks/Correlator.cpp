/*
 * Computes short-time correlations by way of spectra instead of summing products lag by lag. Init
 * sizes the transforms and sends the window through the same path as a frame to get the lag norms,
 * so it must come before any correlation call. The two auto forms prepare a frame, turn its bin
 * powers or magnitudes into lags and scale them; the cross form multiplies two spectra and returns
 * through the inverse FFT. They share the work and spectrum buffers, so calls must not overlap.
 */
#include "dsp/blocks/Correlator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace DSP {

namespace {

// Keeps the reciprocal finite at long lags, where the window hardly overlaps itself.
constexpr double kNormFloor = 1e-12;

} // namespace

Correlator::Correlator() = default;
Correlator::~Correlator() = default;

void Correlator::Init(int frameLength, int secondLength, bool cross)
{
    frameLength_ = std::max(1, frameLength);
    const int second = secondLength < 0 ? frameLength_ : secondLength;
    // For L = K = 1000 the size doubles from 8 up to 2048. With K = 0 it stops at 1024, and lags
    // past 512 then come from the mirror step in CorrelateSpectrum.
    size_ = 8;
    while (size_ < frameLength_ + second)
        size_ *= 2;
    fft_.SetSize(size_);
    halfFft_.SetSize(size_ / 2);
    window_.Resize(frameLength_);
    for (int i = 0; i < frameLength_; ++i)
        window_[i] = float(1.0 - std::cos(2.0 * std::numbers::pi * (i + 0.5) / frameLength_));
    work_.Resize(size_);
    spectrum_.Resize(size_ + 2);
    spectrum2_.Resize(cross ? size_ + 2 : 0);
    lags_.Resize(std::max(size_ / 2 + 2, frameLength_));
    const int half = size_ / 2;
    sineTable_.Resize(half);
    cosineTable_.Resize(half);
    for (int i = 0; i < half; ++i) {
        sineTable_[i] = float(std::sin(i * std::numbers::pi / half));
        cosineTable_[i] = float(std::cos(i * std::numbers::pi / half));
    }

    // The norms come from the window's own correlation: a frame of ones through it.
    const int l = frameLength_;
    std::fill(work_.Data(), work_.Data() + size_, 0.0f);
    for (int i = 0; i < l; ++i)
        work_[i] = window_[i];
    fft_.Forward(work_.Data(), spectrum_.Data());
    CorrelateSpectrum(false, true, lags_.Data());
    lagNorm_.Resize(2 * l);
    for (int t = 0; t < l; ++t) {
        const float norm = float(1.0 / std::max(double(lags_[t]), kNormFloor));
        lagNorm_[l + t] = norm;
        lagNorm_[l - t] = norm;
    }
    // Index 0 stands for lag -L, which the loop does not reach; it borrows the norm of lag L - 1.
    lagNorm_[0] = float(1.0 / std::max(double(lags_[l - 1]), kNormFloor));
}

int Correlator::Length(int n) const
{
    return n < 0 || n > frameLength_ ? frameLength_ : n;
}

// A frame shorter than L is copied unwindowed even when window is set, since window_ is shaped for
// exactly L samples. With reversed, sample 0 stays and sample i moves to M - i: for M = 8, sample
// 1 lands at 7.
void Correlator::PrepareFrame(const float* input, int n, bool window, float* spectrum, bool reversed)
{
    float* work = work_.Data();
    if (window && n == frameLength_)
        for (int i = 0; i < n; ++i)
            work[i] = input[i] * window_[i];
    else
        std::copy_n(input, n, work);
    std::fill(work + n, work + size_, 0.0f);
    // Circular time reversal turns the product of the spectra into a correlation.
    if (reversed)
        std::reverse(work + 1, work + size_);
    fft_.Forward(work, spectrum);
}

// The cosine transform of the M / 2 + 1 powers through a real FFT of M / 2 points.
void Correlator::CorrelateSpectrum(bool magnitude, bool clearTiny, float* lags)
{
    const int half = size_ / 2;
    float* p = work_.Data();
    const float* s = spectrum_.Data();
    for (int k = 0; k <= half; ++k) {
        const float power = s[2 * k] * s[2 * k] + s[2 * k + 1] * s[2 * k + 1];
        p[k] = magnitude ? std::sqrt(power) : power;
    }
    // odd gathers the sum for lag 1, which the half-size FFT does not give. The middle value
    // p[half / 2] would pair with itself and stay unchanged, so the loop stops before it.
    float odd = 0.5f * (p[0] - p[half]);
    p[0] = 0.5f * (p[0] + p[half]);
    for (int j = 1; j < half / 2; ++j) {
        const int k = half - j;
        const float a = 0.5f * (p[j] + p[k]);
        const float d = p[j] - p[k];
        p[j] = a - sineTable_[j] * d;
        p[k] = a + sineTable_[j] * d;
        odd += cosineTable_[j] * d;
    }
    // The result goes to the spare spectrum space behind the first M / 2 + 2 floats.
    float* bins = spectrum_.Data();
    halfFft_.Forward(p, bins);
    for (int m = 0; m <= half / 2; ++m)
        lags[2 * m] = bins[2 * m];
    // Odd lags form a running difference, lag 3 being lag 1 minus the imaginary part of bin 1, so
    // they must be built in rising order. clearTiny zeroes only the stored value, not the running
    // sum.
    for (int m = 0; m < half / 2; ++m) {
        odd -= bins[2 * m + 1];
        lags[2 * m + 1] = clearTiny && std::fabs(odd) <= FLT_MIN ? 0.0f : odd;
    }
    // A short second length leaves M below 2L: lags past M / 2 mirror the circular ones.
    for (int t = half + 1; t < frameLength_; ++t)
        lags[t] = lags[size_ - t];
}

void Correlator::AutoCorrelate(const float* input, float* output, int maxLag, int n, bool window)
{
    n = Length(n);
    if (maxLag < 0 || maxLag >= n)
        maxLag = n - 1;
    PrepareFrame(input, n, window, spectrum_.Data());
    CorrelateSpectrum(false, true, lags_.Data());
    for (int t = 0; t <= maxLag; ++t)
        output[t] = lags_[t] * lagNorm_[frameLength_ + t];
}

void Correlator::MagnitudeCorrelate(const float* input, float* output, int maxLag, int n, bool window, bool normalise)
{
    n = Length(n);
    if (maxLag < 0 || maxLag >= n)
        maxLag = n - 1;
    PrepareFrame(input, n, window, spectrum_.Data());
    CorrelateSpectrum(true, false, lags_.Data());
    for (int t = 0; t <= maxLag; ++t)
        output[t] = normalise ? lags_[t] * lagNorm_[frameLength_ + t] : lags_[t];
}

void Correlator::CrossCorrelate(const float* first, const float* second, float* output, int maxLag, int n, bool window,
                                bool whitening)
{
    // Without cross in Init there is no second spectrum, and the output is left untouched.
    if (spectrum2_.Size() == 0)
        return;
    n = Length(n);
    if (maxLag < 0)
        maxLag = n / 2 - 1;
    // Keeps l - t at 1 or more and the two halves of the circular result apart. Lag 0 lands at
    // output[maxLag] after this clamp, not at the index the caller asked for.
    maxLag = std::min(maxLag, std::min(frameLength_ - 1, size_ / 2 - 1));
    PrepareFrame(first, n, window, spectrum_.Data());
    float* b = spectrum2_.Data();
    PrepareFrame(second, n, window, b, true);

    const float* a = spectrum_.Data();
    for (int k = 0; k <= size_ / 2; ++k) {
        const float re = a[2 * k] * b[2 * k] - a[2 * k + 1] * b[2 * k + 1];
        const float im = a[2 * k] * b[2 * k + 1] + a[2 * k + 1] * b[2 * k];
        float scale = 1.0f;
        // A bin of magnitude 16 is multiplied by 1 / 4 and keeps magnitude 4; the tiny term
        // prevents a division by zero in an empty bin.
        if (whitening)
            scale = 1.0f / (std::sqrt(std::sqrt(re * re + im * im)) + 1e-20f);
        b[2 * k] = re * scale;
        b[2 * k + 1] = im * scale;
    }
    float* work = work_.Data();
    fft_.Inverse(b, work);
    // The inverse divides by M; the auto forms carry M / 2.
    const float gain = float(size_ / 2);
    const int l = frameLength_;
    // Negative lags sit wrapped at the buffer's end: lag -1 is work[M - 1] and goes to
    // output[maxLag - 1].
    for (int t = 1; t <= maxLag; ++t)
        output[maxLag - t] = work[size_ - t] * gain * lagNorm_[l - t];
    for (int t = 0; t <= maxLag; ++t)
        output[maxLag + t] = work[t] * gain * lagNorm_[l + t];
}

} // namespace DSP
