#include "vesk/widgets/VeskDoubleScrubText.h"

#include "platform/window/PrivateXServer.h"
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
class ProductWidgetsX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (PrivateXServer::Display().empty())
            GTEST_SKIP() << "no X server could be started";
        auto system = Platform::Window::CreateX11WindowSystem(PrivateXServer::Display().c_str(), true);
        ASSERT_NE(system, nullptr);
        Platform::Window::WindowSystem::Install(std::move(system));
        user = XOpenDisplay(PrivateXServer::Display().c_str());
        ASSERT_NE(user, nullptr);
        int event, error, major, minor;
        if (!XTestQueryExtension(user, &event, &error, &major, &minor))
            GTEST_SKIP() << "the server has no XTest";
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
        ASSERT_TRUE(PumpUntil([&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(user, xid, &attributes) != 0 && attributes.map_state == IsViewable;
        }));
    }
    void TearDown() override
    {
        host.reset();
        canvas.reset();
        Platform::Window::WindowSystem::Install(nullptr);
        if (user != nullptr)
            XCloseDisplay(user);
    }
    // Dispatches the host's messages until the condition holds, with a generous bound.
    bool PumpUntil(const std::function<bool()>& condition)
    {
        auto& system = Platform::Window::WindowSystem::Current();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            XSync(user, False);
            system.PumpPending();
            if (condition())
                return true;
            pollfd descriptor {system.GetEventDescriptor(), POLLIN, 0};
            poll(&descriptor, 1, 50);
        }
        return false;
    }

    Display* user = nullptr;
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
    XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(user, 1, True, CurrentTime);
    for (int i = 1; i <= 20; ++i)
        XTestFakeMotionEvent(user, -1, x, y - i, CurrentTime);
    XTestFakeButtonEvent(user, 1, False, CurrentTime);
    XSync(user, False);
    ASSERT_TRUE(PumpUntil([&] { return ended == 1; }));
    EXPECT_DOUBLE_EQ(scrub->GetValue(), 20.0);
}

} // namespace
