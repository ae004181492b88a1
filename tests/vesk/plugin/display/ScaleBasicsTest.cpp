#include "vesk/display/ScaleBasics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Samples = value_range<unsigned long long>;
using Floats = value_range<float>;

TEST(ScaleBasicsTest, RangesAreTheSameBySizeThenLowerEnd)
{
    struct Case {
        Samples a;
        Samples b;
        bool same;
    };
    const Case cases[] = {
        {{0, 99}, {0, 99}, true},   {{0, 99}, {1, 100}, false}, {{0, 99}, {0, 98}, false},
        // Empty ranges have size 0 and compare by their last positions.
        {{1, 0}, {5, 4}, false},    {{1, 0}, {3, 0}, true},     {{5, 5}, {5, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.first << ".." << c.a.last << " vs " << c.b.first << ".." << c.b.last);
        EXPECT_EQ(UI::SameRange(c.a, c.b), c.same);
        EXPECT_EQ(UI::SameRange(c.b, c.a), c.same);
    }
    EXPECT_TRUE(UI::SameRange(Floats{-1, 1}, Floats{-1, 1}));
    EXPECT_FALSE(UI::SameRange(Floats{-1, 1}, Floats{-1, 2}));
    EXPECT_TRUE(UI::SameRange(Floats{1, 0}, Floats{2, 0}));
    EXPECT_FALSE(UI::SameRange(Floats{1, 0}, Floats{-1, 1}));
}

TEST(ScaleBasicsTest, RoundingHalvesAwayFromZeroAndRefusesWhatDoesNotFit)
{
    EXPECT_EQ(UI::RoundToInt64(2.5).value, 3);
    EXPECT_EQ(UI::RoundToInt64(-2.5).value, -3);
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
