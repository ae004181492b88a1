/*
 * Checks a box's colour, bounds and drawing, partly through its properties and partly by painting
 * it on a white surface and reading back one pixel. The fixture installs a palette with a single
 * half-transparent entry, so a test can compare a name that is found with one that is missing.
 */
#include "ui/composite/Box.h"

#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/Palette.h"

#include <gtest/gtest.h>

namespace {

struct Skin : UI::Palette {
    // The top byte is the opacity, 0x80 of 0xFF, which a box using this name should report as its
    // alpha.
    Skin() { SetColor("Swatch", 0x80FF0000u); }
};

class BoxFixture : public testing::Test {
protected:
    BoxFixture() { canvas.SetPalette(std::make_unique<Skin>()); }
    // The box drawn over white: its pixel at (x, y).
    uint32_t DrawnAt(UI::Box& box, int x, int y)
    {
        // No origin is set, so the box paints from the surface's corner and (x, y) are its own
        // coordinates. The result drops the alpha byte, leaving 0xRRGGBB.
        UI::MemoryDrawContext context("Box surface");
        context.SetSize({120, 120});
        context.SetClipRect({0, 119, 0, 119});
        context.DrawRect({0, 119, 0, 119}, 1, 0xFFFFFFFFu, 255);
        box.Draw(context);
        return context.GetSurface()->Pixels()[y * context.GetSurface()->Stride() + x] & 0xFFFFFFu;
    }

    UI::Canvas canvas {"BoxTest"};
    UI::Frame frame {&canvas};
};

using Box = BoxFixture;

} // namespace

TEST_F(Box, PaletteNameWinsAndSetsTheOpacity)
{
    struct Case {
        const char* paletteName;
        uint32_t color;
        uint8_t alpha;
    } cases[] = {{nullptr, 0xFF00FF00u, 255}, {"Missing", 0xFF00FF00u, 255}, {"Swatch", 0x80FF0000u, 0x80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        UI::Box box(&frame, nullptr, "Box", false, 0, 0xFF00FF00u, std::nullopt,
                    c.paletteName != nullptr ? checked_value<String>(String(c.paletteName)) : checked_value<String>());
        EXPECT_EQ(box.GetColorProperty(), c.color);
        EXPECT_EQ(box.GetAlpha(), c.alpha);
    }
    // Red at half opacity over white.
    UI::Box swatch(&frame, nullptr, "Swatch", false, 0, {}, UI::Rect {0, 9, 0, 9}, String("Swatch"));
    // White shows through by 1 - 128/255, so blue becomes about 127 (0x7F), while red is 255 in
    // both colours and stays full.
    const uint32_t pixel = DrawnAt(swatch, 5, 5);
    EXPECT_EQ(pixel >> 16, 0xFFu);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x7F, 2);
}

TEST_F(Box, BoundsOrAHundredSquareAndFillOrOutline)
{
    UI::Window parent(&frame, nullptr, "Parent");
    parent.SetBounds(0, 0, 200, 200);
    UI::Box plain(&frame, &parent, "Plain", true, 0, 0xFF0000FFu);
    // The parent is 200 pixels square, so the result shows that the default size is not taken from
    // it.
    EXPECT_EQ(plain.GetBounds(), (UI::Rect {0, 99, 0, 99}));
    UI::Box given(&frame, nullptr, "Given", true, 3, 0xFF0000FFu, UI::Rect {10, 29, 5, 14});
    EXPECT_EQ(given.GetBounds(), (UI::Rect {10, 29, 5, 14}));
    EXPECT_EQ(given.GetLayoutMode(), 3);
    // Outline: the edge in colour, the inside untouched.
    EXPECT_EQ(DrawnAt(given, 0, 0), 0x0000FFu);
    // The box is 20 by 10, so (10, 5) lies well inside the outline; the same point is coloured
    // once the box is filled.
    EXPECT_EQ(DrawnAt(given, 10, 5), 0xFFFFFFu);
    UI::Box filled(&frame, nullptr, "Filled", false, 0, 0xFF0000FFu, UI::Rect {10, 29, 5, 14});
    EXPECT_EQ(DrawnAt(filled, 10, 5), 0x0000FFu);
}
