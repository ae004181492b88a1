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

void SvfShelf::LowThenHighPair(SvfShelf* const low[2], const Tuning* const lowTuning[2], SvfShelf* const high[2],
                               const Tuning* const highTuning[2], uint32_t frames, float* const channels[2]) KV_REALTIME
{
    // Element-wise vector arithmetic rounds each lane as the scalar operations do.
    using Lanes = double __attribute__((vector_size(16)));
    using FloatLanes = float __attribute__((vector_size(8)));
    struct Section {
        Lanes g, kPlusG, denominator, twoG, kD2, d4, s1, s2;
    };
    const auto load = [](SvfShelf* const shelf[2], const Tuning* const tuning[2]) {
        const Tuning& a = *tuning[0];
        const Tuning& b = *tuning[1];
        return Section {Lanes {a.g, b.g},
                        Lanes {a.kPlusG, b.kPlusG},
                        Lanes {a.denominator, b.denominator},
                        Lanes {a.twoG, b.twoG},
                        Lanes {a.kD2, b.kD2},
                        Lanes {a.d4, b.d4},
                        Lanes {shelf[0]->s1_, shelf[1]->s1_},
                        Lanes {shelf[0]->s2_, shelf[1]->s2_}};
    };
    Section l = load(low, lowTuning);
    Section h = load(high, highTuning);
    float* x = channels[0];
    float* y = channels[1];
    for (uint32_t i = 0; i < frames; ++i) {
        const Lanes in = {double(x[i]), double(y[i])};
        const Lanes hp = (in - l.kPlusG * l.s1 - l.s2) / l.denominator;
        const Lanes bp = l.g * hp + l.s1;
        const Lanes lp = l.g * bp + l.s2;
        l.s2 = l.twoG * bp + l.s2;
        l.s1 = l.twoG * hp + l.s1;
        const FloatLanes shelved = __builtin_convertvector(hp + l.kD2 * bp + l.d4 * lp, FloatLanes);
        const Lanes in2 = __builtin_convertvector(shelved, Lanes);
        const Lanes hp2 = (in2 - h.kPlusG * h.s1 - h.s2) / h.denominator;
        const Lanes bp2 = h.g * hp2 + h.s1;
        const Lanes lp2 = h.g * bp2 + h.s2;
        h.s2 = h.twoG * bp2 + h.s2;
        h.s1 = h.twoG * hp2 + h.s1;
        const FloatLanes out = __builtin_convertvector(lp2 + h.kD2 * bp2 + h.d4 * hp2, FloatLanes);
        x[i] = out[0];
        y[i] = out[1];
    }
    for (int c = 0; c < 2; ++c) {
        low[c]->s1_ = l.s1[c];
        low[c]->s2_ = l.s2[c];
        high[c]->s1_ = h.s1[c];
        high[c]->s2_ = h.s2[c];
    }
}

} // namespace DSP
