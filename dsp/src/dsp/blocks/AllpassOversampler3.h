#pragma once

#include "kvbase/util/RealTime.h"

namespace DSP {

// Three-times interpolation and decimation through one low-pass made of two parallel chains
// of second-order allpass sections (chain 0 with a first-order allpass after it); the output
// is the mean of the chains. Seventeen doubles of state. One thread at a time; real-time safe.
class AllpassOversampler3 {
public:
    AllpassOversampler3() { Clear(); }

    void Clear() KV_REALTIME;

    // The filter run on x, then on two zeros (no gain for the inserted zeros).
    void Upsample3(double x, double* output) KV_REALTIME;
    // The filter run on the three samples in order; answers the output that followed x0.
    double Downsample3(double x0, double x1, double x2) KV_REALTIME;

private:
    // Three steps of the filter on x0, x1, x2; the outputs that followed each.
    void Run3(double x0, double x1, double x2, double* output) KV_REALTIME;

    // Per section's input, then the last section's output: {last, before last}, each
    // for both chains side by side; then the first-order allpass's last output.
    double history_[4][2][2];
    double allpass_;
};

// The closed-form root the ladder's non-linear stage solves per sample, with
// c = 1.846248627 - 2a; odd in b.
double SolveStageQuadratic(double a, double b) KV_REALTIME;

} // namespace DSP
