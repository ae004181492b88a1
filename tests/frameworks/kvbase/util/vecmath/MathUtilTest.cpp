#include "kvbase/util/vecmath/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(MathUtilTest, RoundGoesHalfAwayFromZeroExactly)
{
    const struct {
        float x;
        int64_t expected;
    } cases[] = {
        {2.5f, 3},
        {-2.5f, -3},
        {0.5f, 1},
        {-0.5f, -1},
        {1.4999999f, 1},
        // The float just below one half: x + 0.5 rounds to 1.0 in float arithmetic.
        {0.49999997f, 0},
        {-0.49999997f, 0},
        {8388609.0f, 8388609}, // 2^23 + 1: no fraction left to round
        {1e10f, 10000000000},
        {-0.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Math::Round(c.x), c.expected) << c.x;
}

TEST(MathUtilTest, MapRangeRounded)
{
    const struct {
        uint32_t value, inLow, inHigh, outLow, outHigh;
        int expected;
    } cases[] = {
        {5, 0, 10, 0, 100, 50},    {4, 3, 3, 7, 9, 7},     // empty input range gives the output low
        {1, 0, 4, 0, 2, 1},                                // exactly 0.5 rounds up
        {3, 0, 4, 0, 2, 2},                                // 1.5
        {0, 10, 20, 0, 10, -10},   {5, 0, 10, 100, 0, 50}, // descending output
        {133, 0, 255, 0, 100, 52},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Math::MapRangeRounded(c.value, c.inLow, c.inHigh, c.outLow, c.outHigh), c.expected)
            << c.value << " of " << c.inLow << ".." << c.inHigh << " onto " << c.outLow << ".." << c.outHigh;
}

TEST(MathUtilTest, IndexOfMinTakesTheFirstMinimum)
{
    const float values[] = {3, 1, 1};
    EXPECT_EQ(Math::IndexOfMin(values, 3), 1);
    const float falling[] = {5, 4, 3, 2, -1};
    EXPECT_EQ(Math::IndexOfMin(falling, 5), 4);
    // Below two values there is nothing to choose.
    EXPECT_EQ(Math::IndexOfMin(falling + 4, 1), 0);
    EXPECT_EQ(Math::IndexOfMin(nullptr, 0), 0);
}

TEST(MathUtilTest, RoundToIntAndToUInt64GoHalfAwayFromZero)
{
    const struct {
        double x;
        int asInt;
        uint64_t asUInt64;
    } cases[] = {
        {2.5, 3, 3}, {0.49999997, 0, 0}, {1.4999999, 1, 1}, {-2.5, -3, 0}, {-0.4, 0, 0}, {1e6 + 0.5, 1000001, 1000001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Math::RoundToInt(float(c.x)), c.asInt);
        if (c.x > -0.5) {
            EXPECT_EQ(Math::RoundToUInt64(c.x), c.asUInt64);
        }
    }
    // From 2^63 up the top bit is carried by hand: a plain signed conversion would overflow.
    EXPECT_EQ(Math::RoundToUInt64(9223372036854775808.0), uint64_t(1) << 63);
    EXPECT_EQ(Math::RoundToUInt64(18446744073709549568.0), 18446744073709549568ull);
    EXPECT_EQ(Math::RoundToUInt64(4503599627370495.5), 4503599627370496ull);
}

TEST(MathUtilTest, FrequencyToMidiNote)
{
    EXPECT_NEAR(FrequencyToMidiNote(440.0), 69.0, 1e-9);
    EXPECT_NEAR(FrequencyToMidiNote(261.6255653005986), 60.0, 1e-9);
    EXPECT_NEAR(FrequencyToMidiNote(8.175798915643707), 0.0, 1e-9);
    EXPECT_NEAR(FrequencyToMidiNote(880.0), 81.0, 1e-9);
    // Near zero the logarithm is replaced by a large negative stand-in, on both sides.
    for (double f : {0.0, 1e-36, -1e-36})
        EXPECT_DOUBLE_EQ(FrequencyToMidiNote(f), -1.2e36) << f;
    EXPECT_LT(FrequencyToMidiNote(1e-30), -900.0);
}

} // namespace
