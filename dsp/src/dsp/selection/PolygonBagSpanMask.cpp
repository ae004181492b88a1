// The span mask: one column of a selection applied to one short-time spectrum.
// Between two spans lies a gap; its lower edge fades out and its upper edge fades
// in over a fixed width on the mel scale, a quarter of each fade reaching into
// the span, and the bins in between are removed.

#include "dsp/selection/PolygonBag.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Math {

namespace {

double Mel(double f)
{
    const double a = 1.0 + f / 700.0;
    if (std::fabs(a) < 1e-36)
        return -1e35;
    return 1125.0 * std::log(a);
}

double Hz(double mel)
{
    return 700.0 * (std::exp(mel / 1125.0) - 1.0);
}

// Nearest integer, exact halves to even.
int64_t Nearest(double x)
{
    const double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return static_cast<int64_t>(2.0 * std::round(x * 0.5));
    return static_cast<int64_t>(r);
}

int64_t Ceil(double x)
{
    return static_cast<int64_t>(std::ceil(x));
}

double Pow4(double g)
{
    const double s = g * g;
    return s * s;
}

struct Gap {
    bool first = false;
    bool last = false;
    // Fade-out from a to b and fade-in from c to d, in bins.
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
};

// Every channel at once: a gain depends on the gap alone, so each is computed once.
struct Spectra {
    float* const* channels;
    int count;
};

void Scale(const Spectra& spectra, int64_t bin, double gain)
{
    for (int ch = 0; ch < spectra.count; ++ch) {
        float* spectrum = spectra.channels[ch];
        spectrum[2 * bin] = static_cast<float>(spectrum[2 * bin] * gain);
        spectrum[2 * bin + 1] = static_cast<float>(spectrum[2 * bin + 1] * gain);
    }
}

// Removes the bins first .. last, a run per channel.
void Remove(const Spectra& spectra, int64_t first, int64_t last)
{
    if (first > last)
        return;
    for (int ch = 0; ch < spectra.count; ++ch)
        std::fill(spectra.channels[ch] + 2 * first, spectra.channels[ch] + 2 * last + 2, 0.0f);
}

void ApplyGap(const Gap& gap, const Spectra& spectrum, int64_t lastBin)
{
    auto clampBin = [lastBin](int64_t bin) { return std::clamp<int64_t>(bin, 0, lastBin); };
    const double pi = std::numbers::pi;
    const bool fadeInSingle = gap.d - gap.c < 1.0;
    const bool fadeIn = !((gap.first && gap.d == 0.0) || (gap.last && gap.d >= static_cast<double>(lastBin)));
    // The bins the fades scale stay out of the removal.
    int64_t zeroFirst = 0;
    int64_t zeroLast = std::min(Nearest(std::max(gap.c, 0.0)), lastBin);
    int64_t handOver = -1;

    if (!gap.first) {
        if (gap.b - gap.a < 1.0) {
            const int64_t bin = Nearest(gap.a);
            if (bin >= 0 && bin <= lastBin)
                Scale(spectrum, bin, std::clamp(gap.a - static_cast<double>(bin) + 0.5, 0.0, 1.0));
            zeroFirst = std::max(Ceil(gap.b), bin + 1);
        } else {
            const int64_t end = std::min({Nearest(gap.b), Nearest(gap.d), lastBin});
            int64_t bin = std::max<int64_t>(Ceil(gap.a), 0);
            for (; bin <= end; ++bin) {
                const double x = static_cast<double>(bin);
                const double out = Pow4(0.5 + 0.5 * std::cos(pi * (x - gap.a) / (gap.b - gap.a)));
                Scale(spectrum, bin, out);
                if (gap.c < gap.b && x >= gap.c && gap.d > gap.c) {
                    const double in = Pow4(0.5 - 0.5 * std::cos(pi * (x - gap.c) / (gap.d - gap.c)));
                    if (out < in) {
                        handOver = bin;
                        break;
                    }
                }
            }
            zeroFirst = std::max(Ceil(gap.b), std::min(bin, end) + 1);
        }
    }

    int64_t fadeFirst = handOver >= 0 ? handOver : std::max<int64_t>(Ceil(gap.c), 0);
    if (fadeIn)
        zeroLast = std::min(zeroLast, (fadeInSingle ? Nearest(gap.d) : fadeFirst) - 1);
    if (handOver < 0) {
        if (zeroFirst <= lastBin)
            Remove(spectrum, clampBin(zeroFirst), zeroLast);
    }

    if (fadeIn) {
        if (fadeInSingle) {
            const int64_t bin = Nearest(gap.d);
            if (bin >= 0 && bin <= lastBin)
                Scale(spectrum, bin, std::clamp(static_cast<double>(bin) + 0.5 - gap.d, 0.0, 1.0));
        } else {
            for (int64_t bin = fadeFirst; bin <= std::min(Nearest(gap.d), lastBin); ++bin) {
                const double x = static_cast<double>(bin);
                Scale(spectrum, bin, Pow4(0.5 - 0.5 * std::cos(pi * (x - gap.c) / (gap.d - gap.c))));
            }
        }
    }

    if (gap.last && !gap.first && gap.a < static_cast<double>(lastBin - 1) && gap.d >= static_cast<double>(lastBin))
        Remove(spectrum, lastBin, lastBin);
}

} // namespace

void PolygonBag::MaskSpectrum(const Column& column, float sampleRate, int fftSize, int channels, float* const* spectra,
                              float widthMels)
{
    const double rate = sampleRate;
    if (channels <= 0 || fftSize < 2 || !(rate > 0.0) || !std::isfinite(rate))
        return;
    const double nyquist = rate * 0.5;
    const double binsPerHz = fftSize / rate;
    const int64_t lastBin = fftSize / 2;
    const double w = std::isfinite(widthMels) ? std::max(0.0, static_cast<double>(widthMels)) : 0.0;

    // Spans come from stored selections: the unusable ones are skipped, the rest
    // kept within 0 .. rate / 2.
    auto usable = [nyquist](const Span& s) {
        return std::isfinite(s.lo) && std::isfinite(s.hi) && s.lo <= s.hi && s.hi >= 0.0 && s.lo <= nyquist;
    };
    auto clamped = [nyquist](const Span& s) { return Span {std::max(s.lo, 0.0), std::min(s.hi, nyquist)}; };

    auto apply = [&](const Span* below, const Span* above) {
        Gap gap;
        gap.first = below == nullptr;
        gap.last = above == nullptr;
        if (below) {
            const double g0 = below->hi;
            const double width = Hz(Mel(g0) + w) - g0;
            const double s0 = std::max(g0 - width / 4.0, 0.5 * (below->lo + below->hi));
            gap.a = s0 * binsPerHz;
            gap.b = (s0 + width) * binsPerHz;
        }
        if (above) {
            const double g1 = above->lo;
            const double m = Mel(g1);
            const double width = g1 - (Hz(std::max(m - w, 0.0)) - Hz(std::max(w - m, 0.0)));
            const double e1 = std::min(g1 + width / 4.0, 0.5 * (above->lo + above->hi));
            gap.c = (e1 - width) * binsPerHz;
            gap.d = e1 * binsPerHz;
        } else {
            gap.c = gap.d = static_cast<double>(lastBin);
        }
        ApplyGap(gap, Spectra {spectra, channels}, lastBin);
    };

    Span previous;
    bool havePrevious = false;
    for (const Span& span : column.spans) {
        if (!usable(span))
            continue;
        const Span current = clamped(span);
        apply(havePrevious ? &previous : nullptr, &current);
        previous = current;
        havePrevious = true;
    }
    apply(havePrevious ? &previous : nullptr, nullptr);
}

} // namespace Math
