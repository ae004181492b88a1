/*
 * Tests a slider group, the control that ties a slider, a value readout and a unit label to one
 * float parameter. A fixture builds the group on a headless frame, feeds it parameter changes,
 * mouse, wheel, key, typed and clipboard input, and then reads back the parameter, the slider
 * position, the readout text and the collected undo labels. Values travel both ways: user input
 * reaches the parameter inside a gesture, while a parameter change moves the slider without being
 * written back. A second fixture adds a menu window to the same setup for the context menu tests.
 * Each rebuilt group starts from default settings, so tests apply their options after rebuilding.
 */
#include "ui/composite/SliderGroup.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ParamFixture.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/Clipboard.h"
#include "platform/window/Messages.h"
#include "ui/composite/Slider.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/controls/ValueClipboard.h"
#include "ui/core/DIBSection.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ParamFixture::CountingParam;
namespace Key = UI::VirtualKey;

// The smallest concrete group: a 115-pixel slider (100 positions), a unit label and a 150 x 30
// label, larger than the slider so that its extent reaches past it.
struct TestGroup : UI::SliderGroup {
    // The unit label and the label are created in the parent, not in the group, so their bounds
    // are in the parent's coordinates and tests look the unit label up through the panel. The
    // slider is a child of the group and starts at its corner, so slider and group points are the
    // same here.
    TestGroup(UI::Frame* frame, UI::Window* parent, Controller::FloatParam* param)
        : SliderGroup(frame, parent, "Cutoff", "", UI::Orientation::kHorizontal, param)
    {
        SetBounds(10, 20, 115, 20);
        slider_ = new UI::Slider(frame, this, "Cutoff Slider", 0);
        slider_->SetBounds(0, 0, 115, 20);
        unitLabel_ = new UI::Text(frame, parent, "Cutoff Unit", String("Hz"), std::nullopt, kLayoutFull, std::nullopt,
                                  0xff000000u, std::nullopt, true);
        label_ = new UI::Text(frame, parent, "Cutoff Label", String("Cutoff"), std::nullopt, kLayoutFull, std::nullopt,
                              0xff000000u, std::nullopt, false);
        label_->SetBounds(0, 0, 150, 30);
        ConnectSlider();
        UpdateSliderPosition();
        UpdateReadout();
    }
    String GetLabelText() const override { return String("Cutoff"); }
    void SetLow(std::optional<float> value, const char* text) { SetLowSpecialValue(value, String(text)); }
    void Moved(unsigned position) { OnSliderMoved(position); }
    // Counts calls to the override below. It is initialised before the constructor body runs, so a
    // move caused by the setup there would show up in the count as well.
    int moves = 0;
    void OnSliderMoved(unsigned position) override
    {
        ++moves;
        SliderGroup::OnSliderMoved(position);
    }
};

// Holds one parameter and one group at a time, with a 0..100 range by default, so that a slider
// position and its value are the same number in most tests.
struct SliderGroupTest : testing::Test {
    SliderGroupTest()
    {
        font = std::make_shared<UI::Font>(&canvas, TextFixture::Mono());
        canvas.SetFont(0, font);
        // The rectangle is given as left, right, top, bottom with inclusive ends, so this frame is
        // 400 x 300 pixels.
        frame.SetFrameRect({0, 399, 0, 299});
        Make(0.0f, 0.0f, 100.0f);
    }
    ~SliderGroupTest() override
    {
        // The undo list is declared after the group and would be destroyed first, while the
        // group's signal still has a handler that pushes into it. Dropping the group here keeps
        // that handler from outliving its list.
        group.reset();
        Hold(Platform::Window::VK_CONTROL, false);
        Util::Clipboard::SetData(nullptr, {}, {}, String("")); // leave nothing for the next test
    }
    // Replaces both the parameter and the group. Options set on the previous group, such as
    // inversion or a quantum, are lost, and references obtained from it must not be kept across
    // this call.
    void Make(float value, float minimum, float maximum)
    {
        // The old group holds a raw pointer to the old parameter, so it has to go before the
        // parameter is replaced on the next line.
        group.reset();
        param = std::make_unique<CountingParam>(value, minimum, maximum, "");
        group = std::make_unique<TestGroup>(&frame, &panel, param.get());
        group->SetUndoLabels("Cutoff", " Hz");
        group->UndoLabelSignal.connect([this](const String& label) { undo.push_back(label.CStr()); });
        // Labels collected from an earlier group are dropped, so the list holds only what happens
        // after this call.
        undo.clear();
    }
    void Hold(uint32_t key, bool down) { windows->SetKeyState(key, down, false); }
    UI::Slider& Slider() const { return *group->GetSlider(); }
    std::string Readout() const { return Slider().GetReadoutText().CStr(); }
    void Type(const char* text) { Slider().ValueTextEntered(String(text)); }

    // Declaration order matters: the frame takes the canvas, the panel takes the frame, and the
    // group takes the frame, the panel and the parameter. Members are destroyed in reverse, so
    // each one outlives those that point to it.
    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"SliderGroupTest"};
    UI::Frame frame {&canvas};
    std::shared_ptr<UI::Font> font;
    UI::Window panel {&frame, nullptr, "Panel"};
    std::unique_ptr<CountingParam> param;
    std::unique_ptr<TestGroup> group;
    std::vector<std::string> undo;
};

using Strings = std::vector<std::string>;

// If the slider's move in response to the parameter came back as a user move, it would replace the
// parameter's value with the one its whole-numbered position stands for.
TEST_F(SliderGroupTest, ParameterChangesMoveTheSliderWithoutComingBack)
{
    param->SetValue(40.0f);
    EXPECT_EQ(Slider().GetPosition(), 40);
    EXPECT_EQ(Readout(), "40.0");
    EXPECT_EQ(group->moves, 0); // the group's own move is blocked
    // The press takes the slider from 40 to 60 and the first move takes it to 70, which makes two
    // sets. The second move repeats the same point and must not add a third.
    const int setsBefore = param->sets;
    // A drag sets the parameter once per new position, in one gesture.
    Slider().OnMouseDown(TestMouse::Down({60 + 14, 10}, UI::MouseFlag::kLeft));
    Slider().OnMouseMove(TestMouse::Move({70 + 14, 10}, UI::MouseFlag::kLeft));
    Slider().OnMouseMove(TestMouse::Move({70 + 14, 10}, UI::MouseFlag::kLeft));
    Slider().OnMouseUp(TestMouse::Up({}));
    EXPECT_FLOAT_EQ(param->GetValue(), 70.0f);
    EXPECT_EQ(param->sets - setsBefore, 2);
    EXPECT_EQ(param->grabs, 1);
    EXPECT_FALSE(param->InGesture());
    // The label is the prefix, a colon and a space, the value as formatted, then the suffix, which
    // brings its own leading space. The intermediate 60 leaves no label.
    EXPECT_EQ(undo, (Strings {"Cutoff: 70.0 Hz"}));
    // The readout and unit label sit beside the group, in its parent.
    EXPECT_EQ(Slider().GetReadout()->GetParent(), &panel);
    EXPECT_EQ(group->GetFocusDelegate(), &Slider());
}

// A position is first scaled into the range, from the other end when inverted, and then snapped.
// Position 0 of an inverted 0..100 group therefore stands for 100.
TEST_F(SliderGroupTest, PositionsMapThroughInversionAndSnapping)
{
    struct Case {
        bool inverted, integers;
        std::optional<double> quantum;
        unsigned position;
        float value;
    } cases[] = {
        {false, false, std::nullopt, 0, 0.0f},  {true, false, std::nullopt, 0, 100.0f},
        {true, false, std::nullopt, 100, 0.0f}, {false, false, 0.25, 30, 30.0f},
        {false, true, std::nullopt, 30, 30.0f},
    };
    for (const Case& c : cases) {
        group->inverted = c.inverted;
        group->integerValues = c.integers;
        group->valueQuantum = c.quantum;
        EXPECT_FLOAT_EQ(group->PositionToValue(c.position), c.value);
    }
    // A quantum of 0.25 over 0..1: never 0.3, only quarters; whole numbers only with integers on.
    Make(0.0f, 0.0f, 1.0f);
    group->valueQuantum = 0.25;
    for (unsigned p = 0; p <= 100; ++p) {
        const float v = group->PositionToValue(p);
        // Quarters are exact in binary floating point, so the remainder can be compared with zero
        // directly. Position 30 gives 0.3, which is 1.2 quanta and becomes 0.25.
        EXPECT_EQ(std::fmod(v, 0.25f), 0.0f) << p;
    }
    EXPECT_FLOAT_EQ(group->SnapValue(0.3f), 0.25f);
    group->valueQuantum.reset();
    group->integerValues = true;
    // Halves round away from zero on both sides: 0.5 goes up to 1 and -2.5 goes down to -3.
    EXPECT_EQ(group->SnapValue(0.5f), 1.0f);
    EXPECT_EQ(group->SnapValue(-2.5f), -3.0f);
    // A range that ends below its start maps everything to the start.
    Make(5.0f, 5.0f, 1.0f);
    EXPECT_EQ(group->PositionToValue(70), 5.0f);
}

// With snapping, many positions share one value. The slider is moved only when its present
// position stands for a different value, otherwise it would jump away from where the user put it.
TEST_F(SliderGroupTest, SliderStaysWhereItsPositionAlreadyShowsTheValue)
{
    // Quarters over 0..1: positions 38 to 62 all stand for 0.5.
    Make(0.0f, 0.0f, 1.0f);
    group->valueQuantum = 0.25;
    // Position 45 is 0.45, or 1.8 quanta, which rounds to two quanta.
    Slider().SetPosition(45u); // a user's move: the value snaps to 0.5
    EXPECT_FLOAT_EQ(param->GetValue(), 0.5f);
    group->UpdateSliderPosition();
    // Computing the position afresh from 0.5 would give 50, so 45 shows that the slider was left
    // alone.
    EXPECT_EQ(Slider().GetPosition(), 45);
    param->SetValue(0.75f);
    EXPECT_EQ(Slider().GetPosition(), 75);
}

TEST_F(SliderGroupTest, MetricsAndOrientationReachTheSlider)
{
    // Metrics are addressed by index, and the value has to arrive both in the slider and in the
    // named property.
    group->SetMetric(2, 9, true); // "Readout X Offset"
    EXPECT_EQ(Slider().GetReadoutGapX(), 9);
    EXPECT_EQ(group->GetProperty<int>("Readout X Offset").ValueOr(0), 9);
    group->SetMetric(6, 1, true); // no such metric: nothing
    group->SetBounds(10, 20, 20, 115);
    // Group and slider are given their tall shape before the orientation changes, so the 115-pixel
    // side lies along the new direction and again yields 100 positions.
    Slider().SetBounds(0, 0, 20, 115);
    EXPECT_TRUE(group->SetProperty<UI::Orientation>("Orientation", UI::Orientation::kVertical));
    EXPECT_EQ(Slider().GetOrientation(), 1);
    EXPECT_EQ(Slider().GetMaximum(), 100);
    // The vertical readout: 30 wide, centred under the slider.
    const UI::Rect r = Slider().GetVerticalReadoutRect();
    // The slider is 20 wide, so its centre is at 10, and half of the 30-pixel readout is 15. The
    // rectangle is relative to the slider, which is why its top is 115 and does not include the
    // group's own 20.
    EXPECT_EQ(r.left, 10 - 15);
    EXPECT_EQ(r.top, 115);
    EXPECT_EQ(Slider().GetHorizontalReadoutRect().Width(), 0);
}

// Changing the scale only changes how the value is shown, so the slider has to move while the
// parameter keeps its exact value.
TEST_F(SliderGroupTest, ScaleTypePropertyMovesTheSliderToTheSameValue)
{
    Make(10.0f, 1.0f, 1000.0f);
    const int linear = Slider().GetPosition();
    EXPECT_TRUE(group->SetProperty<UI::SliderScaleType>("Scale Type", UI::SliderScaleType::kLog));
    EXPECT_EQ(group->GetScaleType(), 1);
    EXPECT_NE(Slider().GetPosition(), linear);
    EXPECT_EQ(Slider().GetPosition(), 33); // log10(10) is a third of the way
    // Position 33 on this log scale stands for 10 to the power 0.99, about 9.77. Writing the
    // rounded position back would therefore have changed the parameter.
    EXPECT_FLOAT_EQ(param->GetValue(), 10.0f);
    EXPECT_EQ(group->moves, 0);
    // A value of another type reads as Linear.
    group->SetProperty<int>("Scale Type", 3);
    EXPECT_EQ(group->GetScaleType(), 1); // refused by the holder: still Log
}

// On scale type 2 a value below 1 is shown as its reciprocal in parentheses, so 0.25 reads (4.0).
// Automatic decimals keep three significant digits in these cases: 5.00 and 50.0. A plus sign is
// added to positive values but not to zero.
TEST_F(SliderGroupTest, ReadoutFollowsScaleDecimalsAndSigns)
{
    struct Case {
        int scale;
        float minimum, maximum, value;
        int decimals;
        bool automatic, plus;
        const char* text;
    } cases[] = {
        {2, 0.0f, 10.0f, 4.0f, 1, false, false, "4.0"},      {2, 0.0f, 10.0f, 0.25f, 1, false, false, "(4.0)"},
        {0, -1.0f, 1.0f, -0.01f, 1, false, false, "0.0"}, // only "-0.0" loses its sign
        {0, -1.0f, 1.0f, -0.001f, 2, false, false, "-0.00"}, {0, 0.0f, 100.0f, 5.0f, 1, true, false, "5.00"},
        {0, 0.0f, 100.0f, 50.0f, 1, true, false, "50.0"},    {0, 0.0f, 100.0f, 0.000001f, 1, true, false, "0"},
        {0, -10.0f, 10.0f, 3.0f, 1, false, true, "+3.0"},    {0, -10.0f, 10.0f, 0.0f, 1, false, true, "0.0"},
        {0, -10.0f, 10.0f, -3.0f, 1, false, true, "-3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Make(c.value, c.minimum, c.maximum);
        group->SetProperty<UI::SliderScaleType>("Scale Type", static_cast<UI::SliderScaleType>(c.scale));
        group->automaticDecimals = c.automatic;
        group->plusSign = c.plus;
        // This call comes last because it rebuilds the readout text, which the assignments to the
        // option fields above rely on to become visible.
        group->SetDecimals(c.decimals);
        EXPECT_EQ(Readout(), c.text);
    }
    // Digit limits: 6 characters leave 12345.6 one decimal, 5 none.
    Make(12345.6f, 0.0f, 20000.0f);
    group->digitLimit = 6;
    // Two decimals are asked for, but the five integer digits of 12345.6 leave room for just one
    // within six. With a limit of five the decimals go and the value rounds to 12346.
    group->SetDecimals(2);
    EXPECT_EQ(Readout(), "12345.6");
    group->digitLimit = 5;
    group->SetDecimals(2);
    EXPECT_EQ(Readout(), "12346");
    group->digitLimit.reset();
    group->integerDigitLimit = 4;
    // The value has five integer digits, more than the four allowed. The limit removes the
    // decimals but does not cut the integer part.
    group->SetDecimals(2);
    EXPECT_EQ(Readout(), "12346");
    // Past 25 decimals the readout is left alone.
    group->SetDecimals(26);
    EXPECT_EQ(Readout(), "12346");
}

// Reading typed text needs only a set of rules and no group, so each row builds its own. On scale
// type 2 parentheses or a minus sign mean a reciprocal: both (4) and -4 give 0.25. When the range
// ends at 0, an unsigned 6 is taken as -6. Finite numbers are clamped, but 1e39, too large for a
// float, is refused instead of clamped to the maximum.
TEST_F(SliderGroupTest, TypedValuesAreReadByTheGroupsRules)
{
    constexpr float kMinusInf = -std::numeric_limits<float>::infinity();
    struct Case {
        int scale;
        float minimum, maximum;
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {2, 0.0f, 10.0f, "(4)", 0.25f},
        {2, 0.0f, 10.0f, "-4", 0.25f},
        {2, 0.0f, 10.0f, "4", 4.0f},
        {2, 0.1f, 10.0f, "(0)", 0.1f}, // 0 stays 0, then the clamp
        {0, -60.0f, 0.0f, "6", -6.0f},
        {0, -60.0f, 0.0f, "-6", -6.0f},
        {0, 0.0f, 100.0f, " 250 ", 100.0f},
        {0, -60.0f, 0.0f, " -INF ", kMinusInf}, // the low special text, any case and spaces
        {0, 0.0f, 100.0f, "abc", std::nullopt},
        {0, 0.0f, 100.0f, "nan", std::nullopt},
        {0, 0.0f, 100.0f, "inf", std::nullopt},
        {0, 0.0f, 100.0f, "-inf", std::nullopt}, // no special here
        {0, 0.0f, 100.0f, "1e39", std::nullopt},
        {2, 0.0f, 10.0f, "(nan)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UI::TypedValueRules rules;
        rules.scaleType = c.scale;
        rules.minimum = c.minimum;
        rules.maximum = c.maximum;
        // Only the rows starting at -60 get a low special value. It is returned as it is, without
        // the clamp that would turn minus infinity into -60, while the same text in other rows is
        // refused.
        if (c.minimum == -60.0f) {
            rules.lowSpecial = kMinusInf;
            rules.lowText = String("-Inf");
        }
        EXPECT_EQ(UI::SliderGroup::ReadTypedValue(rules, String(c.text)), c.value);
    }
}

TEST_F(SliderGroupTest, TypingSetsOneUndoStepAndRefusesNonFiniteValues)
{
    param->SetValue(20.0f);
    Type("440");
    EXPECT_FLOAT_EQ(param->GetValue(), 100.0f);
    // Rebuilding empties the undo list, so the clamped entry above does not count towards the
    // single label expected next.
    Make(0.0f, 0.0f, 1000.0f);
    Type("440");
    EXPECT_EQ(undo, (Strings {"Cutoff: 440.0 Hz"}));
    EXPECT_FALSE(param->InGesture());
    // A refused text must leave the value, the gesture count and the undo list as they were. The
    // text 1e400 overflows even a double, so it ends up with the infinities.
    for (const char* text : {"nan", "-nan", "inf", "+Infinity", "1e400", ""}) {
        SCOPED_TRACE(text);
        Type(text);
        EXPECT_FLOAT_EQ(param->GetValue(), 440.0f);
    }
    EXPECT_EQ(undo.size(), 1u);
    // No undo prefix, no label.
    group->SetUndoLabels(String(), String());
    Type("10");
    EXPECT_EQ(undo.size(), 1u);
}

// A plain arrow steps by 1, Ctrl by 0.1, which is the last decimal shown, and Shift or Page Up by
// 10. The gesture opens on the key press and stays open until the release, which also emits the
// undo label.
TEST_F(SliderGroupTest, KeyStepsFollowTheDecimalsAndMakeOneUndoStepAtRelease)
{
    struct Case {
        int key;
        unsigned flags;
        bool inverted;
        float value;
    } cases[] = {
        {Key::kRight, 0, false, 51.0f},
        {Key::kRight, UI::MouseFlag::kCtrl, false, 50.1f},
        {Key::kRight, UI::MouseFlag::kShift, false, 60.0f},
        {Key::kPageUp, 0, false, 60.0f},
        {Key::kLeft, 0, true, 51.0f}, // inverted: the step flips
        {Key::kEnd, 0, false, 100.0f},
        {Key::kEnd, 0, true, 100.0f}, // the ends do not flip
        {Key::kHome, 0, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Make(50.0f, 0.0f, 100.0f);
        group->inverted = c.inverted;
        Slider().OnKeyDown(c.key, c.flags, 0);
        EXPECT_FLOAT_EQ(param->GetValue(), c.value);
        EXPECT_TRUE(param->InGesture());
        EXPECT_TRUE(undo.empty());
        Slider().OnKeyUp(c.key, 0);
        EXPECT_FALSE(param->InGesture());
        EXPECT_EQ(undo.size(), 1u);
    }
    // A held arrow: repeats, one undo label at the release.
    Make(50.0f, 0.0f, 100.0f);
    // Five presses without a release stay within one gesture, going from 50 to 55, so only the
    // final value is labelled.
    for (int repeat = 0; repeat < 5; ++repeat)
        Slider().OnKeyDown(Key::kUp, 0, repeat);
    Slider().OnKeyUp(Key::kUp, 0);
    EXPECT_EQ(undo, (Strings {"Cutoff: 55.0 Hz"}));
    EXPECT_EQ(param->grabs, param->releases);
}

// The low special value sits at the minimum and replaces the number in the readout. Stepping down
// from it stays there.
TEST_F(SliderGroupTest, LowSpecialValueHoldsTheBottomOfTheTravel)
{
    Make(-60.0f, -60.0f, 0.0f);
    group->SetLow(-60.0f, "-Inf");
    group->UpdateReadout();
    EXPECT_EQ(Readout(), "-Inf");
    Slider().OnKeyDown(Key::kLeft, 0, 0);
    EXPECT_FLOAT_EQ(param->GetValue(), -60.0f);
    Slider().OnKeyDown(Key::kRight, 0, 0);
    // Leaving the special value goes to the first slider position, not one key step up. One
    // hundredth of the 60-wide range is 0.6, hence -59.4 instead of -59.
    EXPECT_FLOAT_EQ(param->GetValue(), group->PositionToValue(1));
    EXPECT_FLOAT_EQ(param->GetValue(), -59.4f);
}

// One notch is a delta of 120, so -240 moves two steps down, from 50 to 48. Unlike a key, the
// wheel has no release, so each event opens and closes its own gesture and leaves one label, even
// when it covers two notches.
TEST_F(SliderGroupTest, WheelStepsTenthsAndTensAndUndoesEachNotch)
{
    struct Case {
        int delta;
        unsigned flags;
        bool inverted;
        float value;
    } cases[] = {
        {120, 0, false, 51.0f},
        {120, UI::MouseFlag::kCtrl, false, 50.1f},
        {120, UI::MouseFlag::kShift, false, 60.0f},
        {-240, 0, false, 48.0f},
        {120, 0, true, 49.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Make(50.0f, 0.0f, 100.0f);
        group->inverted = c.inverted;
        int interactions = 0;
        group->Interaction.connect([&interactions] { ++interactions; });
        EXPECT_TRUE(group->OnMouseWheel(TestMouse::Wheel({}, c.delta, c.flags)));
        EXPECT_FLOAT_EQ(param->GetValue(), c.value);
        EXPECT_EQ(interactions, 1);
        EXPECT_EQ(undo.size(), 1u);
        EXPECT_FALSE(param->InGesture());
    }
    // At the end nothing changes and no step is recorded.
    Make(100.0f, 0.0f, 100.0f);
    group->OnMouseWheel(TestMouse::Wheel({}, 120));
    EXPECT_TRUE(undo.empty());
}

// The group remembers the value from before the last drag. A Shift press exchanges it with the
// current value, so a second press undoes the first, and each swap leaves its own undo label. A
// press without Shift is not handled by the group.
TEST_F(SliderGroupTest, ShiftClickSwapsWithTheValueBeforeTheDrag)
{
    param->SetValue(20.0f);
    Slider().OnMouseDown(TestMouse::Down({80 + 14, 10}, UI::MouseFlag::kLeft));
    Slider().OnMouseUp(TestMouse::Up({}));
    EXPECT_FLOAT_EQ(param->GetValue(), 80.0f);
    EXPECT_TRUE(group->OnMouseDown(TestMouse::Down({}, UI::MouseFlag::kShift)));
    EXPECT_FLOAT_EQ(param->GetValue(), 20.0f);
    EXPECT_TRUE(group->OnMouseDown(TestMouse::Down({}, UI::MouseFlag::kShift)));
    EXPECT_FLOAT_EQ(param->GetValue(), 80.0f);
    EXPECT_EQ(undo, (Strings {"Cutoff: 80.0 Hz", "Cutoff: 20.0 Hz", "Cutoff: 80.0 Hz"}));
    EXPECT_FALSE(group->OnMouseDown(TestMouse::Down({})));
}

// An offset of 5 in units of 0.1 adds 0.5 to the starting 50. On an inverted group the step
// between neighbouring positions is -1, whose logarithm would be NaN and would end up in the
// parameter. The offset raises the value in both cases; inversion does not flip it.
TEST_F(SliderGroupTest, FineDragOnAnInvertedGroupStaysFinite)
{
    struct Case {
        bool inverted;
        int offset;
        float value;
    } cases[] = {
        // One position is 1.0 of value: the unit is a tenth of that.
        {false, 5, 50.5f},
        {true, 5, 50.5f}, // the step's magnitude: no log10 of a negative step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inverted);
        Make(50.0f, 0.0f, 100.0f);
        group->inverted = c.inverted;
        // The value lies in the middle of the range, so the starting position is 50 with or
        // without inversion.
        group->UpdateSliderPosition();
        const int start = Slider().GetPosition();
        Slider().FineDragged(start, c.offset);
        EXPECT_TRUE(std::isfinite(param->GetValue()));
        EXPECT_NEAR(param->GetValue(), c.value, 1e-4f);
    }
}

TEST_F(SliderGroupTest, ResetAndDisabledLook)
{
    param->SetValue(70.0f);
    int resets = 0;
    group->ValueReset.connect([&resets](UI::SliderGroup*) { ++resets; });
    // The expected 0 is both the value the fixture created the parameter with and its minimum, so
    // this does not tell the two apart.
    Slider().OnDoubleClick(TestMouse::DoubleClick({50, 10}, UI::MouseFlag::kLeft));
    EXPECT_FLOAT_EQ(param->GetValue(), 0.0f);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(undo, (Strings {"Cutoff: 0.0 Hz"}));
    group->SetEnabled(false);
    EXPECT_FALSE(Slider().IsEnabled());
    EXPECT_EQ(group->GetSubtreeAlpha(), 120);
    // The unit label: right of and below the group, by its offsets.
    group->SetUnitLabelOffsets(3, -4);
    UI::Window* unit = panel.GetChild(String("Cutoff Unit"));
    ASSERT_NE(unit, nullptr);
    // Bounds have inclusive ends: a group at 10 that is 115 wide ends at pixel 124. The label
    // starts one pixel after that plus its offset of 3, at 128. The same sum downwards gives 36.
    EXPECT_EQ(unit->GetBounds().left, 10 + 114 + 1 + 3);
    EXPECT_EQ(unit->GetBounds().top, 20 + 19 + 1 - 4);
    EXPECT_EQ(unit->GetSubtreeAlpha(), 90);
}

TEST_F(SliderGroupTest, ScreenshotOfAGroupWithItsReadout)
{
    param->SetValue(62.0f);
    UI::MemoryDrawContext context("Group surface");
    context.SetSize({200, 30});
    context.SetClipRect({0, 199, 0, 29});
    context.DrawRect({0, 199, 0, 29}, 1, 0xffffffffu, 255);
    Slider().Draw(context);
    UI::Text* readout = Slider().GetReadout();
    const UI::Rect r = readout->GetBounds();
    // The readout's bounds are in the panel's coordinates, while the slider was drawn from the
    // group's corner. Taking off the group's position of (10, 20) puts both into the same picture.
    context.SetOrigin({r.left - 10, r.top - 20});
    readout->Draw(context);
    const auto& surface = context.GetSurface();
    const uint32_t* pixels = surface->Pixels();
    const int stride = surface->Stride();
    // The stride counts pixels, not bytes, and may exceed the 200 drawn. The mask drops the alpha
    // byte, so only the colour is compared.
    EXPECT_EQ(pixels[10 * stride + 62 + 7] & 0xffffff, 0xaaaaaau);
    EXPECT_NE(WriteScreenshotPng({pixels, pixels + stride * 30}, stride, 30, "slider-group.png"), "");
}

// Drawing is replaced by an empty body, so the tests can open the menu without painting it.
struct PlainMenu : UI::Menu {
    using Menu::Menu;
    void Draw(UI::DrawContext&) override {}
};

// The group's context menu over the frame's menu window.
struct SliderGroupMenuTest : SliderGroupTest {
    // The base fixture has already built a group by now, before the menu existed. That works
    // because the group asks the frame for the menu when it is pressed.
    SliderGroupMenuTest() { frame.SetMenu(&menu); }
    ~SliderGroupMenuTest() override
    {
        // An open menu holds the frame's capture. Both that and the frame's menu pointer must be
        // cleared here, since the menu member is destroyed before the base fixture and its frame.
        frame.ReleaseCapture();
        frame.SetMenu(nullptr);
    }
    Strings Items() const
    {
        Strings texts;
        for (const auto& item : menu.GetItems())
            texts.push_back(item.text->GetLabelText().CStr());
        return texts;
    }
    // Right-presses the slider and runs the named item; false when it was not offered.
    bool Choose(const char* label)
    {
        // A menu left open still holds the capture, and a press during a capture is swallowed
        // without refilling the items. The search below would then run on the old list.
        menu.Close();
        if (!group->OnRightMouseDown(TestMouse::RightDown({50, 10}, UI::MouseFlag::kRight)))
            return false;
        for (const auto& item : menu.GetItems())
            if (item.text->GetLabelText() == label) {
                (*item.activated)();
                return true;
            }
        return false;
    }
    static std::vector<uint8_t> Bytes(float value)
    {
        const auto bytes = UI::ValueClipboard::EncodeValue(value);
        return {bytes.begin(), bytes.end()};
    }

    PlainMenu menu {&frame, nullptr, "Menu"};
    const unsigned format = UI::ValueClipboard::RegisterFormat(UI::ValueClipboard::kSliderFormat);
};

// Copying leaves the value untouched, so it records no undo step. The binary entry carries the
// float exactly, while the text beside it is for other readers.
TEST_F(SliderGroupMenuTest, CopyWritesTheFloatsBytesAndItsTextAndPastesItBack)
{
    Make(0.5f, 0.0f, 1.0f);
    EXPECT_TRUE(group->OnRightMouseDown(TestMouse::RightDown({50, 10}, UI::MouseFlag::kRight)));
    EXPECT_EQ(Items(), (Strings {"Copy", "Edit"})); // nothing to paste yet
    EXPECT_TRUE(menu.IsVisible());
    ASSERT_TRUE(Choose("Copy"));
    std::vector<uint8_t> data;
    ASSERT_TRUE(Util::Clipboard::GetData(nullptr, format, data, 10000));
    // The float 0.5 is 0x3F000000, stored with the lowest byte first.
    EXPECT_EQ(data, (std::vector<uint8_t> {0x00, 0x00, 0x00, 0x3F}));
    EXPECT_EQ(Util::Clipboard::GetText(nullptr, 1000), "0.50000");
    EXPECT_TRUE(undo.empty());
    // The menu still holds the items of a group that is gone: they reach nothing.
    Make(0.1f, 0.0f, 1.0f);
    (*menu.GetItems()[0].activated)();
    // The new group holds 0.1, so unchanged clipboard text shows that the old Copy item reached
    // neither the destroyed group nor its successor.
    EXPECT_EQ(Util::Clipboard::GetText(nullptr, 1000), "0.50000");
    // Every group shares the format: another one pastes the exact value.
    ASSERT_TRUE(Choose("Paste"));
    EXPECT_EQ(param->GetValue(), 0.5f);
    EXPECT_EQ(undo, (Strings {"Cutoff: 0.5 Hz"}));
    EXPECT_FALSE(param->InGesture());
}

// An entry in the group's own format is enough for Paste to be offered, even when its contents are
// then refused, and it keeps the text from being used. Without an entry, the text has to read as a
// finite number before Paste is offered at all.
TEST_F(SliderGroupMenuTest, PasteTakesTheGroupsEntryOrANumberAndRefusesTheRest)
{
    const std::vector<uint8_t> none;
    // The entry written over the front of a full-size vector: GCC 12 takes growing the entry for a
    // read past its end.
    std::vector<uint8_t> large(10000, 0xff); // further bytes are ignored
    const std::vector<uint8_t> entry = Bytes(40.0f);
    std::copy(entry.begin(), entry.end(), large.begin());
    std::vector<uint8_t> tooLarge = large;
    tooLarge.push_back(0);
    // The text is 1004 characters long. Its number is valid, so only the length can be the reason
    // for refusing it.
    const std::string padded = "12.5" + std::string(1000, ' '); // over the text limit
    struct Case {
        const char* name;
        std::vector<uint8_t> entry; // the group's format
        std::string text;
        bool offered;
        float value; // 20 when nothing is pasted
    } cases[] = {
        {"entry", Bytes(40.0f), "0.9", true, 40.0f}, // the entry wins over the text
        {"entry of 10000 bytes", large, "", true, 40.0f},
        {"entry of 10001 bytes", tooLarge, "0.9", true, 20.0f},
        {"entry of 3 bytes", {0x00, 0x00, 0x20}, "0.9", true, 20.0f}, // the text is not tried
        {"NaN entry", Bytes(std::numeric_limits<float>::quiet_NaN()), "", true, 20.0f},
        {"infinite entry", Bytes(std::numeric_limits<float>::infinity()), "", true, 20.0f},
        {"number", none, "12.5", true, 12.5f},              // neither rounded to whole numbers nor snapped
        {"number out of range", none, "250", true, 100.0f}, // the parameter's own limit
        {"word", none, "twelve", false, 20.0f},
        {"inf", none, "inf", false, 20.0f},
        {"nan", none, "nan", false, 20.0f},
        {"text over 1000 bytes", none, padded, false, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(20.0f, 0.0f, 100.0f);
        // Whole numbers and a quantum of 5 are both switched on because 12.5 satisfies neither.
        // Its arriving unchanged shows that pasting does not snap.
        group->integerValues = true;
        group->valueQuantum = 5.0;
        ASSERT_TRUE(Util::Clipboard::SetData(nullptr, format, c.entry, String(c.text.c_str())));
        EXPECT_EQ(Choose("Paste"), c.offered);
        EXPECT_EQ(param->GetValue(), c.value);
        // No row pastes 20, so a value still at 20 means that nothing was pasted and no undo label
        // may appear.
        EXPECT_EQ(undo.size(), c.value != 20.0f ? 1u : 0u);
        EXPECT_FALSE(param->InGesture());
    }
}

TEST_F(SliderGroupMenuTest, RightPressOpensOnlyOverTheSliderOrTheLabelsExtent)
{
    // A number on the clipboard makes Paste available, which the item lists further down expect.
    Util::Clipboard::SetData(nullptr, {}, {}, String("1"));
    struct Case {
        UI::Point point;
        bool handled;
    } cases[] = {
        {{50, 10}, true},   // the track
        {{160, 10}, true},  // the readout beside it
        {{120, 28}, true},  // past both, inside the label's 150 x 30 from the group's corner
        {{149, 29}, true},  // the label extent's last pixel
        {{150, 25}, false}, // right of it
        {{120, 30}, false}, // below it
        {{-1, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.x * 1000 + c.point.y);
        menu.Close();
        menu.Clear();
        // These points lie below the 20-pixel slider. The check makes sure the slider does not
        // claim them, so a handled press there can only come from the label's extent.
        if (c.point.y > 20) {
            ASSERT_FALSE(Slider().IsPointOnSlider(c.point));
        }
        EXPECT_EQ(group->OnRightMouseDown(TestMouse::RightDown(c.point, UI::MouseFlag::kRight)), c.handled);
        EXPECT_EQ(menu.IsVisible(), c.handled);
    }
    // The flags pick the items; with none the press is still taken and nothing opens.
    struct Flags {
        bool copyAndPaste, edit;
        Strings items;
    } flags[] = {
        {true, true, {"Copy", "Paste", "Edit"}},
        {false, true, {"Edit"}},
        {true, false, {"Copy", "Paste"}},
        {false, false, {}},
    };
    for (const Flags& f : flags) {
        SCOPED_TRACE(f.items.size());
        // The menu is closed but not cleared. The last row expects no items right after a row that
        // left Copy and Paste, so the press itself has to empty the old list.
        menu.Close();
        group->menuCopyAndPaste = f.copyAndPaste;
        group->menuEdit = f.edit;
        EXPECT_TRUE(group->OnRightMouseDown(TestMouse::RightDown({50, 10}, UI::MouseFlag::kRight)));
        EXPECT_EQ(Items(), f.items);
        EXPECT_EQ(menu.IsVisible(), !f.items.empty());
    }
    // While a window holds the capture the press is only swallowed.
    menu.Close();
    menu.Clear();
    group->menuCopyAndPaste = group->menuEdit = true;
    // The items were cleared above, so an empty list afterwards shows that the swallowed press did
    // not fill the menu.
    frame.SetCaptureWindow(&panel);
    EXPECT_TRUE(group->OnRightMouseDown(TestMouse::RightDown({50, 10}, UI::MouseFlag::kRight)));
    EXPECT_TRUE(Items().empty());
    EXPECT_FALSE(menu.IsVisible());
    // Released so that the next result depends on the absent menu alone and not on the capture.
    frame.ReleaseCapture();
    // Without a menu window nothing is handled.
    frame.SetMenu(nullptr);
    EXPECT_FALSE(group->OnRightMouseDown(TestMouse::RightDown({50, 10}, UI::MouseFlag::kRight)));
}

TEST_F(SliderGroupMenuTest, MenuOpensUnderThePointerInsideTheFrame)
{
    // The group at (10, 20): a press at (50, 10) is the frame point (60, 30).
    ASSERT_TRUE(group->OnRightMouseDown(TestMouse::RightDown({50, 10}, UI::MouseFlag::kRight)));
    EXPECT_EQ(menu.GetBounds().left, 60);
    EXPECT_EQ(menu.GetBounds().top, 30);
    EXPECT_EQ(frame.GetCaptureWindow(), &menu);
    // Near the frame's corner the menu moves in; the release of the opening press, where the
    // pointer now lies over the moved menu, still chooses nothing.
    menu.Close();
    // The press at (90, 5) is now the frame point (390, 295), too close to the corner for the menu
    // to fit. It is shifted until its last pixels are 399 and 299, the frame's own.
    group->SetBounds(300, 290, 115, 20);
    ASSERT_TRUE(group->OnRightMouseDown(TestMouse::RightDown({90, 5}, UI::MouseFlag::kRight)));
    const UI::Rect r = menu.GetBounds();
    EXPECT_EQ(r.right, 399);
    EXPECT_EQ(r.bottom, 299);
    // The pointer has not moved since the press. This converts its frame point into the
    // coordinates of the shifted menu.
    const UI::Point release {390 - r.left, 295 - r.top};
    const std::optional<int> under = menu.HitTest(release);
    // Without an item under the pointer, the release would choose nothing anyway and the check
    // below would prove nothing.
    ASSERT_TRUE(under.has_value());
    int chosen = 0;
    menu.GetItems()[static_cast<size_t>(*under)].activated->connect([&chosen] { ++chosen; });
    EXPECT_TRUE(menu.OnRightMouseUp(TestMouse::RightUp(release)));
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(menu.IsVisible());
}

} // namespace
