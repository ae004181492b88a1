/*
 * Pins down the arithmetic of Rect, whose edges are stored as left, right, top, bottom and are
 * inclusive, so that a right edge one less than the left means empty. The tests run from combining
 * rectangles through area and centre to the two outside forms, the native rectangle and the text
 * form. Most of the cases sit on the borders: empty inputs, single pixels and the ends of the
 * 32-bit range.
 */
#include "ui/core/Geometry.h"

#include "Canvas/UI/support/PrintRect.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using UI::Rect;

TEST(Rect, IntersectKeepsLeftAndTopOfAnEmptyResult)
{
    struct Case {
        Rect a, b, expected;
    };
    // Without overlap, right becomes left - 1: columns 0..9 and 20..29 give {20, 19}, not {20, 9}.
    // In the last row left is INT_MIN, where left - 1 would overflow, yet the one-column result is
    // not empty.
    const Case cases[] = {
        {{0, 9, 0, 9}, {20, 29, 0, 9}, {20, 19, 0, 9}},
        {{0, 9, 0, 9}, {9, 20, 5, 30}, {9, 9, 5, 9}},
        {{0, 9, 0, 9}, {10, 20, 0, 9}, {10, 9, 0, 9}},
        {{0, 9, 40, 50}, {0, 9, 0, 9}, {0, 9, 40, 39}},
        {{INT_MIN, INT_MIN, 0, 0}, {INT_MIN, INT_MIN, 0, 0}, {INT_MIN, INT_MIN, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " & " + testing::PrintToString(c.b));
        EXPECT_EQ(c.a.Intersect(c.b), c.expected);
    }
    EXPECT_EQ((Rect {0, 9, 0, 9}.Intersect({9, 20, 5, 30}).Width()), 1);
}

TEST(Rect, UnionSkipsAnEmptySide)
{
    // A default Rect is {0, -1, 0, -1}. Merging its edges blindly with the dot would stretch the
    // result to {0, 5, 0, 5}.
    const Rect empty;
    const Rect dot {5, 5, 5, 5};
    EXPECT_EQ(empty.Union(dot), dot);
    EXPECT_EQ(dot.Union(empty), dot);
    // With both sides empty the right-hand one is returned as it stands.
    const Rect otherEmpty {3, 1, 7, 2};
    EXPECT_EQ(empty.Union(otherEmpty), otherEmpty);
    EXPECT_EQ((Rect {0, 9, 0, 9}.Union({20, 29, 5, 30})), (Rect {0, 29, 0, 30}));
}

TEST(Rect, ContainsIsInclusiveAndAreaCountsEmptyAsZero)
{
    const Rect r {10, 19, 5, 8};
    EXPECT_TRUE(r.Contains({10, 5}));
    EXPECT_TRUE(r.Contains({19, 8}));
    EXPECT_FALSE(r.Contains({20, 8}));
    EXPECT_FALSE(r.Contains({10, 4}));
    EXPECT_EQ(r.Area(), 40);
    EXPECT_EQ(Rect().Area(), 0);
    // Width and height are both -4 here, and their product would be a plausible 16, so emptiness
    // must be tested before multiplying.
    EXPECT_EQ((Rect {0, -5, 0, -5}.Area()), 0);
    EXPECT_TRUE((Rect {0, 0, 0, 0}.Contains({0, 0})));
}

TEST(Rect, CentreAndNativeRectangles)
{
    // The centre is the left edge plus half the width, rounded down: 0 + 10 / 2 = 5.
    EXPECT_EQ((Rect {0, 9, 0, 0}.GetCenter()), (UI::Point {5, 0}));
    EXPECT_EQ((Rect {0, 0, 0, 0}.GetCenter()), (UI::Point {0, 0}));
    EXPECT_EQ((Rect {-10, -1, 3, 6}.GetCenter()), (UI::Point {-5, 5}));
    EXPECT_EQ(Rect().ToNative(), (UI::NativeRect {0, 0, 0, 0}));
    EXPECT_EQ(Rect::FromNative({0, 0, 0, 0}), Rect());
    // The native form orders its values left, top, right, bottom and excludes the last two edges,
    // so 109 becomes 110.
    EXPECT_EQ((Rect {10, 109, 20, 39}.ToNative()), (UI::NativeRect {10, 20, 110, 40}));
    EXPECT_EQ(Rect::FromNative({10, 20, 110, 40}), (Rect {10, 109, 20, 39}));
}

TEST(Rect, TextFormReadsBackAndRefusesWhatDoesNotFit)
{
    EXPECT_EQ((Rect {10, 109, 20, 39}.ToString()), "[(10,20)-(109,39) 100x20]");
    EXPECT_EQ(Rect().ToString(), "[(0,0)-(-1,-1) 0x0]");
    struct Case {
        const char* text;
        bool ok;
        Rect expected;
    };
    // The text repeats the size after the corners, and the two must agree: 0 to 9 is 10, so
    // "10x11" is refused.
    const Case cases[] = {
        {"[(10,20)-(109,39) 100x20]", true, {10, 109, 20, 39}},
        {"[(-5,-6)-(-5,-6) 1x1]", true, {-5, -5, -6, -6}},
        {"", false, {}},
        {"[(0,0)-(9,9) 10x11]", false, {}},                     // height disagrees
        {"[(0,0)-(9,9) 10x]", false, {}},                       // five values
        {"(0,0)-(9,9) 10x10", false, {}},                       // no brackets
        {"[(4294967296,0)-(4294967305,9) 10x10]", false, {}},   // beyond 32 bits
        {"[(2147483647,0)-(2147483648,9) 2x10]", false, {}},    // right edge beyond 32 bits
        {"[(2147483600,0)-(-2147483549,9) 100x10]", false, {}}, // a wrapped sum must not agree
        {"[(-2147483648,0)-(2147483647,0) 4294967296x1]", false, {}},
        {"[(99999999999999999999,0)-(0,0) 1x1]", false, {}},
        {"[(5,5)-(4,4) 0x0]", true, {5, 4, 5, 4}}, // empty, as Rect() writes itself
        {"[(0,0)-(-2,0) -1x1]", false, {}},        // negative width
        {"[(0,0)-(0,-2) 1x-1]", false, {}},        // negative height
        {"[(0,0)-(-3,-3) -2x-2]", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected answer, so a Parse that never writes the flag
        // fails.
        bool ok = !c.ok;
        EXPECT_EQ(Rect::Parse(c.text, &ok), c.expected);
        EXPECT_EQ(ok, c.ok);
    }
}

} // namespace
