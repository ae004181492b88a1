/*
 * Follows the focus indicator from its creation with a frame, through its moves, to the moment it
 * hides. The canvas holds a creator that the frame uses to make its indicator; the frame then
 * places it on the focused window, and its animator carries out the slides. Time comes from a tick
 * count the tests set, and a slide or a timeout advances when the frame is ticked, so a test sets
 * the clock first and calls Tick after.
 */
#include "ui/core/FocusIndicator.h"

#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/WindowAnimator.h"

#include <gtest/gtest.h>

namespace {

using UI::Rect;

struct IndicatorFixture : ::testing::Test, TestHive::Private {
    // The creator has to be in place before a test builds its frame, since a frame on a canvas
    // without one has no indicator.
    IndicatorFixture()
    {
        canvas.GetDefaultWidgetFactory().SetFocusIndicatorCreator(
            [](UI::Frame* frame, UI::Window* parent) { return new UI::FocusIndicator(frame, parent); });
    }
    UI::Canvas canvas {"Test"};
};

TEST_F(IndicatorFixture, EachFrameMakesAHiddenIndicatorKeptOnTop)
{
    UI::Frame frame(&canvas);
    UI::FocusIndicator* indicator = frame.GetFocusIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->GetName(), "FocusIndicator");
    EXPECT_EQ(indicator->GetLayoutMode(), 4);
    EXPECT_FALSE(indicator->IsVisible());
    UI::Window a(&frame, nullptr, "A");
    UI::Window b(&frame, nullptr, "B");
    // The list runs from back to front: a passes b but stays below the indicator.
    a.BringToFront(nullptr);
    EXPECT_EQ(frame.GetTopLevelWindows(), (std::vector<UI::Window*> {&b, &a, indicator}));
    Rect rect {1, 2, 3, 4};
    indicator->AdjustRect(rect);
    EXPECT_EQ(rect, (Rect {1, 2, 3, 4}));

    UI::Canvas bare("Bare");
    UI::Frame without(&bare);
    EXPECT_EQ(without.GetFocusIndicator(), nullptr);
}

TEST_F(IndicatorFixture, MovesSlideJumpOrCancel)
{
    UI::Frame frame(&canvas);
    UI::FocusIndicator& indicator = *frame.GetFocusIndicator();
    const Rect start {0, 9, 0, 9};
    indicator.SetBoundsRect(start);

    // Same style: one 125 ms slide from the current bounds, on the frame's clock.
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    platform.SetTickCount(1000);
    // Style 0 is the one the indicator already has, so this slides. The bounds stay put until the
    // first tick.
    indicator.MoveTo({50, 59, 0, 9}, 0, false);
    ASSERT_EQ(frame.GetAnimator().Count(), 1u);
    const int first = indicator.GetAnimationId();
    EXPECT_TRUE(indicator.IsAnimating());
    EXPECT_EQ(indicator.GetBounds(), start);
    platform.SetTickCount(1050);
    frame.Tick();
    EXPECT_EQ(indicator.GetBounds().left, 20); // 50 x 50 / 125

    // A second move cancels the first and starts again from where the window is.
    indicator.MoveTo({80, 89, 0, 9}, 0, false);
    ASSERT_EQ(frame.GetAnimator().Count(), 1u);
    const int second = indicator.GetAnimationId();
    EXPECT_EQ(second, first); // the stopped one's id is free again
    EXPECT_EQ(indicator.GetBounds().left, 20);
    // The new slide gets its full 125 ms from tick 1050 and covers 20 to 80, so it is over at
    // 1175; the id then returns to 0, which means no slide.
    platform.SetTickCount(1050 + 125);
    frame.Tick();
    EXPECT_EQ(indicator.GetBounds(), (Rect {80, 89, 0, 9}));
    EXPECT_FALSE(indicator.IsAnimating());
    EXPECT_EQ(indicator.GetAnimationId(), 0);

    // Another style jumps; so does an immediate move and every move with animations off.
    struct Case {
        const char* name;
        int style;
        bool immediate;
        bool animations;
    };
    // The order matters, because the indicator keeps its style between cases. The first case goes
    // from 0 to 2; the others stay at 2, so only the immediate flag or the disabled animations can
    // explain their jump.
    const Case cases[] = {
        {"new style", 2, false, true}, {"immediate", 2, true, true}, {"animations off", 2, false, false}};
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.GetAnimator().SetFocusAnimationEnabled(c.animations);
        indicator.MoveTo({x, x + 9, 0, 9}, c.style, c.immediate);
        EXPECT_EQ(frame.GetAnimator().Count(), 0u);
        EXPECT_EQ(indicator.GetBounds().left, x);
        EXPECT_EQ(indicator.GetStyle(), 2);
        x += 100;
    }
}

// A window whose indicator style can be changed between two focus changes.
struct Styled : UI::Window {
    using Window::Window;
    int GetFocusIndicatorStyle() const override { return style; }
    int style = 0;
};

TEST_F(IndicatorFixture, TheFrameShowsPlacesAndHidesItWithTheFocusCue)
{
    UI::Frame frame(&canvas);
    UI::FocusIndicator& indicator = *frame.GetFocusIndicator();
    Styled a(&frame, nullptr, "A");
    Styled b(&frame, nullptr, "B");
    a.SetBounds(10, 10, 20, 20);
    b.SetBounds(100, 10, 20, 20);
    a.TakeFocus();
    EXPECT_FALSE(indicator.IsVisible()); // no cue yet
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    platform.SetTickCount(5000);
    frame.ShowFocusIndicator();
    EXPECT_TRUE(indicator.IsVisible());
    EXPECT_EQ(indicator.GetBounds(), a.GetFocusRect());
    // Both windows still have style 0 here, and this slide is left running so that the jump below
    // also has to stop it.
    b.TakeFocus(); // same style: a slide
    EXPECT_EQ(frame.GetAnimator().Count(), 1u);
    a.style = 3;
    a.TakeFocus(); // another style: a jump
    EXPECT_EQ(frame.GetAnimator().Count(), 0u);
    EXPECT_EQ(indicator.GetBounds(), a.GetFocusRect());
    // The cursor hit test looks through the indicator.
    a.SetCursorWithOverride(UI::Cursor::FromKind(9), false);
    EXPECT_EQ(frame.FindCursorWindow({15, 15}), &a);
    // It hides 3000 ms after it was shown.
    platform.SetTickCount(7999);
    frame.Tick();
    EXPECT_TRUE(indicator.IsVisible());
    platform.SetTickCount(8000);
    frame.Tick();
    EXPECT_FALSE(indicator.IsVisible());
}

} // namespace
