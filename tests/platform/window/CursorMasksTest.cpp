#include "platform/window/CursorMasks.h"

#include <gtest/gtest.h>

using namespace Platform::Window;

TEST(CursorMasks, EachPairOfPlaneBitsBecomesItsServerPixel)
{
    // Leftmost pixels: black, white, screen, inverted; the rest of the first row black.
    CursorImage image;
    image.andPlane.fill(0);
    image.xorPlane.fill(0);
    image.andPlane[0] = 0x30;
    image.xorPlane[0] = 0x50;
    image.andPlane[5] = 0xFF; // a transparent run further on
    const CursorMasks masks = ToCursorMasks(image);
    EXPECT_EQ(masks.mask[0], 0xFB);   // all shown but the screen pixel, leftmost bit first
    EXPECT_EQ(masks.source[0], 0x02); // only the white one
    EXPECT_EQ(masks.mask[1], 0xFF);
    EXPECT_EQ(masks.source[1], 0x00);
    EXPECT_EQ(masks.mask[5], 0x00);
}
