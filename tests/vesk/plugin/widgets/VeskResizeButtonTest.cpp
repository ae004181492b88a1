/*
 * Checks a resize grip from two sides: what it paints and when it reports drags. The fixture loads
 * the embedded resources once for the suite, builds a new canvas, frame and grip for each test,
 * and collects what the Dragged signal sends in drags. The tests call the grip's handlers
 * directly, so they rely on its own capture state.
 */
#include "vesk/widgets/VeskResizeButton.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/controls/ImageResource.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct ResizeGrip : testing::Test {
    static void SetUpTestSuite() { ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"))); }
    ResizeGrip()
    {
        grip.Dragged.connect([this](int x, int y) { drags.emplace_back(x, y); });
    }

    UI::Canvas canvas {"ResizeGrip"};
    UI::Frame frame {&canvas};
    UI::VeskResizeButton grip {&frame, nullptr, "Vesk Resize Button"};
    std::vector<std::pair<int, int>> drags;
};

TEST_F(ResizeGrip, TakesTheIconsSizeAndDrawsItWhole)
{
    const auto icon = UI::GetImageResource(String("UI/png/resize_icon.png"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(grip.Width(), icon->Width());
    EXPECT_EQ(grip.Height(), icon->Height());

    UI::MemoryDrawContext context {"Grip"};
    context.SetSize({icon->Width(), icon->Height()});
    auto& surface = *context.GetSurface();
    // Opaque black backdrop: where the icon is fully transparent, this exact value must survive
    // the draw.
    std::fill_n(surface.Pixels(), surface.Stride() * surface.Height(), 0xFF000000u);
    context.SetOrigin({0, 0});
    context.SetClipRect(icon->Bounds());
    grip.Draw(context);
    // Partly transparent pixels are left unchecked, as their blended colour equals neither the
    // icon nor the backdrop. The count keeps the test from passing on an icon without a single
    // opaque pixel.
    int opaque = 0;
    for (int y = 0; y < icon->Height(); ++y)
        for (int x = 0; x < icon->Width(); ++x)
            if (icon->At(x, y) >> 24 == 0xFF) {
                ++opaque;
                EXPECT_EQ(surface.Pixels()[y * surface.Stride() + x], icon->At(x, y)) << x << "," << y;
            } else if (icon->At(x, y) >> 24 == 0) {
                EXPECT_EQ(surface.Pixels()[y * surface.Stride() + x], 0xFF000000u) << x << "," << y;
            }
    EXPECT_GT(opaque, 0);
}

TEST_F(ResizeGrip, ReportsPointsOnlyWhileItHoldsTheMouse)
{
    EXPECT_FALSE(grip.OnMouseMove(TestMouse::Move({3, 3}))); // passing over it
    EXPECT_TRUE(grip.OnMouseDown(TestMouse::Down({4, 4}, 1)));
    EXPECT_TRUE(grip.OnMouseMove(TestMouse::Move({30, 40}, 1))); // far outside: still its own coordinates
    EXPECT_TRUE(grip.OnMouseMove(TestMouse::Move({-5, 2}, 1)));
    EXPECT_TRUE(grip.OnMouseUp(TestMouse::Up({-5, 2})));
    EXPECT_FALSE(grip.OnMouseMove(TestMouse::Move({6, 6})));
    // The press at 4,4 adds no entry, and neither do the moves before the press and after the
    // release.
    EXPECT_EQ(drags, (std::vector<std::pair<int, int>> {{30, 40}, {-5, 2}}));

    // Another window taking the capture ends the reports.
    UI::VeskResizeButton other {&frame, nullptr, "Other"};
    EXPECT_TRUE(grip.OnMouseDown(TestMouse::Down({4, 4}, 1)));
    frame.SetCaptureWindow(&other);
    EXPECT_FALSE(grip.OnMouseMove(TestMouse::Move({8, 8}, 1)));
    EXPECT_EQ(drags.size(), 2u);
}

} // namespace
