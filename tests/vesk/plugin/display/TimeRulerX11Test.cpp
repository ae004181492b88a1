// Test labels: x11
#include "vesk/display/TimeRuler.h"

#include "Canvas/UI/support/X11HostRig.h"

#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// A ruler in a host window at (100, 100) on a private X server, pressed and dragged by a second
// client as a user would, with the frame's own timers running.
class X11TimeRuler : public X11HostRig<> {
protected:
    void TearDown() override
    {
        ruler.reset();
        host.reset();
        canvas.reset();
        UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {});
        X11HostRig::TearDown();
    }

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
