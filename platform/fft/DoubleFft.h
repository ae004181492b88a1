#pragma once

#include <complex>
#include <vector>

// Double-precision transforms for filter design: planned, run and freed in one call,
// so they belong to configuration, never to the audio thread. Forward transforms are
// unscaled; inverse transforms divide by the size. Any thread but the audio thread;
// not real-time safe (plans under the process-wide planner lock and allocates).
namespace Platform::FFT {

// n complex points (n > 0).
std::vector<std::complex<double>> ComplexForward(const std::vector<std::complex<double>>& x);
std::vector<std::complex<double>> ComplexInverse(const std::vector<std::complex<double>>& x);
// n real points to n / 2 + 1 bins, and back (n even, n > 0).
std::vector<std::complex<double>> RealForwardDouble(const std::vector<double>& x);
std::vector<double> RealInverseDouble(const std::vector<std::complex<double>>& bins, int n);

} // namespace Platform::FFT
