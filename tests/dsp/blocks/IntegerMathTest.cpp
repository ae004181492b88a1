/*
 * Checks a 64-bit clamp and a wrapping 32-bit sum, with tables and counts chosen around the edges
 * of each.
 */
#include "dsp/blocks/IntegerMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(IntegerMathTest, ClampTestsTheMinimumFirst)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    const struct {
        int64_t value, minimum, maximum, expected;
    } cases[] = {{5, 0, 10, 5},
                 {-1, 0, 10, 0},
                 {11, 0, 10, 10},
                 {kMax, 0, 10, 10},
                 {kMin, 0, 10, 0},
                 {3, 10, 0, 10},
                 {20, 10, 0, 0},
                 {10, 10, 0, 0},
                 {kMin, kMin, kMax, kMin},
                 {1LL << 40, 0, 1LL << 41, 1LL << 40}};
    // With crossed limits the order of tests decides: for 10 and 0, a value of 3 is below the
    // minimum and gives 10 at once, while 20 passes that test and is cut to 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Math::ClampInt64(c.value, c.minimum, c.maximum), c.expected);
    }
}

TEST(IntegerMathTest, SumCoversTheEightLanesAndTheRestAndWrapsWithoutOverflowing)
{
    for (int count : {0, 1, 7, 8, 9, 16, 17, 23}) {
        SCOPED_TRACE(count);
        std::vector<int32_t> values(count);
        int32_t expected = 0;
        for (int i = 0; i < count; ++i) {
            // Alternating signs, 3, -4, 9, -8, so a skipped or doubled lane changes the total.
            values[i] = (i + 1) * (i % 2 == 0 ? 3 : -2);
            expected += values[i];
        }
        EXPECT_EQ(Math::SumInt32(values.data(), count), expected);
    }
    // A signed sum would overflow here (undefined behaviour the sanitizer reports).
    const std::vector<int32_t> big(10, std::numeric_limits<int32_t>::max());
    // Modulo 2^32 the total is -10, as ten times 2^31 is a multiple of 2^32.
    EXPECT_EQ(Math::SumInt32(big.data(), 10), static_cast<int32_t>(10u * 0x7FFFFFFFu));
    const std::vector<int32_t> low {std::numeric_limits<int32_t>::min(), -1};
    // One below the minimum wraps round to the maximum.
    EXPECT_EQ(Math::SumInt32(low.data(), 2), std::numeric_limits<int32_t>::max());
}

} // namespace
