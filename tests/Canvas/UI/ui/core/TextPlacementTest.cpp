#include "ui/core/TextPlacement.h"

#include "Canvas/UI/support/PrintRect.h"

#include <gtest/gtest.h>

namespace {

TEST(TextPlacementTest, AnchorAndAlignmentsPlaceTheRectangle)
{
    struct Case {
        int ha, va;
        UI::Rect layout;
        UI::Rect expected;
    };
    const Case cases[] = {
        {0, 0, {}, {100, 109, 50, 61}},
        {1, 1, {}, {95, 104, 44, 55}},
        {2, 2, {}, {90, 99, 38, 49}},
        // Centred axes go inside a layout rectangle, the point added as an offset.
        {1, 1, {0, 99, 0, 19}, {145, 154, 54, 65}},
        // Axes that are not centred ignore it.
        {0, 2, {0, 99, 0, 19}, {100, 109, 38, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ha << "," << c.va);
        EXPECT_EQ(UI::PlaceTextRect(10, 12, {100, 50}, c.ha, c.va, c.layout), c.expected);
    }
}

TEST(TextPlacementTest, OddWidthsTruncateTowardZero)
{
    // -(11 + 1) / 2 = -6; -(2 * 11 + 1) / 2 truncates to -11, so right-aligned text ends at x - 1.
    EXPECT_EQ(UI::PlaceTextRect(11, 5, {0, 0}, 1, 0, {}).left, -6);
    EXPECT_EQ(UI::PlaceTextRect(11, 5, {0, 0}, 2, 0, {}).right, -1);
    EXPECT_EQ(UI::PlaceTextRect(11, 5, {0, 0}, 0, 1, {}).top, -2);
}

} // namespace
