/*
 * Exercises the colour picker from its conversion functions up to its own host window. Most tests
 * share a fixture that records both colour signals, then change the colour through one control and
 * check that the others follow. Gradient markers sit on whole pixels, so a colour can shift
 * slightly when it passes through them, and several expectations are computed from marker pixels
 * or allow one step. The gradients are also drawn alone into small surfaces where single pixels
 * can be worked out by hand.
 */
#include "ui/composite/ColorPicker.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "ui/composite/Box.h"
#include "ui/composite/ColorPickerGradients.h"
#include "ui/composite/Edit.h"
#include "ui/composite/RGBASlider.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/Text.h"
#include "ui/core/ColorText.h"
#include "ui/core/DIBSection.h"
#include "ui/core/HostWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace W = Platform::Window;

// All three are fractions from 0 to 1; hue is a part of the full circle, so green is 1/3 and blue
// 2/3.
struct Hsv {
    double h, s, v;
};
// Channels run from 0 to 255 and may be fractional, as the conversions do not round.
struct Rgb {
    double r, g, b;
};

// Each row is converted in both directions. For (255, 0, 128) red is the largest channel and blue
// exceeds green, so the hue falls short of a full turn by 128/255 of a sixth. Greys have no hue of
// their own and report 0.
TEST(ColorConversions, HsvAndRgbConvertBothWays)
{
    struct Case {
        Rgb rgb;
        Hsv hsv;
    } cases[] = {
        {{255, 0, 0}, {0, 1, 1}},
        {{0, 255, 0}, {1.0 / 3, 1, 1}},
        {{0, 0, 255}, {2.0 / 3, 1, 1}},
        {{255, 0, 255}, {5.0 / 6, 1, 1}},
        {{255, 255, 0}, {1.0 / 6, 1, 1}},
        {{128, 128, 128}, {0, 0, 128.0 / 255}},
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 0, 128}, {1 - 128.0 / 255 / 6, 1, 1}},
        {{63.75, 127.5, 127.5}, {0.5, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b);
        Hsv hsv {};
        UI::RgbToHsv(c.rgb.r, c.rgb.g, c.rgb.b, hsv.h, hsv.s, hsv.v);
        EXPECT_NEAR(hsv.h, c.hsv.h, 1e-12);
        EXPECT_NEAR(hsv.s, c.hsv.s, 1e-12);
        EXPECT_NEAR(hsv.v, c.hsv.v, 1e-12);
        Rgb rgb {};
        UI::HsvToRgb(c.hsv.h, c.hsv.s, c.hsv.v, rgb.r, rgb.g, rgb.b);
        EXPECT_NEAR(rgb.r, c.rgb.r, 1e-9); // not rounded
        EXPECT_NEAR(rgb.g, c.rgb.g, 1e-9);
        EXPECT_NEAR(rgb.b, c.rgb.b, 1e-9);
    }
    // Hue 1 is red again; a value out of range is clamped on the way out.
    Rgb rgb {};
    // Hue 1 would fall just past the last sixth of the circle, so it has to wrap round to the
    // first.
    UI::HsvToRgb(1.0, 1.0, 1.0, rgb.r, rgb.g, rgb.b);
    EXPECT_EQ(rgb.r, 255.0);
    EXPECT_EQ(rgb.g, 0.0);
    // Unclamped, a value of 2 would give 510 in each channel.
    UI::HsvToRgb(0.0, 0.0, 2.0, rgb.r, rgb.g, rgb.b);
    EXPECT_EQ(rgb.b, 255.0);
}

// Holds a picker in a 400 by 300 frame and logs what it signals. The signals are connected after
// the first layout, so the logs start with what a test does.
struct ColorPickerTest : TextFixture::Canvas {
    ColorPickerTest()
    {
        frame.SetFrameRect({0, 399, 0, 299});
        Make(300);
        picker->ColorChanging.connect([this](unsigned c) { changing.push_back(c); });
        picker->ColorChanged.connect([this](unsigned c) { changed.push_back(c); });
    }
    // The width stays at 400 because the layout expectations vary with the height alone.
    void Make(int height) { picker->SetBounds(0, 0, 400, height); }
    std::string Label(int i) const { return picker->GetRadioButton(i)->GetButtonText().CStr(); }
    // Fills both edits before announcing the change, and announces it on the colour edit alone, so
    // one notification has to make the picker read the pair.
    void Edited(const char* colour, const char* alpha)
    {
        picker->GetColorEdit()->SetText(String(colour));
        picker->GetAlphaEdit()->SetText(String(alpha));
        picker->GetColorEdit()->TextEdited();
    }
    // Called before a step whose signals matter, so that a later back() cannot return a colour
    // left from the setup.
    void Forget()
    {
        changing.clear();
        changed.clear();
    }

    HeadlessWindows windows;
    // One swatch has an empty name and the other a real one; the swatch list test shows that both
    // are listed by colour.
    UI::ColorPicker* picker = new UI::ColorPicker(&frame, nullptr, "ColorPicker",
                                                  {{0xFF336699u, String()}, {0x80FF0000u, String("ignored")}});
    std::vector<unsigned> changing, changed;
};

// The expected numbers follow from a height of 300. The square is 290 high, leaving 5 pixels above
// and below, and the strip beside it has the same height. Slider groups are 40 apart, so group 3
// starts at 72 + 3 * 40 = 192. Checkers are 6 pixels wide, ten to a row: number 19 is column 9 of
// row 1, at 318 + 54 = 372 and 5 + 6 = 11.
TEST_F(ColorPickerTest, ChildrenAreLaidOutFromTheSize)
{
    struct Case {
        const char* name;
        UI::Rect bounds;
    } cases[] = {
        {"ColorPicker Gradient 2D", {5, 294, 5, 294}},
        {"ColorPicker Gradient 1D", {299, 313, 5, 294}},
        {"RGBASliderGroup 0", {30, 249, 72, 96}},
        {"RGBASliderGroup 1", {30, 249, 112, 136}},
        {"RGBASliderGroup 3", {30, 249, 192, 216}},
        {"ColorPicker Box", {318, 377, 5, 64}},
        {"Checker 0", {318, 323, 5, 10}},
        {"Checker 19", {372, 377, 11, 16}},
        {"Checker 99", {372, 377, 59, 64}},
        {"Color Edit", {323, 382, 75, 92}},
        {"Alpha Edit", {362, 381, 94, 111}},
        {"Hue Button", {323, 0, 117, 130}},
        {"Value Button", {323, 0, 149, 162}},
        {"Accept Button", {323, 392, 250, 269}},
        {"Reject Button", {323, 392, 272, 291}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI::Window* child = picker->GetChild(c.name);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetBounds().left, c.bounds.left);
        EXPECT_EQ(child->GetBounds().top, c.bounds.top);
        EXPECT_EQ(child->GetBounds().Height(), c.bounds.Height());
        // A right edge of 0 in the table means that the width is not compared.
        if (c.bounds.right != 0) { // the radio buttons keep their own width
            EXPECT_EQ(child->GetBounds().Width(), c.bounds.Width());
        }
    }
    EXPECT_EQ(picker->GetChild("Alpha Label")->GetBounds().left, 325);
    EXPECT_EQ(picker->GetChild("Alpha Label")->GetBounds().top, 96);
    // Checkers alternate along rows and columns.
    EXPECT_EQ(picker->GetChild("Checker 0")->GetColorProperty(), 0xFF646464u);
    // Number 1 is the next column and number 10 the next row, so both differ from number 0. Number
    // 11 is one step along each way and matches it again.
    EXPECT_EQ(picker->GetChild("Checker 1")->GetColorProperty(), 0xFF969696u);
    EXPECT_EQ(picker->GetChild("Checker 10")->GetColorProperty(), 0xFF969696u);
    EXPECT_EQ(picker->GetChild("Checker 11")->GetColorProperty(), 0xFF646464u);
}

// Takes the heights on either side of the limit. The lists move up when the warning is hidden,
// while the accept button keeps its distance from the bottom edge.
TEST_F(ColorPickerTest, WarningShowsOnlyAbove325Pixels)
{
    struct Case {
        int height;
        bool shown;
    } cases[] = {{325, false}, {326, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Make(c.height);
        UI::MultiText* warning = picker->GetWarningText();
        EXPECT_EQ(warning->IsVisible(), c.shown);
        EXPECT_EQ(warning->GetBounds().left, 323);
        EXPECT_EQ(warning->GetBounds().top, picker->GetRadioButton(2)->GetBounds().bottom + 5);
        // The lists 25 pixels below whichever is last.
        const int above = c.shown ? warning->GetBounds().bottom : picker->GetRadioButton(2)->GetBounds().bottom;
        // The swatch list hangs from the warning or the last radio button, and the mode list hangs
        // from the swatch list, so both move together.
        const UI::Rect swatches = picker->GetSwatchList()->GetBounds();
        EXPECT_EQ(swatches, (UI::Rect {323, 323 + 67, above + 25, above + 44}));
        EXPECT_EQ(picker->GetModeList()->GetBounds(), (UI::Rect {323, 390, swatches.bottom + 6, swatches.bottom + 25}));
        EXPECT_EQ(picker->GetAcceptButton()->GetBounds().top, c.height - 50);
    }
}

// A new picker holds opaque black, so the first call changes nothing and must stay silent. The
// second is a real change and reports through both signals.
TEST_F(ColorPickerTest, SetColorOfTheCurrentColourFiresNothing)
{
    EXPECT_EQ(picker->GetColor(), 0xFF000000u);
    picker->SetColor(0xFF000000u, true);
    EXPECT_TRUE(changing.empty());
    EXPECT_TRUE(changed.empty());
    picker->SetColor(0xFF336699u, false);
    EXPECT_EQ(picker->GetColor(), 0xFF336699u);
    // One call may report several intermediate colours as the channels are written one by one, so
    // just the last report is compared.
    ASSERT_FALSE(changing.empty());
    EXPECT_EQ(changing.back(), 0xFF336699u);
    // Every channel written reports the colour as it stands then.
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), 0xFF336699u);
}

TEST_F(ColorPickerTest, TextsSwatchAndSlidersFollowTheColour)
{
    // Half-transparent green keeps the parts apart: the colour edit shows six digits without the
    // alpha, the alpha edit shows 80, and the hue is a third of 360 degrees.
    picker->SetColor(0x8000FF00u, false);
    EXPECT_EQ(picker->GetColorEdit()->GetText(), String("00ff00"));
    EXPECT_EQ(picker->GetAlphaEdit()->GetText(), String("80"));
    EXPECT_EQ(Label(0), "H: 120\xC2\xB0");
    EXPECT_EQ(Label(1), "S: 100%");
    EXPECT_EQ(Label(2), "V: 100%");
    EXPECT_EQ(picker->GetSwatch()->GetColorProperty(), 0x8000FF00u);
    EXPECT_EQ(picker->GetSwatch()->GetAlpha(), 0x80);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(picker->GetSliderGroup(i)->GetRGBASlider()->GetBaseColour(), 0x8000FF00u) << i;
    // The order is red, green, blue, alpha, each on a scale from 0 to 255, so an alpha of 0x80
    // reads 128.
    const float channels[] = {0.0f, 255.0f, 0.0f, 128.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(picker->GetChannelParam(i)->GetValue(), channels[i]) << i;
    // Pure grey has neither hue nor saturation.
    picker->SetColor(0xFF808080u, false);
    EXPECT_EQ(Label(0), "H: 0\xC2\xB0");
    EXPECT_EQ(Label(1), "S: 0%");
    // 128/255 is 50.2 percent, shown as a whole number.
    EXPECT_EQ(Label(2), "V: 50%");
}

// The cases run in order on one picker, and the lines after the loop rely on the alpha that the
// last one leaves. An alpha typed after a dot wins in the nine-character text, but not in the
// ten-character one. The alpha text 1c0 is 448, whose low eight bits are 192, or 0xC0.
TEST_F(ColorPickerTest, TypedColourTakesTheAlphaEditUnlessItCarriesItsOwn)
{
    struct Case {
        const char* colour;
        const char* alpha;
        unsigned result;
    } cases[] = {
        {"00ff00", "80", 0x8000FF00u},     {"00ff00.40", "80", 0x4000FF00u}, {"#00FF00", "c0", 0xC000FF00u},
        {"336699", "zz", 0xFF336699u},     // the alpha edit does not parse: opaque, as read
        {"#336699.10", "20", 0x20336699u}, // ten characters: the alpha edit wins
        {"336699", "1c0", 0xC0336699u},    // its low eight bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        Forget();
        Edited(c.colour, c.alpha);
        EXPECT_EQ(picker->GetColor(), c.result);
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.back(), c.result);
    }
    // A text that does not parse rewrites both edits from the current HSV state, which the markers
    // settled on: the colour may move by a step.
    Edited("12345", "01");
    const unsigned now = picker->GetColor();
    // The alpha is still that of the last case, so the 01 typed beside the bad colour was not
    // taken over.
    EXPECT_EQ(now >> 24, 0xC0u);
    // Channels are compared one at a time, because a single step in a high channel is a large
    // difference in the packed number.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>(now >> shift & 0xFFu), static_cast<int>(0x336699u >> shift & 0xFFu), 1) << shift;
    EXPECT_EQ(picker->GetColorEdit()->GetText(), UI::ColorToString(now | 0xFF000000u, false).ToLower());
    EXPECT_EQ(picker->GetAlphaEdit()->GetText(), String("c0"));
}

// Presses at one point and releases at another, so the expected colour shows that the drag's last
// position counts. It also checks that the square, the strip and the stored HSV agree afterwards.
TEST_F(ColorPickerTest, ADragOnTheSquareSettlesOnValuesTheMarkersShow)
{
    picker->SetColor(0xFFFF0000u, false); // hue 0
    Forget();
    UI::ColorPickerGradient2D& square = *picker->GetSquare();
    square.OnMouseDown(TestMouse::Down({145, 90}, UI::MouseFlag::kLeft));
    square.OnMouseMove(TestMouse::Move({100, 60}, UI::MouseFlag::kLeft));
    square.OnMouseUp(TestMouse::Up({100, 60}));
    // x is saturation, y is value up from the bottom.
    Rgb rgb {};
    // The square has 290 pixels a side, so 289 is the last index. Saturation is 100/289 = 0.346
    // and value 229/289 = 0.792, which gives red 202 and green and blue 132: 0xFFCA8484.
    UI::HsvToRgb(0.0, 100.0 / 289, (289 - 60) / 289.0, rgb.r, rgb.g, rgb.b);
    const unsigned expected = 0xFF000000u | static_cast<unsigned>(std::round(rgb.r)) << 16 |
                              static_cast<unsigned>(std::round(rgb.g)) << 8 | static_cast<unsigned>(std::round(rgb.b));
    EXPECT_EQ(picker->GetColor(), expected);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), expected);
    // The cascade moved the square to the pixels of the colour's own HSV.
    Hsv hsv {};
    // Starts from the rounded colour and not from the mouse position, since the markers are placed
    // again from the colour that was set.
    UI::RgbToHsv(expected >> 16 & 0xFF, expected >> 8 & 0xFF, expected & 0xFF, hsv.h, hsv.s, hsv.v);
    const auto [x, y] = square.PixelsFromValues(hsv.s, hsv.v);
    EXPECT_EQ(square.GetMarkerX(), x);
    EXPECT_EQ(square.GetMarkerY(), y);
    // The stored saturation is the one belonging to the marker's pixel, which can differ a little
    // from hsv.s.
    EXPECT_EQ(picker->GetHsv()[1], square.ValuesFromPixels(x, y).first);
    EXPECT_EQ(picker->GetStrip()->GetFixedValues().first, square.ValuesFromPixels(x, y).first);
    // Passing over the square without a press moves nothing.
    square.OnMouseMove(TestMouse::Move({10, 10}));
    EXPECT_EQ(picker->GetColor(), expected);
}

// The top and bottom rows of the hue strip both mean red, so going from one end straight to the
// other would move the marker without changing the colour. The picker is expected to leave both
// alone and signal nothing.
TEST_F(ColorPickerTest, HueStripIgnoresAJumpBetweenItsEnds)
{
    picker->SetColor(0xFFFF0000u, false);
    UI::ColorPickerGradient1D& strip = *picker->GetStrip();
    ASSERT_EQ(strip.GetMarker(), 0); // hue 0 at the bottom row
    Forget();
    // Mouse rows count down from the top but markers count up from the bottom, so row 0 would be
    // marker 289.
    strip.OnMouseDown(TestMouse::Down({7, 0}, UI::MouseFlag::kLeft)); // the top row
    strip.OnMouseUp(TestMouse::Up({7, 0}));
    EXPECT_EQ(picker->GetColor(), 0xFFFF0000u);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(strip.GetMarker(), 0);
    // Half way up: hue 144 / 289 (green 255, blue 252.35), the square's saturation and value kept.
    strip.OnMouseDown(TestMouse::Down({7, 289 - 144}, UI::MouseFlag::kLeft));
    strip.OnMouseUp(TestMouse::Up({7, 289 - 144}));
    EXPECT_EQ(picker->GetColor(), 0xFF00FFFCu);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), 0xFF00FFFCu);
}

TEST_F(ColorPickerTest, RadioButtonsChooseTheChannelTheStripControls)
{
    picker->SetColor(0xFF336699u, false);
    // Read before the click, because the new mode places the markers on whole pixels and may shift
    // the values slightly. The fixed value is compared with this copy, the markers with the values
    // read afterwards.
    const std::array<double, 3> hsv = picker->GetHsv();
    picker->GetRadioButton(1)->Clicked();
    EXPECT_EQ(picker->GetControlChannel(), 1u);
    EXPECT_EQ(picker->GetStrip()->GetMode(), 1);
    EXPECT_EQ(picker->GetSquare()->GetMode(), 1);
    EXPECT_EQ(picker->GetSquare()->GetFixedValue(), hsv[1]);
    EXPECT_EQ(picker->GetStrip()->GetMarker(), static_cast<int>(289 * picker->GetHsv()[1]));
    // The square shows hue across and value up.
    const auto [x, y] = picker->GetSquare()->PixelsFromValues(picker->GetHsv()[0], picker->GetHsv()[2]);
    EXPECT_EQ(picker->GetSquare()->GetMarkerX(), x);
    EXPECT_EQ(picker->GetSquare()->GetMarkerY(), y);
    // The tolerance allows a step of one in each of the three channels at once.
    EXPECT_NEAR(picker->GetColor() & 0xFFFFFFu, 0x336699u, 0x010101u);
}

// Entries are listed by colour, with the alpha added after a dot when it is not opaque. Choosing
// one selects it and sets its colour; any later colour that differs must clear the selection.
TEST_F(ColorPickerTest, ChosenSwatchSetsTheColourUntilTheColourMovesOn)
{
    UI::ComboBox& list = *picker->GetSwatchList();
    ASSERT_EQ(list.GetItemCount(), 2u);
    EXPECT_EQ(list.GetItem(0), String("336699"));
    EXPECT_EQ(list.GetItem(1), String("ff0000.80"));
    EXPECT_EQ(list.GetLabel(), String("Swatches"));
    EXPECT_FALSE(list.GetSelection().has_value());
    list.ChooseItem(1);
    EXPECT_EQ(picker->GetColor(), 0x80FF0000u);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), 0x80FF0000u);
    EXPECT_EQ(list.GetSelection(), std::optional<unsigned>(1u));
    // Differs from the chosen swatch by one step of alpha, so the alpha takes part in deciding
    // whether the swatch still matches.
    picker->SetColor(0x81FF0000u, false);
    EXPECT_FALSE(list.GetSelection().has_value());
}

TEST_F(ColorPickerTest, ModeListSwitchesBetweenTheSquareAndTheSliders)
{
    UI::ComboBox& modes = *picker->GetModeList();
    ASSERT_EQ(modes.GetItemCount(), 2u);
    EXPECT_EQ(modes.GetItem(0), String("Gradient"));
    EXPECT_EQ(modes.GetItem(1), String("Sliders"));
    // The picker starts with the gradient, so choosing the sliders first makes both steps real
    // changes. The strip stays visible in both modes.
    struct Case {
        unsigned mode;
        bool sliders;
    } cases[] = {{1, true}, {0, false}};
    EXPECT_TRUE(picker->GetSquare()->IsVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        modes.ChooseItem(c.mode);
        EXPECT_EQ(picker->GetSquare()->IsVisible(), !c.sliders);
        EXPECT_TRUE(picker->GetStrip()->IsVisible());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(picker->GetSliderGroup(i)->IsVisible(), c.sliders) << i;
            EXPECT_EQ(picker->GetSliderGroup(i)->GetSlider()->IsReadoutVisible(), c.sliders) << i;
            EXPECT_EQ(picker->GetSliderGroup(i)->GetLabel()->IsVisible(), c.sliders) << i;
        }
    }
}

// A picker whose window goes while a channel slider is held lets go of the channel first.
TEST_F(ColorPickerTest, GoesWhileAChannelSliderIsDragged)
{
    // Switches to slider mode first, so that the red slider is on show when it is pressed.
    picker->GetModeList()->ChooseItem(1);
    UI::Slider& red = *picker->GetSliderGroup(0)->GetSlider();
    red.OnMouseDown(TestMouse::Down({40, 10}, UI::MouseFlag::kLeft));
    // Fatal if the press did not start a drag, as the deletion would then prove nothing.
    ASSERT_TRUE(picker->GetChannelParam(0)->IsGrabbed());
    // No check follows: the deletion with a channel still held is itself the test. The pointer is
    // cleared because the fixture keeps it as a member.
    delete picker;
    picker = nullptr;
}

TEST_F(ColorPickerTest, AcceptAndCancelSetTheFlagAndSignal)
{
    int accepted = 0, rejected = 0;
    picker->Accepted.connect([&] { ++accepted; });
    picker->Rejected.connect([&] { ++rejected; });
    // Cancel comes first, so the accept below also has to clear a flag that is already set.
    picker->GetCancelButton()->Clicked();
    EXPECT_TRUE(picker->IsCancelled());
    picker->GetAcceptButton()->Clicked();
    EXPECT_FALSE(picker->IsCancelled());
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(rejected, 1);
}

// The square's pixels straight into the surface, kept inside the surface and the clip.
TEST_F(ColorPickerTest, SquareWritesOnlyInsideTheSurfaceAndTheClip)
{
    UI::ColorPickerGradient2D square(&frame, nullptr, "Square");
    square.SetBounds(0, 0, 41, 21);
    square.SetFixedValue(0.0);       // hue 0: saturation across, value up
    square.SetMarker(20, 10, false); // the cross-hair inside the square
    UI::MemoryDrawContext context("Surface");
    context.SetSize({30, 30});
    context.DrawRect({0, 29, 0, 29}, 1, 0xFF0000FFu, 255);
    const auto pixel = [&](int x, int y) {
        return context.GetSurface()->Pixels()[y * context.GetSurface()->Stride() + x];
    };
    // The square is 41 by 21. The first origin puts it past the left and top edges of the 30 pixel
    // surface, the second past the right and bottom, and the third leaves it at the corner under a
    // clip of 5 by 5.
    struct Case {
        UI::Point origin;
        UI::Rect clip;
    } cases[] = {{{-15, -5}, {0, 29, 0, 29}}, {{10, 12}, {0, 29, 0, 29}}, {{0, 0}, {5, 9, 5, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin.x << ", " << c.origin.y);
        // Origin and clip are reset before the fill; those of the previous case would otherwise
        // shift or cut the blue background.
        context.SetOrigin({0, 0});
        context.SetClipRect({0, 29, 0, 29});
        context.DrawRect({0, 29, 0, 29}, 1, 0xFF0000FFu, 255);
        context.SetOrigin(c.origin);
        context.SetClipRect(c.clip);
        square.Draw(context);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                // True where the clip and the moved square overlap. Subtracting the origin turns a
                // surface pixel into the square's own coordinates: with the origin at -15, surface
                // column 0 is its column 15.
                const bool inside = c.clip.Contains({x, y}) && x - c.origin.x >= 0 && x - c.origin.x < 41 &&
                                    y - c.origin.y >= 0 && y - c.origin.y < 21;
                if (!inside) {
                    ASSERT_EQ(pixel(x, y), 0xFF0000FFu) << x << ", " << y;
                }
            }
    }
    // Whole: white top left, red top right, black along the bottom.
    context.SetOrigin({0, 0});
    context.SetClipRect({0, 29, 0, 29});
    UI::ColorPickerGradient2D small(&frame, nullptr, "Small");
    // With 21 pixels a side, each step is 1/20 of saturation or value, and the whole square fits
    // on the surface.
    small.SetBounds(0, 0, 21, 21);
    small.SetFixedValue(0.0);
    small.SetMarker(10, 10, false);
    small.Draw(context);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(20, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(20, 20), 0xFF000000u);
    EXPECT_EQ(pixel(0, 19), 0xFF0D0D0Du);  // value 1/20 rounded: 12.75 -> 13
    EXPECT_EQ(pixel(10, 10), 0xFFFFFFFFu); // the cross-hair
    EXPECT_EQ(pixel(11, 11), 0xFF000000u); // its shadow
}

// With 11 rows, each row is a tenth of the hue circle, and marker 5 falls on row 10 - 5 = 5. Row 7
// is three rows above the bottom, hence 0.3.
TEST_F(ColorPickerTest, StripRowsRunFromTheBottomWithTheMarkerAcross)
{
    UI::ColorPickerGradient1D strip(&frame, nullptr, "Strip");
    strip.SetBounds(0, 0, 15, 11);
    strip.SetMarker(5, false);
    UI::MemoryDrawContext context("Surface");
    context.SetSize({15, 11});
    context.SetClipRect({0, 14, 0, 10});
    context.DrawRect({0, 14, 0, 10}, 1, 0xFF0000FFu, 255);
    strip.Draw(context);
    const auto pixel = [&](int x, int y) {
        return context.GetSurface()->Pixels()[y * context.GetSurface()->Stride() + x];
    };
    EXPECT_EQ(pixel(3, 10), 0xFF7F0000u); // hue 0 at half value, truncated
    EXPECT_EQ(pixel(11, 10), 0xFF7F0000u);
    // The gradient fills columns 3 to 11, so the background must survive at 2 and 12, whereas the
    // marker covers columns 0 to 14.
    EXPECT_EQ(pixel(2, 10), 0xFF0000FFu);  // three pixels clear at the left
    EXPECT_EQ(pixel(12, 10), 0xFF0000FFu); // and at the right
    EXPECT_EQ(pixel(0, 5), 0xFFFFFFFFu);   // the marker, across the whole width
    EXPECT_EQ(pixel(14, 5), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(3, 0), 0xFF7F0000u); // hue 1 at the top
    EXPECT_EQ(pixel(3, 7), 0xFF197F00u); // t = 0.3, sector 1: red 0.2 x 127.5 = 25.5, truncated
}

TEST_F(ColorPickerTest, Screenshot)
{
    // All four channels differ, so the labels, sliders and swatch in the picture each show
    // something distinct.
    picker->SetColor(0xC04080F0u, false);
    UI::MemoryDrawContext context("Surface");
    context.SetSize({400, 300});
    context.SetClipRect({0, 399, 0, 299});
    context.DrawRect({0, 399, 0, 299}, 1, 0xFF303030u, 255);
    picker->Draw(context);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            pixels.push_back(context.GetSurface()->Pixels()[y * context.GetSurface()->Stride() + x]);
    EXPECT_NE(WriteScreenshotPng(pixels, 400, 300, "color-picker.png"), "");
    picker->GetModeList()->ChooseItem(1);
    // The surface still holds the first picture, so the background is filled again before the
    // slider mode is drawn.
    context.DrawRect({0, 399, 0, 299}, 1, 0xFF303030u, 255);
    picker->Draw(context);
    pixels.clear();
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            pixels.push_back(context.GetSurface()->Pixels()[y * context.GetSurface()->Stride() + x]);
    EXPECT_NE(WriteScreenshotPng(pixels, 400, 300, "color-picker-sliders.png"), "");
}

} // namespace

namespace {

// The picker in its own tool window, over a headless window system.
TEST(OpenColorPicker, OpensATitledToolWindowThatOnlyHides)
{
    // Declared first, so it outlives the canvas and the host window built after it.
    HeadlessWindows windows;
    UI::Canvas canvas("OpenColorPicker");
    std::unique_ptr<UI::Native::HostWindow> host;
    UI::ColorPicker* picker = nullptr;
    // The host window and the picker come back through the last two arguments. The host owns the
    // frame that holds the picker, so the plain picker pointer is good just as long as the host
    // lives.
    UI::OpenColorPicker(&canvas, {{0xFF112233u, String()}}, host, picker);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(host->GetName(), String("ColorPicker Host Window"));
    EXPECT_EQ(host->GetTitle(), String("Choose Color"));
    EXPECT_EQ(host->GetFrame()->GetRootWindow(), picker);
    EXPECT_EQ(picker->GetSwatchColors(), (std::vector<uint32_t> {0xFF112233u}));
    EXPECT_TRUE(host->GetStyle().toolWindow);
    EXPECT_TRUE(host->GetStyle().resizable);
    EXPECT_FALSE(host->GetStyle().minimizeBox);
    EXPECT_FALSE(host->GetStyle().maximizeBox);
    EXPECT_TRUE(host->GetStyle().topmost);
    // The rectangle's edges are inclusive: 100 to 499 is 400 pixels, the same as the client width.
    EXPECT_EQ(host->GetWindowRect(), (UI::Rect {100, 499, 100, 399})); // the frame is drawn outside
    EXPECT_EQ(host->GetClientRect(), (UI::Rect {0, 399, 0, 299}));
    EXPECT_EQ(picker->Width(), 400);
    EXPECT_EQ(host->minClientWidth, 300);
    EXPECT_EQ(host->minClientHeight, 300);
    // It opens hidden: the editors show it when a colour is asked for.
    EXPECT_FALSE(host->IsVisible());
    host->Show(false);
    EXPECT_TRUE(host->IsVisible());
    // The close box hides; the window and the picker stay.
    const W::Handle native = host->GetNativeWindow();
    windows->Send(native, W::WM_CLOSE, 0, 0);
    EXPECT_FALSE(host->IsVisible());
    EXPECT_TRUE(windows->IsWindow(native));
    // The window is shown again before each button, so that every hidden state below is caused by
    // the click just made.
    host->Show(false);
    picker->GetCancelButton()->Clicked();
    EXPECT_FALSE(host->IsVisible());
    EXPECT_TRUE(picker->IsCancelled());
    host->Show(false);
    picker->GetAcceptButton()->Clicked();
    EXPECT_FALSE(host->IsVisible());
    EXPECT_FALSE(picker->IsCancelled());
    host.reset(); // takes the picker with its frame
}

} // namespace
