#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>

namespace DSP::Shared::NonHLVMaximizer {

// The soft limiter's curve, ratio^(-0.95), over a block of ratios: each ratio a positive
// normal float (SoftCurveTakes), each gain within one float ulp of std::pow. Every kernel
// gives the same bits for a ratio, wherever it stands in the block and however long the
// block is. Real-time safe, any thread.
using SoftCurveKernel = void (*)(const float* ratios, float* gains, uint32_t count);

// Whether the kernels take the ratio: a positive normal float.
bool SoftCurveTakes(float ratio);
// The kernel for any x86-64 processor: two ratios at a time in double lanes.
SoftCurveKernel PlainSoftCurve();
// Four ratios at a time in AVX2 double lanes; nullptr on a processor without AVX2.
SoftCurveKernel WideSoftCurve();
// The widest of the two this processor runs.
SoftCurveKernel BestSoftCurve();

} // namespace DSP::Shared::NonHLVMaximizer
