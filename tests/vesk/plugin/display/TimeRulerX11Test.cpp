#include "vesk/display/TimeRuler.h"

#include "platform/window/PrivateXServer.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/platform/HostWindowNative.h"
#include "ui/platform/PlatformSupportFactory.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// A ruler in a host window at (100, 100) on a private X server, pressed and dragged by a second
// client as a user would, with the frame's own timers running.
class X11TimeRuler : public X11Rig {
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
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&*canvas, "Editor", std::move(made),
                                                                            nullptr);
        UI::Native::HostWindowStyle style;
        style.popup = true; // placed where asked: there is no window manager
        host->OpenAt(0, 0, "Editor", {100, 419, 100, 299}, false, true, style, false);
        const unsigned long xid =
            Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(), host->GetNativeWindow());
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(PumpUntilViewable(xid));
    }
    void TearDown() override
    {
        ruler.reset();
        host.reset();
        canvas.reset();
        UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {});
        X11Rig::TearDown();
    }


    std::optional<UI::Canvas> canvas;
    UI::Frame* frame = nullptr;
    std::unique_ptr<UI::Native::HostWindow> host;
    UI::AudioCanvas audio {44100.0f};
    UI::TimeScale scale {"Time", 0, 0};
    std::unique_ptr<UI::TimeRuler> ruler;
};

} // namespace

// Pressed on the ruler and held left of it, the view keeps moving towards later samples.
TEST_F(X11TimeRuler, HoldingThePointerLeftOfTheRulerScrolls)
{
    scale.SetPixelWidth(200);
    scale.SetLength(100000);
    scale.SetVisibleRange({0, 1999}, true);
    ruler = std::make_unique<UI::TimeRuler>(&audio, frame, nullptr, "Ruler", &scale, 1, UI::TimeRuler::LabelFont {});
    frame->AddTopLevelWindow(ruler.get());
    ruler->SetBounds(50, 0, 200, 19);
    host->EnsureTimer(10); // the tick the editor runs its frames from
    XTestFakeMotionEvent(peer, -1, 100 + 150, 105, CurrentTime);
    XTestFakeButtonEvent(peer, 1, True, CurrentTime);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetCaptureWindow() == ruler.get(); }));
    const auto start = scale.GetVisibleRange().first;
    // The frame reads the pointer from the server: nothing hands the move to the toolkit.
    XTestFakeMotionEvent(peer, -1, 100 + 20, 105, CurrentTime);
    // Several timer ticks: each moves by at most a tenth of the 2000 visible samples.
    ASSERT_TRUE(PumpUntil([&] { return scale.GetVisibleRange().first >= start + 1000; }));
    EXPECT_EQ(scale.GetVisibleRange().last - scale.GetVisibleRange().first + 1, 2000u);
    XTestFakeButtonEvent(peer, 1, False, CurrentTime);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetCaptureWindow() == nullptr; }));
    const auto stopped = scale.GetVisibleRange().first;
    // Released, the timer moves nothing; a few ticks' worth of pumping shows it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(scale.GetVisibleRange().first, stopped);
}
