/*
 * Checks the point list and the bounding box of a drawn path while points are added to it,
 * starting once from a two-point list and once from an empty path.
 */
#include "dsp/selection/DrawnPath.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawnPathTest, BoundsFollowEveryPointAddedAndNeverShrink)
{
    Math::DrawnPath path({{5, 100}, {3, 300}});
    EXPECT_EQ(path.GetPoints().size(), 2u);
    path.AddPoint({7, 50});
    EXPECT_EQ(path.GetXMin(), 3.0);
    EXPECT_EQ(path.GetXMax(), 7.0);
    EXPECT_EQ(path.GetYMin(), 50.0);
    EXPECT_EQ(path.GetYMax(), 300.0);

    // Trailing copies go before the point is added again; earlier ones stay.
    path.AddPoint({7, 50});
    path.AddPointDistinct({7, 50});
    EXPECT_EQ(path.GetPoints(), (Math::DrawnPath::Loop {{5, 100}, {3, 300}, {7, 50}}));
    // The point equals the first one but not the last, {7, 50}, so nothing is dropped and it is
    // appended.
    path.AddPointDistinct({5, 100});
    EXPECT_EQ(path.GetPoints().back(), (Math::FloatPoint {5, 100}));
    EXPECT_EQ(path.GetLoops().size(), 1u);

    Math::DrawnPath first;
    first.AddPoint({-2, -4});
    EXPECT_EQ(first.GetXMax(), -2.0) << "the first point sets the bounds";
    EXPECT_EQ(first.GetYMin(), -4.0);
}

} // namespace
