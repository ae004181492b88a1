// Real FFTs over FFTW3 in single precision.
#include "platform/fft/PlannerLock.h"
#include "platform/fft/RealFft.h"

#include <fftw3.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

namespace Platform::FFT {

namespace Detail {

std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace Detail

namespace {

// Measuring pays off for the block sizes of the processing path; above this it
// would hold the planner for seconds.
constexpr int kMaxMeasuredOrder = 16;

// FFTW's SIMD alignment (16 bytes with SSE/AVX, more with wider units), found once
// from FFTW itself so the per-call check is a mask and no library call.
uintptr_t AlignmentMask()
{
    for (uintptr_t alignment = 16; alignment < 1024; alignment *= 2)
        if (fftwf_alignment_of(reinterpret_cast<float*>(alignment * 3)) == 0)
            return alignment - 1;
    return 1023;
}

void ScaledCopy(int n, const float* __restrict source, float* __restrict destination, float scale)
{
    for (int i = 0; i < n; ++i)
        destination[i] = source[i] * scale;
}

void ScaleInPlace(int n, float* data, float scale)
{
    for (int i = 0; i < n; ++i)
        data[i] *= scale;
}

} // namespace

struct RealPlan {
    uintptr_t alignmentMask = 15;
    int points = 0;
    int workBytes = 0;
    float scale = 1.0f;
    // Aligned plans need SIMD-aligned arrays (see AlignmentMask); the unaligned ones take any.
    fftwf_plan forwardAligned = nullptr;
    fftwf_plan forwardUnaligned = nullptr;
    // The inverse runs from a scaled copy in the work buffer, which it may overwrite.
    fftwf_plan inverseAligned = nullptr;
    fftwf_plan inverseUnaligned = nullptr;
    // Without a work buffer: a slower plan that keeps its input.
    fftwf_plan inversePreserving = nullptr;
};

namespace {

bool IsSimdAligned(const RealPlan* plan, const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & plan->alignmentMask) == 0;
}

void DestroyPlansLocked(RealPlan* plan)
{
    for (fftwf_plan* p : {&plan->forwardAligned, &plan->forwardUnaligned, &plan->inverseAligned,
                          &plan->inverseUnaligned, &plan->inversePreserving}) {
        if (*p)
            fftwf_destroy_plan(*p);
        *p = nullptr;
    }
}

} // namespace

RealPlan* CreateRealPlan(int order)
{
    if (order < 0 || order > kMaxRealOrder)
        return nullptr;
    const int n = 1 << order;
    auto* plan = new (std::nothrow) RealPlan;
    if (!plan)
        return nullptr;
    static const uintptr_t mask = AlignmentMask();
    plan->alignmentMask = mask;
    plan->points = n;
    plan->scale = 1.0f / float(n);
    // N + 2 floats for the inverse's copy, rounded up to whole cache lines.
    plan->workBytes = int(((int64_t(n) + 2) * int64_t(sizeof(float)) + 63) / 64 * 64);

    // Planning arrays: measuring writes into them; execution uses the caller's arrays.
    float* time = fftwf_alloc_real(size_t(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(size_t(n) / 2 + 1);
    bool ok = time && spectrum;
    if (ok) {
        const unsigned rigour = order <= kMaxMeasuredOrder ? FFTW_MEASURE : FFTW_ESTIMATE;
        std::lock_guard<std::mutex> guard(Detail::PlannerLock());
        plan->forwardAligned = fftwf_plan_dft_r2c_1d(n, time, spectrum, rigour);
        plan->forwardUnaligned = fftwf_plan_dft_r2c_1d(n, time, spectrum, FFTW_ESTIMATE | FFTW_UNALIGNED);
        plan->inverseAligned = fftwf_plan_dft_c2r_1d(n, spectrum, time, rigour | FFTW_DESTROY_INPUT);
        plan->inverseUnaligned =
            fftwf_plan_dft_c2r_1d(n, spectrum, time, FFTW_ESTIMATE | FFTW_UNALIGNED | FFTW_DESTROY_INPUT);
        plan->inversePreserving =
            fftwf_plan_dft_c2r_1d(n, spectrum, time, FFTW_ESTIMATE | FFTW_UNALIGNED | FFTW_PRESERVE_INPUT);
        ok = plan->forwardAligned && plan->forwardUnaligned && plan->inverseAligned && plan->inverseUnaligned &&
             plan->inversePreserving;
        if (!ok)
            DestroyPlansLocked(plan);
    }
    fftwf_free(time);
    fftwf_free(spectrum);
    if (!ok) {
        delete plan;
        return nullptr;
    }
    return plan;
}

void DestroyRealPlan(RealPlan* plan)
{
    if (!plan)
        return;
    {
        std::lock_guard<std::mutex> guard(Detail::PlannerLock());
        DestroyPlansLocked(plan);
    }
    delete plan;
}

int RealPlanPoints(const RealPlan* plan)
{
    return plan ? plan->points : 0;
}

int RealPlanWorkBytes(const RealPlan* plan)
{
    return plan ? plan->workBytes : 0;
}

void RealForward(const RealPlan* plan, const float* time, float* spectrum, void* work)
{
    if (!plan || !time || !spectrum)
        return;
    const float* source = time;
    if (time == spectrum) {
        // FFTW's out-of-place plans must not run in place: go through the work buffer.
        if (!work)
            return;
        std::memcpy(work, time, size_t(plan->points) * sizeof(float));
        source = static_cast<const float*>(work);
    }
    auto* out = reinterpret_cast<fftwf_complex*>(spectrum);
    auto* in = const_cast<float*>(source); // r2c out of place leaves its input alone
    if (IsSimdAligned(plan, in) && IsSimdAligned(plan, out))
        fftwf_execute_dft_r2c(plan->forwardAligned, in, out);
    else
        fftwf_execute_dft_r2c(plan->forwardUnaligned, in, out);
}

void RealInverse(const RealPlan* plan, const float* spectrum, float* time, void* work)
{
    if (!plan || !spectrum || !time)
        return;
    if (!work) {
        fftwf_execute_dft_c2r(plan->inversePreserving,
                              reinterpret_cast<fftwf_complex*>(const_cast<float*>(spectrum)), time);
        ScaleInPlace(plan->points, time, plan->scale);
        return;
    }
    // c2r overwrites its input: scaling into the work copy keeps the caller's spectrum
    // and costs no more than scaling the output afterwards.
    auto* copy = static_cast<float*>(work);
    ScaledCopy(plan->points + 2, spectrum, copy, plan->scale);
    auto* in = reinterpret_cast<fftwf_complex*>(copy);
    if (IsSimdAligned(plan, copy) && IsSimdAligned(plan, time))
        fftwf_execute_dft_c2r(plan->inverseAligned, in, time);
    else
        fftwf_execute_dft_c2r(plan->inverseUnaligned, in, time);
}

} // namespace Platform::FFT
