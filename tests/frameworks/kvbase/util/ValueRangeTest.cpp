#include "kvbase/util/ValueRange.h"

#include "support/ValueRangeOutput.h"

#include <gtest/gtest.h>

#include <cstdint>

using Samples = value_range<unsigned long long>;
using Floats = value_range<float>;

namespace {

TEST(ValueRangeTest, FromStartCountsTheLengthAndEmptiesAtTheStart)
{
    EXPECT_EQ(RangeFromStart<unsigned long long>(0, 1000), (Samples {0, 999}));
    EXPECT_EQ(RangeFromStart<unsigned long long>(50, 1), (Samples {50, 50}));
    // No positions: (1, 0) from 0, not a wrap to the top of the type.
    EXPECT_EQ(RangeFromStart<unsigned long long>(0, 0), (Samples {1, 0}));
    EXPECT_EQ(RangeFromStart<unsigned long long>(7, 0), (Samples {8, 7}));
    EXPECT_EQ(Samples::FromStartLength(7, 0), (Samples {8, 7}));
}

TEST(ValueRangeTest, SizeAndValidityCountBothEnds)
{
    const struct {
        Samples range;
        bool valid;
        unsigned long long size;
    } cases[] = {
        {{0, 999}, true, 1000},
        {{50, 50}, true, 1},
        {{1, 0}, false, 0},
        {{8, 7}, false, 0},
        {Samples::FromStartLength(1000, 1001), true, 1001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.range.IsValid(), c.valid) << c.range;
        EXPECT_EQ(c.range.IsEmpty(), !c.valid) << c.range;
        EXPECT_EQ(c.range.Size(), c.size) << c.range;
    }
}

TEST(ValueRangeTest, EndIsOnePastTheLastAndALoopToItVisitsEveryPosition)
{
    const struct {
        value_range<int> range;
        int end;
        int steps;
    } cases[] = {
        {{3, 7}, 8, 5}, {{0, 0}, 1, 1}, {{5, 4}, 0, 0}, {{-3, -1}, 0, 3}, {{-2, 1}, 2, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.range.End(), c.end) << c.range;
        int steps = 0;
        for (int i = c.range.IsEmpty() ? 0 : c.range.first; i < c.range.End(); ++i)
            ++steps;
        EXPECT_EQ(steps, c.steps) << c.range;
    }
}

TEST(ValueRangeTest, UnionAndIntersection)
{
    const Samples none {1, 0};
    const struct {
        Samples a, b, united, inside;
    } cases[] = {
        {{10, 20}, {15, 40}, {10, 40}, {15, 20}},
        {{10, 20}, {30, 40}, {10, 40}, {30, 20}}, // apart: the intersection comes out empty
        {{0, 99}, {20, 30}, {0, 99}, {20, 30}},
        {none, {5, 9}, {5, 9}, none},           // empty range stays itself inside a limit
        {{5, 9}, none, {5, 9}, none},           // empty limit is the answer
        {{100, 50}, {5, 9}, {5, 9}, {100, 50}}, // any empty range adds nothing to a union
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RangeUnion(c.a, c.b), c.united) << c.a << " u " << c.b;
        EXPECT_EQ(RangeIntersection(c.a, c.b), c.inside) << c.a << " n " << c.b;
    }
}

TEST(ValueRangeTest, SameRangeComparesSizeThenSmallerEnd)
{
    const struct {
        Samples a, b;
        bool same;
    } samples[] = {
        {{10, 20}, {10, 20}, true},
        {{10, 20}, {10, 21}, false},
        {{10, 20}, {11, 21}, false},
        // Every empty range with the same last position is the same.
        {{1, 0}, {5, 0}, true},
        {{1, 0}, {2, 1}, false},
        // One position is not nothing, though they share their smaller end.
        {{5, 5}, {6, 5}, false},
    };
    for (const auto& c : samples)
        EXPECT_EQ(SameRange(c.a, c.b), c.same) << c.a << " vs " << c.b;

    const struct {
        Floats a, b;
        bool same;
    } floats[] = {
        {{-1.0f, 1.0f}, {-1.0f, 1.0f}, true},
        {{-1.0f, 1.0f}, {-1.0f, 0.5f}, false},
        {{1.0f, 0.0f}, {3.0f, 0.0f}, true},
        {{1.0f, 0.0f}, {1.0f, -1.0f}, false},
    };
    for (const auto& c : floats)
        EXPECT_EQ(SameRange(c.a, c.b), c.same) << c.a << " vs " << c.b;

    // The defaulted member comparison still tells two empty ranges apart.
    EXPECT_FALSE((Samples {1, 0} == Samples {5, 0}));
}

} // namespace
