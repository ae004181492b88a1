#pragma once

// A frame in a popup host window on the private X server, mapped and viewable before a test
// starts, for the tests that drive the toolkit as a user would through a second client.

#include "Canvas/UI/support/ScreenshotPng.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindowNative.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A popup host window (placed where asked: there is no window manager) at the screen rectangle;
// without a frame the host window makes its own.
inline std::unique_ptr<UI::Native::HostWindow> OpenPopupHost(UI::Canvas& canvas, const String& name,
                                                             std::unique_ptr<UI::Frame> frame, UI::Rect rect)
{
    auto host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, name, std::move(frame),
                                                                                nullptr);
    UI::Native::HostWindowStyle style;
    style.popup = true;
    host->OpenAt(0, 0, name, rect, false, true, style, false);
    return host;
}

template <typename FrameType = UI::Frame> class X11HostRig : public X11Rig {
protected:
    bool NeedsXTest() const override { return true; }
    // A derived SetUp calls this first and returns when IsSkipped() or HasFatalFailure().
    void SetUp() override
    {
        X11Rig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        canvas.emplace("Vesk2");
        auto made = std::make_unique<FrameType>(&*canvas);
        frame = made.get();
        Populate();
        if (HasFatalFailure())
            return;
        host = OpenPopupHost(*canvas, "Editor", std::move(made), HostRect());
        xid = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(), host->GetNativeWindow());
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(PumpUntilViewable(xid));
    }
    // A derived TearDown lets the windows it holds go first.
    void TearDown() override
    {
        host.reset();
        canvas.reset();
        X11Rig::TearDown();
    }
    // The host window's screen rectangle: 320 x 200 at (100, 100) unless a test needs another.
    virtual UI::Rect HostRect() const { return {100, 419, 100, 299}; }
    // Fills the frame before the host window takes it (the canvas is there already).
    virtual void Populate() {}
    // What the server shows of a part of the host window (frame coordinates), once the whole frame
    // is repainted, saved under name beside the other test output; the pixels as 0xRRGGBB row by
    // row, empty when they could not be read.
    std::vector<uint32_t> Screenshot(const char* name, const UI::Rect& area)
    {
        std::vector<uint32_t> pixels;
        [&] {
            frame->SetPaintEnabled(true);
            frame->Invalidate(frame->GetFrameRect(), true);
            ASSERT_TRUE(PumpUntil([&] { return frame->GetDirtyRects().empty(); })) << name;
            pixels = Capture(xid, area.left, area.top, area.Width(), area.Height());
            ASSERT_FALSE(pixels.empty()) << name;
            EXPECT_FALSE(WriteScreenshotPng(pixels, area.Width(), area.Height(), name).empty()) << name;
        }();
        return pixels;
    }
    // What the server shows where a window of the frame lies.
    std::vector<uint32_t> Screenshot(const char* name, const UI::Window& window)
    {
        return Screenshot(name, window.GetFrameRect());
    }

    std::optional<UI::Canvas> canvas;
    FrameType* frame = nullptr;
    std::unique_ptr<UI::Native::HostWindow> host;
    unsigned long xid = 0;
};
