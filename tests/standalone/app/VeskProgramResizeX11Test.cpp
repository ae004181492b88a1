// Test labels: x11 jack editor slow
// The program's window made larger, as a window manager or a user's drag does: the editor lays
// itself out to the new size and paints the gaps between its panels in its background colour,
// with nothing left over from before.
#include "VeskProgramRig.h"

#include <string>
#include <vector>

namespace {

using namespace VeskProgramRig;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

struct VeskProgramResize : VeskProgramRig::VeskProgram {};

constexpr uint32_t kBackground = 0x212121u; // the palette's "BackgroundColor"

TEST_F(VeskProgramResize, GapsBetweenPanelsShowTheBackgroundAfterAResize)
{
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    const int width = 1200, height = 700;
    // At the screen's corner, so that all of it can be read back.
    XMoveResizeWindow(user, window, 0, 0, width, height + kMenuBand);
    XSync(user, False);
    XWindowAttributes attributes {};
    ASSERT_TRUE(TestSupport::Eventually([&] {
        return XGetWindowAttributes(user, window, &attributes) && attributes.width == width &&
               attributes.height == height + kMenuBand;
    })) << "the window stayed "
        << attributes.width << " x " << attributes.height;
    // The gap between the top strip and the generator picker, two columns 207 and 206 pixels from
    // the right edge, over the strip's rows.
    std::vector<uint32_t> gap;
    const auto background = [&] {
        gap = CaptureX11Window(user, window, width - 207, kMenuBand, 2, 60);
        if (gap.size() != 2u * 60u)
            return false;
        for (const uint32_t pixel : gap)
            if ((pixel & 0xFFFFFFu) != kBackground)
                return false;
        return true;
    };
    const bool shown = TestSupport::Eventually(background);
    const std::vector<uint32_t> whole = CaptureX11Window(user, window, 0, 0, width, height + kMenuBand);
    ASSERT_EQ(whole.size(), size_t(width) * size_t(height + kMenuBand)) << "the window could not be read back";
    EXPECT_FALSE(WriteScreenshotPng(whole, width, height + kMenuBand, "vesk-program-resized.png").empty());
    EXPECT_TRUE(shown) << "the gap beside the generator picker is not the background";
}

} // namespace
