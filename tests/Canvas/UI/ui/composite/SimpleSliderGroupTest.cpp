/*
 * Tests a group that surrounds a slider with a label, an optional second label line and a unit
 * label, and that converts between slider positions, parameter values and readout text. The
 * fixture's Make builds such a group over a parameter and collects the undo texts it signals; each
 * test starts from a horizontal one at 20 in the range 0 to 100. Input comes in as typed text,
 * programmatic values, wheel turns, label presses or the inline editor, and the tests compare the
 * parameter, the readout and the undo list afterwards. The labels are children of the panel, so
 * they are looked up there and placed in its coordinates.
 */
#include "ui/composite/SimpleSliderGroup.h"

#include "Canvas/UI/support/EditingFrame.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ParamFixture.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/Clipboard.h"
#include "ui/composite/Slider.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBSection.h"
#include "ui/core/MemoryDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ParamFixture::CountingParam;
using Strings = std::vector<std::string>;
constexpr float kInf = std::numeric_limits<float>::infinity();

// A level whose minimum is silence, as an element's send levels are registered.
struct SilenceParam : CountingParam {
    using CountingParam::CountingParam;
    // This answer alone separates the parameter from a plain CountingParam; it makes the group
    // read and accept the minimum as -Inf.
    bool IsMinimumMinusInfinity() const override { return true; }
};

struct SimpleSliderGroupTest : testing::Test {
    SimpleSliderGroupTest()
    {
        font = std::make_shared<UI::Font>(&canvas, TextFixture::Mono());
        canvas.SetFont(0, font);
        frame.SetFrameRect({0, 399, 0, 299});
        panel.SetBounds(0, 0, 400, 300);
        Make(UI::Orientation::kHorizontal, "Cutoff", 20.0f, 0.0f, 100.0f);
    }
    // Replaces the group and its parameter. P must derive from CountingParam, whose pointer type
    // the fixture keeps. Label and window pointers fetched before the call are invalid after it.
    template <typename P = CountingParam>
    void Make(UI::Orientation orientation, const char* label, float value, float minimum, float maximum)
    {
        // The group goes first, since it was given a raw pointer to the parameter that the next
        // line replaces.
        group.reset();
        param = std::make_unique<P>(value, minimum, maximum, "");
        group = std::make_unique<UI::SimpleSliderGroup>(&frame, &panel, String("Shot"), String(label), orientation,
                                                        param.get());
        // The two texts frame the value in an undo label: 42.5 gives "Cutoff: 42.5 Hz". They stay
        // the same whatever label the group shows.
        group->SetUndoLabels(String("Cutoff"), String(" Hz"));
        group->UndoLabelSignal.connect([this](const String& text) { undo.push_back(text.CStr()); });
        // Cleared last, so a test sees only the steps it causes itself.
        undo.clear();
    }
    UI::Slider& Slider() const { return *group->GetSlider(); }
    std::string Readout() const { return Slider().GetReadoutText().CStr(); }
    // Gives null for a name the panel does not hold, which the tests use to check that a label is
    // gone.
    UI::Window* Child(const char* name) const { return panel.GetChild(String(name)); }
    // Hands the text straight to the slider as if it had been typed and accepted, with no editor
    // involved.
    void Type(const char* text) { Slider().ValueTextEntered(String(text)); }
    // The last position of the travel, read anew on each call as Make can change the slider. It is
    // unsigned to match the positions it is compared with.
    unsigned M() const { return static_cast<unsigned>(Slider().GetMaximum()); }

    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"SimpleSliderGroupTest"};
    UI::Frame frame {&canvas};
    std::shared_ptr<UI::Font> font;
    UI::Window panel {&frame, nullptr, "Panel"};
    // Declared before the group, so that it is destroyed after it.
    std::unique_ptr<CountingParam> param;
    std::unique_ptr<UI::SimpleSliderGroup> group;
    std::vector<std::string> undo;
};

TEST_F(SimpleSliderGroupTest, BuildsItsWindowsAndSizeByOrientation)
{
    struct Case {
        UI::Orientation orientation;
        int width, height;
    } cases[] = {{UI::Orientation::kHorizontal, 100, 21}, {UI::Orientation::kVertical, 41, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Make(c.orientation, "Cutoff", 20.0f, 0.0f, 100.0f);
        EXPECT_EQ(group->Width(), c.width);
        EXPECT_EQ(group->Height(), c.height);
        // Inclusive ends: 100 x 21 gives 0 to 99 and 0 to 20.
        EXPECT_EQ(Slider().GetBounds(), (UI::Rect {0, c.width - 1, 0, c.height - 1})); // fills the group
        EXPECT_EQ(Slider().GetParent(), group.get());
        EXPECT_EQ(Slider().GetName(), "Shot Slider");
        UI::Window* label = Child("Shot Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(static_cast<UI::Text*>(label)->GetLabelText(), "Cutoff");
        EXPECT_EQ(label->GetOwner(), group.get()); // the group's tool tip
        EXPECT_EQ(label->GetLayoutMode(), 4);
        EXPECT_EQ(group->GetLayoutMode(), 0);
        EXPECT_NE(Child("Shot Unit Label"), nullptr);
        EXPECT_EQ(Child("Shot Second Label"), nullptr);
        // The default label y offset lifts the label by its height and 2.
        EXPECT_EQ(group->GetProperty<int>("Label Y Offset").ValueOr(0), -(label->Height() + 2));
        EXPECT_EQ(static_cast<UI::Text*>(label)->GetColorProperty(), 0xff000000u);
        EXPECT_EQ(group->GetAccessibleDescriptionText(), "Cutoff");
        EXPECT_EQ(Readout(), "20.0");
    }
    // Without a slider nothing is laid out.
    UI::SimpleSliderGroup bare(&frame, &panel, String("Bare"), String("Bare"), UI::Orientation::kHorizontal,
                               param.get(), true);
    EXPECT_EQ(bare.GetSlider(), nullptr);
    bare.SetBounds(30, 40, 100, 21);
    EXPECT_EQ(Child("Bare Label")->GetBounds().left, 0);
}

TEST_F(SimpleSliderGroupTest, LabelsSitAroundTheSliderInBothOrientations)
{
    // The fixture font's labels are 16 pixels high, "Gain" 26 wide and "dB" 13.
    group->SetUnitLabelText(String("dB"));
    // The group is 100 x 21, so it covers x 50 to 149 and its middle row is 60 + 10 = 70. The
    // expected places below are worked out from these numbers.
    group->SetPosition(50, 60);
    const UI::Text* label = static_cast<UI::Text*>(Child("Shot Label"));
    const UI::Window* unit = Child("Shot Unit Label");
    // The sums below use these font sizes, so the test stops here if the font measures
    // differently.
    ASSERT_EQ(label->Height(), 16);
    ASSERT_EQ(unit->Width(), 13);
    ASSERT_EQ(font->GetStringWidth(String("Gain")), 26);
    // Horizontal: the label at the group's left, centred on the middle line (y 70) and lifted by
    // the default offset of -18; the unit label right of the group, centred on that line.
    EXPECT_EQ(label->GetBounds().left, 50);
    EXPECT_EQ(label->GetBounds().top, 70 - 8 - 18);
    EXPECT_EQ(unit->GetBounds().left, 150);
    EXPECT_EQ(unit->GetBounds().top, 70 - 8);
    // Two lines: the first moves up by 6, the second is centred under it.
    group->SetProperty<String>("Label", String("Gain\ndB"));
    const UI::Window* second = Child("Shot Second Label");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(label->GetBounds().top, 70 - 8 - 6 - 18);
    // The first line is 26 wide, so its middle is 13 from its left edge; "dB" is 13 wide and half
    // of that is 6 in whole pixels, which gives 57.
    EXPECT_EQ(second->GetBounds().left, 50 + 13 - 6);
    // This is 52, against 38 for the first line: the lines are 14 apart although each label is 16
    // high.
    EXPECT_EQ(second->GetBounds().top, 70 + 8 - 18 - 8);
    // The offsets move the labels.
    group->SetMetric(0, 4, true);
    // Index 0 moves the label from 50 to 54 and index 4 the unit label from 150 to 153, so both
    // are horizontal offsets.
    group->SetMetric(4, 3, true);
    EXPECT_EQ(label->GetBounds().left, 54);
    EXPECT_EQ(unit->GetBounds().left, 153);

    // Vertical: the label centred above the group (x 70), the second line under it, the unit
    // label centred below the group.
    Make(UI::Orientation::kVertical, "Gain\ndB", 20.0f, 0.0f, 100.0f);
    group->SetUnitLabelText(String("dB"));
    group->SetPosition(50, 60);
    // Make destroyed the old group together with its labels, so all three pointers have to be
    // fetched again.
    label = static_cast<UI::Text*>(Child("Shot Label"));
    second = Child("Shot Second Label");
    unit = Child("Shot Unit Label");
    // The group is 41 wide, so its middle column is 50 + 20 = 70, and half of the 26 wide label
    // goes to the left of it.
    EXPECT_EQ(label->GetBounds().left, 70 - 13);
    EXPECT_EQ(label->GetBounds().top, 60 - 18);
    EXPECT_EQ(second->GetBounds().left, 70 - 6);
    // Row 55, 13 below the first line; the vertical layout sets the lines one pixel closer than
    // the horizontal one.
    EXPECT_EQ(second->GetBounds().top, 60 - 18 + 15 - 2);
    EXPECT_EQ(unit->GetBounds().left, 70 - 6);
    // The group starts at 60 and is 100 high, so 160 is the first row below it.
    EXPECT_EQ(unit->GetBounds().top, 160);
    // The orientation property lays the group out again.
    group->SetBounds(50, 60, 100, 21);
    group->SetProperty<UI::Orientation>("Orientation", UI::Orientation::kHorizontal);
    EXPECT_EQ(Slider().GetOrientation(), 0);
    EXPECT_EQ(Slider().GetBounds(), (UI::Rect {0, 99, 0, 20}));
    EXPECT_EQ(unit->GetBounds().left, 150);
}

TEST_F(SimpleSliderGroupTest, SecondLabelComesAndGoesWithTheLineFeed)
{
    group->SetProperty<String>("Label", String("Gain\ndB"));
    auto* second = static_cast<UI::Text*>(Child("Shot Second Label"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<UI::Text*>(Child("Shot Label"))->GetLabelText(), "Gain");
    EXPECT_EQ(second->GetLabelText(), "dB");
    EXPECT_EQ(second->GetOwner(), group.get());
    EXPECT_EQ(group->GetSecondLabel(), second);
    group->SetProperty<String>("Label", String("Gain\nHz\nmore")); // only the first feed splits
    // A change of text keeps the same window as long as there is a line feed.
    EXPECT_EQ(group->GetSecondLabel(), second);
    EXPECT_EQ(second->GetLabelText(), "Hz\nmore");
    // Without a line feed the second window is removed, so the pointer in second must not be used
    // from here on.
    group->SetProperty<String>("Label", String("Gain"));
    EXPECT_EQ(Child("Shot Second Label"), nullptr);
    EXPECT_EQ(group->GetSecondLabel(), nullptr);
    EXPECT_EQ(static_cast<UI::Text*>(Child("Shot Label"))->GetLabelText(), "Gain");
    // A label property that holds no text counts as empty.
    group->SetProperty<int>("Label", 3);
    EXPECT_EQ(group->GetLabelText(), "Gain");
    // The group takes its labels with it.
    group.reset();
    EXPECT_EQ(Child("Shot Label"), nullptr);
    EXPECT_EQ(Child("Shot Unit Label"), nullptr);
}

TEST_F(SimpleSliderGroupTest, MinimumStandingForMinusInfinityReadsAndTypesAsInf)
{
    Make<SilenceParam>(UI::Orientation::kHorizontal, "Send", -60.0f, -60.0f, 6.0f);
    EXPECT_EQ(Slider().GetPosition(), 0);
    EXPECT_EQ(Readout(), "-Inf");
    Type("0");
    EXPECT_EQ(Readout(), "0.0");
    // Surrounding blanks and letter case do not matter in the typed text.
    Type("  -INF ");
    // What gets stored is the finite minimum, -60; the infinity exists only in the text.
    EXPECT_FLOAT_EQ(param->GetValue(), -60.0f);
    EXPECT_EQ(Readout(), "-Inf");
    // The undo labels carry the readout's text, so the minimum appears as -Inf there too. Setting
    // up the group left no step, as the first entry is the typed 0.
    EXPECT_EQ(undo, (Strings {"Cutoff: 0.0 Hz", "Cutoff: -Inf Hz"}));
    // A plain parameter shows its number at position 0 and takes no "-inf".
    CountingParam plain(-60.0f, -60.0f, 6.0f, "");
    group->SetController(&plain);
    EXPECT_EQ(Readout(), "-60.0");
    Type("3");
    // Refused input leaves the value alone, so the 3 typed before is still there.
    Type("-inf");
    EXPECT_FLOAT_EQ(plain.GetValue(), 3.0f);
}

TEST_F(SimpleSliderGroupTest, SpecialValuesSitAtTheEndsOfTheTravel)
{
    Make(UI::Orientation::kHorizontal, "Send", -60.0f, -60.0f, 0.0f);
    group->SetLowSpecialValue(-kInf, String("-Inf"));
    group->highSpecialValue = kInf;
    struct Case {
        bool inverted;
        unsigned lowPosition, highPosition;
    } cases[] = {{false, 0, M()}, {true, M(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inverted);
        // Inverting swaps the ends: the low special value moves from position 0 to the maximum,
        // and the high one the other way.
        group->inverted = c.inverted;
        EXPECT_EQ(group->PositionToValue(c.lowPosition), -kInf);
        EXPECT_EQ(group->PositionToValue(c.highPosition), kInf);
        EXPECT_EQ(group->ValueToPosition(-kInf), c.lowPosition);
        EXPECT_EQ(group->ValueToPosition(kInf), c.highPosition);
        // A special value takes up a single end position; the positions next to the ends already
        // give ordinary numbers of the range.
        EXPECT_TRUE(std::isfinite(group->PositionToValue(1)));
        EXPECT_TRUE(std::isfinite(group->PositionToValue(M() - 1)));
    }
    // Without specials the ends are the range's.
    group->inverted = false;
    // Both specials have to go before the ends give -60 and 0 again.
    group->SetLowSpecialValue(std::nullopt, String());
    group->highSpecialValue.reset();
    EXPECT_FLOAT_EQ(group->PositionToValue(0), -60.0f);
    EXPECT_FLOAT_EQ(group->PositionToValue(M()), 0.0f);
}

TEST_F(SimpleSliderGroupTest, ProgrammaticValuesFollowTheTypedRules)
{
    struct Case {
        float minimum, maximum, value, result;
        const char* label; // none: no undo step
    } cases[] = {
        {0.0f, 100.0f, 250.0f, 100.0f, "Cutoff: 100.0 Hz"}, // clamped
        {0.0f, 100.0f, 42.5f, 42.5f, "Cutoff: 42.5 Hz"},
        {-60.0f, 0.0f, 6.0f, -6.0f, "Cutoff: -6.0 Hz"}, // a range ending at 0 negates
        {0.0f, 100.0f, std::numeric_limits<float>::quiet_NaN(), 20.0f, nullptr},
        {0.0f, 100.0f, kInf, 20.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Make(UI::Orientation::kHorizontal, "Cutoff", 20.0f, c.minimum, c.maximum);
        // In the range -60 to 0 the sign is turned before clamping, so 6 becomes -6 and not 0. NaN
        // and infinity are refused outright: the value stays at 20 and no undo step is signalled.
        group->SetParamValue(c.value);
        EXPECT_FLOAT_EQ(param->GetValue(), c.result);
        EXPECT_EQ(undo, c.label != nullptr ? Strings {c.label} : Strings {});
        // The gesture must be closed after refused values as well as accepted ones.
        EXPECT_FALSE(param->InGesture());
    }
    // Integer values round a programmatic set as they round a typed one.
    Make(UI::Orientation::kHorizontal, "Cutoff", 20.0f, 0.0f, 100.0f);
    group->integerValues = true;
    group->SetParamValue(7.5f);
    EXPECT_FLOAT_EQ(param->GetValue(), 8.0f);
}

TEST_F(SimpleSliderGroupTest, OwnRangeReplacesTheParametersWhileItIsOrdered)
{
    Make(UI::Orientation::kHorizontal, "Cutoff", 20.0f, 0.0f, 1000.0f);
    EXPECT_FLOAT_EQ(group->PositionToValue(M()), 1000.0f); // the default (1, 0) leaves it
    // An own minimum above the own maximum means that no own range is set. These are plain fields
    // read at each conversion, so the new range holds from the next call.
    group->ownMinimum = 0.0f;
    group->ownMaximum = 10.0f;
    EXPECT_FLOAT_EQ(group->PositionToValue(0), 0.0f);
    EXPECT_FLOAT_EQ(group->PositionToValue(M()), 10.0f);
    // 5 is the middle of 0 to 10, and half a position rounds up: with a maximum of 85 it is 42.5,
    // so 43, the same as 86 / 2.
    EXPECT_EQ(group->ValueToPosition(5.0f), (M() + 1) / 2);
    Type("20");
    EXPECT_FLOAT_EQ(param->GetValue(), 10.0f); // typing clamps to the group's range
    group->ownMinimum = 10.0f;
    group->ownMaximum = 10.0f; // a range of one value is still ordered
    // With a span of 0 there is nothing to interpolate, yet the conversion has to give the one
    // value and not a NaN.
    EXPECT_FLOAT_EQ(group->PositionToValue(M() / 2), 10.0f);
}

TEST_F(SimpleSliderGroupTest, WheelIgnoredAndFixedReadout)
{
    group->wheelIgnored = true;
    // False reports the event as not handled, and neither the value nor the undo list may change.
    EXPECT_FALSE(group->OnMouseWheel(TestMouse::Wheel({}, 120)));
    EXPECT_FLOAT_EQ(param->GetValue(), 20.0f);
    EXPECT_TRUE(undo.empty());
    group->wheelIgnored = false;
    EXPECT_TRUE(group->OnMouseWheel(TestMouse::Wheel({}, 120)));
    // One notch of 120 moves the value by 1 in the range 0 to 100.
    EXPECT_FLOAT_EQ(param->GetValue(), 21.0f);

    group->fixedReadoutText = String("Auto");
    // Setting the field alone changes nothing on screen; the readout takes the text up in this
    // call.
    group->UpdateReadout();
    EXPECT_EQ(Readout(), "Auto");
    param->SetValue(50.0f);
    // The parameter did move to 50, but the fixed text hides it until the text is cleared below.
    EXPECT_EQ(Readout(), "Auto");
    group->fixedReadoutText = String();
    group->UpdateReadout();
    EXPECT_EQ(Readout(), "50.0");
}

TEST_F(SimpleSliderGroupTest, LabelPressesFocusTheSliderAndColoursFollowTheOptions)
{
    group->SetProperty<String>("Label", String("Gain\ndB"));
    int presses = 0;
    group->LabelPressed.connect([&presses] { ++presses; });
    for (const char* name : {"Shot Label", "Shot Second Label"}) {
        SCOPED_TRACE(name);
        // Focus is taken away before each press; otherwise the second label would pass on the
        // focus that the first one gave.
        frame.SetFocusWindow(nullptr);
        UI::Window* label = Child(name);
        ASSERT_TRUE(label->IsEnabled()); // text windows start disabled
        EXPECT_TRUE(label->OnMouseDown(TestMouse::Down({1, 1}, UI::MouseFlag::kLeft)));
        EXPECT_EQ(frame.GetFocusWindow(), &Slider());
    }
    EXPECT_EQ(presses, 2);

    // Collects the colours in a fixed order: first line, second line, unit label, slider.
    const auto colours = [this] {
        std::vector<uint32_t> c;
        for (const char* name : {"Shot Label", "Shot Second Label", "Shot Unit Label"})
            c.push_back(Child(name)->GetColorProperty());
        c.push_back(Slider().GetColorProperty());
        return c;
    };
    constexpr uint32_t kBlack = 0xff000000u, kBlue = 0xff2040c0u;
    group->SetColor(kBlue);
    EXPECT_EQ(colours(), (std::vector<uint32_t> {kBlack, kBlack, kBlack, kBlue}));
    // The option applies from the next SetColor on and does not recolour the labels by itself.
    group->labelsFollowColor = true;
    // The group is already kBlue, so the colour goes to a neighbouring one and back to make the
    // second call a real change.
    group->SetColor(0xff2040c1u);
    group->SetColor(kBlue);
    EXPECT_EQ(colours(), (std::vector<uint32_t> {kBlue, kBlue, kBlack, kBlue})); // never the unit label
    // A palette change puts the labels back to black even while they follow the colour, but leaves
    // the slider's own colour.
    group->OnPaletteChanged();
    EXPECT_EQ(colours(), (std::vector<uint32_t> {kBlack, kBlack, kBlack, kBlue}));
}

// Paints nothing, while items, visibility and placement remain those of UI::Menu.
struct PlainMenu : UI::Menu {
    using Menu::Menu;
    void Draw(UI::DrawContext&) override {}
};

// "Edit" in the menu and a click on the readout both open the inline editor over the readout.
TEST_F(SimpleSliderGroupTest, EditFromTheMenuOrTheReadoutTypesAValue)
{
    EditingFrame host(windows, canvas);
    host.frame->SetFrameRect({0, 399, 0, 199});
    PlainMenu menu(host.frame.get(), nullptr, "Menu");
    host.frame->SetMenu(&menu);
    UI::Window parent(host.frame.get(), nullptr, "Parent");
    parent.SetBounds(0, 0, 400, 200);
    CountingParam gain(20.0f, 0.0f, 100.0f, "");
    UI::SimpleSliderGroup typed(host.frame.get(), &parent, String("Gain"), String("Gain"), UI::Orientation::kHorizontal,
                                &gain);
    typed.SetPosition(30, 40);

    // A right press on the slider, through the frame: the slider passes it to its group.
    ASSERT_TRUE(host.frame->DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::RightDown, {30 + 50, 40 + 10},
                                                              UI::MouseModifiers::FromBits(UI::MouseFlag::kRight))));
    EXPECT_TRUE(menu.IsVisible());
    // The menu opens at the press: 30 for the group plus 50 within it.
    EXPECT_EQ(menu.GetBounds().left, 80);
    ASSERT_EQ(menu.GetItems().size(), 2u);
    EXPECT_EQ(menu.GetItems()[1].text->GetLabelText(), "Edit");
    // The typing is prepared before the item is activated, since the editor opens and takes it
    // within that call.
    host.TypeAndAccept(u"12");
    (*menu.GetItems()[1].activated)();
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_FLOAT_EQ(gain.GetValue(), 12.0f);

    host.TypeAndAccept(u"64");
    UI::Text* readout = typed.GetSlider()->GetReadout();
    // Checked because a text window starts disabled, and the press below relies on a readout that
    // takes the mouse.
    ASSERT_TRUE(readout->IsEnabled());
    readout->OnMouseDown(TestMouse::Down({1, 1}, UI::MouseFlag::kLeft));
    EXPECT_FLOAT_EQ(gain.GetValue(), 64.0f);
    // The press above has no matching release, so the capture is dropped by hand.
    host.frame->ReleaseCapture();
    // The menu is declared after the host and destroyed before it, so the frame must let go of it
    // first.
    host.frame->SetMenu(nullptr);
}

TEST_F(SimpleSliderGroupTest, ScreenshotOfBothOrientationsWithTheirLabels)
{
    Make(UI::Orientation::kHorizontal, "Gain\ndB", 62.0f, 0.0f, 100.0f);
    group->SetPosition(60, 40);
    group->SetUnitLabelText(String("dB"));
    // As a layout would: the label pair left of the slider, the unit labels clear of the readouts.
    group->SetMetric(0, -34, true);
    group->SetMetric(1, 0, true);
    group->SetUnitLabelOffsets(36, 0);
    CountingParam level(30.0f, 0.0f, 100.0f, "");
    UI::SimpleSliderGroup vertical(&frame, &panel, String("Level"), String("Level"), UI::Orientation::kVertical,
                                   &level);
    vertical.SetPosition(300, 60);
    vertical.SetUnitLabelText(String("%"));
    vertical.SetUnitLabelOffsets(0, 14);
    UI::MemoryDrawContext context("Groups surface");
    context.SetSize({400, 200});
    context.SetClipRect({0, 399, 0, 199});
    // White under everything, so that pixels of pure black can only be something drawn, such as
    // label text.
    context.DrawRect({0, 399, 0, 199}, 1, 0xffffffffu, 255);
    // Groups and labels alike are children of the panel, so this one call paints them all.
    panel.Draw(context);
    const auto& surface = context.GetSurface();
    const uint32_t* pixels = surface->Pixels();
    // Rows are stepped by the stride and not by the visible width of 400, as a row of the surface
    // may be longer.
    const int stride = surface->Stride();
    // The thumbs: the horizontal one at position 62 of 85, the vertical one 30 up from the bottom.
    const int x = 60 + static_cast<int>(std::lround(62.0 * 85 / 100)) + 7;
    EXPECT_EQ(pixels[(40 + 10) * stride + x] & 0xffffff, 0xaaaaaau);
    // Positions count upwards from the bottom: 30 * 85 / 100 is 25.5, rounded to 26, so the row is
    // 60 + 99 - 7 - 26 = 126. Column 300 + 20 is the middle of the 41 wide group.
    EXPECT_EQ(pixels[(60 + 99 - 7 - static_cast<int>(std::lround(30.0 * 85 / 100))) * stride + 300 + 20] & 0xffffff,
              0xaaaaaau);
    // Some label ink left of the horizontal group's middle.
    bool ink = false;
    // Covers the group's own 21 rows and the space from the label's left edge up to the slider.
    for (int row = 40; row < 61; ++row)
        for (int column = 26; column < 60; ++column)
            ink = ink || (pixels[row * stride + column] & 0xffffff) == 0;
    EXPECT_TRUE(ink);
    EXPECT_NE(WriteScreenshotPng({pixels, pixels + stride * 200}, stride, 200, "simple-slider-groups.png"), "");
}

} // namespace
