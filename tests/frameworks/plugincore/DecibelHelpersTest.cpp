/*
 * Checks the conversion from decibels to gain and a base-10 logarithm guarded near zero, at
 * ordinary values and at the edges of float's range.
 */
#include "plugincore/DecibelHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(DecibelHelpersTest, ToGain)
{
    // The cutoff lies just below -400 dB: -400 still gives 1e-20, while -400.0001 gives 0.
    const struct {
        float db;
        float gain;
        float tolerance;
    } cases[] = {{0.0f, 1.0f, 0.0f},
                 {20.0f, 10.0f, 0.0f},
                 {-20.0f, 0.099999994f, 0.0f},
                 {6.0f, 1.9952623f, 1e-7f},
                 {-100.0f, 1.0000003e-5f, 1e-11f},
                 {-400.0f, 1e-20f, 1e-25f},
                 {-400.0001f, 0.0f, 0.0f},
                 {-1000.0f, 0.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Decibels::ToGain(c.db), c.gain, c.tolerance) << c.db;
    EXPECT_EQ(Decibels::ToGain(-20.0f), 0.099999994f); // the single-precision product, not 0.1
    EXPECT_GT(Decibels::ToGain(-400.0f), 0.0f);
    // 771 / 20 is 38.55, and 10^38.55 exceeds the largest float, about 3.4e38.
    EXPECT_TRUE(std::isinf(Decibels::ToGain(771.0f)));
    EXPECT_TRUE(std::isnan(Decibels::ToGain(std::numeric_limits<float>::quiet_NaN())));
}

TEST(DecibelHelpersTest, GuardedLog10)
{
    // Magnitudes this small count as zero whatever their sign, while 1e-36 below gets its true
    // logarithm and -1 gives NaN.
    for (float tiny : {0.0f, 1e-37f, -1e-37f})
        EXPECT_EQ(Decibels::GuardedLog10(tiny), -1e35f) << tiny;
    EXPECT_EQ(Decibels::GuardedLog10(1.0f), 0.0f);
    EXPECT_EQ(Decibels::GuardedLog10(1000.0f), 3.0f);
    EXPECT_NEAR(Decibels::GuardedLog10(0.5f), -0.30103f, 1e-6f);
    EXPECT_NEAR(Decibels::GuardedLog10(1e-36f), -36.0f, 1e-5f);
    EXPECT_TRUE(std::isnan(Decibels::GuardedLog10(-1.0f)));
}

} // namespace
