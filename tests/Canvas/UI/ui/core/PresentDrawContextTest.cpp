/*
 * Presents a 16 x 8 memory surface into a 20 x 10 headless window, then compares the window's
 * front buffer and present log with the surface. One test follows rectangles through the device
 * offset; the other destroys the window first and expects the rectangles at the failure handler.
 * Both start from the window, surface and pixel pattern that the fixture's constructor prepares.
 */
#include "ui/core/PresentDrawContext.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "ui/core/DIBSection.h"

#include <gtest/gtest.h>

using namespace Platform::Window;

namespace {

class PresentDrawContextTest : public ::testing::Test {
protected:
    PresentDrawContextTest()
    {
        WindowDescription description;
        description.rect = {100, 119, 50, 59}; // 20 x 10
        window = system->CreateWindow(description, [](Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
        context.CreateSurface({16, 8});
        context.SetSize({16, 8});
        // Each pixel carries its own index, so a copy from a wrong row or column shows up as a
        // different value.
        uint32_t* pixels = context.GetSurface()->Pixels();
        for (int i = 0; i < 16 * 8; ++i)
            pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    }

    uint32_t Surface(int x, int y) const { return context.GetSurface()->Pixels()[y * 16 + x]; }
    uint32_t Front(int x, int y) const { return (*system->GetFrontBuffer(window))[y * 20 + x]; }

    HeadlessWindows system;
    Handle window = 0;
    UI::PresentDrawContext context {"Editor"};
};

} // namespace

TEST_F(PresentDrawContextTest, EachRectangleLandsAtItsDeviceOffset)
{
    EXPECT_EQ(context.GetName(), "Editor Memory DrawContext");
    context.SetDeviceOffset({2, 1});
    // Rectangles are left, right, top, bottom with inclusive edges. The offset {2, 1} turns {1, 3,
    // 1, 2} into {3, 5, 2, 3}, so surface pixel (1, 1) appears at (3, 2).
    context.Present({{1, 3, 1, 2}, {10, 10, 7, 7}}, window);
    EXPECT_EQ(Front(3, 2), Surface(1, 1));
    EXPECT_EQ(Front(5, 3), Surface(3, 2));
    EXPECT_EQ(Front(12, 8), Surface(10, 7));
    EXPECT_EQ(Front(2, 2), 0u) << "outside every rectangle";
    EXPECT_EQ(*system->GetPresentLog(window), (std::vector<Rect> {{3, 5, 2, 3}, {12, 12, 8, 8}}));
    EXPECT_EQ(context.GetSize(), (UI::Size {-1, -1})) << "as after any present";
    EXPECT_FALSE(context.GetRefreshRate());
}

TEST_F(PresentDrawContextTest, AFailedPresentHandsItsRectanglesBack)
{
    std::vector<UI::Rect> failed;
    context.SetPresentFailedHandler([&](const std::vector<UI::Rect>& rects) { failed = rects; });
    system->DestroyWindow(window);
    context.Present({{0, 3, 0, 3}, {5, 6, 5, 6}}, window);
    EXPECT_EQ(failed, (std::vector<UI::Rect> {{0, 3, 0, 3}, {5, 6, 5, 6}}));
    // Emptied so that the first failure's rectangles cannot satisfy the check on PresentRect.
    failed.clear();
    context.PresentRect({1, 1, 1, 1}, window, 0);
    EXPECT_EQ(failed, (std::vector<UI::Rect> {{1, 1, 1, 1}}));
}
