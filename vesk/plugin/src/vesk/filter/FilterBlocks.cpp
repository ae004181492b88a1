#include "vesk/filter/FilterBlocks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP::Filter {

namespace {

constexpr double kPi = std::numbers::pi;

double Flush(double v) { return v > -1e-240 && v < 1e-240 ? 0.0 : v; }

double Saturate(double y)
{
    const double a = std::fabs(y), y2 = y * y;
    const double v = (0.128211151000869 * a + 0.267988150999372 * y2 + 0.0058296447895420656 * a * y2) /
                     (0.1313987245066528 + 0.23673796941147884 * a + 0.08695246536324763 * y2);
    return y < 0.0 ? -v : v;
}

// Vowel table: F1-F3 in Hz, then their bandwidths, columns 0 .. 9.
constexpr double kFormants[3][10] = {
    {310, 400, 530, 700, 600, 540, 350, 470, 660, 550},
    {2020, 1800, 1680, 1220, 990, 1100, 1250, 1270, 1200, 960},
    {2960, 2570, 2500, 2600, 2570, 2300, 2200, 1540, 2550, 2400},
};
constexpr double kBandwidths[3][10] = {
    {45, 50, 60, 130, 90, 80, 65, 100, 100, 80},
    {200, 100, 90, 70, 100, 70, 110, 60, 70, 50},
    {400, 140, 200, 160, 80, 70, 140, 110, 200, 130},
};
// The seven fixed sections of "Formant Bright".
constexpr double kBrightFrequencies[7] = {3500, 4500, 5500, 6500, 7500, 8500, 9500};
constexpr double kBrightBandwidths[7] = {175, 281, 458, 722, 1250, 2125, 4750};

} // namespace

double TwoPoleLowpass::Process(double x, double c, double r) KV_REALTIME
{
    const float a = float(std::clamp(c * 6.329999923706055 / rate, 0.0, 0.5));
    const float k = float(1.0 - 0.99 * r);
    const double v = (x - s1 - double(k) * s2) * double(a) + s2;
    s2 = v;
    const double y = double(a) * v + s1;
    s1 = y;
    return y;
}

double FourPoleLadder::Process(double x, double c, double resonance) KV_REALTIME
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

double ChamberlinFilter::Process(double x, double c, double r) KV_REALTIME
{
    f = std::clamp(2.0 * std::sin(kPi * std::clamp(c / rate, 0.0, 0.5)), 0.0, 1.55);
    q = 0.49 - 0.41 * r;
    inverseQ = 1.0 / q;
    low = low + f * band;
    const double high = q * x - low - q * band;
    band = band + f * high;
    return output == Bandpass ? band * inverseQ : high * inverseQ;
}

double SaturatingSvf::Process(double x, double c, double r) KV_REALTIME
{
    f = 2.0 * std::sin(kPi * std::min(0.5 * std::clamp(c / rate, 0.0, 0.5), 0.25));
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

OversampledLadder::OversampledLadder(double sampleRate) : g0(kPi / (3.0 * sampleRate)) {}

void OversampledLadder::Reset()
{
    std::fill(std::begin(s), std::end(s), 0.0);
    up.Clear();
    down.Clear();
}

double OversampledLadder::Process(double x, double c, double r, int family) KV_REALTIME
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
            const double w = Flush((in - s[stage]) * G);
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

OversampledPair::OversampledPair(double sampleRate, Output o)
    : output(o), rate3(3.0 * sampleRate), inverseRate3(1.0 / (3.0 * sampleRate))
{
}

void OversampledPair::Reset()
{
    s1 = s2 = s3 = 0.0;
    up.Clear();
    down.Clear();
}

double OversampledPair::Process(double x, double c, double r) KV_REALTIME
{
    const double w = kPi * c * inverseRate3;
    const double w2 = w * w / 3.0;
    const double G = (1.4721945860092918 * w + 0.0005960354589593098 - w2) / (1.4906468500655752 - 0.42499703481269413 * w - w2);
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
            const double d1 = Flush((u[i] - s1) * gammaA);
            const double lp1 = s1 + d1;
            s1 = lp1 + d1;
            const double z = Saturate((t * s2 + lp1 + n * s3) * h);
            const double d2 = Flush((z - s2) * gammaB);
            const double lp2 = s2 + d2;
            s2 = lp2 + d2;
            const double d3 = Flush((K * lp2 - s3) * gammaA);
            s3 = s3 + 2.0 * d3;
            results[i] = lp2;
        }
    } else {
        const double h = 1.0 / (1.0 + (alphaA - 1.0) * alphaB * K * m);
        const double beta = m * alphaB;
        for (int i = 0; i < 3; ++i) {
            const double d1 = Flush((u[i] - s1) * gammaB);
            const double lp1 = s1 + d1;
            s1 = lp1 + d1;
            const double hp1 = u[i] - lp1;
            const double z = K * Saturate((hp1 - beta * s2 + s3) * h);
            const double d2 = Flush((z - s2) * gammaA);
            const double lp2 = s2 + d2;
            s2 = lp2 + d2;
            const double hp2 = z - lp2;
            const double d3 = Flush((m * hp2 - s3) * gammaB);
            s3 = s3 + 2.0 * d3;
            results[i] = z / K;
        }
    }
    return down.Downsample3(results[0], results[1], results[2]);
}

FormantBank::FormantBank(double sampleRate, int sections) : bank(sampleRate, sections)
{
    for (int i = 0; i < 7 && 3 + i < sections; ++i)
        bank.SetBand(3 + i, kBrightFrequencies[i], kBrightBandwidths[i]);
    SetVowel(0.0, 0.0);
}

void FormantBank::Reset()
{
    for (int i = 0; i < bank.GetSectionCount(); ++i)
        bank.GetSection(i).s1 = bank.GetSection(i).s2 = 0.0;
}

void FormantBank::SetVowel(double position, double res) KV_REALTIME
{
    vowel = std::clamp(position, 0.0, 9.0);
    resonance = std::clamp(res, 0.0, 1.0);
    const int i = int(vowel);
    const int next = std::min(i + 1, 9);
    const double phi = vowel - i;
    const double widen = (1.0 - resonance) * (1.0 - resonance) + 1.0;
    for (int n = 0; n < 3; ++n) {
        const double f = kFormants[n][i] + (kFormants[n][next] - kFormants[n][i]) * phi;
        const double bw = (kBandwidths[n][i] + (kBandwidths[n][next] - kBandwidths[n][i]) * phi) * widen;
        bank.SetBand(n, f, bw);
    }
}

double FormantBank::Process(double x, double c, double r) KV_REALTIME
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
