#include "ui/controls/ScrollBar.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 200 x 10 horizontal: buttons 0-9 and 190-199, the track 10-189 (L = 180), thumbs of 8 or more.
struct PlainBar : UI::ScrollBar {
    PlainBar(UI::Frame* frame) : ScrollBar(frame, nullptr, "Bar", 0) { SetBounds(0, 0, 200, 10); }
    UI::Rect GetDecrementButtonRect() const override { return {0, 9, 0, 9}; }
    UI::Rect GetIncrementButtonRect() const override { return {190, 199, 0, 9}; }
    UI::Rect GetTrackRect() const override { return {10, 189, 0, 9}; }
    int GetMinimumThumbLength() const override { return 8; }
};

class ScrollBarFixture : public testing::Test {
protected:
    ScrollBarFixture()
    {
        frame.SetFrameRect({0, 199, 0, 99});
        bar.PositionChanged.connect([this](int p) { moves.push_back(p); });
        bar.ScrolledPastEnd.connect([this](bool end) { pastEnd.push_back(end); });
    }
    ~ScrollBarFixture() override { factory.SetCursorPosition({}); }
    // The frame's clock and the pointer where the repeat timer looks for it.
    void TickAt(uint32_t ms, UI::Point pointer)
    {
        factory.SetCursorPosition(pointer);
        factory.SetTickCount(10000 + ms);
        frame.Tick();
    }
    void Press(UI::Point p)
    {
        factory.SetTickCount(10000);
        bar.OnMouseDown(TestMouse::Down(p, UI::MouseFlag::kLeft));
    }

    UI::Native::PlatformSupportFactory& factory = UI::Native::PlatformSupportFactory::Instance();
    UI::Canvas canvas {"ScrollBarTest"};
    UI::Frame frame {&canvas};
    PlainBar bar {&frame};
    std::vector<int> moves;
    std::vector<bool> pastEnd;
};

using ScrollBar = ScrollBarFixture;

} // namespace

TEST_F(ScrollBar, ThumbFollowsPageAndRange)
{
    struct Case {
        int minimum, maximum, position, page;
        int offset, length;
    } cases[] = {
        // L x 100 / 201 = 89.55
        {0, 100, 0, 100, 0, 90},
        {0, 100, 100, 100, 90, 90},
        {0, 100, 50, 100, 45, 90},
        // The minimum thumb wins over a tiny page.
        {0, 100000, 0, 1, 0, 8},
        // No page: the whole track.
        {0, 100, 0, 0, 0, 180},
        // A single position: no travel.
        {5, 5, 5, 10, 0, 164},
        // An empty range: nothing, and the position is 0 whatever was asked.
        {10, 0, 7, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        bar.SetRange(c.minimum, c.maximum, c.position, c.page);
        EXPECT_EQ(bar.GetThumbOffset(), c.offset);
        EXPECT_EQ(bar.GetCurrentThumbLength(), c.length);
    }
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_FALSE(bar.HasRange());
    EXPECT_TRUE(moves.empty()); // the owner's configuration emits nothing
}

TEST_F(ScrollBar, ButtonsStepATenthOfThePageAndRepeatWhileHeld)
{
    bar.SetRange(0, 10, 0, 25);
    Press({195, 5});
    EXPECT_EQ(bar.GetPosition(), 2); // 25 / 10 toward zero
    EXPECT_EQ(frame.GetCaptureWindow(), &bar);
    EXPECT_TRUE(bar.IsDelayTimerRunning());
    TickAt(199, {195, 5});
    EXPECT_EQ(bar.GetPosition(), 2);
    TickAt(200, {195, 5}); // the delay gives way to the repeat
    EXPECT_FALSE(bar.IsDelayTimerRunning());
    EXPECT_TRUE(bar.IsRepeatTimerRunning());
    TickAt(300, {195, 5});
    EXPECT_EQ(bar.GetPosition(), 4);
    TickAt(400, {50, 5}); // off the button: the repeat waits
    EXPECT_EQ(bar.GetPosition(), 4);
    for (uint32_t ms = 500; ms <= 900; ms += 100)
        TickAt(ms, {195, 5});
    EXPECT_EQ(bar.GetPosition(), 10);
    bar.OnMouseUp(TestMouse::Up({195, 5}));
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(frame.TimerCount(), 0u);
    EXPECT_EQ(moves, (std::vector<int> {2, 4, 6, 8, 10}));
    EXPECT_TRUE(pastEnd.empty()); // the repeat reaching the end says nothing
}

TEST_F(ScrollBar, PressesAtTheEndsReportPastTheEndOnly)
{
    bar.SetRange(0, 100, 100, 20);
    Press({195, 5});
    EXPECT_EQ(pastEnd, (std::vector<bool> {true}));
    TickAt(200, {195, 5});
    TickAt(300, {195, 5});
    TickAt(400, {195, 5});
    EXPECT_EQ(pastEnd.size(), 1u);
    bar.OnMouseUp(TestMouse::Up({195, 5}));
    bar.SetRange(0, 100, 0, 20);
    Press({5, 5});
    bar.OnMouseUp(TestMouse::Up({5, 5}));
    // An empty range keeps only the report, without capture or timers.
    bar.SetRange(1, 0, 0, 20);
    Press({5, 5});
    Press({195, 5});
    Press({100, 5});
    EXPECT_EQ(pastEnd, (std::vector<bool> {true, false, false, true}));
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(frame.TimerCount(), 0u);
    EXPECT_TRUE(moves.empty());
}

TEST_F(ScrollBar, TrackPagesAndTheThumbDrags)
{
    bar.SetRange(0, 1000, 500, 100); // thumb 16 long at offset round(0.5 x 164) = 82
    ASSERT_EQ(bar.GetCurrentThumbLength(), 16);
    ASSERT_EQ(bar.GetThumbOffset(), 82);
    Press({20, 5});
    EXPECT_EQ(bar.GetPosition(), 400);
    bar.OnMouseUp(TestMouse::Up({20, 5}));
    Press({180, 5});
    EXPECT_EQ(bar.GetPosition(), 500);
    bar.OnMouseUp(TestMouse::Up({180, 5}));
    // Grabbed 3 pixels into the thumb at 92; moved to track pixel 3 + 41: 41 / 164 of the range.
    Press({10 + 82 + 3, 5});
    EXPECT_EQ(bar.GetPressMode(), UI::ScrollBar::kThumbDrag);
    EXPECT_FALSE(bar.IsDelayTimerRunning());
    bar.OnMouseMove(TestMouse::Move({10 + 41 + 3, 5}, UI::MouseFlag::kLeft));
    EXPECT_EQ(bar.GetPosition(), 250);
    bar.OnMouseMove(TestMouse::Move({-500, 5}, UI::MouseFlag::kLeft));
    EXPECT_EQ(bar.GetPosition(), 0);
    bar.OnMouseUp(TestMouse::Up({0, 5}));
    bar.OnMouseMove(TestMouse::Move({100, 5}, UI::MouseFlag::kLeft)); // released: no drag
    EXPECT_EQ(moves, (std::vector<int> {400, 500, 250, 0}));
}

TEST_F(ScrollBar, ThumbPressOnASinglePositionLeavesNothingBehind)
{
    bar.SetRange(3, 3, 3, 10);
    Press({50, 5});
    bar.OnMouseMove(TestMouse::Move({120, 5}, UI::MouseFlag::kLeft));
    bar.OnMouseUp(TestMouse::Up({120, 5}));
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(frame.TimerCount(), 0u);
    EXPECT_EQ(bar.GetPressMode(), UI::ScrollBar::kNone);
    EXPECT_TRUE(moves.empty());
}

TEST_F(ScrollBar, WheelMovesFortyPerNotchScaledByShiftAndCtrl)
{
    struct Case {
        int delta;
        unsigned modifiers;
        bool valueUnits;
        int expected;
    } cases[] = {
        {120, 0, true, 460}, // away from the user: toward the minimum
        {-120, 0, true, 540},
        {-120, UI::MouseFlag::kShift, true, 900},  // +400
        {-240, UI::MouseFlag::kShift, true, 1000}, // +800, clamped
        {120, UI::MouseFlag::kCtrl, true, 487},    // 40 / 3 = 13.3
        {-60, 0, true, 520},
        // Pixel units: 3 thumb pixels of the 164-pixel travel.
        {-120, 0, false, 518},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        bar.SetRange(0, 1000, 500, 100);
        bar.wheelInValueUnits = c.valueUnits;
        EXPECT_TRUE(bar.OnMouseWheel(TestMouse::Wheel({100, 5}, c.delta, c.modifiers)));
        EXPECT_EQ(bar.GetPosition(), c.expected);
    }
    moves.clear();
    bar.SetRange(1, 0, 0, 100);
    bar.OnMouseWheel(TestMouse::Wheel({100, 5}, -120));
    EXPECT_TRUE(moves.empty());
}
