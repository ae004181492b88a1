#pragma once

// Windows of the filterbank and the spectral analysis, sampled at the centres of n
// equal cells (i + 0.5), so that they tile without a shared end point. They write
// (not multiply) the values. Any thread; real-time safe.
namespace DSP {

// 0.42 - 0.5 cos(2 pi (i + 0.5) / n) + 0.08 cos(4 pi (i + 0.5) / n)
void MakeBlackmanWindow(float* values, int n);
// 0.5 - 0.5 cos(2 pi (i + 0.5) / n)
void MakeHannWindow(float* values, int n);
// Kaiser-Bessel-derived window of even length n with shape alpha (beta = alpha pi):
// power-complementary, values[i]^2 + values[i + n / 2]^2 = 1. Computed in double.
void MakeKBDWindow(double* values, int n, double alpha);

} // namespace DSP
