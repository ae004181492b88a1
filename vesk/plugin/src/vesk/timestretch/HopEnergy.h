#pragma once

namespace DSP {

// The energy of a hop's second difference, d = x[i] - 2 x[i - 1] + x[i - 2] in double,
// each square added to energy in sample order; before and last are the two samples ahead
// of the hop, and become the hop's last two. The differences and squares go four at a
// time where the processor has AVX2 (the same operations, no fused steps), the sum one by
// one as ever, so the result is the same to the bit. Real-time safe.
double AddSecondDifferenceEnergy(const float* x, int n, float& before, float& last, double energy);

} // namespace DSP
