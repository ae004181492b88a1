/*
 * Exercises a numeric field that is changed by typing, dragging, wheel turns and nudges, and
 * checks its value, step, shown text and signals. Each test gets its fields from one helper, which
 * sets the range first, since the range decides decimals and steps; the cases then override single
 * settings. Typed text and wheel turns are fed in by direct calls, while drags and clicks go
 * through the frame, so hit testing and mouse capture take part. Undo labels gather in a list that
 * the drag test reads.
 */
#include "vesk/widgets/VeskDoubleScrubText.h"

#include "vesk/display/TimeScale.h"
#include "vesk/ui/UndoRequest.h"

#include "ui/core/CommandManager.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "CommandRecorders.h"
#include "WidgetFixture.h"

#include <limits>
#include <string>
#include <vector>

namespace {

using Scrub = UI::VeskDoubleScrubText;

// The three bytes shown in front of a negative number in place of an ASCII hyphen; the expected
// texts below are built from them.
const std::string kMinus = "\xE2\x88\x92";

struct DoubleScrubTextTest : WidgetFixture {
    DoubleScrubTextTest()
    {
        root.SetBounds(0, 0, 400, 300);
        RecordUndoLabels(canvas, undoLabels);
    }
    // Loops call this once per case, so earlier fields stay in root at the same bounds and a
    // dispatched press has to reach the newest one. The field starts at (50, 50) and is 60 by 15,
    // which is why the tests press at (55, 55).
    Scrub& Make(double minimum, double maximum)
    {
        auto* scrub = new Scrub(&frame, &root, "Loop");
        scrub->SetRange(minimum, maximum, true);
        scrub->SetBounds(50, 50, 60, 15);
        return *scrub;
    }
    UI::Window root {&frame, nullptr, "Root"};
    std::vector<std::string> undoLabels;
};

TEST_F(DoubleScrubTextTest, TheRangeSetsDecimalsStepsAndTheKeyboardIncrement)
{
    // A wide range gets whole numbers and a coarse step, a narrow one decimals and a fine step:
    // 0..100000 moves 1000 per pixel, 0..40 moves 0.1. The last case has its minimum above its
    // maximum and still gets two decimals and a step of 0.001.
    const struct {
        double minimum, maximum;
        int decimals;
        double step;
        float keyboard;
    } cases[] = {
        {0, 1, 2, 0.01, 1.0f}, // the range it has already: nothing changes
        {20, 20000, 0, 10, 1.0f}, {0, 100000, 0, 1000, 1.0f}, {0, 40, 1, 0.1, 0.1f}, {5, 1, 2, 0.001, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum);
        Scrub& scrub = Make(c.minimum, c.maximum);
        EXPECT_EQ(scrub.GetDecimalPlaces(), c.decimals);
        EXPECT_DOUBLE_EQ(scrub.GetScrubStep(), c.step);
        EXPECT_EQ(scrub.GetKeyboardIncrement(), c.keyboard);
    }
}

// A time scale as the step source gives half a column's samples per pixel, before the range's
// step; a fixed step and the logarithmic step still come first, and a scale without a width or
// with nothing in view gives the range's step back.
TEST_F(DoubleScrubTextTest, AStepSourceGivesHalfTheSamplesOfAPixelColumn)
{
    UI::TimeScale scale(String("Pool"), -1, -1);
    scale.SetLength(100000);
    Scrub& scrub = Make(0, 99999);
    scrub.stepSource = &scale;
    EXPECT_DOUBLE_EQ(scrub.GetStep(), 1000.0) << "no width yet";
    scale.SetPixelWidth(500);
    // All 100000 samples over 500 pixels are 200 per pixel, and half of that is 100. Both ends of
    // the visible range count: 1000..1999 is 1000 samples, 2 per pixel, so the step is 1.
    scale.SetVisibleRange({0, 99999});
    EXPECT_DOUBLE_EQ(scrub.GetStep(), 100.0);
    scale.SetVisibleRange({1000, 1999});
    EXPECT_DOUBLE_EQ(scrub.GetStep(), 1.0);
    scrub.logScale = true;
    EXPECT_DOUBLE_EQ(scrub.GetStep(), 0.1);
    scrub.stepOverride = 10.0f;
    EXPECT_DOUBLE_EQ(scrub.GetStep(), 10.0);
    // The override and the log scale have to be cleared first, as either would hide the fallback
    // to the range's step. A range that ends before it starts then means nothing in view.
    scrub.stepOverride.reset();
    scrub.logScale = false;
    scale.SetVisibleRange({1, 0});
    EXPECT_DOUBLE_EQ(scrub.GetStep(), 1000.0) << "nothing in view";
}

TEST_F(DoubleScrubTextTest, TypedTextIsReadWithItsSuffixesAndClampedAndNoNumberReadsAsZero)
{
    // Text without a finite number reads as 0 and is clamped afterwards, so abc in 5..10 gives 5,
    // while -1e999, which overflows, gives 0 and not the minimum -10. A comma counts as a decimal
    // point, k multiplies by 1000, and with panDisplay the letters l and r choose the sign.
    const struct {
        const char* typed;
        double minimum, maximum;
        const char* units;
        bool pan;
        double value;
        const char* shown;
    } cases[] = {
        {"2.5k", 0, 20000, "", false, 2500, "2500"},
        {"440Hz", 0, 20000, "", false, 440, "440"},
        {"  12   ms ", 0, 100, " ms", false, 12, "12.0 ms"},
        {"abc", 5, 10, "", false, 5, "5.00"},
        {"inf", -10, 10, "", false, 0, "0.0"},
        {"nan", -10, 10, "", false, 0, "0.0"},
        {"-1e999", -10, 10, "", false, 0, "0.0"},
        {"2,5", 0, 10, "", false, 2.5, "2.50"},
        {"c", -100, 100, "", true, 0, "Center"},
        {"30l", -100, 100, "", true, -30, "30L"},
        {"30r", -100, 100, "", true, 30, "30R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Scrub& scrub = Make(c.minimum, c.maximum);
        scrub.SetValue(c.minimum == 0 ? 1.0 : c.minimum + 1.0); // something else first
        scrub.panDisplay = c.pan;
        scrub.SetUnits(c.units);
        std::vector<float> applied;
        scrub.textValueApplied.connect([&](float v) { applied.push_back(v); });
        scrub.ApplyText(c.typed);
        EXPECT_DOUBLE_EQ(scrub.GetValue(), c.value);
        // One signal per typed text, carrying the value after clamping: 5 for abc, not the 0 it
        // was read as.
        EXPECT_EQ(applied, std::vector<float>({float(c.value)}));
        EXPECT_EQ(std::string(scrub.GetDisplayText().CStr()), c.shown);
    }
}

TEST_F(DoubleScrubTextTest, FormattingUsesTheMinusSignAndDropsTheSignOfZero)
{
    // The pad width counts the sign: -5.7 at width 3 becomes a minus and 05, with the fraction cut
    // off and not rounded to 6. At one decimal -0.04 rounds to zero and then loses its sign.
    const struct {
        double value;
        int decimals;
        std::optional<int> pad;
        bool plus;
        std::string shown;
    } cases[] = {{-1.5, 1, {}, false, kMinus + "1.5"},
                 {-0.04, 1, {}, false, "0.0"},
                 {2.5, 1, {}, true, "+2.5"},
                 {7, 0, 3, false, "007"},
                 {-5.7, 0, 3, false, kMinus + "05"}}; // signed, not wrapped round as unsigned
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Scrub& scrub = Make(-100, 100);
        scrub.zeroPadWidth = c.pad;
        scrub.showPlusSign = c.plus;
        // Has to follow Make, because SetRange picks the decimals from the range.
        scrub.SetDecimalPlaces(c.decimals);
        scrub.SetValue(c.value);
        scrub.UpdateText();
        EXPECT_EQ(std::string(scrub.GetDisplayText().CStr()), c.shown);
    }
}

TEST_F(DoubleScrubTextTest, NudgesClampAndFireOnlyOnAChange)
{
    Scrub& scrub = Make(2, 10);
    int fired = 0;
    scrub.userValueChanged.connect([&](float) { ++fired; });
    // SetValue does not fire this signal, and a nudge up at the maximum changes nothing, so the
    // count stays 0. From 2.5 a nudge down is stopped at the minimum 2 and fires once.
    scrub.SetValue(10);
    scrub.NudgeUp();
    EXPECT_EQ(fired, 0);
    scrub.SetValue(2.5);
    scrub.NudgeDown();
    EXPECT_EQ(scrub.GetValue(), 2.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(DoubleScrubTextTest, WheelNotchesMoveTenStepsScaledByTheModifiers)
{
    // One notch is a delta of 120 and moves ten steps; Shift makes that ten times as much, Ctrl a
    // tenth. With the step fixed at 1 below, -240 is two notches down, so -20.
    const struct {
        unsigned flags;
        int delta;
        double change;
    } cases[] = {{0, 120, 10}, {UI::MouseFlag::kShift, 120, 100}, {UI::MouseFlag::kCtrl, 120, 1}, {0, -240, -20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Scrub& scrub = Make(-1000, 1000); // step 10 per pixel... and per wheel step
        scrub.stepOverride = 1.0f;
        scrub.SetValue(0);
        EXPECT_TRUE(scrub.OnMouseWheel(TestMouse::Wheel({1, 1}, c.delta, c.flags)));
        EXPECT_NEAR(scrub.GetValue(), c.change, 1e-4);
    }
}

// On a logarithmic scale over 0..99 the whole range is 100 x the parameter units of drag or wheel
// change: half of that from 0 reaches 10^1 - 1 = 9, a quarter 10^0.5 - 1. A parameter that is
// not a positive number keeps the span of 100.
TEST_F(DoubleScrubTextTest, TheLogScaleParameterStretchesLogarithmicDragsAndWheelSteps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The value follows 100^(pixels / (100 x parameter)) - 1. For parameter 2 and 50 pixels that
    // is 100^0.25 - 1 = 2.16228; for 0.5 and 25 pixels the exponent is 0.5, which gives 9.
    const struct {
        float parameter;
        int pixels;
        double value;
    } cases[] = {
        {1.0f, 50, 9.0}, {2.0f, 100, 9.0}, {2.0f, 50, 2.16228}, {0.5f, 25, 9.0},
        {0.0f, 50, 9.0}, {-3.0f, 50, 9.0}, {nan, 50, 9.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.parameter << ", " << c.pixels << " pixels");
        Scrub& scrub = Make(0, 99);
        scrub.logScale = true;
        scrub.stepOverride = 1.0f;
        scrub.logScaleParameter = c.parameter;
        scrub.SetValue(0);
        Press({55, 55});
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Move, {55 + c.pixels, 55},
                                                UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
        Release({55 + c.pixels, 55});
        EXPECT_NEAR(scrub.GetValue(), c.value, 1e-3) << "drag";

        // A wheel notch is ten steps.
        scrub.SetValue(0);
        // Ten of these steps add up to the same change as the drag, for example 25 pixels become
        // steps of 2.5, so both ways must reach the same value.
        scrub.stepOverride = float(c.pixels) / 10.0f;
        EXPECT_TRUE(scrub.OnMouseWheel(TestMouse::Wheel({1, 1}, 120)));
        EXPECT_NEAR(scrub.GetValue(), c.value, 1e-3) << "wheel";
    }
}

TEST_F(DoubleScrubTextTest, ADragUpRaisesTheValueAndPostsOneUndoStepAtTheRelease)
{
    Scrub& scrub = Make(0, 100); // a step of 1 per pixel
    scrub.postUndoLabels = true;
    scrub.SetDecimalPlaces(1);
    Press({55, 55});
    // The moves below go to y 45 and 35, above the field's top edge at 50, so they reach it only
    // through the capture.
    ASSERT_EQ(frame.GetCaptureWindow(), &scrub);
    frame.DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::Move, {55, 45}, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
    frame.DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::Move, {58, 35}, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
    // Up and right both add: 20 pixels up and 3 to the right, at 1 per pixel, make 23.
    EXPECT_DOUBLE_EQ(scrub.GetValue(), 23.0);
    EXPECT_TRUE(undoLabels.empty());
    Release({58, 35});
    // The label joins the field's name and the final value, written with the one decimal set
    // above.
    EXPECT_EQ(undoLabels, (std::vector<std::string> {"Loop: 23.0"}));
    Painted(scrub).Save("product-double-scrub-text.png");

    // Shift-click swaps with the value at the click before: 0 at the drag's press, then back.
    const auto shiftClick = [&] {
        frame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftDown, {55, 55},
                           UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft | UI::MouseFlag::kShift)));
        Release({55, 55});
    };
    shiftClick();
    EXPECT_DOUBLE_EQ(scrub.GetValue(), 0.0);
    shiftClick();
    EXPECT_DOUBLE_EQ(scrub.GetValue(), 23.0);
}

} // namespace
