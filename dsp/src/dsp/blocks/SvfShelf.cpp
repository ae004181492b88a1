#include "dsp/blocks/SvfShelf.h"

#include <numbers>

namespace DSP {

SvfShelf::SvfShelf(double sampleRate) : piOverRate_(std::numbers::pi / sampleRate)
{
}

void SvfShelf::Clear() KV_REALTIME
{
    s1_ = 0.0;
    s2_ = 0.0;
}

double SvfShelf::TanApprox(double f) KV_REALTIME
{
    const double f2 = f * f, f3 = f2 * f;
    return (0.26028726871465285 * f2 - 1.570761257796212 * f + 0.06984410699721913 * f3) /
           (0.26140984646484844 * f - 1.5707963267948966 + 0.5874359341671258 * f2 - 0.07463401635898298 * f3);
}

SvfShelf::Tuning SvfShelf::Tune(double g, double k, double d) KV_REALTIME
{
    const double d2 = d * d;
    return {g, k + g, g * g + 1.0 + k * g, 2.0 * g, k * d2, d2 * d2};
}

SvfShelf::Tuning SvfShelf::TuneHigh(double corner, double k, double d) const KV_REALTIME
{
    return Tune(TanApprox(piOverRate_ * corner) * d, k, d);
}

SvfShelf::Tuning SvfShelf::TuneLow(double corner, double k, double d) const KV_REALTIME
{
    return Tune(TanApprox(piOverRate_ * corner) / d, k, d);
}

float SvfShelf::HighShelfStep(float input, double corner, double k, double d) KV_REALTIME
{
    return HighShelfStep(input, TuneHigh(corner, k, d));
}

float SvfShelf::LowShelfStep(float input, double corner, double k, double d) KV_REALTIME
{
    return LowShelfStep(input, TuneLow(corner, k, d));
}

} // namespace DSP
