/*
 * Builds one long Kaiser-windowed sinc and deals it out into a short filter per fractional
 * position, then evaluates a signal between its samples with them. Init must run before
 * Interpolate when more than two taps other than four are wanted, since those counts read the
 * filter and offset tables. One, two and four taps use direct formulas instead.
 */
#include "vesk/display/WaveformInterpolator.h"

#include "dsp/blocks/KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace UI {

void WaveformInterpolator::Init(unsigned phaseCount, unsigned order)
{
    phases = std::max(phaseCount, 1u);
    taps = order + 1;

    // An odd length puts the prototype's peak on a whole sample.
    size_t n = static_cast<size_t>(phases) * taps;
    if (n % 2 == 0)
        --n;
    // The loop below stops short of this centre, which keeps its 1.0 and so avoids sin(0) / 0.
    const size_t c = (n - 1) / 2;
    prototype.assign(n, 1.0);
    for (size_t i = 0; i < n / 2; ++i) {
        const double d = (static_cast<double>(i) - static_cast<double>(c)) * std::numbers::pi / phases;
        prototype[i] = std::sin(d) / d;
        prototype[n - 1 - i] = prototype[i];
    }
    // Higher orders get a stronger taper: order 0 gives beta 0, order 30 gives 12 - 12 / 4 = 9.
    const double beta = 12.0 - 12.0 / (0.1 * order + 1.0);
    DSP::ApplyKaiserWindowDouble(prototype.data(), static_cast<int>(n), beta, DSP::KaiserNormalization::None);
    double sum = 0.0;
    for (double v : prototype)
        sum += v;
    if (sum != 0.0)
        for (double& v : prototype)
            v *= phases / sum;

    // One filter more than there are phases: the last repeats phase 0 moved on by a sample, for a
    // fraction that rounds to exactly 1.
    filters.assign(phases + 1, std::vector<double>(taps, 0.0));
    offsets.assign(phases + 1, 0);
    for (unsigned i = 0; i <= phases; ++i) {
        const size_t index = (phases + c - i) % phases;
        std::vector<double>& filter = filters[i];
        for (unsigned k = 0; k < taps; ++k) {
            // The last tap of one phase lies past an even prototype made odd.
            const size_t at = index + static_cast<size_t>(k) * phases;
            filter[k] = at < n ? prototype[at] : 0.0;
        }
        offsets[i] = -static_cast<int>((c - index) / phases) + (i == phases ? 1 : 0);
        // Each filter is scaled to sum to 1, so a constant signal keeps its level at every phase.
        double tapSum = 0.0;
        for (double v : filter)
            tapSum += v;
        if (tapSum != 0.0)
            for (double& v : filter)
                v /= tapSum;
    }
}

float WaveformInterpolator::Interpolate(const float* s, double x) const
{
    switch (taps) {
    case 1:
        return s[static_cast<long>(std::nearbyint(x))];
    case 2: {
        const long a = static_cast<long>(std::nearbyint(x - 0.5));
        return static_cast<float>(s[a] + (s[a + 1] - s[a]) * (x - a));
    }
    case 4: {
        const long a = static_cast<long>(x);
        const float t = static_cast<float>(x - a);
        const float p0 = s[a - 1], p1 = s[a], p2 = s[a + 1], p3 = s[a + 2];
        return ((((p1 - p2) * 1.5f + (p3 - p0) * 0.5f) * t + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)) * t +
                (p2 - p0) * 0.5f) *
                   t +
               p1;
    }
    default: {
        // Ties round to even, so x = 4 gives a = 4 and phase 0, but x = 3 gives a = 2 and the last
        // phase.
        const long a = static_cast<long>(std::nearbyint(x - 0.5));
        const auto phase = static_cast<size_t>(std::clamp(std::nearbyint((x - a) * phases), 0.0, double(phases)));
        const std::vector<double>& filter = filters[phase];
        const float* first = s + a + offsets[phase];
        double sum = 0.0;
        for (unsigned k = 0; k < taps; ++k)
            sum += first[k] * filter[k];
        return static_cast<float>(sum);
    }
    }
}

} // namespace UI
