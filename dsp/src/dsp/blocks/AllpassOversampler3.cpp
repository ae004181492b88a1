#include "dsp/blocks/AllpassOversampler3.h"

#include <cmath>

namespace DSP {

namespace {

// (d, e) of the three sections of each chain.
constexpr double kSections[2][3][2] = {
    {{0.9877752038938022, -1.1334391601610894},
     {0.9089162428286535, -1.1654980807593638},
     {0.7047852678042194, -1.3009800020173636}},
    {{0.9577041879026442, -1.1391486516530924},
     {0.8266737677034883, -1.2186599978339445},
     {0.5736945491176314, -1.390570081043972}},
};
constexpr double kFirstOrder = 0.7161406191190318;

} // namespace

void AllpassOversampler3::Clear() KV_REALTIME
{
    for (auto& stage : history_)
        for (auto& chain : stage)
            chain[0] = chain[1] = 0.0;
    allpass_ = 0.0;
}

double AllpassOversampler3::Step(double x) KV_REALTIME
{
    double result[2];
    for (int chain = 0; chain < 2; ++chain) {
        double u = x;
        for (int s = 0; s < 3; ++s) {
            double* in = history_[s][chain];
            double* out = history_[s + 1][chain];
            const double d = kSections[chain][s][0], e = kSections[chain][s][1];
            const double y = d * u + e * in[0] + in[1] - e * out[0] - d * out[1];
            in[1] = in[0];
            in[0] = u;
            u = y;
        }
        result[chain] = u;
    }
    // The last section's outputs are shifted here, after the allpass read chain 0's previous one.
    const double previous = history_[3][0][0];
    allpass_ = previous - kFirstOrder * (result[0] - allpass_);
    for (int chain = 0; chain < 2; ++chain) {
        history_[3][chain][1] = history_[3][chain][0];
        history_[3][chain][0] = result[chain];
    }
    return (result[1] + allpass_) * 0.5;
}

void AllpassOversampler3::Upsample3(double x, double* output) KV_REALTIME
{
    output[0] = Step(x);
    output[1] = Step(0.0);
    output[2] = Step(0.0);
}

double AllpassOversampler3::Downsample3(double x0, double x1, double x2) KV_REALTIME
{
    const double y = Step(x0);
    Step(x1);
    Step(x2);
    return y;
}

double SolveStageQuadratic(double a, double b) KV_REALTIME
{
    const double c = 1.846248627 - 2.0 * a;
    if (b >= 0.0) {
        const double s = b - a + 1.0;
        return 2.0 * b / (std::sqrt(s * s - 2.0 * b * c) + s);
    }
    const double s = a + b - 1.0;
    return -2.0 * b / (s - std::sqrt(s * s + 2.0 * b * c));
}

} // namespace DSP
