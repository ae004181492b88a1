// Real FFTs over FFTW3 in single precision.
//
// Renders must repeat bit for bit, in one process and between processes, so every
// transform of one size runs the same FFTW plan whatever arrays it is given:
// - each size is planned once per process and shared by every user (FFTW executes one
//   plan from several threads at once);
// - the plans run on SIMD-aligned arrays only: unaligned ones go through the work
//   buffer, since FFTW picks other codelets for them, which round differently;
// - plans for the measured sizes come from wisdom every process shares (Wisdom.h): the
//   first process to need it measures them all, before it makes any plan, writes the
//   wisdom and imports it back; the others import it, so all of them plan from the same
//   text and make the same plans. Without wisdom to share, every size is estimated, which
//   is slower but deterministic as well.
#include "platform/fft/PlannerLock.h"
#include "platform/fft/RealFft.h"
#include "platform/fft/Wisdom.h"

#include <fftw3.h>

#include <cstdint>
#include <cstring>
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

// Measured plans run 1.1x to 1.6x faster than estimated ones on the block sizes of the
// processing path; above this, measuring would hold the planner for seconds.
constexpr int kMaxMeasuredOrder = 16;

constexpr int RoundToLine(int64_t bytes)
{
    return int((bytes + 63) / 64 * 64);
}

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

// FFTW's own arrays of 2^order points to plan on (measuring writes into them).
struct PlanningArrays {
    explicit PlanningArrays(int n) : time(fftwf_alloc_real(size_t(n))), spectrum(fftwf_alloc_complex(size_t(n) / 2 + 1))
    {
    }
    ~PlanningArrays()
    {
        fftwf_free(time);
        fftwf_free(spectrum);
    }
    PlanningArrays(const PlanningArrays&) = delete;
    PlanningArrays& operator=(const PlanningArrays&) = delete;
    bool Valid() const { return time && spectrum; }

    float* time;
    fftwf_complex* spectrum;
};

fftwf_plan PlanForward(int n, const PlanningArrays& a, unsigned rigour)
{
    return fftwf_plan_dft_r2c_1d(n, a.time, a.spectrum, rigour);
}

fftwf_plan PlanInverse(int n, const PlanningArrays& a, unsigned rigour)
{
    return fftwf_plan_dft_c2r_1d(n, a.spectrum, a.time, rigour | FFTW_DESTROY_INPUT);
}

} // namespace

struct RealPlan {
    uintptr_t alignmentMask = 15;
    int order = 0;
    int points = 0;
    int workBytes = 0;
    // Where the second half of the work buffer starts, after room for N + 2 floats.
    int workHalf = 0;
    float scale = 1.0f;
    // Users of this shared plan; under the planner lock.
    int users = 0;
    // For SIMD-aligned arrays, which every call with a work buffer runs on.
    fftwf_plan forward = nullptr;
    // The inverse runs from a scaled copy in the work buffer, which it may overwrite.
    fftwf_plan inverse = nullptr;
    // Without a work buffer: plans for any arrays, the inverse one keeping its input.
    fftwf_plan forwardUnaligned = nullptr;
    fftwf_plan inversePreserving = nullptr;
};

namespace {

// The process's plans by order, and how the measured orders are planned; under the
// planner lock.
struct Planner {
    bool started = false;
    unsigned measuredRigour = FFTW_ESTIMATE;
    RealPlan* plans[kMaxRealOrder + 1] = {};
};

Planner& ThePlanner()
{
    static Planner planner;
    return planner;
}

// Plans both directions of every measured order; false when one of them could not be made.
bool PlanMeasuredOrders(unsigned rigour)
{
    PlanningArrays a(1 << kMaxMeasuredOrder);
    if (!a.Valid())
        return false;
    bool all = true;
    for (int order = 0; order <= kMaxMeasuredOrder; ++order) {
        const int n = 1 << order;
        for (fftwf_plan p : {PlanForward(n, a, rigour), PlanInverse(n, a, rigour)}) {
            if (p)
                fftwf_destroy_plan(p);
            else
                all = false;
        }
    }
    return all;
}

bool WisdomCoversMeasuredOrders()
{
    return PlanMeasuredOrders(FFTW_MEASURE | FFTW_WISDOM_ONLY);
}

void MeasureOrders()
{
    PlanMeasuredOrders(FFTW_MEASURE);
}

// Before the process's first plan, so that every plan is made with the same wisdom.
void StartLocked(Planner& planner)
{
    if (planner.started)
        return;
    planner.started = true;
    // With complete wisdom the measured orders are rebuilt from it; nothing is measured.
    // Out of memory on the way, every order is estimated (callers get null, not a throw).
    try {
        if (Detail::LoadOrMeasureWisdom(Detail::WisdomPath(), WisdomCoversMeasuredOrders, MeasureOrders))
            planner.measuredRigour = FFTW_MEASURE | FFTW_WISDOM_ONLY;
    } catch (const std::bad_alloc&) {
        fftwf_forget_wisdom();
    }
}

void DestroyPlansLocked(RealPlan* plan)
{
    for (fftwf_plan* p : {&plan->forward, &plan->inverse, &plan->forwardUnaligned, &plan->inversePreserving}) {
        if (*p)
            fftwf_destroy_plan(*p);
        *p = nullptr;
    }
}

RealPlan* BuildLocked(const Planner& planner, int order)
{
    const int n = 1 << order;
    auto* plan = new (std::nothrow) RealPlan;
    if (!plan)
        return nullptr;
    static const uintptr_t mask = AlignmentMask();
    plan->alignmentMask = mask;
    plan->order = order;
    plan->points = n;
    plan->scale = 1.0f / float(n);
    // Two aligned arrays of N + 2 floats, and room to align the buffer's start.
    plan->workHalf = RoundToLine((int64_t(n) + 2) * int64_t(sizeof(float)));
    plan->workBytes = 2 * plan->workHalf + int(mask) + 1;

    PlanningArrays a(n);
    bool ok = a.Valid();
    if (ok) {
        const unsigned rigour = order <= kMaxMeasuredOrder ? planner.measuredRigour : FFTW_ESTIMATE;
        plan->forward = PlanForward(n, a, rigour);
        plan->inverse = PlanInverse(n, a, rigour);
        if (!plan->forward || !plan->inverse) {
            // Wisdom that does not cover the order after all: estimate rather than measure.
            DestroyPlansLocked(plan);
            plan->forward = PlanForward(n, a, FFTW_ESTIMATE);
            plan->inverse = PlanInverse(n, a, FFTW_ESTIMATE);
        }
        plan->forwardUnaligned = fftwf_plan_dft_r2c_1d(n, a.time, a.spectrum, FFTW_ESTIMATE | FFTW_UNALIGNED);
        plan->inversePreserving = fftwf_plan_dft_c2r_1d(n, a.spectrum, a.time,
                                                        FFTW_ESTIMATE | FFTW_UNALIGNED | FFTW_PRESERVE_INPUT);
        ok = plan->forward && plan->inverse && plan->forwardUnaligned && plan->inversePreserving;
        if (!ok)
            DestroyPlansLocked(plan);
    }
    if (!ok) {
        delete plan;
        return nullptr;
    }
    return plan;
}

bool IsSimdAligned(const RealPlan* plan, const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & plan->alignmentMask) == 0;
}

// The work buffer's two arrays, each SIMD-aligned.
float* WorkFirst(const RealPlan* plan, void* work)
{
    const auto at = reinterpret_cast<uintptr_t>(work);
    return reinterpret_cast<float*>((at + plan->alignmentMask) & ~plan->alignmentMask);
}

float* WorkSecond(const RealPlan* plan, void* work)
{
    return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(WorkFirst(plan, work)) + plan->workHalf);
}

} // namespace

RealPlan* CreateRealPlan(int order)
{
    if (order < 0 || order > kMaxRealOrder)
        return nullptr;
    std::lock_guard<std::mutex> guard(Detail::PlannerLock());
    Planner& planner = ThePlanner();
    StartLocked(planner);
    RealPlan*& slot = planner.plans[order];
    if (!slot)
        slot = BuildLocked(planner, order);
    if (slot)
        ++slot->users;
    return slot;
}

bool MeasuredPlans()
{
    std::lock_guard<std::mutex> guard(Detail::PlannerLock());
    Planner& planner = ThePlanner();
    StartLocked(planner);
    return planner.measuredRigour != FFTW_ESTIMATE;
}

void DestroyRealPlan(RealPlan* plan)
{
    if (!plan)
        return;
    std::lock_guard<std::mutex> guard(Detail::PlannerLock());
    // The measured orders are small and stay for the process; the large ones go with
    // their last user.
    if (--plan->users > 0 || plan->order <= kMaxMeasuredOrder)
        return;
    ThePlanner().plans[plan->order] = nullptr;
    DestroyPlansLocked(plan);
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
    if (!work) {
        // FFTW's out-of-place plans must not run in place.
        if (time == spectrum)
            return;
        auto* in = const_cast<float*>(time); // r2c out of place leaves its input alone
        auto* out = reinterpret_cast<fftwf_complex*>(spectrum);
        if (IsSimdAligned(plan, in) && IsSimdAligned(plan, out))
            fftwf_execute_dft_r2c(plan->forward, in, out);
        else
            fftwf_execute_dft_r2c(plan->forwardUnaligned, in, out);
        return;
    }
    auto* in = const_cast<float*>(time);
    if (time == spectrum || !IsSimdAligned(plan, time)) {
        in = WorkFirst(plan, work);
        std::memcpy(in, time, size_t(plan->points) * sizeof(float));
    }
    float* out = IsSimdAligned(plan, spectrum) ? spectrum : WorkSecond(plan, work);
    fftwf_execute_dft_r2c(plan->forward, in, reinterpret_cast<fftwf_complex*>(out));
    if (out != spectrum)
        std::memcpy(spectrum, out, (size_t(plan->points) + 2) * sizeof(float));
}

void RealInverse(const RealPlan* plan, const float* spectrum, float* time, void* work)
{
    if (!plan || !spectrum || !time)
        return;
    if (!work) {
        fftwf_execute_dft_c2r(plan->inversePreserving, reinterpret_cast<fftwf_complex*>(const_cast<float*>(spectrum)),
                              time);
        ScaleInPlace(plan->points, time, plan->scale);
        return;
    }
    // c2r overwrites its input: scaling into the work copy keeps the caller's spectrum
    // and costs no more than scaling the output afterwards.
    float* copy = WorkFirst(plan, work);
    ScaledCopy(plan->points + 2, spectrum, copy, plan->scale);
    float* out = IsSimdAligned(plan, time) ? time : WorkSecond(plan, work);
    fftwf_execute_dft_c2r(plan->inverse, reinterpret_cast<fftwf_complex*>(copy), out);
    if (out != time)
        std::memcpy(time, out, size_t(plan->points) * sizeof(float));
}

} // namespace Platform::FFT
