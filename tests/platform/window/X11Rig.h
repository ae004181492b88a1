#pragma once

// What the X11 window tests share: our window system on the private X server, and a second
// client of that server that plays the user, another program or a plug-in's host.

#include "platform/window/PrivateXServer.h"
#include "platform/window/X11WindowSystem.h"
#include "program-rig/X11Capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

class X11Rig : public ::testing::Test {
protected:
    // A derived SetUp calls this first and returns when IsSkipped() or HasFatalFailure().
    void SetUp() override
    {
        if (PrivateXServer::Display().empty())
            GTEST_FAIL() << PrivateXServer::Failure();
        auto system = Platform::Window::CreateX11WindowSystem(PrivateXServer::Display().c_str(), SharedMemory());
        ASSERT_NE(system, nullptr);
        Platform::Window::WindowSystem::Install(std::move(system));
        peer = XOpenDisplay(PrivateXServer::Display().c_str());
        ASSERT_NE(peer, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (NeedsXTest() && !XTestQueryExtension(peer, &event, &error, &major, &minor))
            GTEST_SKIP() << "the server has no XTest";
    }
    // A derived TearDown lets its windows go first.
    void TearDown() override
    {
        Platform::Window::WindowSystem::Install(nullptr);
        if (peer != nullptr) {
            if (peerWindow != 0)
                XDestroyWindow(peer, peerWindow);
            XCloseDisplay(peer);
        }
    }
    virtual bool SharedMemory() const { return true; }
    virtual bool NeedsXTest() const { return false; }

    // A white window of the peer's at the screen's origin, mapped; placed as asked, as there is no
    // window manager.
    ::Window MakePeerWindow(int width, int height)
    {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(peer, DefaultScreen(peer));
        peerWindow = XCreateWindow(peer, DefaultRootWindow(peer), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(peer, peerWindow);
        XSync(peer, False);
        return peerWindow;
    }

    // Dispatches our messages until the condition holds, with a generous bound.
    bool PumpUntil(const std::function<bool()>& condition)
    {
        auto& system = Platform::Window::WindowSystem::Current();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            XSync(peer, False);
            system.PumpPending();
            if (condition())
                return true;
            pollfd descriptor {system.GetEventDescriptor(), POLLIN, 0};
            poll(&descriptor, 1, 50);
        }
        return false;
    }

    // As the user: a press of the first button at (x0, y0), moves one pixel at a time to (x1, y1)
    // and a release, in screen coordinates.
    void DragButton1(int x0, int y0, int x1, int y1)
    {
        XTestFakeMotionEvent(peer, -1, x0, y0, CurrentTime);
        XTestFakeButtonEvent(peer, 1, True, CurrentTime);
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 1; i <= steps; ++i)
            XTestFakeMotionEvent(peer, -1, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, CurrentTime);
        XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        XSync(peer, False);
    }

    // Whether the server shows the window now (mapped, and its parents too).
    bool Viewable(unsigned long xid) const
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(peer, xid, &attributes) != 0 && attributes.map_state == IsViewable;
    }
    bool PumpUntilViewable(unsigned long xid)
    {
        return PumpUntil([&] { return Viewable(xid); });
    }

    // What the server shows of a window, as 0xRRGGBB row by row; empty when it cannot be read.
    std::vector<uint32_t> Capture(::Window window, int x, int y, int width, int height)
    {
        return CaptureX11Window(peer, window, x, y, width, height);
    }

    // A viewable top-level window other than the given one and the peer's own, seen from the peer
    // (a drawn menu beside the editor); the last such in stacking order.
    std::optional<XRectangle> PeerOtherTopLevel(unsigned long window)
    {
        ::Window rootWindow = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        std::optional<XRectangle> found;
        if (XQueryTree(peer, DefaultRootWindow(peer), &rootWindow, &parent, &children, &count) == 0)
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (children[i] == window || children[i] == peerWindow ||
                !XGetWindowAttributes(peer, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            found = XRectangle {short(attributes.x), short(attributes.y), (unsigned short)(attributes.width),
                                (unsigned short)(attributes.height)};
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    Display* peer = nullptr;
    ::Window peerWindow = 0;
};
