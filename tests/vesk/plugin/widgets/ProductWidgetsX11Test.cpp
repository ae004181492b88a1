#include "vesk/widgets/VeskDoubleScrubText.h"

#include "Canvas/UI/support/X11HostRig.h"
#include "ui/core/Window.h"

#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// A double scrub text in a host window on a private X server, dragged by a second client.
class ProductWidgetsX11 : public X11HostRig<> {
protected:
    void Populate() override
    {
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, 320, 200);
        frame->SetRootWindow(root);
        scrub = new UI::VeskDoubleScrubText(frame, root, "Loop Start");
        scrub->SetRange(0.0, 100.0, true); // one per pixel
        scrub->postUndoLabels = true;
        scrub->SetBounds(40, 60, 60, 15);
    }

    UI::Window* root = nullptr;
    UI::VeskDoubleScrubText* scrub = nullptr;
};

TEST_F(ProductWidgetsX11, AUserDragsAScrubTextTwentyPixelsUp)
{
    int ended = 0;
    scrub->dragEnded.connect([&] { ++ended; });
    const int x = 100 + 45, y = 100 + 65;
    XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(peer, 1, True, CurrentTime);
    for (int i = 1; i <= 20; ++i)
        XTestFakeMotionEvent(peer, -1, x, y - i, CurrentTime);
    XTestFakeButtonEvent(peer, 1, False, CurrentTime);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return ended == 1; }));
    EXPECT_DOUBLE_EQ(scrub->GetValue(), 20.0);
}

} // namespace
