#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>

namespace DSP::Delay {

// The gains of a steady stereo digital block: each line's own and cross feedback.
struct SteadyGains {
    float ownA, crossA, ownB, crossB;
};

// Its mix: the dry gain, each line's wet gain and pans.
struct SteadyMix {
    float dry, gainA, gainB, toLeftA, toLeftB, toRightA, toRightB;
};

// Where its passes read and write, none overlapping another: the lines' outputs x and y,
// count + 1 feedback slots a line (the first holding the feedback of the block before), the
// lines' input slots, the hold loop's and the two channels, in place.
struct SteadySpans {
    const float* x;
    const float* y;
    float* feedA;
    float* feedB;
    float* lineA;
    float* lineB;
    float* holdA;
    float* holdB;
    float* left;
    float* right;
};

// Both passes of a steady block: each frame's feedback into the slot after its own, then the
// lines' inputs (each channel's input and the feedback of the frame before), the hold loop's
// copy of the wet signal and the mix, each product as the full path takes it. The last
// frame's feedback stays in slot count. Processing thread; real-time safe.
using SteadyPasses = void (*)(uint32_t count, const SteadySpans& spans, SteadyGains gains, SteadyMix mix);

// The plain passes, and the widest this processor runs (the same samples, bit for bit: no
// fused multiply-add). Any thread.
SteadyPasses PlainSteadyPasses();
SteadyPasses BestSteadyPasses();

} // namespace DSP::Delay
