/*
 * Runs second-order shelves from two integrator states. A corner frequency becomes a warped
 * coefficient through TanApprox, Tune expands it into the constants of a step, and the step mixes
 * high, band and low outputs into a shelf. The stepping calls taking a corner redo that work for
 * every sample, while a Tuning is reusable for as long as corner, k and d hold.
 */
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
    // For small f this is close to f itself. Callers keep f below pi / 2, which means a corner
    // below half the sample rate, because the denominator runs to zero there.
    const double f2 = f * f, f3 = f2 * f;
    return (0.26028726871465285 * f2 - 1.570761257796212 * f + 0.06984410699721913 * f3) /
           (0.26140984646484844 * f - 1.5707963267948966 + 0.5874359341671258 * f2 - 0.07463401635898298 * f3);
}

SvfShelf::Tuning SvfShelf::Tune(double g, double k, double d) KV_REALTIME
{
    // With d = 1 the mix hp + k bp + lp adds up to exactly the input in real arithmetic, so the
    // shelf is flat; d = 2 gives d4 = 16, about 24 dB.
    const double d2 = d * d;
    return {g, k + g, g * g + 1.0 + k * g, 2.0 * g, k * d2, d2 * d2};
}

SvfShelf::Tuning SvfShelf::TuneHigh(double corner, double k, double d) const KV_REALTIME
{
    // Scaling g by d here, and by 1 / d in TuneLow, puts the gain at the corner itself at d^2,
    // half the shelf's decibels. TuneLow therefore needs a nonzero d.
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
    // States are copied into locals and written back after the loop, so the four shelves must be
    // distinct objects.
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
    // One step of a section: its high, band and low outputs, its states moved on.
    struct Outputs {
        Lanes hp, bp, lp;
    };
    const auto step = [](Section& s, Lanes in) {
        // All three outputs come from the old states; only then do the states move on.
        const Lanes hp = (in - s.kPlusG * s.s1 - s.s2) / s.denominator;
        const Lanes bp = s.g * hp + s.s1;
        const Lanes lp = s.g * bp + s.s2;
        s.s2 = s.twoG * bp + s.s2;
        s.s1 = s.twoG * hp + s.s1;
        return Outputs {hp, bp, lp};
    };
    Section l = load(low, lowTuning);
    Section h = load(high, highTuning);
    float* x = channels[0];
    float* y = channels[1];
    for (uint32_t i = 0; i < frames; ++i) {
        const Outputs a = step(l, Lanes {double(x[i]), double(y[i])});
        // Narrowing to float between the shelves matches the float that LowShelfStep returns;
        // staying in double would change the resulting bits.
        const FloatLanes shelved = __builtin_convertvector(a.hp + l.kD2 * a.bp + l.d4 * a.lp, FloatLanes);
        const Outputs b = step(h, __builtin_convertvector(shelved, Lanes));
        const FloatLanes out = __builtin_convertvector(b.lp + h.kD2 * b.bp + h.d4 * b.hp, FloatLanes);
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
