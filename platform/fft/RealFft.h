#pragma once

namespace Platform::FFT {

// Real transforms of 2^order single-precision points.
//
// Spectrum layout: N / 2 + 1 complex bins, each a real and an imaginary float,
// DC first and Nyquist last (N + 2 floats); the imaginary parts of both ends are 0.
// The forward transform is unscaled, the inverse divides by N, so
// Inverse(Forward(x)) == x. Neither transform changes its input.
struct RealPlan;

// Largest order a plan can be made for.
constexpr int kMaxRealOrder = 27;

// The plan for 2^order points (orders 0 .. kMaxRealOrder); null for any other order
// or when memory runs out. Each order is planned once per process and shared by every
// caller, so a size always runs the same plan (renders repeat bit for bit). The first
// call of a process brings in the planner's wisdom (Wisdom.h), and measures the
// smaller orders when no process has yet, which takes seconds once. Planning is
// serialised under one process-wide lock. Any thread but the audio thread; not
// real-time safe.
RealPlan* CreateRealPlan(int order);

// Whether the smaller orders are planned from measured wisdom (else every plan is
// estimated); brings the wisdom in first when no plan was made yet. Takes the planner
// lock. Any thread but the audio thread.
bool MeasuredPlans();

// Gives up one CreateRealPlan (null is ignored); the plan is freed when nobody uses it
// any more, or kept for the process when its order is a small one. Takes the planner
// lock. Any thread but the audio thread; not real-time safe.
void DestroyRealPlan(RealPlan* plan);

// Point count N of the plan. Any thread; real-time safe.
int RealPlanPoints(const RealPlan* plan);

// Bytes of work buffer a transform of this plan may use (at least 2 (N + 2) floats:
// unaligned arrays are copied through it). Any thread; real-time safe.
int RealPlanWorkBytes(const RealPlan* plan);

// time: N floats; spectrum: N + 2 floats. work: RealPlanWorkBytes bytes or null.
// time and spectrum may be the same array when a work buffer is given (without one
// an in-place forward transform does nothing). With a work buffer the result does not
// depend on how the arrays are aligned. Any thread; real-time safe. Two calls at the
// same time must not share a work buffer.
void RealForward(const RealPlan* plan, const float* time, float* spectrum, void* work);

// spectrum: N + 2 floats; time: N floats; work as for RealForward. The spectrum is
// left as it was, also when no work buffer is given. Any thread; real-time safe.
void RealInverse(const RealPlan* plan, const float* spectrum, float* time, void* work);

} // namespace Platform::FFT
