// Test labels: x11
#include "vesk/controllers/WindowPlacement.h"

#include "platform/window/PrivateXServer.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

namespace {

// Registered during static initialization, before the tests run. The framework owns the
// environment and calls its set-up and tear-down; the variable exists only to make the call.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// A framed (not popup) host window on a private X server, with a second client that plays
// the window manager's part.
class WindowPlacementX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty display name means the server did not start, and the failure macro returns
        // before anything tries to connect.
        if (PrivateXServer::Display().empty())
            GTEST_FAIL() << PrivateXServer::Failure();
        auto system = Platform::Window::CreateX11WindowSystem(PrivateXServer::Display().c_str());
        ASSERT_NE(system, nullptr);
        // Has to be installed before the canvas and the host window are made, since the window is
        // opened through the current system.
        Platform::Window::WindowSystem::Install(std::move(system));
        manager = XOpenDisplay(PrivateXServer::Display().c_str());
        ASSERT_NE(manager, nullptr);
        canvas.emplace("Vesk2");
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(
            &*canvas, "Editor", std::make_unique<UI::Frame>(&*canvas), nullptr);
        host->OpenAt(0, 0, "Editor", {10, 329, 10, 209}, false, true, UI::Native::HostWindowStyle {}, false);
        // The second client knows the window only by its id on the server.
        xid = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(), host->GetNativeWindow());
        ASSERT_NE(xid, 0u);
    }
    void TearDown() override
    {
        // The reverse of the set-up: the window points to the canvas, and both go before the
        // window system is removed.
        host.reset();
        canvas.reset();
        Platform::Window::WindowSystem::Install(nullptr);
        // Null when the set-up stopped before connecting.
        if (manager != nullptr)
            XCloseDisplay(manager);
    }

    // The window's geometry on the server once it is (x, y, width, height), with a generous bound.
    bool GeometryBecomes(int x, int y, unsigned width, unsigned height)
    {
        auto& system = Platform::Window::WindowSystem::Current();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // Handles the window's own pending events before the server is asked through the other
            // connection.
            system.PumpPending();
            XSync(manager, False);
            Window root;
            int gx, gy;
            unsigned gw, gh, border, depth;
            if (XGetGeometry(manager, xid, &root, &gx, &gy, &gw, &gh, &border, &depth) && gx == x && gy == y &&
                gw == width && gh == height)
                return true;
            // Waits for the next event, but at most 20 ms, so a change that brings no event is
            // still seen on the next round.
            pollfd descriptor {system.GetEventDescriptor(), POLLIN, 0};
            poll(&descriptor, 1, 20);
        }
        return false;
    }

    Display* manager = nullptr;
    std::optional<UI::Canvas> canvas;
    std::unique_ptr<UI::Native::HostWindow> host;
    unsigned long xid = 0;
};

TEST_F(WindowPlacementX11Test, TheResetClientAreaLandsWhereAskedWithTheFrameAroundIt)
{
    const struct {
        const char* what;
        std::optional<std::array<long, 4>> extents; // left, right, top, bottom
        // Where the window's corner ends up, which is the asked client corner less the left and
        // top extents: 200 - 3 = 197 and 200 - 22 = 178. The right and bottom extents do not shift
        // it.
        int x, y;
    } cases[] = {
        {"no window manager frame", std::nullopt, 200, 200},
        {"a framed window", std::array<long, 4> {3, 4, 22, 5}, 197, 178},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Atom property = XInternAtom(manager, "_NET_FRAME_EXTENTS", False);
        // For format 32 Xlib reads an array of long, even where long has 64 bits, hence the
        // element type of the extents.
        if (c.extents)
            XChangeProperty(manager, xid, property, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.extents->data()), 4);
        else
            XDeleteProperty(manager, xid, property);
        // The property must have reached the server before the placement, which runs on another
        // connection.
        XSync(manager, False);
        UI::PlaceClientRect(*host, UI::kResetEditorClientRect);
        // The size is the same in both cases: the frame moves the window but takes nothing from
        // the client area.
        EXPECT_TRUE(GeometryBecomes(c.x, c.y, 1080, 630));
    }
}

} // namespace
