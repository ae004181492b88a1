// Test labels: x11
// A vertical frequency ruler in a host window on a private X server, pressed and dragged by a
// second client as a user would, with the frame's own timers running and the pointer read from
// the server.

#include "vesk/display/FreqRuler.h"

#include "Canvas/UI/support/X11HostRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

class X11FreqRuler : public X11HostRig<> {
protected:
    UI::Rect HostRect() const override { return {100, 299, 100, 599}; }
    void SetUp() override
    {
        X11HostRig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        scale.laneCount = 1;
        scale.SetLimits(0.0f, 100000.0f);
        scale.SetRange({20000.0f, 30000.0f});
        scale.SetScaleType(UI::FreqScale::kLinear);
    }
    void TearDown() override
    {
        ruler.reset();
        X11HostRig::TearDown();
    }
    void MovePointer(int x, int y)
    {
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XSync(peer, False);
    }

    UI::AudioCanvas audio {44100.0f};
    UI::FreqScale scale {"Freq", true};
    std::unique_ptr<UI::FreqRuler> ruler;
};

} // namespace

// The frame reads the pointer from the server: nothing hands the test's moves to the toolkit.
TEST_F(X11FreqRuler, TheFramesMousePositionFollowsThePointer)
{
    MovePointer(100 + 30, 100 + 40);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetMousePosition() == UI::Point {30, 40}; }));
    MovePointer(100 + 150, 100 + 450);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetMousePosition() == UI::Point {150, 450}; }));
}

// Dragged down the ruler pans towards higher frequencies; held below it, the frame timer keeps
// panning; let go, nothing moves.
TEST_F(X11FreqRuler, DraggingAndHoldingBelowPan)
{
    ruler = std::make_unique<UI::FreqRuler>(&audio, frame, nullptr, "Ruler", UI::FreqRuler::kVertical, &scale, 41, true,
                                            std::nullopt);
    frame->AddTopLevelWindow(ruler.get());
    ruler->SetBounds(10, 0, 41, 400);
    host->EnsureTimer(10); // the tick the editor runs its frames from
    MovePointer(100 + 30, 100 + 100);
    XTestFakeButtonEvent(peer, 1, True, CurrentTime);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetCaptureWindow() == ruler.get(); }));
    const float start = scale.GetRange().first;
    MovePointer(100 + 30, 100 + 140); // 40 pixels down
    ASSERT_TRUE(PumpUntil([&] { return scale.GetRange().first > start + 900.0f; }));
    EXPECT_NEAR(scale.GetRange().first - start, 40 * 10000.0f / 400.0f, 1.0f);
    // Below the ruler the timer pans on its own, at most 30 pixels a tick.
    const float dragged = scale.GetRange().first;
    MovePointer(100 + 30, 100 + 400 + 150);
    ASSERT_TRUE(PumpUntil([&] { return scale.GetRange().first > dragged + 5000.0f; }));
    EXPECT_NEAR(scale.GetRange().last - scale.GetRange().first, 10000.0f, 1.0f);
    XTestFakeButtonEvent(peer, 1, False, CurrentTime);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetCaptureWindow() == nullptr; }));
    const float stopped = scale.GetRange().first;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(scale.GetRange().first, stopped);
}
