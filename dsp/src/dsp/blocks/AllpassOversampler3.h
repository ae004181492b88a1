#pragma once

#include "dsp/blocks/DoublePair.h"
#include "kvbase/util/threads/RealTime.h"

namespace DSP {

namespace AllpassOversampler3Coefficients {

// (d, e) of the three sections of each chain, then the first-order allpass's k.
inline constexpr double kSections[2][3][2] = {
    {{0.9877752038938022, -1.1334391601610894},
     {0.9089162428286535, -1.1654980807593638},
     {0.7047852678042194, -1.3009800020173636}},
    {{0.9577041879026442, -1.1391486516530924},
     {0.8266737677034883, -1.2186599978339445},
     {0.5736945491176314, -1.390570081043972}},
};
inline constexpr double kFirstOrder = 0.7161406191190318;

// Each section's coefficients for both chains side by side.
struct SectionPair {
    DoublePair d, e;
};

constexpr SectionPair MakeSectionPair(int s)
{
    return {DoublePair {kSections[0][s][0], kSections[1][s][0]}, DoublePair {kSections[0][s][1], kSections[1][s][1]}};
}

inline constexpr SectionPair kSectionPairs[3] = {MakeSectionPair(0), MakeSectionPair(1), MakeSectionPair(2)};

} // namespace AllpassOversampler3Coefficients

// Three-times interpolation and decimation through one low-pass made of two parallel chains
// of second-order allpass sections (chain 0 with a first-order allpass after it); the output
// is the mean of the chains. Seventeen doubles of state. One thread at a time; real-time safe.
// The plain path is inline, as the callers run it for every sample; the fused one is a call
// into the one file built for AVX2, its state passing through memory between calls.
class AllpassOversampler3 {
public:
    // Plain runs on any x86-64; Fused takes each step's products as fused multiply-adds
    // (AVX2 and FMA), which agree with the plain ones to rounding and shorten the recursions.
    enum class Path { Plain, Fused };

    AllpassOversampler3() { Clear(); }

    void Clear() KV_REALTIME;

    // The fused path when the processor has it.
    static Path FastestPath() KV_REALTIME
    {
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? Path::Fused : Path::Plain;
    }

    // The filter run on x, then on two zeros (no gain for the inserted zeros).
    void Upsample3(double x, double* output) KV_REALTIME { Upsample3(FastestPath(), x, output); }
    void Upsample3(Path path, double x, double* output) KV_REALTIME
    {
        if (path == Path::Fused)
            Run3Fused<true>(x, 0.0, 0.0, output);
        else
            Run3<true>(x, 0.0, 0.0, output);
    }
    // The filter run on the three samples in order; answers the output that followed x0.
    double Downsample3(double x0, double x1, double x2) KV_REALTIME { return Downsample3(FastestPath(), x0, x1, x2); }
    double Downsample3(Path path, double x0, double x1, double x2) KV_REALTIME
    {
        double output[3];
        if (path == Path::Fused)
            Run3Fused<false>(x0, x1, x2, output);
        else
            Run3<false>(x0, x1, x2, output);
        return output[0];
    }

private:
    // Three steps of the filter on x0, x1, x2; the outputs that followed each (the fused
    // path writes only the first when ZeroTail is false, as Downsample3 needs no more).
    template <bool ZeroTail> void Run3(double x0, double x1, double x2, double* output) KV_REALTIME;
    template <bool ZeroTail> void Run3Fused(double x0, double x1, double x2, double* output) KV_REALTIME;

    // Per section's input, then the last section's output: {last, before last}, each
    // for both chains side by side; then the first-order allpass's last output.
    double history_[4][2][2];
    double allpass_;
};

template <bool ZeroTail>
inline void AllpassOversampler3::Run3(double x0, double x1, double x2, double* output) KV_REALTIME
{
    using namespace AllpassOversampler3Coefficients;
    // Section by section, three steps each, y = d (u - y2) + e (u1 - y1) + u2: two products
    // a step; with the two zeros of a way up the first section's products of them drop out.
    DoublePair u0 = {x0, x0}, u1 = {x1, x1}, u2 = {x2, x2};
    DoublePair p = LoadPair(history_[0][0]), q = LoadPair(history_[0][1]);
    for (int s = 0; s < 3; ++s) {
        const SectionPair& c = kSectionPairs[s];
        const DoublePair a = p, b = q;
        p = LoadPair(history_[s + 1][0]);
        q = LoadPair(history_[s + 1][1]);
        DoublePair y0, y1, y2;
        if (ZeroTail && s == 0) {
            y0 = (c.d * (u0 - q) + b) + c.e * (a - p);
            y1 = (a - c.d * p) + c.e * (u0 - y0);
            y2 = (u0 - c.d * y0) - c.e * y1;
        } else {
            y0 = (c.d * (u0 - q) + b) + c.e * (a - p);
            y1 = (c.d * (u1 - p) + a) + c.e * (u0 - y0);
            y2 = (c.d * (u2 - y0) + u0) + c.e * (u1 - y1);
        }
        StorePair(history_[s][0], u2);
        StorePair(history_[s][1], u1);
        u0 = y0;
        u1 = y1;
        u2 = y2;
    }
    // The first-order allpass on chain 0, a = r1 + k (a1 - r).
    const double k = kFirstOrder;
    const double a0 = p[0] + k * (allpass_ - u0[0]);
    const double a1 = u0[0] + k * (a0 - u1[0]);
    const double a2 = u1[0] + k * (a1 - u2[0]);
    allpass_ = a2;
    StorePair(history_[3][0], u2);
    StorePair(history_[3][1], u1);
    output[0] = (u0[1] + a0) * 0.5;
    output[1] = (u1[1] + a1) * 0.5;
    output[2] = (u2[1] + a2) * 0.5;
}

// The closed-form root the ladder's non-linear stage solves per sample, with
// c = 1.846248627 - 2a; odd in b.
double SolveStageQuadratic(double a, double b) KV_REALTIME;

} // namespace DSP
