#pragma once

// The seven filter models of the voice filter. Each runs one sample: input x, cutoff c in Hz
// (already clamped to 20 .. 20000), resonance r, and answers the output; every coefficient is
// recomputed from c and r on every sample. Audio thread; real-time safe.

#include "dsp/blocks/AllpassOversampler3.h"
#include "dsp/blocks/SvfBandBank.h"

#include "kvbase/util/threads/RealTime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    bool tuned = false;
};

// Per-sample steps, inline so the voice filter's loops keep them in registers.
namespace Detail {

inline constexpr double kPi = std::numbers::pi;

inline double Flush(double v)
{
    return v > -1e-240 && v < 1e-240 ? 0.0 : v;
}

inline double Saturate(double y)
{
    const double a = std::fabs(y), y2 = y * y;
    const double v = (0.128211151000869 * a + 0.267988150999372 * y2 + 0.0058296447895420656 * a * y2) /
                     (0.1313987245066528 + 0.23673796941147884 * a + 0.08695246536324763 * y2);
    return y < 0.0 ? -v : v;
}

} // namespace Detail

inline double TwoPoleLowpass::Process(double x, double c, double r) KV_REALTIME
{
    const float a = float(std::clamp(c * 6.329999923706055 / rate, 0.0, 0.5));
    const float k = float(1.0 - 0.99 * r);
    // (x - s1 - k s2) a + s2, regrouped so that only a s1 waits for the last output.
    const double ad = a;
    const double v = (ad * x + (1.0 - ad * double(k)) * s2) - ad * s1;
    s2 = v;
    const double y = ad * v + s1;
    s1 = y;
    return y;
}

inline double FourPoleLadder::Process(double x, double c, double resonance) KV_REALTIME
{
    const double d = std::clamp(c * 1.78 / rate, 0.0, 0.5);
    const double e = 1.0 - d;
    p = d * 0.8 * e + d;
    k = 2.0 * p - 1.0;
    r = ((5.6 * e * e + (1.0 - e)) * (0.5 * e) + 1.0) * (0.95 * resonance);
    const double in = x - r * s4;
    const double n1 = (previous + in) * p - s1 * k;
    const double n2 = (n1 + s1) * p - s2 * k;
    const double n3 = (n2 + s2) * p - s3 * k;
    double n4 = (n3 + s3) * p - s4 * k;
    n4 -= n4 * n4 * n4 * 0.166667;
    previous = in;
    s1 = n1;
    s2 = n2;
    s3 = n3;
    s4 = n4;
    switch (output) {
    case Lowpass:
        return n4;
    case Bandpass:
        return (n3 - n4) * 3.0;
    case Highpass:
        break;
    }
    return in - n4;
}

inline double ChamberlinFilter::Process(double x, double c, double r) KV_REALTIME
{
    f = std::clamp(2.0 * std::sin(Detail::kPi * std::clamp(c / rate, 0.0, 0.5)), 0.0, 1.55);
    q = 0.49 - 0.41 * r;
    inverseQ = 1.0 / q;
    low = low + f * band;
    const double high = q * x - low - q * band;
    band = band + f * high;
    return output == Bandpass ? band * inverseQ : high * inverseQ;
}

inline double SaturatingSvf::Process(double x, double c, double r) KV_REALTIME
{
    f = 2.0 * std::sin(Detail::kPi * std::min(0.5 * std::clamp(c / rate, 0.0, 0.5), 0.25));
    damping = std::min({2.0 * (1.0 - std::pow(0.8 * r + 0.2, 0.25)), 2.0 / f - 0.5 * f, 2.0});
    double sum = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        const double old = band;
        low = low + f * band;
        high = x - damping * band - low;
        band = band + f * high - saturation * std::clamp(old * old * old, -10000.0, 10000.0);
        switch (output) {
        case Low:
            sum += low;
            break;
        case Band:
            sum += band;
            break;
        case High:
            sum += high;
            break;
        case LowMinusHigh:
            sum += low - high;
            break;
        }
    }
    return sum * 0.5;
}

inline double OversampledLadder::Process(double x, double c, double r, int family) KV_REALTIME
{
    double u[3];
    up.Upsample3(3.0 * x, u);
    const double d = g0 * c;
    const double G = d / (1.0 + d);
    const double e = 1.0 / (1.0 + d);
    const double G2 = G * G, G3 = G2 * G, G4 = G2 * G2;
    double results[3];
    for (int i = 0; i < 3; ++i) {
        const double S = e * (G3 * s[0] + G2 * s[1] + G * s[2] + s[3]);
        const double u0 = SolveStageQuadratic(-G4 * r, u[i] - r * S);
        double lp[4];
        double in = u0;
        for (int stage = 0; stage < 4; ++stage) {
            const double w = Detail::Flush((in - s[stage]) * G);
            lp[stage] = s[stage] + w;
            s[stage] = lp[stage] + w;
            in = lp[stage];
        }
        if (family == 1)
            results[i] = u0 - 4.0 * lp[0] + 6.0 * lp[1] - 4.0 * lp[2] + lp[3];
        else if (family == 2)
            results[i] = lp[1] - 2.0 * lp[2] + lp[3];
        else
            results[i] = lp[3];
    }
    return down.Downsample3(results[0], results[1], results[2]);
}

inline double OversampledPair::Process(double x, double c, double r) KV_REALTIME
{
    const double w = Detail::kPi * c * inverseRate3;
    const double w2 = w * w / 3.0;
    const double G = (1.4721945860092918 * w + 0.0005960354589593098 - w2) /
                     (1.4906468500655752 - 0.42499703481269413 * w - w2);
    const double sqrt5 = std::sqrt(5.0);
    const double A = (3.0 - sqrt5) / 2.0, B = (3.0 + sqrt5) / 2.0;
    const double alphaA = A * G / (1.0 + A * G), alphaB = B * G / (1.0 + B * G);
    const double gammaA = alphaA / (1.0 + alphaA), gammaB = alphaB / (1.0 + alphaB);
    const double m = 1.0 / B;
    const double K = std::max(r, 0.01);
    double u[3];
    up.Upsample3(3.0 * x, u);
    double results[3];
    if (output == Lowpass) {
        const double h = 1.0 / (1.0 - m * K * alphaB + m * K * alphaB * alphaA);
        const double t = m * K * (1.0 - alphaA) / (1.0 + B * G);
        const double n = -m / (1.0 + A * G);
        for (int i = 0; i < 3; ++i) {
            const double d1 = Detail::Flush((u[i] - s1) * gammaA);
            const double lp1 = s1 + d1;
            s1 = lp1 + d1;
            const double z = Detail::Saturate((t * s2 + lp1 + n * s3) * h);
            const double d2 = Detail::Flush((z - s2) * gammaB);
            const double lp2 = s2 + d2;
            s2 = lp2 + d2;
            const double d3 = Detail::Flush((K * lp2 - s3) * gammaA);
            s3 = s3 + 2.0 * d3;
            results[i] = lp2;
        }
    } else {
        const double h = 1.0 / (1.0 + (alphaA - 1.0) * alphaB * K * m);
        const double beta = m * alphaB;
        for (int i = 0; i < 3; ++i) {
            const double d1 = Detail::Flush((u[i] - s1) * gammaB);
            const double lp1 = s1 + d1;
            s1 = lp1 + d1;
            const double hp1 = u[i] - lp1;
            const double z = K * Detail::Saturate((hp1 - beta * s2 + s3) * h);
            const double d2 = Detail::Flush((z - s2) * gammaA);
            const double lp2 = s2 + d2;
            s2 = lp2 + d2;
            const double hp2 = z - lp2;
            const double d3 = Detail::Flush((m * hp2 - s3) * gammaB);
            s3 = s3 + 2.0 * d3;
            results[i] = z / K;
        }
    }
    return down.Downsample3(results[0], results[1], results[2]);
}

inline double FormantBank::Process(double x, double c, double r) KV_REALTIME
{
    SetVowel(9.0 * (c - 20.0) / 19980.0, std::clamp(r, 0.0, 1.0));
    for (int i = 0; i < bank.GetSectionCount(); ++i) {
        SvfBandBank::Section& s = bank.GetSection(i);
        const double hp = (x - s.gPlusK * s.s1 - s.s2) * s.h;
        const double band = s.g * hp + s.s1;
        const double low = s.g * band + s.s2;
        s.s1 = s.s1 + s.g2 * hp;
        s.s2 = s.s2 + s.g2 * band;
        x = band + low;
    }
    return x;
}

} // namespace DSP::Filter
