#include "vesk/widgets/VeskDoubleScrubText.h"

#include "platform/window/PrivateXServer.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindowNative.h"
#include "ui/platform/PlatformSupportFactory.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <functional>
#include <optional>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// A double scrub text in a host window on a private X server, dragged by a second client.
class ProductWidgetsX11 : public X11Rig {
protected:
    bool NeedsXTest() const override { return true; }
    void SetUp() override
    {
        X11Rig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        canvas.emplace("Vesk2");
        auto made = std::make_unique<UI::Frame>(&*canvas);
        frame = made.get();
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, 320, 200);
        frame->SetRootWindow(root);
        scrub = new UI::VeskDoubleScrubText(frame, root, "Loop Start");
        scrub->SetRange(0.0, 100.0, true); // one per pixel
        scrub->postUndoLabels = true;
        scrub->SetBounds(40, 60, 60, 15);
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&*canvas, "Editor", std::move(made),
                                                                            nullptr);
        UI::Native::HostWindowStyle style;
        style.popup = true; // placed where asked: there is no window manager
        host->OpenAt(0, 0, "Editor", {100, 419, 100, 299}, false, true, style, false);
        xid = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(), host->GetNativeWindow());
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(PumpUntilViewable(xid));
    }
    void TearDown() override
    {
        host.reset();
        canvas.reset();
        X11Rig::TearDown();
    }

    std::optional<UI::Canvas> canvas;
    UI::Frame* frame = nullptr;
    UI::Window* root = nullptr;
    UI::VeskDoubleScrubText* scrub = nullptr;
    std::unique_ptr<UI::Native::HostWindow> host;
    unsigned long xid = 0;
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
