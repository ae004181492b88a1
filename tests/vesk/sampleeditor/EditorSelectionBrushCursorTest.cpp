#include "vesk/sampleeditor/EditorSelectionBrushCursor.h"

#include "PoolDelegateFake.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

int Brightness(uint32_t pixel)
{
    return int(pixel >> 16 & 0xFF);
}

// Two lanes of 50 rows with the gap at row 50, under a parent as wide as the lanes are high.
struct BrushCursorTest : testing::Test {
    BrushCursorTest()
    {
        pool.freq.laneCount = 2;
        pool.freq.SetHeight(101);
        parent.SetBounds(0, 0, 200, 101);
    }

    UI::EditorSelectionBrushCursor& Cursor()
    {
        if (!cursor)
            cursor = std::make_unique<UI::EditorSelectionBrushCursor>(&frame, &parent, "Brush Cursor", &pool);
        return *cursor;
    }
    // Brightest pixel of the cursor's drawing over a band of its rows.
    static int BrightestIn(const std::vector<uint32_t>& pixels, int width, int top, int bottom)
    {
        int best = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < width; ++x)
                best = std::max(best, Brightness(pixels[size_t(y * width + x)]));
        return best;
    }

    HeadlessWindows windows;
    UI::Canvas canvas {"BrushCursor", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    UI::Window parent {&frame, nullptr, "Handler"};
    PoolDelegateFake pool;
    std::unique_ptr<UI::EditorSelectionBrushCursor> cursor;
};

TEST_F(BrushCursorTest, SideIsTheDiameterRoundedUpToEvenPlusFour)
{
    struct Case {
        float diameter;
        int side;
    };
    for (const Case c : {Case {24.0f, 28}, Case {4.0f, 8}, Case {100.0f, 104}, Case {23.5f, 28}, Case {4.1f, 10}}) {
        pool.brushDiameter = c.diameter;
        EXPECT_EQ(Cursor().ComputeSize(), (UI::Size {c.side, c.side})) << c.diameter;
        cursor.reset();
    }
    pool.brushDiameter = 24.0f;
    EXPECT_EQ(Cursor().Width(), 28);
}

TEST_F(BrushCursorTest, ADiameterChangeResizesAboutTheCentreAndRedrawsOnce)
{
    Cursor().SetPosition(40, 30); // centre (54, 44)
    PaintAlone(Cursor());
    const auto first = Cursor().GetImage();
    PaintAlone(Cursor());
    EXPECT_EQ(Cursor().GetImage(), first) << "an unchanged diameter only blits";

    pool.SetBrushDiameter(4.0f);
    EXPECT_EQ(Cursor().GetBounds(), (UI::Rect {50, 57, 40, 47}));
    PaintAlone(Cursor());
    ASSERT_NE(Cursor().GetImage(), first);
    EXPECT_EQ(Cursor().GetImage()->Width(), 8);

    pool.brushDiameter = 24.0f; // changed without the signal: the next draw still notices
    Cursor().SetBounds(40, 30, 28, 28);
    PaintAlone(Cursor());
    EXPECT_EQ(Cursor().GetImage()->Width(), 28);
}

TEST_F(BrushCursorTest, TheRingIsCutToTheLaneUnderItsCentre)
{
    Cursor().SetPosition(10, 10); // rows 10-37, centre row 24, inside lane 0
    const auto whole = PaintAlone(Cursor());
    EXPECT_GT(BrightestIn(whole, 28, 2, 3), 0xA0) << "top of the ring";
    EXPECT_GT(BrightestIn(whole, 28, 25, 27), 0xA0) << "bottom of the ring";
    EXPECT_FALSE(WriteScreenshotPng(whole, 28, 28, "brush-cursor.png").empty());

    Cursor().SetPosition(10, 30); // rows 30-57, centre row 44; lane 0 ends at row 49
    const auto cut = PaintAlone(Cursor());
    EXPECT_GT(BrightestIn(cut, 28, 2, 3), 0xA0);
    EXPECT_EQ(BrightestIn(cut, 28, 20, 27), 0) << "rows below the lane stay undrawn";

    Cursor().SetPosition(10, 60); // rows 60-87, centre row 74 in lane 1, which starts at row 51
    const auto lower = PaintAlone(Cursor());
    EXPECT_GT(BrightestIn(lower, 28, 2, 3), 0xA0);
}

TEST_F(BrushCursorTest, InTheGapOnlyTheEraserMarkIsDrawn)
{
    Cursor().SetPosition(10, 36); // centre row 50: the gap
    EXPECT_EQ(BrightestIn(PaintAlone(Cursor()), 28, 0, 27), 0);

    Cursor().SetEraserMode(true);
    EXPECT_EQ(Cursor().Width(), 28);
    const auto marked = PaintAlone(Cursor());
    // L = 4, inset 1: the mark runs from (22, 26) to (26, 26), its shadow one lower and right.
    EXPECT_EQ(marked[26 * 28 + 24] & 0xFFFFFFu, 0xBBBBBBu);
    EXPECT_EQ(marked[26 * 28 + 21] & 0xFFFFFFu, 0u);
    EXPECT_GT(Brightness(marked[27 * 28 + 27]), 0);
    EXPECT_EQ(BrightestIn(marked, 28, 0, 20), 0);
}

} // namespace
