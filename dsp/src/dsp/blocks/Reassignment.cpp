/*
 * Computes a reassigned power spectrogram, one column of bins per hop: a bin's energy moves
 * towards the time and frequency its phase points to. Configure sizes the buffers and must run
 * before ProcessColumn, which appends a hop of input, has Transform take the newest frames under
 * two or three window shapes, derives the shifts from ratios of those spectra and scatters the
 * energy into a ring of columns kept between calls. A column is output delay calls later, once no
 * further call can reach it.
 */
#include "dsp/blocks/Reassignment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

namespace {

int Wrap(int value, int length)
{
    const int r = value % length;
    return r < 0 ? r + length : r;
}

} // namespace

Reassignment::Reassignment() : fftLock(std::make_shared<Atomic::CriticalSection>("Reass FFT CritSec"))
{
}

Reassignment::~Reassignment() = default;

void Reassignment::Configure(unsigned channels, unsigned length, unsigned size, unsigned hopFrames,
                             unsigned delayColumns)
{
    channelCount = channels;
    windowLength = length;
    fftSize = size;
    hop = hopFrames;
    delay = delayColumns;
    binCount = size / 2 + 1;
    historyLength = 2 * delayColumns + 1;
    // A custom window survives only when its length matches; otherwise a Gaussian with the stored
    // sigma replaces it. Even a kept window needs its companion windows rebuilt, as they depend on
    // size and hop.
    if (gaussian || window.size() != length)
        SetGaussianWindow(sigma);
    else
        BuildWindowDerivatives();
    const int order = int(std::lround(std::log2(double(std::max(size, 1u)))));
    fft = std::make_shared<FFTImpl<double>>(order, 0);
    const int c = int(channels);
    input.Configure(c, 0, int(4 * length), 0, true);
    frame.Configure(c, 0, int(size), 0, true);
    spectrum.Configure(c, 0, int(2 * binCount), 0, true);
    derivativeSpectrum.Configure(c, 0, int(2 * binCount), 0, true);
    timeSpectrum.Configure(c, 0, int(2 * binCount), 0, true);
    accumulator.Configure(c, 0, int(historyLength * binCount), 0, true);
    column = 0;
}

void Reassignment::SetGaussianWindow(float s)
{
    sigma = s;
    gaussian = true;
    if (windowLength == 0)
        return;
    const double n = windowLength;
    window.resize(windowLength);
    for (unsigned i = 0; i < windowLength; ++i) {
        // Distance from the centre in units of n * s: with n = 1024 and s = 0.25 the window falls
        // to 1/e of its peak 256 frames out.
        const double f = (i + 0.5 - n / 2) / (n * s);
        window[i] = std::exp(-f * f);
    }
    BuildWindowDerivatives();
}

void Reassignment::SetWindow(const double* values, unsigned count)
{
    gaussian = false;
    window.assign(values, values + count);
    // With any other count the companion windows stay as they were, so Configure with that length
    // has to come before the next column.
    if (count == windowLength)
        BuildWindowDerivatives();
}

void Reassignment::BuildWindowDerivatives()
{
    const unsigned n = windowLength;
    if (n == 0 || window.size() != n)
        return;
    double squares = 0.0;
    for (double h : window)
        squares += h * h;
    if (squares > 0.0) {
        const double scale = std::sqrt(n / squares);
        for (double& h : window)
            h *= scale;
    }
    const unsigned half = n / 2;
    double weighted = 0.0, sum = 0.0;
    for (unsigned i = 0; i < half; ++i) {
        weighted += (i + 0.5) * (i + 0.5) * window[half + i];
        sum += window[half + i];
    }
    // RMS distance from the centre, weighted by the window; only the right half is summed, which
    // presumes a symmetric window.
    timeSpread = sum > 0.0 ? std::sqrt(weighted / sum) : 0.0;
    const double N = fftSize;
    derivativeWindow.assign(n, 0.0);
    if (gaussian) {
        timeWindow.clear();
        // A Gaussian's slope is the window times -t / timeSpread^2, so this yields the slope times
        // -N / (2 pi), which makes the frequency shift come out in bins.
        const double factor = timeSpread > 0.0 ? N / (2 * std::numbers::pi * timeSpread * timeSpread) : 0.0;
        for (unsigned i = 0; i < n; ++i)
            derivativeWindow[i] = (double(i) - double(half) + 0.5) * factor * window[i];
        return;
    }
    const double g = -N * 0.25 / std::numbers::pi;
    derivativeWindow[0] = window[0] * g;
    for (unsigned i = 1; i + 1 < n; ++i)
        derivativeWindow[i] = (window[i + 1] - window[i - 1]) * g;
    if (n > 1)
        derivativeWindow[n - 1] = -window[n - 1] * g;
    timeWindow.assign(n, 0.0);
    for (unsigned j = 0; j < n; ++j)
        timeWindow[j] = (double(j) - double(half) + 0.5) * window[j] / hop;
}

void Reassignment::Transform(int channel, const std::vector<double>& shape, DataTailT<double>& result)
{
    const double* ring = input.GetChannel(channel);
    const int length = input.GetLength();
    const int n = int(windowLength);
    double* out = frame.GetChannel(channel);
    // The newest n frames: in a ring of 4096 with n = 1024 and the fill at 512, start is 3584, so
    // 512 frames come from the end and 512 from the beginning.
    const int start = Wrap(input.GetFill() - n, length);
    const int first = std::min(n, length - start);
    for (int i = 0; i < first; ++i)
        out[i] = ring[start + i] * shape[size_t(i)];
    for (int i = first; i < n; ++i)
        out[i] = ring[i - first] * shape[size_t(i)];
    Atomic::ScopedLock hold(fftLock.get());
    fft->Forward(out, result.GetChannel(channel));
}

void Reassignment::ProcessColumn(const double* const* inputs, float* const* outputs, int inputOffset, int outputOffset)
{
    input.AppendCircular(inputs, int(hop), inputOffset);
    const int nb = int(binCount);
    const int H = int(historyLength);
    const double N = fftSize;
    // For a Gaussian the time-weighted window is the derivative window times this factor, so the
    // time shift in columns comes from Xd and a third transform is saved.
    const double o = gaussian ? 2 * std::numbers::pi * timeSpread * timeSpread / (N * hop) : 1.0;
    for (int c = 0; c < int(channelCount); ++c) {
        Transform(c, window, spectrum);
        Transform(c, derivativeWindow, derivativeSpectrum);
        if (!gaussian)
            Transform(c, timeWindow, timeSpectrum);
        float* rows = accumulator.GetChannel(c);
        // This row was output by the previous call and now becomes the furthest future column, so
        // it is cleared before any bin adds to it.
        std::fill_n(rows + size_t(Wrap(column + int(delay), H)) * nb, nb, 0.0f);
        const double* X = spectrum.GetChannel(c);
        const double* Xd = derivativeSpectrum.GetChannel(c);
        const double* P = gaussian ? Xd : timeSpectrum.GetChannel(c);
        float* here = rows + size_t(column) * nb;
        for (int j = 0; j < nb; ++j) {
            const double re = X[2 * j], im = X[2 * j + 1];
            const float v = float(re * re + im * im);
            const double w = 1.0 / (v + 1e-15);
            // Im(Xd conj X) and Re(P conj X).
            const double D = (Xd[2 * j + 1] * re - Xd[2 * j] * im) * w;
            const double B = (P[2 * j] * re + P[2 * j + 1] * im) * w * o;
            // Limits the shift to about half a window in time and 1.1 N / timeSpread bins in
            // frequency, 8.8 for N = 1024 and a spread of 128. Between S = 1 and 1.1 the moved
            // share fades from all to nothing.
            const double S = std::pow(B * 2 * hop / windowLength, 4) + std::pow(D * timeSpread / (1.1 * N), 4);
            const double G = S <= 1.0 ? 0.0 : S >= 1.1 ? 1.0 : (S - 1.0) / 0.100000024;
            double F = j + D;
            if (F <= 0.0)
                F = 1e-6 - F;
            else if (F > nb - 1)
                F = 2.0 * nb - 2 - F;
            // Non-finite samples make S, B and F NaN: those bins stay where they are,
            // as do shifts that would leave the ring or the spectrum.
            if (!(S <= 1.1) || !(std::fabs(B) + 0.5 < delay) || !(F >= 0.0 && F <= nb - 1)) {
                here[j] += v;
                continue;
            }
            const int k = std::max(0, int(std::nearbyint(F - 0.5)));
            int t = int(std::nearbyint(B - 0.5));
            // B = -1e-20 makes B - 0.5 round to -0.5 and then to 0, above B; stepping down keeps
            // the time weights from going negative.
            if (B < t)
                --t;
            float* r0 = rows + size_t(Wrap(column + t, H)) * nb;
            float* r1 = rows + size_t(Wrap(column + t + 1, H)) * nb;
            const double M = (1.0 - G) * v;
            const double early = t + 1 - B, late = B - t;
            const double low = k + 1 - F, high = F - k;
            // F = 10.25 and B = 0.5 put 0.375 of M into bin 10 and 0.125 into bin 11 of both
            // columns, so the four shares add up to M.
            r0[k] += float(early * low * M);
            r1[k] += float(late * low * M);
            if (k + 1 < nb) {
                r0[k + 1] += float(early * high * M);
                r1[k + 1] += float(late * high * M);
            }
            here[j] += float(v - M);
        }
        std::copy_n(rows + size_t(Wrap(column - int(delay), H)) * nb, nb, outputs[c] + outputOffset);
    }
    if (++column >= H)
        column = 0;
}

void Reassignment::Reset()
{
    // The spectra need no clearing, since Transform rewrites them before they are read.
    for (int c = 0; c < input.GetChannelCount(); ++c)
        std::fill_n(input.GetChannel(c), input.GetLength(), 0.0);
    for (int c = 0; c < accumulator.GetChannelCount(); ++c)
        std::fill_n(accumulator.GetChannel(c), accumulator.GetLength(), 0.0f);
    input.SetFill(input.GetTailFrames());
    accumulator.SetFill(accumulator.GetTailFrames());
    column = 0;
}

} // namespace DSP
