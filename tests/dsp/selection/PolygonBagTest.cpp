/*
 * Builds Math::PolygonBag objects from small hand-made shapes and compares bounds, shape checks
 * and hit tests with values worked out by hand. A polygon names its outer loop and its holes by
 * index into a separate loop list, so two polygons can share a loop and an index can point past
 * the end. The bag's own bounds cover outer loops alone and have to follow the points through
 * scaling, adding, swapping and clearing, so those steps are followed by bounds checks.
 */
#include "dsp/selection/PolygonBag.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Bag = Math::PolygonBag;
using Range = value_range<double>;

// Repeats the first corner as a fifth point, because IsRectangle refuses a loop whose ends differ.
// Corner (x1, y1) sits at index 2, which the scaling test relies on.
Bag::EdgeLoop Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

TEST(PolygonBagTest, PointBoundsSkipNaNAndLeaveRangesWithoutPoints)
{
    const double nan = std::nan("");
    // A NaN comes first on purpose: comparisons with NaN are false, so a range seeded from it
    // would never move. The extremes come from the last two points.
    const Math::FloatPoint points[] = {{nan, 5}, {2, nan}, {-1, 7}, {3, -2}};
    // First above last is the empty range.
    Range x {1.0, 0.0};
    Range y {1.0, 0.0};
    Math::GetPointBounds(points, 4, x, y);
    EXPECT_EQ(x, (Range {-1.0, 3.0}));
    EXPECT_EQ(y, (Range {-2.0, 7.0}));
    Range keptX {4.0, 9.0};
    Range keptY {1.0, 0.0};
    Math::GetPointBounds(points, 0, keptX, keptY);
    EXPECT_EQ(keptX, (Range {4.0, 9.0}));
    EXPECT_TRUE(keptY.IsEmpty());
}

TEST(PolygonBagTest, BoundsGrowOverOuterLoopsOnly)
{
    Bag empty;
    EXPECT_EQ(empty.GetBoundsX(), (Range {1.0, 0.0}));

    // The hole lies outside the outer loops on purpose: it must not count. An empty
    // outer loop leaves the ranges alone.
    Bag bag({{0, {2}}, {1, {}}, {3, {}}}, {Rect(1, 10, 2, 20), Rect(5, 0, 6, 15), Rect(-100, -100, 100, 100), {}});
    // The outer loops span 1..2 and 5..6 in x, which gives 1..6; counting the hole would give
    // -100..100.
    EXPECT_EQ(bag.GetBoundsX(), (Range {1.0, 6.0}));
    EXPECT_EQ(bag.GetBoundsY(), (Range {0.0, 20.0}));
    // Asking by loop index ignores the loop's role, so a hole has bounds too. Index 9 is past the
    // four loops and yields an empty range.
    EXPECT_EQ(bag.GetLoopBoundsY(2), (Range {-100.0, 100.0}));
    EXPECT_TRUE(bag.GetLoopBoundsX(3).IsEmpty());
    EXPECT_TRUE(bag.GetLoopBoundsX(9).IsEmpty());
}

TEST(PolygonBagTest, ScalingMovesEveryPointAndTheRangesStayThoseOfTheOuterLoops)
{
    Bag bag({{0, {2}}, {1, {}}}, {Rect(1, 10, 2, 20), Rect(5, 0, 6, 15), Rect(-100, -100, 100, 100)});
    bag.Scale(2.0, 0.5);
    EXPECT_EQ(bag.GetBoundsX(), (Range {2.0, 12.0}));
    EXPECT_EQ(bag.GetBoundsY(), (Range {0.0, 10.0}));
    EXPECT_EQ(bag.GetLoopBoundsX(2), (Range {-200.0, 200.0}));
    // Corner 2 of the first loop was (2, 20): x doubles to 4 and y halves to 10.
    EXPECT_EQ(bag.GetEdgeLoops()[0][2], (Math::FloatPoint {4.0, 10.0}));

    Bag empty;
    empty.Scale(3.0, 3.0);
    EXPECT_TRUE(empty.GetBoundsX().IsEmpty());
    EXPECT_TRUE(empty.GetBoundsY().IsEmpty());
}

TEST(PolygonBagTest, AddPolygonJoinsTwoHalvesWithoutDoublingTheirLastPoint)
{
    // Left side and right side of one boundary, both from the top vertex to the bottom one.
    const Bag::Loop left {{0, 2}, {-1, 1}, {0, 0}};
    const Bag::Loop right {{0, 2}, {1, 1}, {0, 0}};
    Bag bag;
    // The right side goes in reversed, from bottom to top, so it starts at (0, 0) where the left
    // side ended. That vertex is kept once: 3 + 3 - 1 gives five points, closed at (0, 2).
    EXPECT_EQ(bag.AddPolygon(left.begin(), left.end(), right.rbegin(), right.rend()), 0u);
    EXPECT_EQ(bag.GetEdgeLoops()[0], (Bag::Loop {{0, 2}, {-1, 1}, {0, 0}, {1, 1}, {0, 2}}));
    EXPECT_EQ(bag.GetBoundsX(), (Range {-1.0, 1.0}));

    const Bag::Loop hole = Rect(-0.2, 0.8, 0.2, 1.2);
    // An empty second half must leave the first one whole, closing point included.
    bag.AddInnerLoop(0, hole.begin(), hole.end(), hole.rend(), hole.rend());
    EXPECT_EQ(bag.GetPolygons()[0].inner, std::vector<uint32_t> {1});
    EXPECT_EQ(bag.GetEdgeLoops()[1], hole);
    EXPECT_EQ(bag.AddPolygon(Rect(5, 5, 6, 9)), 1u);
    EXPECT_EQ(bag.GetBoundsY(), (Range {0.0, 9.0}));

    Bag other;
    // The cached ranges have to travel with the loops, or the emptied bag would still report the
    // old bounds.
    other.Swap(bag);
    EXPECT_TRUE(bag.IsEmpty());
    EXPECT_TRUE(bag.GetBoundsX().IsEmpty());
    EXPECT_EQ(other.GetPolygonCount(), 2u);
    other.Clear();
    EXPECT_TRUE(other.GetEdgeLoops().empty());
    EXPECT_TRUE(other.GetBoundsY().IsEmpty());
}

TEST(PolygonBagTest, IsRectangle)
{
    const Bag::EdgeLoop triangle {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    const Bag::EdgeLoop open {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}};
    const Bag::EdgeLoop slanted {{0, 0}, {1, 0.1}, {1, 1}, {0, 1}, {0, 0}};
    const Bag::EdgeLoop clockwise {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Bag::EdgeLoop nearly {{0, 0}, {1, 1e-5}, {1, 1}, {0, 1}, {0, 0}};
    const Bag::EdgeLoop off {{0, 0}, {1, 2e-5}, {1, 1}, {0, 1}, {0, 0}};
    // Polygons 0 and 1 share loop 0, so polygon numbers run ahead of loop numbers: polygon 2 uses
    // the triangle, polygon 8 uses the last loop.
    Bag bag({{0, {}}, {0, {1}}, {1, {}}, {2, {}}, {3, {}}, {9, {}}, {4, {}}, {5, {}}, {6, {}}},
            {Rect(0, 0, 1, 1), triangle, open, slanted, clockwise, nearly, off});
    EXPECT_TRUE(bag.IsRectangle(0));
    EXPECT_FALSE(bag.IsRectangle(1)) << "a hole";
    EXPECT_FALSE(bag.IsRectangle(2)) << "four edges";
    EXPECT_FALSE(bag.IsRectangle(3)) << "not closed";
    EXPECT_FALSE(bag.IsRectangle(4)) << "slanted edge";
    EXPECT_FALSE(bag.IsRectangle(5)) << "outer loop index past the end";
    EXPECT_TRUE(bag.IsRectangle(6)) << "clockwise";
    EXPECT_TRUE(bag.IsRectangle(7)) << "a corner off by 1e-5";
    EXPECT_FALSE(bag.IsRectangle(8)) << "a corner off by 2e-5";
    EXPECT_FALSE(bag.IsRectangle(9)) << "polygon index past the end";
}

TEST(PolygonBagTest, FindPolygonAtExcludesHolesAndCountsSharedVerticesOnce)
{
    // A triangle whose apex the ray from below passes through exactly.
    const Bag::Loop triangle {{10, 0}, {14, 0}, {12, 4}, {10, 0}};
    const Bag bag({{0, {1}}, {2, {}}, {3, {}}}, {Rect(0, 0, 4, 4), Rect(1, 1, 2, 2), Rect(3, 3, 8, 8), triangle});
    struct Case {
        double x, y;
        std::optional<uint32_t> expected;
    };
    // (3.5, 3.5) lies in both squares and the lower index wins. Above (12, 2) lies just the apex,
    // one crossing, so the point is inside; above (12, -1) lie the base and the apex, two
    // crossings, so it is outside. Counting the apex once per edge would flip both answers.
    const Case cases[] = {
        {0.5, 0.5, 0u}, {1.5, 1.5, std::nullopt}, {3.5, 3.5, 0u},       {5, 5, 1u},
        {12, 2, 2u},    {12, -1, std::nullopt},   {9, 9, std::nullopt}, {11, 3.5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bag.FindPolygonAt(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(PolygonBagTest, MergedXRangesJoinTouchingRanges)
{
    struct Case {
        const char* what;
        std::vector<Bag::Loop> loops;
        std::vector<Range> expected;
    };
    // The first two cases list the right-hand range first, so input order must not matter. In the
    // nested case 2..3 must not pull the end of 0..10 back to 3.
    const Case cases[] = {
        {"touching", {Rect(5, 0, 9, 1), Rect(0, 0, 5, 1)}, {{0, 9}}},
        {"apart", {Rect(6, 0, 9, 1), Rect(0, 0, 5, 1)}, {{0, 5}, {6, 9}}},
        {"nested", {Rect(0, 0, 10, 1), Rect(2, 0, 3, 1), Rect(12, 0, 13, 1)}, {{0, 10}, {12, 13}}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Bag::Polygon> polygons;
        for (uint32_t i = 0; i < c.loops.size(); ++i)
            polygons.push_back({i, {}});
        // The stale entry shows that the output is replaced, not appended to.
        std::vector<Range> ranges {{7, 7}};
        Bag(polygons, c.loops).GetMergedXRanges(ranges);
        EXPECT_EQ(ranges, c.expected) << c.what;
    }
}

} // namespace
