#include "dsp/blocks/SvfShelf.h"

#include <numbers>

namespace DSP {

SvfShelf::SvfShelf(double sampleRate) : piOverRate_(std::numbers::pi / sampleRate) {}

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

SvfShelf::Taps SvfShelf::Step(double x, double g, double k) KV_REALTIME
{
    const double hp = (x - (k + g) * s1_ - s2_) / (g * g + 1.0 + k * g);
    const double bp = g * hp + s1_;
    const double lp = g * bp + s2_;
    s2_ = 2.0 * g * bp + s2_;
    s1_ = 2.0 * g * hp + s1_;
    return {hp, bp, lp};
}

float SvfShelf::HighShelfStep(float input, double corner, double k, double d) KV_REALTIME
{
    const Taps t = Step(input, TanApprox(piOverRate_ * corner) * d, k);
    const double d2 = d * d;
    return float(t.lp + k * d2 * t.bp + d2 * d2 * t.hp);
}

float SvfShelf::LowShelfStep(float input, double corner, double k, double d) KV_REALTIME
{
    const Taps t = Step(input, TanApprox(piOverRate_ * corner) / d, k);
    const double d2 = d * d;
    return float(t.hp + k * d2 * t.bp + d2 * d2 * t.lp);
}

} // namespace DSP
