#pragma once

// The seven filter models of the voice filter. Each runs one sample: input x, cutoff c in Hz
// (already clamped to 20 .. 20000), resonance r, and answers the output; every coefficient is
// recomputed from c and r on every sample. Audio thread; real-time safe.

#include "dsp/AllpassOversampler3.h"
#include "dsp/SvfBandBank.h"

#include "kvbase/util/RealTime.h"

namespace DSP::Filter {

// "Warm Synth LP".
struct TwoPoleLowpass {
    explicit TwoPoleLowpass(double sampleRate) : rate(sampleRate) {}
    void Reset() { s1 = s2 = 0.0; }
    double Process(double x, double c, double r) KV_REALTIME;

    double rate;
    double s1 = 0.0, s2 = 0.0;
};

// "Retro": four one-pole stages with a cubic soft limit on the last.
struct FourPoleLadder {
    enum Output { Lowpass, Bandpass, Highpass };
    FourPoleLadder(double sampleRate, Output o) : rate(sampleRate), output(o) {}
    void Reset() { p = k = r = previous = s1 = s2 = s3 = s4 = 0.0; }
    double Process(double x, double c, double resonance) KV_REALTIME;

    double rate;
    Output output;
    double p = 0.0, k = 0.0, r = 0.0, previous = 0.0;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
};

// "Rez": the Chamberlin state-variable filter, outputs normalised by the damping.
struct ChamberlinFilter {
    enum Output { Bandpass, Highpass };
    ChamberlinFilter(double sampleRate, Output o) : rate(sampleRate), output(o) {}
    void Reset() { f = q = inverseQ = low = band = 0.0; }
    double Process(double x, double c, double r) KV_REALTIME;

    double rate;
    Output output;
    double f = 0.0, q = 0.0, inverseQ = 0.0, low = 0.0, band = 0.0;
};

// "Saturated" and "Screaming Peak": a state-variable filter with a cubic band limit, run twice
// per sample.
struct SaturatingSvf {
    enum Output { Low, Band, High, LowMinusHigh };
    SaturatingSvf(double sampleRate, Output o) : rate(sampleRate), output(o) {}
    void Reset() { f = damping = low = high = band = 0.0; }
    double Process(double x, double c, double r) KV_REALTIME;

    double rate;
    Output output;
    double saturation = 0.05;
    double f = 0.0, damping = 0.0, low = 0.0, high = 0.0, band = 0.0;
};

// "New York": a zero-delay-feedback four-pole ladder at three times the rate; the family picks
// the output (0 low-pass, 1 high-pass mix, 2 band-pass mix). r is 4 x resonance.
struct OversampledLadder {
    explicit OversampledLadder(double sampleRate);
    void Reset();
    double Process(double x, double c, double r, int family) KV_REALTIME;

    double g0;
    double s[4] = {};
    AllpassOversampler3 up, down;
};

// "Tokyo": a non-linear pair of two-pole sections at three times the rate. r is 4 x resonance.
struct OversampledPair {
    enum Output { Lowpass, Highpass };
    OversampledPair(double sampleRate, Output o);
    void Reset();
    double Process(double x, double c, double r) KV_REALTIME;

    Output output;
    double rate3, inverseRate3;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
    AllpassOversampler3 up, down;
};

// "Formant" and "Formant Bright": band sections in series, the first three tuned along the
// vowel table by the cutoff, the rest fixed.
struct FormantBank {
    FormantBank(double sampleRate, int sections);
    void Reset();
    double Process(double x, double c, double r) KV_REALTIME;
    // Retunes the three vowel sections for a vowel position 0 .. 9 and resonance 0 .. 1.
    void SetVowel(double position, double resonance) KV_REALTIME;

    SvfBandBank bank;
    double vowel = 0.0, resonance = 0.0;
};

} // namespace DSP::Filter
