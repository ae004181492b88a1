/*
 * Checks the FIR designer, which turns a magnitude response of n / 2 + 1 bins, and optionally a
 * phase, into a windowed kernel centred in its buffer. A designer is built from a list of
 * transform sizes, and Design writes nothing for a size it lacks. Expected taps come from an
 * inverse DFT summed by definition and then folded by hand. Other tests measure the finished
 * response, compare a host-backed designer with a standalone one, and follow the size list through
 * pairs and assignment.
 */
#include "dsp/blocks/Fir.h"

#include "dsp/element/ReferenceElementHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using DSP::Fir;

// Zero-phase impulse response of a real magnitude response, by the inverse DFT's
// definition: time[t] for t = 0 .. n - 1.
std::vector<double> ZeroPhaseResponse(const std::vector<float>& magnitude, int n)
{
    std::vector<double> time(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) {
        // DC and Nyquist occur once in the full spectrum; the bins between have a mirror image and
        // count twice below. At t the Nyquist cosine is just (-1)^t.
        double sum = magnitude[0] + magnitude[size_t(n / 2)] * (t % 2 ? -1.0 : 1.0);
        for (int k = 1; k < n / 2; ++k)
            sum += 2.0 * magnitude[size_t(k)] * std::cos(2.0 * std::numbers::pi * double(k) * t / n);
        time[size_t(t)] = sum / n;
    }
    return time;
}

// Ideal low-pass: 1 from bin 0 through lastBin, 0 above. lastBin may not exceed n / 2, the last
// element.
std::vector<float> Lowpass(int n, int lastBin)
{
    std::vector<float> m(static_cast<size_t>(n / 2 + 1), 0.0f);
    for (int k = 0; k <= lastBin; ++k)
        m[size_t(k)] = 1.0f;
    return m;
}

TEST(FirTest, FlatMagnitudeGivesACentredImpulse)
{
    for (int n : {16, 1024}) {
        SCOPED_TRACE(n);
        Fir fir({n});
        // The fill of 5 shows that Design overwrites the old contents, including the slot after
        // the last tap.
        std::vector<float> kernel(static_cast<size_t>(n), 5.0f);
        // A flat response is a unit impulse at time 0. The default length is n - 1 taps, so for n
        // = 16 the centre is index 7, where the window is 1 and leaves the impulse intact.
        fir.Design(std::vector<float>(size_t(n / 2 + 1), 1.0f).data(), n, 9.0f, kernel.data());
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(kernel[size_t(i)], i == n / 2 - 1 ? 1.0 : 0.0, 1e-6) << i;
    }
}

TEST(FirTest, NothingIsWrittenWithoutASetUp)
{
    Fir fir({1024});
    EXPECT_EQ(fir.GetFFT(512), nullptr);
    std::vector<float> kernel(512, 5.0f);
    // The 512-point size was not registered, so Design must leave the kernel alone even though a
    // larger transform exists.
    fir.Design(std::vector<float>(257, 1.0f).data(), 512, 9.0f, kernel.data());
    EXPECT_EQ(kernel, std::vector<float>(512, 5.0f));
}

// Both folds (odd and even lengths) against the inverse DFT by definition; beta 0
// leaves the taps unwindowed.
TEST(FirTest, KernelFoldsAgainstTheInverseDft)
{
    const int n = 128;
    const std::vector<float> magnitude = Lowpass(n, 20);
    const std::vector<double> time = ZeroPhaseResponse(magnitude, n);
    Fir fir({n});
    // 0 selects the default of n - 1 taps; the others cover the shortest kernel, an odd and even
    // pair in mid-range, and the two longest.
    for (int length : {0, 1, 63, 64, 127, 128}) {
        SCOPED_TRACE(length);
        std::vector<float> kernel(static_cast<size_t>(n), 9.0f);
        fir.Design(magnitude.data(), n, 0.0f, kernel.data(), nullptr, length);
        const int l = length == 0 ? n - 1 : length;
        std::vector<double> expected(static_cast<size_t>(l));
        if (l % 2) {
            // Odd lengths are symmetric about m. For l = 63, m = 31: tap 31 is time[0], and taps
            // 30 and 32 both get the mean of time[127] and time[1].
            const int m = (l - 1) / 2;
            expected[size_t(m)] = time[0];
            for (int i = 0; i < m; ++i)
                expected[size_t(m + i + 1)] = expected[size_t(m - i - 1)] = (time[size_t(n - i - 1)] +
                                                                             time[size_t(i + 1)]) /
                                                                            2;
        } else {
            // Even lengths are a plain rotation without averaging. For l = 64, m = 32: time[96 ..
            // 127] comes first, then time[0 .. 31], which puts time[0] at tap 32.
            const int m = l / 2;
            for (int i = 0; i < m; ++i) {
                expected[size_t(i)] = time[size_t(n - m + i)];
                expected[size_t(m + i)] = time[size_t(i)];
            }
        }
        for (int i = 0; i < l; ++i)
            EXPECT_NEAR(kernel[size_t(i)], expected[size_t(i)], 1e-6) << i;
        if (length == 0) {
            // The default length leaves one slot of the n over, and it is cleared rather than left
            // at 9.
            EXPECT_EQ(kernel[size_t(n - 1)], 0.0f);
        } else if (l < n) {
            EXPECT_EQ(kernel[size_t(l)], 9.0f); // beyond the taps nothing is written
        }
    }
}

// A linear phase moves the impulse: with the symmetric fold it splits in two halves
// at the same distance on either side of the centre.
TEST(FirTest, PhaseIsApplied)
{
    const int n = 64, shift = 3;
    std::vector<float> magnitude(static_cast<size_t>(n / 2 + 1), 1.0f), phase(static_cast<size_t>(n / 2 + 1));
    // A slope of -2 pi shift / n per bin delays the impulse by 3 samples.
    for (int k = 0; k <= n / 2; ++k)
        phase[size_t(k)] = float(-2.0 * std::numbers::pi * k * shift / n);
    Fir fir({n});
    std::vector<float> kernel(static_cast<size_t>(n));
    fir.Design(magnitude.data(), n, 0.0f, kernel.data(), phase.data(), 0);
    // The centre is 31. The fold averages times 3 and -3, of which one holds the impulse, so taps
    // 28 and 34 get 0.5.
    const int m = n / 2 - 1;
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(kernel[size_t(i)], i == m - shift || i == m + shift ? 0.5 : 0.0, 1e-5) << i;
}

// The designed filter has linear phase and the asked-for response away from the edge.
TEST(FirTest, LowpassDesignMeetsTheResponse)
{
    const int n = 1024;
    Fir fir({n});
    const std::vector<float> magnitude = Lowpass(n, 64);
    std::vector<float> kernel(static_cast<size_t>(n));
    fir.Design(magnitude.data(), n, 8.0f, kernel.data());
    const int m = n / 2 - 1;
    // Compared bit for bit: both sides of the fold must be given the same value, since exact
    // symmetry is what makes the phase linear.
    for (int i = 1; i <= m; ++i)
        ASSERT_EQ(kernel[size_t(m - i)], kernel[size_t(m + i)]) << i;
    // The pass band ends at bin 64. Bins 56 and 72 keep 8 bins away from it, outside the
    // transition that the window widens.
    for (int bin : {0, 10, 40, 56, 72, 100, 300, 512}) {
        std::complex<double> h;
        // Counting time from the centre m removes the kernel's delay, so a symmetric kernel gives
        // a purely real sum.
        for (int t = 0; t < n; ++t)
            h += double(kernel[size_t(t)]) * std::polar(1.0, -2.0 * std::numbers::pi * bin * (t - m) / n);
        EXPECT_NEAR(h.imag(), 0.0, 1e-5) << bin;
        EXPECT_NEAR(h.real(), bin <= 56 ? 1.0 : 0.0, 1e-2) << bin;
    }
}

TEST(FirTest, HostPoolsGiveTheSameKernel)
{
    const int n = 256;
    const std::vector<float> magnitude = Lowpass(n, 30);
    Fir own({n});
    std::vector<float> expected(static_cast<size_t>(n)), actual(static_cast<size_t>(n));
    own.Design(magnitude.data(), n, 6.0f, expected.data());

    DSP::ReferenceElementHost host;
    // The one host object is passed for both pointer parameters.
    Fir hosted({n}, &host, &host);
    EXPECT_NE(hosted.GetFFT(n), nullptr);
    hosted.Design(magnitude.data(), n, 6.0f, actual.data());
    EXPECT_EQ(actual, expected);
    // Scratch memory taken during Design must be back with the host when it returns.
    EXPECT_EQ(host.GetScratchBytesInUse(), 0u);
}

TEST(FirTest, SizesPairsAndAssignment)
{
    Fir a({1024});
    // Adds the size and its double, here 100 and 200, neither a power of two.
    a.AddRealSizePair(100);
    EXPECT_NE(a.GetFFT(100), nullptr);
    EXPECT_NE(a.GetFFT(200), nullptr);
    EXPECT_EQ(a.GetFFT(128), nullptr); // stored under exactly the size asked for
    // The added 200 is below the 1024 from construction, so the maximum stays.
    EXPECT_EQ(a.GetLargestRealSize(), 1024);

    Fir b({256});
    b = a;
    EXPECT_NE(b.GetFFT(1024), nullptr);
    EXPECT_NE(b.GetFFT(200), nullptr);
    // Assignment replaces the list instead of merging: b's own 256 is gone.
    EXPECT_EQ(b.GetFFT(256), nullptr);
    std::vector<float> kernel(1024), expected(1024);
    const std::vector<float> magnitude = Lowpass(1024, 100);
    a.Design(magnitude.data(), 1024, 9.0f, expected.data());
    b.Design(magnitude.data(), 1024, 9.0f, kernel.data());
    EXPECT_EQ(kernel, expected);

    // Assignment takes the other's sizes, but the largest size asked for never shrinks.
    Fir c({4096});
    c = a;
    EXPECT_EQ(c.GetFFT(4096), nullptr);
    // The reported maximum can therefore be a size that GetFFT no longer finds.
    EXPECT_EQ(c.GetLargestRealSize(), 4096);
    EXPECT_EQ(b.GetLargestRealSize(), 1024);
}

} // namespace
