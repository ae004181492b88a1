/*
 * Checks a magnifier tool that enlarges the pixels around the cursor from a target frame and reads
 * out the colour picked there. The fixture paints a small target in memory, and a test sets the
 * cursor or the tool's state, draws the tool into a second memory surface and compares rectangles
 * or single pixels of the result. Cursor position belongs to the shared platform factory, so tests
 * that depend on it set it before painting. Zoom factor, circle mode, freezing and target changes
 * are driven through the tool's public calls and mouse events.
 */
#include "ui/design/PixelZoom.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/TestFonts.h"
#include "kvbase/util/io/ConfigFile.h"
#include "support/TestHive.h"
#include "ui/composite/SimpleSliderGroup.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kGreen = 0xff0aff3cu; // red 10, green 255, blue 60

// A 100 x 60 target frame painted one colour but for a blue pixel at (40, 30), and the tool in
// a frame of its own, drawn into a surface of its size.
struct Zoom : ::testing::Test, TestHive::Private {
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }
    Zoom()
    {
        targetContext.SetSize({100, 60});
        targetContext.DrawRect({0, 99, 0, 59}, 1, kGreen, 255);
        // Rectangles are given as left, right, top, bottom with both ends included, so {40, 40,
        // 30, 30} covers exactly one pixel.
        targetContext.DrawRect({40, 40, 30, 30}, 1, 0xff0000ffu, 255);
        zoom = new UI::PixelZoom(&toolFrame, nullptr, &settings);
        zoom->SetTargetFrame(&target);
    }
    // The tool's bounds and the surface get the same size, so pixel (x, y) of the returned picture
    // is point (x, y) of the tool. Drawing also brings the source rectangle up to date, which
    // tests read afterwards.
    std::shared_ptr<UI::DIBits> Paint(int width, int height)
    {
        zoom->SetBounds(0, 0, width, height);
        toolContext.SetSize({width, height});
        toolContext.SetOrigin({0, 0});
        zoom->Draw(toolContext);
        return toolContext.GrabBitmap();
    }

    // The canvas is declared before the frames that take its address, so it is built before them
    // and destroyed after them.
    UI::Canvas canvas {"ZoomTest"};
    Util::ConfigFile settings {"SOFTWARE/Tolvane"};
    UI::MemoryDrawContext targetContext {"Zoom target"};
    UI::Frame target {&canvas, 0, &targetContext, {}, {0, 99, 0, 59}};
    UI::MemoryDrawContext toolContext {"Zoom tool"};
    UI::Frame toolFrame {&canvas, 0, &toolContext, {}, {0, 299, 0, 599}};
    UI::PixelZoom* zoom = nullptr;
};

TEST_F(Zoom, TheSourceIsWhatTheToolHoldsAtTheFactorAndStaysInsideTheImage)
{
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {50, 30});
    // In the first case 8 columns and 119 rows of the tool are not available to the image: (200 -
    // 8) / 8 gives 24 columns and (300 - 119) / 8 gives 22 whole rows. Half of each is taken off
    // the cursor position, so the source starts at 50 - 12 = 38 and 30 - 11 = 19.
    const struct Case {
        int width, height;
        float factor;
        UI::Rect source;
    } cases[] = {
        {200, 300, 8, {38, 61, 19, 40}},  // 24 x 22 around (50, 30)
        {250, 550, 8, {35, 64, 4, 56}},   // 30 x 53
        {200, 300, 32, {47, 52, 28, 32}}, // 6 x 5
        {1000, 300, 4, {0, 99, 8, 52}},   // wider than the image: all its columns
    };
    for (const Case& c : cases) {
        zoom->SetZoom(c.factor);
        Paint(c.width, c.height);
        EXPECT_EQ(zoom->GetSourceRect(), c.source) << c.width << " x " << c.height << " at " << c.factor;
    }
    // At factor 8 the smallest tool is 16 wide and 127 high. Both sizes below miss that by one
    // pixel, and then there is no source rectangle.
    zoom->SetZoom(8);
    zoom->SetBounds(0, 0, 15, 300);
    EXPECT_FALSE(zoom->ComputeSourceRect()) << "narrower than 8 + s";
    zoom->SetBounds(0, 0, 200, 126);
    EXPECT_FALSE(zoom->ComputeSourceRect()) << "lower than 119 + s";
}

TEST_F(Zoom, ThePickedPixelIsEnlargedAndReadOut)
{
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {40, 30});
    const auto picture = Paint(200, 300);
    ASSERT_TRUE(picture && picture->Pixels());
    EXPECT_EQ(zoom->GetPickedColour(), 0xff0000ffu);
    // The view is 192 x 176 at (4, 4); the blue pixel is source column 12, row 11.
    EXPECT_EQ(zoom->GetViewRect(), (UI::Rect {4, 195, 4, 179}));
    // Setting the top byte makes the comparison ignore alpha. The stride is counted in pixels
    // here, not bytes.
    const auto at = [&](int x, int y) { return picture->Pixels()[y * picture->Stride() + x] | 0xff000000u; };
    EXPECT_EQ(at(4 + 12 * 8 + 3, 4 + 11 * 8 + 3), 0xff0000ffu);
    // Two columns right of the blue pixel and nine rows above it the source is plain green, which
    // shows that the blue stays within its own cell.
    EXPECT_EQ(at(4 + 14 * 8 + 3, 4 + 2 * 8 + 3), kGreen);
    EXPECT_EQ(at(12, 300 - 1 - 98), 0xff0000ffu) << "the swatch";

    const auto readOut = UI::PixelZoom::ColourReadOut(kGreen);
    EXPECT_EQ(std::string(readOut[0].CStr()), "0x0A 0xFF 0x3C");
    EXPECT_EQ(std::string(readOut[1].CStr()), "(10 255 60)");
    // The forms are compared by position, so their order is part of what is checked.
    const auto forms = UI::PixelZoom::ColourForms(kGreen);
    const char* const expected[] = {"0AFF3C", "0x0A, 0xFF, 0x3C", "10, 255, 60", "MakePixel(0x0A, 0xFF, 0x3C)",
                                    "MakePixel(10, 255, 60)"};
    for (size_t i = 0; i < forms.size(); ++i)
        EXPECT_EQ(std::string(forms[i].CStr()), expected[i]);
}

TEST_F(Zoom, TheWheelZoomsInsideTheViewWithinFourToThirtyTwo)
{
    Paint(200, 300);
    const UI::Point inside {100, 100};
    // One notch of 120 takes the starting factor 8 to 11. The twenty notches in each direction
    // below overshoot, so the factor stops at 32 and at 4.
    EXPECT_TRUE(zoom->OnMouseWheel(TestMouse::Wheel(inside, 120)));
    EXPECT_EQ(zoom->GetZoom(), 11.0f);
    zoom->OnMouseWheel(TestMouse::Wheel(inside, 120 * 20));
    EXPECT_EQ(zoom->GetZoom(), 32.0f);
    zoom->OnMouseWheel(TestMouse::Wheel(inside, -120 * 20));
    EXPECT_EQ(zoom->GetZoom(), 4.0f);
    // The view begins at (4, 4), so (2, 2) lies in the margin and the event is reported as not
    // handled.
    EXPECT_FALSE(zoom->OnMouseWheel(TestMouse::Wheel({2, 2}, 120))) << "outside the view";
}

TEST_F(Zoom, TheSlidersSitBelowTheViewAndDriveTheStoredSizes)
{
    Paint(250, 550);
    const std::vector<UI::Window*> controls = zoom->GetControlWindows();
    ASSERT_EQ(controls.size(), 5u);
    EXPECT_EQ(std::string(controls[0]->GetName().CStr()), "Zoom Factor Slider");
    EXPECT_EQ(std::string(controls[1]->GetName().CStr()), "Ruler Size Slider");
    // R = 549, Q = 249: (5, 498), 105 wide, and 20 rows below.
    EXPECT_EQ(controls[0]->GetBounds(), (UI::Rect {5, 109, 498, 511}));
    // The first slider ends at row 511, and 511 + 20 = 531 is where the second one starts. Both
    // are 14 rows high.
    EXPECT_EQ(controls[1]->GetBounds(), (UI::Rect {5, 109, 531, 544}));
    auto* slider = dynamic_cast<UI::SimpleSliderGroup*>(controls[0]);
    ASSERT_NE(slider, nullptr);
    slider->SetParamValue(16.0f);
    EXPECT_EQ(zoom->GetZoom(), 16.0f);
}

// The controls are drawn over the tool's background: each shows ink inside its bounds.
TEST_F(Zoom, TheSlidersAndCheckBoxesAreDrawn)
{
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {50, 30});
    const auto picture = Paint(250, 550);
    ASSERT_TRUE(picture && picture->Pixels());
    for (UI::Window* control : zoom->GetControlWindows()) {
        const UI::Rect r = control->GetBounds();
        int inked = 0;
        // Bounds include their last row and column, hence <=. A pixel counts as ink when it
        // differs from the light grey 0xeeeeee, alpha ignored.
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                inked += (picture->Pixels()[y * picture->Stride() + x] | 0xff000000u) != 0xffeeeeeeu;
        EXPECT_GT(inked, 4) << control->GetName().CStr();
    }
}

TEST_F(Zoom, CirclesAreSmoothDiscsInsideEachCell)
{
    // At factor 16 the view holds 12 columns, 44 to 55, so the blue pixel in column 40 is out of
    // sight and the cells are green.
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {50, 30});
    zoom->SetZoom(16);
    // The bounds must be set before the click, because the corner that switches to circles is
    // found from the tool's width of 200.
    zoom->SetBounds(0, 0, 200, 300);
    zoom->OnRightMouseDown(TestMouse::RightDown({199 - 2, 2})); // the top-right corner
    ASSERT_TRUE(zoom->IsCircleMode());
    const auto picture = Paint(200, 300);
    ASSERT_TRUE(picture && picture->Pixels());
    const UI::Rect view = zoom->GetViewRect();
    const auto at = [&](int x, int y) { return picture->Pixels()[y * picture->Stride() + x] | 0xff000000u; };
    const int x = view.left + 16, y = view.top + 16; // the second cell's corner
    // Within rounding of the pixel's colour.
    const auto near = [](uint32_t a, uint32_t b) {
        // Compares the three colour bytes and leaves alpha out; a difference of up to 2 in each is
        // accepted.
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)) > 2)
                return false;
        return true;
    };
    EXPECT_TRUE(near(at(x + 8, y + 8), kGreen)) << "the centre";
    EXPECT_TRUE(near(at(x + 8, y + 2), kGreen)) << "the disc reaches near the cell's edge midway";
    EXPECT_EQ(at(x, y), UI::PixelZoom::kBackground) << "the corner lies outside the disc";
    // Somewhere on the rim the colour is blended with the background.
    bool blended = false;
    // Walks the diagonal from the cell's corner towards its centre. A disc of radius 8 is crossed
    // between the second and third step, where a smooth edge gives a mixed colour.
    for (int i = 0; i < 8 && !blended; ++i) {
        const uint32_t c = at(x + i, y + i);
        blended = !near(c, kGreen) && c != UI::PixelZoom::kBackground;
    }
    EXPECT_TRUE(blended);
}

TEST_F(Zoom, FrozenItKeepsItsPlaceAndTakesANewTargetOnlyWhenThawed)
{
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {50, 30});
    Paint(200, 300);
    zoom->ToggleFreeze();
    // The cursor moves away while the tool is frozen, yet the source has to stay the one computed
    // around (50, 30).
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {10, 10});
    Paint(200, 300);
    EXPECT_EQ(zoom->GetSourceRect(), (UI::Rect {38, 61, 19, 40}));
    UI::Frame other {&canvas, 0, nullptr, {}, {0, 9, 0, 9}};
    zoom->SetTargetFrame(&other);
    EXPECT_EQ(zoom->GetTargetFrame(), &target) << "pending while frozen";
    zoom->ToggleFreeze();
    EXPECT_EQ(zoom->GetTargetFrame(), &other);
    // The other frame is a local that ends before the tool does, so the tool must let go of it
    // here.
    zoom->SetTargetFrame(nullptr);
}

// A frame destroyed while it waits to become the target never becomes it; the target stays.
TEST_F(Zoom, AFrameGoneWhileFrozenIsNotTakenWhenThawed)
{
    zoom->ToggleFreeze();
    {
        UI::Frame gone {&canvas, 0, nullptr, {}, {0, 9, 0, 9}};
        zoom->SetTargetFrame(&gone);
        // The waiting frame is forgotten while it still exists, so thawing has no pointer to a
        // dead frame to take up.
        zoom->ForgetFrame(&gone);
    }
    zoom->ToggleFreeze();
    EXPECT_EQ(zoom->GetTargetFrame(), &target);
    // Forgetting the current target takes effect at once and leaves the tool without one.
    zoom->ForgetFrame(&target);
    EXPECT_EQ(zoom->GetTargetFrame(), nullptr);
    EXPECT_EQ(Paint(200, 300)->Width(), 200) << "draws without a target";
}

} // namespace
