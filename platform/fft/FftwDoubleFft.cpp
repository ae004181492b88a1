// Double-precision FFTs over FFTW3 for filter design.
#include "platform/fft/DoubleFft.h"
#include "platform/fft/PlannerLock.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace Platform::FFT {

namespace {

// FFTW's own buffers, so the plan's alignment holds.
struct Buffer {
    explicit Buffer(std::size_t bytes) : data(fftw_malloc(bytes)) {}
    ~Buffer() { fftw_free(data); }
    // The destructor frees data, so a copied Buffer would free the same block twice.
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    void* data;
};

// Plans, executes and destroys in one go. FFTW's planner is not thread-safe, so creating and
// destroying the plan happen under the process-wide lock, while fftw_execute, which may run
// concurrently, stays outside it and does not hold up other planners. The first guard must end
// before the second is taken, since a std::mutex cannot be locked twice by one thread.
template <typename MakePlan> void RunOnce(MakePlan make)
{
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> hold(Detail::PlannerLock());
        plan = make();
    }
    fftw_execute(plan);
    std::lock_guard<std::mutex> hold(Detail::PlannerLock());
    fftw_destroy_plan(plan);
}

std::vector<std::complex<double>> Complex(const std::vector<std::complex<double>>& x, int sign)
{
    const int n = static_cast<int>(x.size());
    Buffer in(sizeof(fftw_complex) * x.size());
    Buffer out(sizeof(fftw_complex) * x.size());
    // The input can be filled before planning because FFTW_ESTIMATE leaves the arrays untouched; a
    // measuring plan would overwrite them.
    std::memcpy(in.data, x.data(), sizeof(fftw_complex) * x.size());
    RunOnce([&] {
        return fftw_plan_dft_1d(n, static_cast<fftw_complex*>(in.data), static_cast<fftw_complex*>(out.data), sign,
                                FFTW_ESTIMATE);
    });
    std::vector<std::complex<double>> result(x.size());
    std::memcpy(result.data(), out.data, sizeof(fftw_complex) * x.size());
    return result;
}

} // namespace

std::vector<std::complex<double>> ComplexForward(const std::vector<std::complex<double>>& x)
{
    return Complex(x, FFTW_FORWARD);
}

std::vector<std::complex<double>> ComplexInverse(const std::vector<std::complex<double>>& x)
{
    std::vector<std::complex<double>> result = Complex(x, FFTW_BACKWARD);
    // FFTW scales neither direction, so forward then backward returns each value multiplied by the
    // size; this takes that factor out.
    const double scale = 1.0 / static_cast<double>(x.size());
    for (auto& v : result)
        v *= scale;
    return result;
}

std::vector<std::complex<double>> RealForwardDouble(const std::vector<double>& x)
{
    const int n = static_cast<int>(x.size());
    // A real signal's upper bins are conjugates of the lower ones, so FFTW writes only the first
    // half: 8 points give 5 bins.
    const std::size_t bins = x.size() / 2 + 1;
    Buffer in(sizeof(double) * x.size());
    Buffer out(sizeof(fftw_complex) * bins);
    std::memcpy(in.data, x.data(), sizeof(double) * x.size());
    RunOnce([&] {
        return fftw_plan_dft_r2c_1d(n, static_cast<double*>(in.data), static_cast<fftw_complex*>(out.data),
                                    FFTW_ESTIMATE);
    });
    std::vector<std::complex<double>> result(bins);
    std::memcpy(result.data(), out.data, sizeof(fftw_complex) * bins);
    return result;
}

std::vector<double> RealInverseDouble(const std::vector<std::complex<double>>& bins, int n)
{
    const std::size_t count = static_cast<std::size_t>(n) / 2 + 1;
    Buffer in(sizeof(fftw_complex) * count);
    Buffer out(sizeof(double) * static_cast<std::size_t>(n));
    // Bins the caller leaves out count as zero and surplus ones are ignored: for n = 8, three
    // given bins leave the last two of the 5 at zero.
    std::memset(in.data, 0, sizeof(fftw_complex) * count);
    std::memcpy(in.data, bins.data(), sizeof(fftw_complex) * std::min(count, bins.size()));
    // The complex-to-real transform overwrites its input; it is our copy.
    RunOnce([&] {
        return fftw_plan_dft_c2r_1d(n, static_cast<fftw_complex*>(in.data), static_cast<double*>(out.data),
                                    FFTW_ESTIMATE);
    });
    std::vector<double> result(static_cast<std::size_t>(n));
    const double scale = 1.0 / n;
    const auto* values = static_cast<const double*>(out.data);
    for (int i = 0; i < n; ++i)
        result[i] = values[i] * scale;
    return result;
}

struct RealDoublePlan {
    int points = 0;
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
};

namespace {

// The work buffer holds N + 2 doubles of spectrum, then N of time, each on a
// 64-byte line so the plans made on FFTW's aligned arrays apply.
constexpr std::size_t kLine = 64;

// Rounded up to whole lines so that the samples placed behind the spectrum start aligned too: n =
// 8 needs 80 bytes and takes 128.
std::size_t SpectrumBytes(int n)
{
    return (sizeof(double) * (std::size_t(n) + 2) + kLine - 1) / kLine * kLine;
}

// Moves up to the next line boundary, skipping at most 63 bytes: address 100 becomes 128, and 128
// stays.
double* AlignedStart(void* work)
{
    const auto address = reinterpret_cast<std::uintptr_t>(work);
    return reinterpret_cast<double*>((address + kLine - 1) / kLine * kLine);
}

} // namespace

RealDoublePlan* CreateRealDoublePlan(int order)
{
    if (order < 1 || order > 27)
        return nullptr;
    const int n = 1 << order;
    auto* plan = new (std::nothrow) RealDoublePlan;
    if (!plan)
        return nullptr;
    plan->points = n;
    double* time = fftw_alloc_real(std::size_t(n));
    fftw_complex* spectrum = fftw_alloc_complex(std::size_t(n) / 2 + 1);
    // When either allocation fails both plans stay null, and the check below turns that into a
    // null result.
    if (time && spectrum) {
        std::lock_guard<std::mutex> hold(Detail::PlannerLock());
        plan->forward = fftw_plan_dft_r2c_1d(n, time, spectrum, FFTW_ESTIMATE);
        plan->inverse = fftw_plan_dft_c2r_1d(n, spectrum, time, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    // The plans outlive the arrays they were made on: each transform passes its own arrays, which
    // must match these in alignment and also be separate for input and output.
    fftw_free(time);
    fftw_free(spectrum);
    if (!plan->forward || !plan->inverse) {
        // Frees whichever plan was made. It takes the planner lock itself, so the guard above must
        // already be released.
        DestroyRealDoublePlan(plan);
        return nullptr;
    }
    return plan;
}

void DestroyRealDoublePlan(RealDoublePlan* plan)
{
    if (!plan)
        return;
    {
        std::lock_guard<std::mutex> hold(Detail::PlannerLock());
        if (plan->forward)
            fftw_destroy_plan(plan->forward);
        if (plan->inverse)
            fftw_destroy_plan(plan->inverse);
    }
    delete plan;
}

int RealDoublePlanPoints(const RealDoublePlan* plan)
{
    return plan ? plan->points : 0;
}

int RealDoublePlanWorkBytes(const RealDoublePlan* plan)
{
    if (!plan)
        return 0;
    // Spectrum, samples, and one spare line for aligning the start: 128 + 64 + 64 = 256 bytes for
    // 8 points.
    return int(SpectrumBytes(plan->points) + sizeof(double) * std::size_t(plan->points) + kLine);
}

void RealDoubleForward(const RealDoublePlan* plan, const double* time, double* spectrum, void* work)
{
    if (!plan || !work)
        return;
    const int n = plan->points;
    double* bins = AlignedStart(work);
    // The byte offset is turned into a count of doubles for the pointer step: 128 bytes is 16
    // doubles.
    double* samples = bins + SpectrumBytes(n) / sizeof(double);
    // The transform runs wholly inside the work buffer, so the caller's arrays may have any
    // alignment, and time is fully read before spectrum is written.
    std::memcpy(samples, time, sizeof(double) * std::size_t(n));
    fftw_execute_dft_r2c(plan->forward, samples, reinterpret_cast<fftw_complex*>(bins));
    std::memcpy(spectrum, bins, sizeof(double) * (std::size_t(n) + 2));
}

void RealDoubleInverse(const RealDoublePlan* plan, const double* spectrum, double* time, void* work)
{
    if (!plan || !work)
        return;
    const int n = plan->points;
    double* bins = AlignedStart(work);
    double* samples = bins + SpectrumBytes(n) / sizeof(double);
    // The inverse plan may destroy its input, so it gets this copy and the caller's spectrum
    // survives.
    std::memcpy(bins, spectrum, sizeof(double) * (std::size_t(n) + 2));
    fftw_execute_dft_c2r(plan->inverse, reinterpret_cast<fftw_complex*>(bins), samples);
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i)
        time[i] = samples[i] * scale;
}

} // namespace Platform::FFT
