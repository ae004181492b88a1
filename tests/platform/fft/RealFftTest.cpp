/*
 * Checks the real FFT plans against a transform computed straight from the definition, then
 * against themselves under different buffer alignments, in place, and after plans are released and
 * created again. Each test creates a plan for an order, sizes its work buffer from the plan and
 * runs forward and inverse on the same kind of signal. A signal has 2^order floats and its
 * spectrum two more, as n/2 + 1 pairs of real and imaginary parts. Plans are shared within the
 * process, so each successful create needs its own destroy.
 */
#include "platform/fft/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using Platform::FFT::RealPlan;

// Gives back one user's hold on a plan, so a test that stops at a failed ASSERT still releases it.
struct PlanDeleter {
    void operator()(RealPlan* p) const { Platform::FFT::DestroyRealPlan(p); }
};
using PlanPtr = std::unique_ptr<RealPlan, PlanDeleter>;

// A 64-byte aligned float buffer with room to hand out a deliberately misaligned view.
class Buffer {
public:
    // aligned_alloc wants a size that is a multiple of the alignment, so the byte count is rounded
    // up to 64: 10 floats give (10 + 16) * 4 = 104 bytes, rounded to 128. The 16 spare floats
    // leave room for the shifted view.
    explicit Buffer(size_t floats)
        : storage_(static_cast<float*>(std::aligned_alloc(64, ((floats + 16) * 4 + 63) / 64 * 64)))
    {
    }
    ~Buffer() { std::free(storage_); }
    // The shifted view starts one float, 4 bytes, past a 64-byte boundary, which is valid for a
    // float but not for aligned vector loads.
    float* At(bool aligned) { return storage_ + (aligned ? 0 : 1); }

private:
    float* storage_;
};

// Two sines and a five-step pattern spread energy over many bins, and the fixed formula gives the
// same input on each call.
std::vector<float> Signal(int n)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = float(std::sin(0.37 * i) + 0.5 * std::cos(1.91 * i + 0.2) + (i % 5) * 0.1);
    return x;
}

// Independent reference: the DFT by definition, in double.
std::vector<std::complex<double>> DirectDft(const std::vector<float>& x)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> bins(n / 2 + 1);
    // Reducing k * t modulo n keeps the angle within one turn and so accurate: for n = 8, k = 3
    // and t = 5, 15 becomes 7. The cost grows with n squared, so this suits only the small orders
    // tested against it.
    for (size_t k = 0; k < bins.size(); ++k)
        for (size_t t = 0; t < n; ++t)
            bins[k] += double(x[t]) * std::polar(1.0, -2.0 * std::numbers::pi * double(k * t % n) / double(n));
    return bins;
}

TEST(RealFftTest, ForwardMatchesTheDftAndInverseRestoresTheSignal)
{
    // Order 0 is a single point, where the spectrum has one bin only.
    for (int order : {0, 1, 2, 3, 5, 8, 11}) {
        SCOPED_TRACE(order);
        PlanPtr plan(Platform::FFT::CreateRealPlan(order));
        ASSERT_TRUE(plan);
        const int n = 1 << order;
        ASSERT_EQ(Platform::FFT::RealPlanPoints(plan.get()), n);
        ASSERT_GE(Platform::FFT::RealPlanWorkBytes(plan.get()), int((n + 2) * sizeof(float)));

        const std::vector<float> x = Signal(n);
        Buffer time(n), spectrum(n + 2), back(n), work(size_t(Platform::FFT::RealPlanWorkBytes(plan.get())) / 4);
        std::copy(x.begin(), x.end(), time.At(true));
        Platform::FFT::RealForward(plan.get(), time.At(true), spectrum.At(true), work.At(true));

        const auto reference = DirectDft(x);
        // Bins are unscaled sums of n samples, so their rounding error may grow with n: 0.00008
        // for 8 points, about 0.02 for 2048.
        const double tolerance = 1e-5 * n;
        for (size_t k = 0; k < reference.size(); ++k) {
            EXPECT_NEAR(spectrum.At(true)[2 * k], reference[k].real(), tolerance) << "bin " << k;
            EXPECT_NEAR(spectrum.At(true)[2 * k + 1], reference[k].imag(), tolerance) << "bin " << k;
        }
        // Both ends of a real spectrum are real (one bin only for a single point).
        EXPECT_EQ(spectrum.At(true)[1], 0.0f);
        // The last bin's imaginary part is at n + 1. For n = 1 the only bin fills floats 0 and 1,
        // so there is no second end to check.
        if (n >= 2) {
            EXPECT_EQ(spectrum.At(true)[n + 1], 0.0f);
        }

        // The result is compared with the signal itself, so the inverse has to include the
        // division by n.
        Platform::FFT::RealInverse(plan.get(), spectrum.At(true), back.At(true), work.At(true));
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back.At(true)[i], x[size_t(i)], 1e-5) << "sample " << i;
    }
}

// One combination of buffer placements. timeAligned governs both the input and the restored
// signal, and workAligned has no effect when withWork is false.
struct Layout {
    bool timeAligned;
    bool spectrumAligned;
    bool workAligned;
    bool withWork;
};

TEST(RealFftTest, EveryAlignmentGivesTheSameResultAndKeepsTheInput)
{
    const int order = 9, n = 1 << order;
    PlanPtr plan(Platform::FFT::CreateRealPlan(order));
    ASSERT_TRUE(plan);
    const std::vector<float> x = Signal(n);

    const size_t workFloats = size_t(Platform::FFT::RealPlanWorkBytes(plan.get())) / 4;
    // The reference comes from the same plan with all arrays aligned, which is what makes a
    // bit-for-bit comparison meaningful.
    std::vector<float> expected(size_t(n) + 2), expectedBack(static_cast<size_t>(n));
    {
        Buffer time(n), spectrum(n + 2), back(n), work(workFloats);
        std::copy(x.begin(), x.end(), time.At(true));
        Platform::FFT::RealForward(plan.get(), time.At(true), spectrum.At(true), work.At(true));
        std::copy(spectrum.At(true), spectrum.At(true) + n + 2, expected.begin());
        Platform::FFT::RealInverse(plan.get(), spectrum.At(true), back.At(true), work.At(true));
        std::copy(back.At(true), back.At(true) + n, expectedBack.begin());
    }

    const Layout layouts[] = {
        {true, true, true, true},    {false, true, true, true}, {true, false, true, true},   {true, true, false, true},
        {false, false, false, true}, {true, true, true, false}, {false, false, true, false},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(testing::Message() << l.timeAligned << l.spectrumAligned << l.workAligned << l.withWork);
        Buffer timeBuffer(n), spectrumBuffer(n + 2), backBuffer(n), workBuffer(workFloats);
        float* time = timeBuffer.At(l.timeAligned);
        float* spectrum = spectrumBuffer.At(l.spectrumAligned);
        float* back = backBuffer.At(l.timeAligned);
        // A null work pointer is allowed when input and output are separate, but then only
        // closeness is required, not equal bits.
        void* work = l.withWork ? workBuffer.At(l.workAligned) : nullptr;
        std::copy(x.begin(), x.end(), time);

        Platform::FFT::RealForward(plan.get(), time, spectrum, work);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(time[i], x[size_t(i)]) << "forward changed its input at " << i;
        // With a work buffer, bit for bit what aligned arrays give: renders must not depend
        // on where a block's buffers happen to lie.
        for (int k = 0; k < n + 2; ++k)
            if (l.withWork)
                ASSERT_EQ(spectrum[k], expected[size_t(k)]) << k;
            else
                ASSERT_NEAR(spectrum[k], expected[size_t(k)], 1e-4) << k;

        // Copied before the inverse runs, because the caller's spectrum must come through it
        // unchanged.
        const std::vector<float> kept(spectrum, spectrum + n + 2);
        Platform::FFT::RealInverse(plan.get(), spectrum, back, work);
        for (int k = 0; k < n + 2; ++k)
            ASSERT_EQ(spectrum[k], kept[size_t(k)]) << "inverse changed its input at " << k;
        for (int i = 0; i < n; ++i)
            if (l.withWork)
                ASSERT_EQ(back[i], expectedBack[size_t(i)]) << i;
            else
                ASSERT_NEAR(back[i], x[size_t(i)], 1e-5) << i;
    }
}

TEST(RealFftTest, InPlaceNeedsAWorkBuffer)
{
    const int order = 6, n = 1 << order;
    PlanPtr plan(Platform::FFT::CreateRealPlan(order));
    ASSERT_TRUE(plan);
    const std::vector<float> x = Signal(n);
    // data has n + 2 floats, since in place the spectrum needs two more than the signal it
    // overwrites.
    Buffer data(n + 2), separate(n + 2), work(size_t(Platform::FFT::RealPlanWorkBytes(plan.get())) / 4);

    std::copy(x.begin(), x.end(), separate.At(true));
    std::vector<float> expected(size_t(n) + 2);
    Platform::FFT::RealForward(plan.get(), separate.At(true), expected.data(), nullptr);

    std::copy(x.begin(), x.end(), data.At(true));
    Platform::FFT::RealForward(plan.get(), data.At(true), data.At(true), work.At(true));
    for (int k = 0; k < n + 2; ++k)
        EXPECT_NEAR(data.At(true)[k], expected[size_t(k)], 1e-4) << k;
    Platform::FFT::RealInverse(plan.get(), data.At(true), data.At(true), work.At(true));
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(data.At(true)[i], x[size_t(i)], 1e-5) << i;

    // Without a work buffer an in-place forward transform leaves the data alone.
    std::copy(x.begin(), x.end(), data.At(true));
    // Only the forward call is checked this way; the n samples must be exactly those copied in.
    Platform::FFT::RealForward(plan.get(), data.At(true), data.At(true), nullptr);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(data.At(true)[i], x[size_t(i)]);
}

// Every user of a size in the process shares one plan; the small orders' plans stay for
// the process, the large ones go with their last user and come back alike.
TEST(RealFftTest, EachSizeIsPlannedOncePerProcess)
{
    // Orders 4 and 12 are among the plans kept for the process, and 18 is among those released
    // with their last user.
    for (int order : {4, 12, 18}) {
        SCOPED_TRACE(order);
        const int n = 1 << order;
        const std::vector<float> x = Signal(n);
        // Fresh aligned buffers on each call leave the plan as the only thing that could change
        // the result.
        auto spectrumOf = [&](const RealPlan* plan) {
            Buffer time(n), spectrum(n + 2), work(size_t(Platform::FFT::RealPlanWorkBytes(plan)) / 4);
            std::copy(x.begin(), x.end(), time.At(true));
            Platform::FFT::RealForward(plan, time.At(true), spectrum.At(true), work.At(true));
            return std::vector<float>(spectrum.At(true), spectrum.At(true) + n + 2);
        };
        RealPlan* first = Platform::FFT::CreateRealPlan(order);
        RealPlan* second = Platform::FFT::CreateRealPlan(order);
        ASSERT_TRUE(first);
        EXPECT_EQ(second, first);
        const std::vector<float> before = spectrumOf(first);
        // Two creates were made, so the plan has to survive the first destroy and still work
        // through the second pointer.
        Platform::FFT::DestroyRealPlan(first);
        EXPECT_EQ(spectrumOf(second), before) << "the other user's plan went with the first";
        Platform::FFT::DestroyRealPlan(second);

        PlanPtr again(Platform::FFT::CreateRealPlan(order));
        ASSERT_TRUE(again);
        // Here second is only compared as an address and never used as a plan. Above order 16 the
        // plan was rebuilt, so its address says nothing and only the equal spectrum counts.
        if (order <= 16) {
            EXPECT_EQ(again.get(), second);
        }
        EXPECT_EQ(spectrumOf(again.get()), before);
    }
}

TEST(RealFftTest, UnsupportedOrdersGiveNoPlan)
{
    // Orders 31 and 32 do not fit a shift of a 32-bit int, so the range has to be checked before 1
    // << order is computed.
    for (int order : {-1, Platform::FFT::kMaxRealOrder + 1, 31, 32})
        EXPECT_EQ(Platform::FFT::CreateRealPlan(order), nullptr) << order;
    // Null is accepted throughout: destroying it does nothing, and the queries answer 0.
    Platform::FFT::DestroyRealPlan(nullptr);
    EXPECT_EQ(Platform::FFT::RealPlanPoints(nullptr), 0);
    EXPECT_EQ(Platform::FFT::RealPlanWorkBytes(nullptr), 0);
}

} // namespace
