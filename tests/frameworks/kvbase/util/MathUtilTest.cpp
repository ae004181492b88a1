#include "kvbase/util/MathUtil.h"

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
        {5, 0, 10, 0, 100, 50},
        {4, 3, 3, 7, 9, 7},   // empty input range gives the output low
        {1, 0, 4, 0, 2, 1},   // exactly 0.5 rounds up
        {3, 0, 4, 0, 2, 2},   // 1.5
        {0, 10, 20, 0, 10, -10},
        {5, 0, 10, 100, 0, 50}, // descending output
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

} // namespace
