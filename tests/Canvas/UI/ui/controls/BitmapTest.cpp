/*
 * Paints image widgets into an off-screen surface and reads the pixels back to see where they
 * drew. The fixture writes small one-colour PNG files to a scratch folder, clears the surface to a
 * known grey and draws a window through a memory context. Painted then gives the bounding box of
 * the pixels that changed, and At gives a single pixel. A test must clear the surface before each
 * new painting, since old pixels would otherwise widen the box.
 */
#include "ui/controls/Bitmap.h"

#include "kvbase/util/io/ResourceManager.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "support/PngFixture.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>
#include <utility>

namespace {

struct ImageWidgets : ::testing::Test, TestHive::Private {
    ImageWidgets()
    {
        context.SetSize({120, 120});
        Clear();
    }
    void PutPng(const std::string& name, int width, int height, uint32_t color)
    {
        // The picture is a single colour, so a test can tell its pixels from the background
        // wherever the widget puts them.
        scratch.Put(name, PngFixture::Write(
                              PngFixture::Rgba(width, height, std::vector<uint32_t>(size_t(width * height), color))));
    }
    void Clear()
    {
        auto& s = *context.GetSurface();
        // Fills whole strides, not just the visible width, so the surface is uniform even if its
        // rows carry padding.
        std::fill_n(s.Pixels(), s.Stride() * s.Height(), kBackground);
    }
    void Paint(UI::Window& window)
    {
        context.SetOrigin({0, 0});
        // Rectangles are given as left, right, top, bottom with inclusive ends, so 0 to 119 covers
        // the 120 pixels of the surface.
        context.SetClipRect({0, 119, 0, 119});
        window.Draw(context);
    }
    // The painted area's bounding box, or an empty rectangle.
    UI::Rect Painted() const
    {
        const auto& s = *context.GetSurface();
        // The box starts inside out, so the first changed pixel sets all four sides through min
        // and max. If nothing was painted, right stays at -1, which is how a test recognises an
        // empty result. A pixel painted in exactly the background colour is not noticed.
        UI::Rect box {1000, -1, 1000, -1};
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                if (s.Pixels()[y * s.Stride() + x] != kBackground)
                    box = {std::min(box.left, x), std::max(box.right, x), std::min(box.top, y),
                           std::max(box.bottom, y)};
        return box;
    }
    uint32_t At(int x, int y) const { return context.GetSurface()->Pixels()[y * context.GetSurface()->Stride() + x]; }

    static constexpr uint32_t kBackground = 0xFF808080u;
    UI::Canvas canvas {"Bitmaps", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    ScratchFolder scratch {"bitmaps", true}; // after the canvas, which resets the override
    UI::MemoryDrawContext context {"Test"};
};

TEST_F(ImageWidgets, ABitmapIsCentredByIntegerHalves)
{
    // The image is 40 by 20. In a 100 by 100 window it starts at (100 - 40) / 2 = 30 and (100 -
    // 20) / 2 = 40, so it ends at 69 and 59. In 41 by 21 the spare pixel halves to 0, so the image
    // stays at the top left.
    const struct {
        int width, height;
        UI::Rect painted;
    } cases[] = {{100, 100, {30, 69, 40, 59}}, {41, 21, {0, 39, 0, 19}}, {40, 20, {0, 39, 0, 19}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto image = UI::DIBits::Create(40, 20, 0xFFFF0000u, true);
        UI::Bitmap bitmap(&frame, nullptr, "Bitmap", image, {0, 0}, 3);
        EXPECT_FALSE(bitmap.IsEnabled());
        EXPECT_EQ(bitmap.Width(), 40);
        bitmap.SetSize(c.width, c.height);
        Clear();
        Paint(bitmap);
        const UI::Rect painted = Painted();
        EXPECT_EQ(painted.left, c.painted.left);
        EXPECT_EQ(painted.right, c.painted.right);
        EXPECT_EQ(painted.top, c.painted.top);
        EXPECT_EQ(painted.bottom, c.painted.bottom);
    }
    // Without an image nothing is drawn, so the box keeps its starting value.
    UI::Bitmap empty(&frame, nullptr, "Empty");
    Clear();
    Paint(empty);
    EXPECT_EQ(Painted().right, -1);
}

TEST_F(ImageWidgets, TheImagePropertyLoadsASkinButKeepsTheSize)
{
    PutPng("skin.png", 10, 6, 0xFF00FF00u);
    UI::Bitmap bitmap(&frame, nullptr, "Bitmap", "skin.png", {5, 7}, 0);
    EXPECT_EQ(bitmap.GetBounds().left, 5);
    EXPECT_EQ(bitmap.Width(), 10);
    EXPECT_EQ(bitmap.GetLayoutMode(), 0);
    PutPng("big.png", 30, 30, 0xFF0000FFu);
    // Loading through the property swaps in the 30 pixel wide picture but leaves the window at the
    // 10 pixels it took from the first one.
    ASSERT_TRUE(canvas.GetPropertySerializer().DeserializeProperty(bitmap, "Image", "Image", "big.png"));
    ASSERT_TRUE(bitmap.GetImage());
    EXPECT_EQ(bitmap.GetImage()->Width(), 30);
    EXPECT_EQ(bitmap.Width(), 10);

    UI::Bitmap sized(&frame, nullptr, "Sized");
    // Here the image is set by a direct call on a bitmap built without one, and the window takes
    // on the image's 12 by 13.
    sized.SetImage(UI::DIBits::Create(12, 13, 0, false));
    EXPECT_EQ(sized.Width(), 12);
    EXPECT_EQ(sized.Height(), 13);
}

TEST_F(ImageWidgets, ClicksAreReportedAndAnsweredByHandlesClicks)
{
    UI::Bitmap bitmap(&frame, nullptr, "Bitmap");
    std::vector<std::string> events;
    bitmap.clicked.connect([&] { events.push_back("clicked"); });
    bitmap.doubleClicked.connect([&] { events.push_back("double"); });
    bitmap.rightClicked.connect([&] { events.push_back("right"); });
    EXPECT_TRUE(bitmap.OnDoubleClick(TestMouse::DoubleClick({0, 0}, 1)));
    // The flag changes what the handlers return, not what they emit: the two calls below return
    // false and still add "clicked" and "right" to the list. The double click before them added
    // both "clicked" and "double".
    bitmap.SetHandlesClicks(false);
    EXPECT_FALSE(bitmap.OnMouseDown(TestMouse::Down({0, 0}, 1)));
    EXPECT_FALSE(bitmap.OnRightMouseDown(TestMouse::RightDown({0, 0}, 4)));
    EXPECT_EQ(events, (std::vector<std::string> {"clicked", "double", "clicked", "right"}));
}

TEST_F(ImageWidgets, AHollowStretchableBitmapLeavesItsMiddleUnpainted)
{
    PutPng("plate.png", 9, 9, 0xFF112233u);
    // The four numbers are the insets for left, right, top and bottom. At 100 by 50 this paints
    // columns 0 to 1 and 97 to 99 and rows 0 to 3 and 49, which the probes below test on both
    // sides of the edges.
    UI::StretchableBitmap plate(&frame, nullptr, "Plate", "plate.png", 2, 3, 4, 1);
    EXPECT_EQ(plate.Width(), 9);
    plate.SetHollow(true);
    plate.SetBounds(0, 0, 100, 50);
    ASSERT_EQ(plate.GetBits().GetWidth(), 100);
    Paint(plate);
    EXPECT_EQ(At(0, 0), 0xFF112233u);
    EXPECT_EQ(At(99, 49), 0xFF112233u);
    EXPECT_EQ(At(1, 20), 0xFF112233u);  // left strip
    EXPECT_EQ(At(97, 20), 0xFF112233u); // right strip
    EXPECT_EQ(At(2, 20), kBackground);  // middle
    EXPECT_EQ(At(96, 45), kBackground);
    EXPECT_EQ(At(50, 3), 0xFF112233u); // top strip
    plate.SetBounds(0, 0, 4, 4);       // below the insets: the last rendering stays
    // The insets need 2 + 3 = 5 columns and 4 + 1 = 5 rows, more than the 4 by 4 window has, so
    // the bits keep their width of 100.
    EXPECT_EQ(plate.GetBits().GetWidth(), 100);
}

} // namespace
