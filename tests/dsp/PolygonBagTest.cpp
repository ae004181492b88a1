/*
 * Checks the bounds and the rectangle test of a bag of polygons. Loops are stored in one list, and
 * each polygon refers to them by index: one outer loop and any number of holes.
 */
#include "dsp/PolygonBag.h"

#include <gtest/gtest.h>

namespace {

using Bag = Math::PolygonBag;

// The first point is repeated at the end, which is what makes the loop closed.
Bag::EdgeLoop Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

TEST(PolygonBagTest, BoundsGrowOverOuterLoopsOnly)
{
    Bag empty;
    EXPECT_TRUE(empty.GetBoundsX().IsEmpty());
    // An empty range runs backwards, from 1 to 0.
    EXPECT_EQ(empty.GetBoundsX(), (value_range<double>{1.0, 0.0}));

    // The hole lies outside the outer loops on purpose: it must not count.
    Bag bag({{0, {2}}, {1, {}}}, {Rect(1, 10, 2, 20), Rect(5, 0, 6, 15), Rect(-100, -100, 100, 100)});
    EXPECT_EQ(bag.GetBoundsX(), (value_range<double>{1.0, 6.0}));
    EXPECT_EQ(bag.GetBoundsY(), (value_range<double>{0.0, 20.0}));
    EXPECT_EQ(bag.GetLoopBoundsY(2), (value_range<double>{-100.0, 100.0}));
    EXPECT_TRUE(bag.GetLoopBoundsX(3).IsEmpty());
}

TEST(PolygonBagTest, IsRectangle)
{
    const Bag::EdgeLoop triangle{{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    const Bag::EdgeLoop open{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}};
    const Bag::EdgeLoop slanted{{0, 0}, {1, 0.1}, {1, 1}, {0, 1}, {0, 0}};
    // The last polygon names loop 7 although there are four loops, and polygon 6 below does not
    // exist; both must answer false.
    Bag bag({{0, {}}, {0, {1}}, {1, {}}, {2, {}}, {3, {}}, {7, {}}},
            {Rect(0, 0, 1, 1), triangle, open, slanted});
    EXPECT_TRUE(bag.IsRectangle(0));
    EXPECT_FALSE(bag.IsRectangle(1)) << "a hole";
    EXPECT_FALSE(bag.IsRectangle(2)) << "four edges";
    EXPECT_FALSE(bag.IsRectangle(3)) << "not closed";
    EXPECT_FALSE(bag.IsRectangle(4)) << "slanted edge";
    EXPECT_FALSE(bag.IsRectangle(5)) << "outer loop index past the end";
    EXPECT_FALSE(bag.IsRectangle(6)) << "polygon index past the end";
}

} // namespace
