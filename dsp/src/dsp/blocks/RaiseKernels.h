#pragma once

namespace IPP {

// The raising filter (down 1) in single precision, consecutive iterations side by side
// in vector lanes: output q of iteration it is the sum over k of taps[k x up + q] x
// x[it - k], added for k = 0, 1, ... in turn in every lane, with the same operation in
// runs of every width. A run of lanes that the call does not fill is computed whole
// into scratch (x must be readable kRaiseReadAhead past the last iteration), or, for a
// multiple of four phases with AVX2, its iterations' phases go side by side in the lanes
// with the same operation; so an output's value never depends on where a call split
// the input. Real-time safe.
using RaiseKernel = void (*)(const float* taps, const float* x, int delays, float* output, int iterations);

// The fastest kernel this processor runs for up phases; nullptr when none serves it.
RaiseKernel BestRaiseKernel(int up);

// Inputs a kernel may read past the last iteration.
constexpr int kRaiseReadAhead = 16;

} // namespace IPP
