/*
 * Checks the float and double transform wrappers against DFTs summed from the definition. A size
 * is set first, which builds the state and the work buffer; after that Forward turns n reals into
 * n / 2 + 1 interleaved re, im pairs, so n + 2 values, and Inverse goes back. The tests pin the
 * scaling, Forward without a factor and Inverse dividing by n, as well as the rounding of sizes,
 * reuse of a set-up, assignment, and behaviour in place and with no size set.
 */
#include "dsp/blocks/FFTImpl.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Wrapper = DSP::FFTImpl<float>;

// A requested length and what it must become, with points = 2^order: 3 gives 4 and 2, 1025 gives
// 2048 and 11.
struct SizeCase {
    int request;
    int points;
    int order;
};

class FFTImplSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FFTImplSize, RoundsUpToAPowerOfTwoOfAtLeastTwo)
{
    const SizeCase c = GetParam();
    Wrapper fft;
    // A request of 1 must still give 2 points, because the packed spectrum needs separate DC and
    // Nyquist bins.
    fft.SetSize(c.request);
    EXPECT_EQ(fft.GetSize(), c.points);
    EXPECT_EQ(fft.GetOrder(), c.order);
    EXPECT_NE(fft.GetState(), nullptr);
    EXPECT_NE(fft.GetWorkBuffer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, FFTImplSize,
                         ::testing::Values(SizeCase {1, 2, 1}, SizeCase {2, 2, 1}, SizeCase {3, 4, 2},
                                           SizeCase {1024, 1024, 10}, SizeCase {1025, 2048, 11}));

TEST(FFTImplTest, OrderAndSizeConstructor)
{
    // With size 0 the order decides: 2^3 = 8.
    EXPECT_EQ(Wrapper(3, 0).GetSize(), 8);
    EXPECT_EQ(Wrapper(3, 100).GetSize(), 128); // a size wins over the order
    // With neither given the wrapper stays empty instead of becoming a one-point transform.
    EXPECT_EQ(Wrapper(0, 0).GetSize(), 0);
}

TEST(FFTImplTest, SameSizeKeepsTheSetUpAndAssignTakesTheSize)
{
    Wrapper a;
    a.SetSize(64);
    // Pointer identity shows whether the set-up was rebuilt: holders of the state pointer rely on
    // it surviving a repeated SetSize.
    IPP::FFTState_Float* state = a.GetState();
    a.SetSize(64);
    EXPECT_EQ(a.GetState(), state);
    a.SetSize(63); // rounds to the same size
    EXPECT_EQ(a.GetState(), state);

    Wrapper b;
    b.Assign(a);
    EXPECT_EQ(b.GetSize(), 64);
    Wrapper empty;
    // Assigning an empty wrapper must also release the 64-point set-up, leaving no stale state
    // behind.
    b.Assign(empty);
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_EQ(b.GetState(), nullptr);
}

TEST(FFTImplTest, EmptyWrapperWritesNothing)
{
    Wrapper fft;
    // Eight inputs would give 8 + 2 spectrum values; the 7s are a marker that any write would
    // disturb.
    std::vector<float> x(8, 1.0f), spectrum(10, 7.0f);
    fft.Forward(x.data(), spectrum.data());
    EXPECT_EQ(spectrum, std::vector<float>(10, 7.0f));
}

// Spectrum layout and scaling against the DFT by definition, on aligned and
// misaligned arrays; the inputs stay as they were.
TEST(FFTImplTest, ForwardMatchesTheDftAndInverseRestoresTheInput)
{
    for (int n : {2, 4, 16, 256, 2048}) {
        // An offset of 1 or 3 floats moves the arrays 4 or 12 bytes off the vector's own
        // alignment, so the transform may not assume aligned data.
        for (int misalign : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " misalign " << misalign);
            Wrapper fft;
            fft.SetSize(n);
            std::vector<float> signal = DSPTest::Noise(static_cast<size_t>(n), uint32_t(n));
            std::vector<float> timeStore(static_cast<size_t>(n + misalign));
            // Two floats more than the signal: n / 2 + 1 complex bins take n + 2 values.
            std::vector<float> spectrumStore(static_cast<size_t>(n + 2 + misalign));
            std::vector<float> backStore(static_cast<size_t>(n + misalign));
            float* time = timeStore.data() + misalign;
            float* spectrum = spectrumStore.data() + misalign;
            float* back = backStore.data() + misalign;
            std::copy(signal.begin(), signal.end(), time);

            fft.Forward(time, spectrum);
            EXPECT_TRUE(std::equal(signal.begin(), signal.end(), time));
            const auto reference = DSPTest::DirectDft(signal.data(), size_t(n));
            double worst = 0.0;
            for (int k = 0; k <= n / 2; ++k) {
                // Bin k sits at 2k and 2k + 1, so for n = 4 the Nyquist bin is at 4 and 5.
                const std::complex<double> bin(spectrum[2 * k], spectrum[2 * k + 1]);
                worst = std::max(worst, std::abs(reference[size_t(k)] - bin));
            }
            // The bin magnitudes of noise grow with sqrt(n), and the bound grows with them: 2e-4
            // at n = 4, about 4.5e-3 at n = 2048.
            EXPECT_LT(worst, 1e-4 * std::sqrt(double(n)));
            // DC and Nyquist of a real signal have no imaginary part; both slots must be written
            // as exact zeros.
            EXPECT_EQ(spectrum[1], 0.0f);
            EXPECT_EQ(spectrum[n + 1], 0.0f);

            // Copied before Inverse so that a transform that uses its input as scratch space is
            // caught.
            const std::vector<float> spectrumCopy(spectrum, spectrum + n + 2);
            fft.Inverse(spectrum, back);
            EXPECT_TRUE(std::equal(spectrumCopy.begin(), spectrumCopy.end(), spectrum));
            EXPECT_LT(DSPTest::MaxDifference(std::vector<float>(back, back + n), signal), 1e-5);
        }
    }
}

TEST(FFTImplTest, CosineAtABinAndItsInverse)
{
    const int n = 64, bin = 5;
    Wrapper fft;
    fft.SetSize(n);
    std::vector<float> x(static_cast<size_t>(n)), spectrum(static_cast<size_t>(n + 2));
    for (int t = 0; t < n; ++t)
        x[size_t(t)] = float(std::cos(2.0 * std::numbers::pi * bin * t / n));
    fft.Forward(x.data(), spectrum.data());
    for (int k = 0; k <= n / 2; ++k) {
        // The cosine's energy is split between bins 5 and -5, and just the first is stored, so it
        // reads 64 / 2 = 32.
        EXPECT_NEAR(spectrum[size_t(2 * k)], k == bin ? n / 2.0 : 0.0, 1e-4) << k;
        EXPECT_NEAR(spectrum[size_t(2 * k + 1)], 0.0, 1e-4) << k;
    }
    // A single Nyquist bin of value n gives the alternating signal of amplitude 1.
    std::fill(spectrum.begin(), spectrum.end(), 0.0f);
    spectrum[size_t(n)] = float(n);
    fft.Inverse(spectrum.data(), x.data());
    for (int t = 0; t < n; ++t)
        EXPECT_NEAR(x[size_t(t)], t % 2 ? -1.0 : 1.0, 1e-6) << t;
}

TEST(FFTImplTest, ForwardInPlace)
{
    const int n = 32;
    Wrapper fft;
    fft.SetSize(n);
    std::vector<float> x = DSPTest::Noise(static_cast<size_t>(n), 9);
    std::vector<float> separate(static_cast<size_t>(n + 2)), inPlace(x);
    // The in-place buffer must hold the spectrum, not just the signal: 32 samples grow to 34
    // values.
    inPlace.resize(static_cast<size_t>(n + 2));
    fft.Forward(x.data(), separate.data());
    fft.Forward(inPlace.data(), inPlace.data());
    // Exact equality, so both routes must give the same bits.
    EXPECT_EQ(inPlace, separate);
}

} // namespace

namespace {

// The double set-up against a direct DFT, in place and out of place, and back.
TEST(FFTImplDoubleTest, MatchesADirectTransformAndInvertsExactly)
{
    const int n = 64;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = std::sin(0.37 * i * i) + 0.25 * std::cos(1.9 * i);
    DSP::FFTImpl<double> fft(0, n);
    ASSERT_EQ(fft.GetSize(), n);
    ASSERT_NE(fft.GetWorkBuffer(), nullptr);
    // The -7 fill makes a bin that was left unwritten fail the comparison below.
    std::vector<double> spectrum(n + 2, -7.0);
    fft.Forward(x.data(), spectrum.data());
    for (int k = 0; k <= n / 2; ++k) {
        std::complex<double> sum;
        for (int i = 0; i < n; ++i)
            sum += x[size_t(i)] * std::polar(1.0, -2 * std::numbers::pi * k * i / n);
        // The bound is far below float precision, so a detour through float inside the double
        // version would fail here.
        EXPECT_NEAR(spectrum[size_t(2 * k)], sum.real(), 1e-11) << k;
        EXPECT_NEAR(spectrum[size_t(2 * k + 1)], sum.imag(), 1e-11) << k;
    }
    std::vector<double> inPlace(x);
    inPlace.resize(n + 2);
    fft.Forward(inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, spectrum);
    std::vector<double> back(n);
    fft.Inverse(spectrum.data(), back.data());
    // Forward followed by Inverse gives back x itself, which holds only if the factor 1 / n is
    // applied exactly once.
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(back[size_t(i)], x[size_t(i)], 1e-13);
}

} // namespace
