#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>

namespace DSP {

// One trapezoidal state-variable shelving section, run a sample at a time as a low or a high
// shelf. The shelf's gain is d^4 for a gain factor d; k is the damping (1 / Q). One thread at
// a time; real-time safe.
class SvfShelf {
public:
    explicit SvfShelf(double sampleRate);

    void Clear() KV_REALTIME;
    // The two integrator states.
    void ReadState(double* out) const
    {
        out[0] = s1_;
        out[1] = s2_;
    }

    // A shelf's settings worked out once for a run of samples at the same corner, k and d;
    // a step with them gives the bits the step from corner, k and d gives.
    struct Tuning {
        double g, kPlusG, denominator, twoG, kD2, d4;
    };
    Tuning TuneHigh(double corner, double k, double d) const KV_REALTIME;
    Tuning TuneLow(double corner, double k, double d) const KV_REALTIME;

    // Gain d^4 above the corner frequency (Hz).
    float HighShelfStep(float input, double corner, double k, double d) KV_REALTIME;
    // Inline: the tone control runs two of them a sample for each channel.
    float HighShelfStep(float input, const Tuning& tuning) KV_REALTIME
    {
        const Taps t = Step(input, tuning);
        return float(t.lp + tuning.kD2 * t.bp + tuning.d4 * t.hp);
    }
    // Gain d^4 below the corner frequency (Hz).
    float LowShelfStep(float input, double corner, double k, double d) KV_REALTIME;
    float LowShelfStep(float input, const Tuning& tuning) KV_REALTIME
    {
        const Taps t = Step(input, tuning);
        return float(t.hp + tuning.kD2 * t.bp + tuning.d4 * t.lp);
    }

    // Two channels at once, lane by lane the arithmetic of LowShelfStep then HighShelfStep:
    // channel c's frames samples through low[c] with lowTuning[c], then through high[c]
    // with highTuning[c], in place. Each chain waits on its own divisions; side by side in
    // one register the two cost one chain's instructions.
    static void LowThenHighPair(SvfShelf* const low[2], const Tuning* const lowTuning[2], SvfShelf* const high[2],
                                const Tuning* const highTuning[2], uint32_t frames,
                                float* const channels[2]) KV_REALTIME;

    // The rational approximation of tan(f) the shelves use; its pole sits at pi / 2.
    static double TanApprox(double f) KV_REALTIME;

private:
    struct Taps {
        double hp, bp, lp;
    };
    static Tuning Tune(double g, double k, double d) KV_REALTIME;
    Taps Step(double x, const Tuning& tuning) KV_REALTIME
    {
        const double g = tuning.g;
        const double hp = (x - tuning.kPlusG * s1_ - s2_) / tuning.denominator;
        const double bp = g * hp + s1_;
        const double lp = g * bp + s2_;
        s2_ = tuning.twoG * bp + s2_;
        s1_ = tuning.twoG * hp + s1_;
        return {hp, bp, lp};
    }

    double piOverRate_;
    double s1_ = 0.0;
    double s2_ = 0.0;
};

} // namespace DSP
