/*
 * Checks window shapes by the sums they must keep when overlapped: squares adding to 1 at half the
 * length for the KBD window, plain values adding to a constant for Hann and Blackman. Symmetry is
 * checked along with them, because the windows are sampled at cell centres and have no lone end
 * point.
 */
#include "dsp/blocks/WindowFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(WindowFunctionsTest, KBDOfFourPointsIsPowerComplementary)
{
    // Alpha 0 makes the underlying Kaiser window flat, the plainest input to the running sum the
    // KBD window is built from.
    for (double alpha : {0.0, 4.0}) {
        double w[4];
        DSP::MakeKBDWindow(w, 4, alpha);
        EXPECT_NEAR(w[0] * w[0] + w[2] * w[2], 1.0, 1e-12);
        EXPECT_NEAR(w[1] * w[1] + w[3] * w[3], 1.0, 1e-12);
    }
}

struct KbdCase {
    int n;
    double alpha;
};

class KBDWindow : public ::testing::TestWithParam<KbdCase> {};

TEST_P(KBDWindow, SymmetricAndPowerComplementary)
{
    const KbdCase c = GetParam();
    std::vector<double> w(static_cast<size_t>(c.n));
    DSP::MakeKBDWindow(w.data(), c.n, c.alpha);
    for (int i = 0; i < c.n / 2; ++i) {
        // Compared for equality, so the two halves must hold the very same doubles, not just close
        // ones.
        EXPECT_EQ(w[size_t(i)], w[size_t(c.n - 1 - i)]) << i;
        EXPECT_NEAR(w[size_t(i)] * w[size_t(i)] + w[size_t(i + c.n / 2)] * w[size_t(i + c.n / 2)], 1.0, 1e-12) << i;
        if (i > 0) {
            EXPECT_GE(w[size_t(i)], w[size_t(i - 1)]) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KBDWindow,
                         ::testing::Values(KbdCase {8, 0.0}, KbdCase {64, 4.0}, KbdCase {1000, 9.0},
                                           KbdCase {2048, 2.5}));

// Sampled at cell centres, both windows overlap-add to a constant at hops that
// cancel their cosine terms: Hann at n / 2, Blackman at n / 3 (3 x 0.42).
TEST(WindowFunctionsTest, HannAndBlackmanOverlapAddToAConstant)
{
    const int n = 96;
    std::vector<float> hann(n), blackman(n);
    DSP::MakeHannWindow(hann.data(), n);
    DSP::MakeBlackmanWindow(blackman.data(), n);
    // The last start is 31, so the third Blackman term reads 31 + 64 = 95, the final point.
    for (int i = 0; i < n / 3; ++i) {
        EXPECT_NEAR(hann[size_t(i)] + hann[size_t(i + n / 2)], 1.0, 1e-6);
        EXPECT_NEAR(blackman[size_t(i)] + blackman[size_t(i + n / 3)] + blackman[size_t(i + 2 * n / 3)], 1.26, 1e-6);
    }
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(hann[size_t(i)], hann[size_t(n - 1 - i)], 1e-7);
        EXPECT_GT(blackman[size_t(i)], 0.0f); // no end point falls on a zero
    }
}

} // namespace
