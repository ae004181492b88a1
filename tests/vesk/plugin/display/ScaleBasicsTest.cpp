/*
 * Checks the rounding helpers at the edges of their types: signed results come with a validity
 * flag and a value of 0 on failure, while unsigned ones stop at 0 or the largest value.
 */
#include "vesk/display/ScaleBasics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ScaleBasicsTest, RoundingHalvesAwayFromZeroAndRefusesWhatDoesNotFit)
{
    EXPECT_EQ(UI::RoundToInt64(2.5).value, 3);
    EXPECT_EQ(UI::RoundToInt64(-2.5).value, -3);
    // Adding 0.5 and truncating would give 1 here, since the sum rounds up to 1.0.
    EXPECT_EQ(UI::RoundToInt(0.49999999999999994).value, 0);
    EXPECT_TRUE(UI::RoundToInt64(-9223372036854774784.0).valid);
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 9223372036854775808.0, -1e19}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(UI::RoundToInt64(bad).valid);
        EXPECT_EQ(UI::RoundToInt64(bad).value, 0);
    }
    EXPECT_FALSE(UI::RoundToInt(3e9).valid);
    EXPECT_EQ(UI::RoundToUInt64(-3), 0u);
    EXPECT_EQ(UI::RoundToUInt64(std::nan("")), 0u);
    EXPECT_EQ(UI::RoundToUInt64(9223372036854775808.0), 9223372036854775808ull);
    EXPECT_EQ(UI::RoundToUInt64(1e30), std::numeric_limits<uint64_t>::max());
}
