/*
 * Computes each section's filter coefficients from frequency and Q, with SetBand deriving Q from
 * centre and bandwidth before it calls SetSection.
 */
#include "dsp/blocks/SvfBandBank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

SvfBandBank::SvfBandBank(double sampleRate, int sectionCount)
    : sampleRate_(sampleRate), twoPiOverRate_(2.0 * std::numbers::pi / sampleRate),
      sections_(size_t(std::max(0, sectionCount)))
{
}

double SvfBandBank::ClampFrequency(double frequency) const
{
    // Stays just under half the rate, where the tangent in SetSection would blow up.
    return std::clamp(frequency, 0.0, sampleRate_ * 0.499999999999);
}

void SvfBandBank::SetSection(int index, double frequency, double q)
{
    if (index < 0 || index >= GetSectionCount())
        return;
    Section& s = sections_[size_t(index)];
    const double g = std::tan(std::numbers::pi * ClampFrequency(frequency) / sampleRate_);
    const double k = 1.0 / q;
    s.g = g;
    s.g2 = 2.0 * g;
    s.gPlusK = g + k;
    s.h = 1.0 / (g * k + 1.0 + g * g);
}

void SvfBandBank::SetBand(int index, double centre, double bandwidth)
{
    if (index < 0 || index >= GetSectionCount())
        return;
    const double f = ClampFrequency(centre);
    SetSection(index, f, BandwidthToQ(f, bandwidth, twoPiOverRate_));
}

double SvfBandBank::BandwidthToQ(double centre, double bandwidth, double w)
{
    const double f = centre, bw = bandwidth;
    // Band edges whose geometric mean is the centre: centre 100 and bandwidth 150 give 50 and 200,
    // since 50 x 200 = 100 x 100.
    const double low = (std::sqrt(4.0 * f * f + bw * bw) - bw) / 2.0;
    const double high = low + bw;
    const double fw = f * w;
    // At 0 the quotient would be 0 / 0; its limit is 1.
    const double warp = fw == 0.0 ? 1.0 : fw / std::sin(fw);
    const double ratio = high / low;
    // Avoids the logarithm of 0.
    const double l = std::fabs(ratio) < 1e-36 ? -1e35 : std::log(ratio);
    const double q = 0.5 / std::sinh(l * 0.5 * warp);
    // A band with no width at 0 Hz has no Q at all (0 / 0); it takes the floor too.
    return q > 0.01 ? q : 0.01;
}

} // namespace DSP
