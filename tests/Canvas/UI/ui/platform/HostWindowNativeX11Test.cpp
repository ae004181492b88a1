#include "ui/platform/HostWindowNative.h"

#include "platform/window/PrivateXServer.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/platform/KeyboardMessageHandler.h"
#include "ui/platform/PlatformSupportFactory.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

struct RecordingFrame : UI::Frame {
    using Frame::Frame;
    bool PreviewMouseEvent(int type, const UI::Point& point, unsigned modifiers, int) override
    {
        events.push_back({type, point.x, point.y, modifiers});
        return true;
    }
    struct Event {
        int type, x, y;
        unsigned modifiers;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
};

struct KeyLog : UI::KeyboardMessageHandler {
    bool HandleKey(int phase, int type, int key, int, unsigned, bool, bool&) override
    {
        if (phase == 0 && type == 0)
            keys.push_back(key);
        return true;
    }
    std::vector<int> keys;
};

// A host window on a private X server, driven by a second client as a user would.
class X11HostWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (PrivateXServer::Display().empty())
            GTEST_SKIP() << "no X server could be started";
        auto system = Platform::Window::CreateX11WindowSystem(PrivateXServer::Display().c_str());
        ASSERT_NE(system, nullptr);
        Platform::Window::WindowSystem::Install(std::move(system));
        user = XOpenDisplay(PrivateXServer::Display().c_str());
        ASSERT_NE(user, nullptr);
        int event, error, major, minor;
        if (!XTestQueryExtension(user, &event, &error, &major, &minor))
            GTEST_SKIP() << "the server has no XTest";
        canvas.emplace("Vesk2");
        auto made = std::make_unique<RecordingFrame>(&*canvas);
        frame = made.get();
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
    RecordingFrame* frame = nullptr;
    std::unique_ptr<UI::Native::HostWindow> host;
    unsigned long xid = 0;
};

} // namespace

TEST_F(X11HostWindow, AClickAndF5FromTheUserReachTheFrame)
{
    XTestFakeMotionEvent(user, -1, 110, 120, CurrentTime);
    XTestFakeButtonEvent(user, 1, True, CurrentTime);
    XTestFakeButtonEvent(user, 1, False, CurrentTime);
    const RecordingFrame::Event down {0, 10, 20, 1};
    ASSERT_TRUE(PumpUntil([&] {
        return std::find(frame->events.begin(), frame->events.end(), down) != frame->events.end();
    }));

    KeyLog keys;
    host->SetKeyHooks(&keys, nullptr);
    Platform::Window::WindowSystem::Current().SetFocus(host->GetNativeWindow());
    XSync(user, False);
    const KeyCode f5 = XKeysymToKeycode(user, XK_F5);
    XTestFakeKeyEvent(user, f5, True, CurrentTime);
    XTestFakeKeyEvent(user, f5, False, CurrentTime);
    ASSERT_TRUE(PumpUntil([&] { return !keys.keys.empty(); }));
    EXPECT_EQ(keys.keys.front(), 0x74);
}

TEST_F(X11HostWindow, AResizeReachesTheFrameAndTheCloseButtonAsksFirst)
{
    XResizeWindow(user, xid, 200, 100);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetWidth() == 200 && frame->GetHeight() == 100; }));
    EXPECT_EQ(host->GetClientRect(), (UI::Rect {0, 199, 0, 99}));

    int asked = 0;
    bool veto = true;
    host->closeRequested.connect([&] {
        ++asked;
        if (veto)
            host->VetoClose();
    });
    const auto sendDelete = [&] {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = xid;
        event.xclient.message_type = XInternAtom(user, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(user, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(user, xid, False, NoEventMask, &event);
    };
    sendDelete();
    ASSERT_TRUE(PumpUntil([&] { return asked == 1; }));
    EXPECT_NE(host->GetNativeWindow(), 0u);
    veto = false;
    sendDelete();
    ASSERT_TRUE(PumpUntil([&] { return host->GetNativeWindow() == 0; }));
    EXPECT_EQ(asked, 2);
}
