#pragma once

#include <vector>

// The converter's prototype filter. Configuration only; not real-time safe.
namespace KvResampler::Design {

// Windowed sinc of n taps for k phases and ratio term r: step pi * bandwidth /
// max(k, r), centred at (n - 1) / 2 rounded down, Kaiser window of the attenuation.
std::vector<double> WindowedSinc(int n, int k, int r, double bandwidth, double attenuation);

// Reshapes the first n designed coefficients of h towards minimum phase (phaseFactor
// 0) or a blend (0 < phaseFactor < 1, which also lengthens h to a multiple of q).
void PhaseStep(std::vector<double>& h, int n, int k, int r, float bandwidth, float phaseFactor, int q);

} // namespace KvResampler::Design
