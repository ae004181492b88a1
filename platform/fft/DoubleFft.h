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

// A reusable double-precision real transform of 2^order points, for analysis that
// computes in double (the display's spectra). Estimated, not measured: planning is
// quick and the plan is the set-up's own. Same spectrum layout as the float plans:
// N / 2 + 1 complex bins (N + 2 doubles), DC first; forward unscaled, inverse / N.
struct RealDoublePlan;

// Null for orders outside 1 .. 27 or when memory runs out. Plans under the
// process-wide planner lock. Any thread but the audio thread.
RealDoublePlan* CreateRealDoublePlan(int order);
// Null is ignored. Takes the planner lock.
void DestroyRealDoublePlan(RealDoublePlan* plan);
// 0 for null.
int RealDoublePlanPoints(const RealDoublePlan* plan);
// Bytes of work buffer the transforms need (0 for null).
int RealDoublePlanWorkBytes(const RealDoublePlan* plan);
// time: N doubles, spectrum: N + 2 doubles; they may be the same array. work:
// RealDoublePlanWorkBytes bytes, one call at a time; nothing happens without one.
// Neither transform changes its input. Allocates nothing.
void RealDoubleForward(const RealDoublePlan* plan, const double* time, double* spectrum, void* work);
void RealDoubleInverse(const RealDoublePlan* plan, const double* spectrum, double* time, void* work);

} // namespace Platform::FFT
