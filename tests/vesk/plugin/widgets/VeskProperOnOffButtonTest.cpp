/*
 * Checks a skinned on/off button across its many styles: images and sizes, label, undo and context
 * commands, and the overlay for MIDI mapping. The fixture stores images of known size and colour,
 * so a painted pixel or the button's size shows which image a style chose. Most buttons are bound
 * to one shared bool parameter; a test sets it or clicks the button and then reads the value, the
 * signals and the recorded labels. Two tests load the embedded skins instead, and one builds
 * canvases with font tables of different lengths.
 */
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationString.h"
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/VeskEditBox.h"

#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DIBits.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "CommandRecorders.h"
#include "WidgetFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Button = UI::VeskProperOnOffButton;

struct OnOffFixture : WidgetFixture {
    // Twelve fonts by default, enough for font 10 to exist, which the label tests count on.
    explicit OnOffFixture(unsigned fonts = 12) : WidgetFixture(fonts)
    {
        root.SetBounds(0, 0, 400, 300);
        RecordUndoLabels(canvas, undoLabels);
        RecordStringRequests(canvas, Button::kContextCommand, contextPaths);
        // Each image a colour and size of its own, so that a probe tells which one a style loaded.
        const std::string b = "UI/png/Skin/Buttons/";
        PutSolid(b + "button_on_up.png", 57, 25, 0xFF00A000u);
        PutSolid(b + "button_on_down.png", 57, 25, 0xFF0000A0u);
        PutSolid(b + "button_off.png", 57, 25, 0xFF303030u);
        PutSolid(b + "AuxButton_Blue_Normal.png", 50, 19, 0xFF2040C0u);
        PutSolid(b + "AuxButton_Normal.png", 50, 19, 0xFF404040u);
        PutSolid(b + "LFOParam/button_on_up.png", 90, 20, 0xFF00C0C0u);
        PutSolid(b + "LFOParam/button_off.png", 90, 20, 0xFF206060u);
        PutSolid(b + "RoundButton_On_Normal.png", 20, 20, 0xFFC00000u);
        PutSolid(b + "RoundButton_Off_Normal.png", 20, 20, 0xFF500000u);
        PutSolid(b + "RoundButtonSmall_Off_Normal.png", 12, 12, 0xFF606000u);
        // Stored only as a trap: a small round button that wrongly loaded an image for its on
        // state would show this magenta.
        PutSolid(b + "RoundButtonSmall_On_Normal.png", 12, 12, 0xFFFF00FFu); // in no table row
        PutSolid(b + "RoundButtonExtraSmall_Off_Normal.png", 8, 8, 0xFF006060u);
        // The selected images are 28 and 30 high and the unselected ones 20, so a picker's height
        // shows which one it was fitted to.
        PutSolid(b + "ModSelector/LFO1_selected.png", 40, 28, 0xFF00FF00u);
        PutSolid(b + "ModSelector/LFO3_selected.png", 40, 30, 0xFF0000FFu);
        // Each picker has its own unselected image, which carries its number.
        PutSolid(b + "ModSelector/LFO1_unselected.png", 40, 20, 0xFF101010u);
        PutSolid(b + "ModSelector/LFO3_unselected.png", 40, 20, 0xFF202020u);
        PutSolid("UI/png/Skin/ComboBox/lfotype_combobox_closed.png", 100, 25, 0xFF101820u);
    }
    // Left to the root unless a test deletes it. The overlay test works out its positions from
    // this place, (30, 40), and this size, 62 by 25.
    Button& Make(int style, const String& label = "Solo", const String& keyPath = String())
    {
        auto* button = new Button(&frame, &root, "Button", label, style, keyPath);
        button->SetBounds(30, 40, 62, 25);
        return *button;
    }

    Controller::BoolParamMemory param {false}; // outlives the buttons
    UI::Window root {&frame, nullptr, "Root"};
    std::vector<std::string> undoLabels;
    std::vector<std::string> contextPaths;
};

struct OnOffButtonTest : OnOffFixture {};

TEST_F(OnOffButtonTest, TheLayoutFormIsAnEmptyNormalButtonUntilTheStyleArrives)
{
    // Created by name, the button does not know its style yet, so it starts out without images or
    // label.
    auto* button = dynamic_cast<Button*>(canvas.GetWindowFactory().Create("On Off Button", &frame, &root, "Mute"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetStyle(), Button::Normal);
    EXPECT_TRUE(button->GetLabel().IsEmpty());
    EXPECT_EQ(button->Width(), Button::kDefaultWidth);
    EXPECT_FALSE(button->HasUndoForwarding());
    EXPECT_FALSE(button->HasImages());

    ASSERT_TRUE(
        button->GetSerializer().DeserializeProperty(*button, Button::kStyleTypeName, Button::kStyleTypeName, "Round"));
    EXPECT_EQ(button->GetStyle(), Button::Round);
    // The new style loads a 20 by 20 image and the button takes that size at once.
    EXPECT_EQ(button->Width(), 20);
    EXPECT_EQ(button->Height(), 20);
    button->SetBounds(0, 0, 80, 40); // the fixed images hold the size
    EXPECT_EQ(button->Width(), 20);
    EXPECT_EQ(Painted(*button).At(10, 10), 0xFF500000u);
}

TEST_F(OnOffButtonTest, OnlyThePlainWidthStylesStretchTheirSkinsToTheButton)
{
    const struct {
        int style;
        int width; // of the on-normal skin once the button is 100 wide
    } cases[] = {{Button::Normal, 100},   {Button::PushButton, 100},
                 {Button::DropDown, 100}, {Button::AllViewSampleDisplay, 100},
                 {Button::Mod, 90},       {Button::Sample, 57}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Button& button = Make(c.style);
        button.SetBounds(0, 0, 100, 25);
        ASSERT_NE(button.GetNineSlices()[0], nullptr);
        // Slice 0 is the skin of the on state. Where it is not stretched it keeps its image's
        // width: 90 for the LFOParam image, 57 for the ordinary one.
        EXPECT_EQ(button.GetNineSlices()[0]->GetWidth(), c.width);
        delete &button;
    }
}

TEST_F(OnOffButtonTest, TheSmallRoundStylesLookTheSameOnAndOff)
{
    for (int style : {Button::RoundSmall, Button::RoundExtrasmall}) {
        SCOPED_TRACE(style);
        // The round before leaves the parameter on, so it is set back before the off state is
        // painted.
        param.SetValue(false);
        auto* button = new Button(&frame, &root, "Round", String(), style, &param);
        // (4, 4) lies inside both images, the 12 by 12 and the 8 by 8 one.
        const uint32_t off = Painted(*button).At(4, 4);
        param.SetValue(true);
        EXPECT_EQ(Painted(*button).At(4, 4), off);
        EXPECT_NE(off, 0xFFFF00FFu);
        delete button;
    }
}

TEST_F(OnOffButtonTest, AnLfoPickerShowsItsIndexKeepsItsWidthAndFitsItsHeightAfterEachToggle)
{
    // Starts as a Normal button with a label and a caption, so that the change of style has
    // something to clear.
    auto* picker = new Button(&frame, &root, "LFO Picker", "LFO", Button::Normal, &param);
    picker->SetCaption("LFO");
    picker->SetBounds(10, 10, 70, 22);
    picker->SetUndoLabels("LFO 3", String());
    // Set before the style, so the first images loaded are already those of LFO 3.
    picker->SetProperty<int>("Index", 3);
    picker->SetStyle(Button::LFOPicker);
    EXPECT_TRUE(picker->GetLabel().IsEmpty());
    EXPECT_TRUE(picker->GetCaption().IsEmpty());
    EXPECT_TRUE(picker->GetTracksHover());
    // The width of 70 stays although the image is only 40 wide; the height goes from 22 to the
    // image's 20.
    EXPECT_EQ(picker->Width(), 70);
    EXPECT_EQ(picker->Height(), 20);
    EXPECT_EQ(Painted(*picker).At(5, 5), 0xFF202020u);

    // The point is inside the picker at each of its heights, so the same click works for both
    // toggles.
    Click({40, 15}); // through the frame's routing
    EXPECT_TRUE(param.GetValue());
    EXPECT_EQ(picker->Width(), 70);
    EXPECT_EQ(picker->Height(), 30);
    EXPECT_EQ(Painted(*picker).At(5, 5), 0xFF0000FFu);
    EXPECT_EQ(undoLabels, std::vector<std::string> {"LFO 3: On"});

    // A new index reloads the images at once, without another change of style: the on image turns
    // from the blue of LFO 3 to the green of LFO 1.
    picker->SetProperty<int>("Index", 1);
    EXPECT_EQ(Painted(*picker).At(5, 5), 0xFF00FF00u);
    EXPECT_EQ(picker->Width(), 70);
    Click({40, 15});
    EXPECT_FALSE(param.GetValue());
    EXPECT_EQ(picker->Height(), 20);
    EXPECT_EQ(Painted(*picker).At(5, 5), 0xFF101010u);
}

TEST_F(OnOffButtonTest, DropDownLabelsStandRightAlignedOrAreElided)
{
    const std::shared_ptr<UI::Font> font = canvas.GetFont(10u, true);
    const struct {
        int style;
        const char* label;
        bool elided;
        const char* color;
    } cases[] = {{Button::DropDown, "Sine", false, "VeskDropDownTextOn"},
                 {Button::DropDownLFO, "Sine", false, "LFOColor"},
                 {Button::DropDown, "A waveform with a long name", true, "VeskDropDownTextOn"},
                 {Button::SampleDisplay, "A waveform with a long name", true, "VeskDropDownTextOn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Button& button = Make(c.style, c.label);
        button.SetBounds(0, 0, 100, 25);
        ASSERT_EQ(button.GetLabelFont(), std::optional<unsigned>(10u));
        const DrawnTexts drawn(button);
        ASSERT_EQ(drawn.recorder.texts.size(), 1u);
        const auto& text = drawn.recorder.texts[0];
        EXPECT_EQ(text.color, Palette(c.color));
        // The label's area is 85 pixels wide and starts at x = 5, so its last pixel is 89.
        const int areaWidth = 100 - 5 - 10;
        if (c.elided) {
            EXPECT_NE(text.text, c.label);
            // A shortened label fills its area and starts at the left end instead of being set to
            // the right.
            EXPECT_EQ(text.at.x, 5);
            EXPECT_LE(font->GetStringWidth(text.text.c_str()), areaWidth);
        } else {
            EXPECT_EQ(text.text, c.label);
            // A short label ends exactly on the last pixel of the area: 5 + 85 - 1 = 89.
            EXPECT_EQ(text.at.x + font->GetStringWidth(c.label), 5 + areaWidth - 1);
        }
        delete &button;
    }
}

TEST_F(OnOffButtonTest, TheMidiOverlaySitsCentredBelowTheButtonMovedByItsOffsets)
{
    Button& button = Make(Button::Normal);
    UI::MIDIMapControl* overlay = button.GetMIDIMapControl();
    ASSERT_NE(overlay, nullptr);
    // A child of the button's parent, so the button has to move it along itself, and the positions
    // below are not relative to the button.
    EXPECT_EQ(overlay->GetParent(), &root);
    EXPECT_FALSE(overlay->IsEnabled());
    EXPECT_EQ(overlay->GetFrameRect().top, 40 + 25); // the row just below
    button.SetProperty<int>("Midi Map Y Offset", -6);
    button.SetProperty<int>("Midi Map X Offset", 4);
    EXPECT_EQ(overlay->GetFrameRect().top, 40 + 25 - 6);
    // The button's centre is 30 + 62 / 2 = 61; the offset moves it to 65, and half the overlay's
    // width is taken off to get its left edge.
    EXPECT_EQ(overlay->GetFrameRect().left, 30 + 31 + 4 - overlay->Width() / 2);
    // Its field is centred in it, under the button's centre, not at the overlay's left end.
    const UI::Rect field = overlay->GetEditField()->GetFrameRect();
    // Halving whole numbers may lose a pixel, hence the tolerance of 1.
    EXPECT_LE(std::abs((field.left + field.right) / 2 - (30 + 31 + 4)), 1);
    // The label offsets move the overlay's label off the point over the button's own label.
    unsigned font = 0;
    String text;
    UI::Point over;
    ASSERT_TRUE(button.GetMIDIMapLabel(font, text, over));
    ASSERT_NE(overlay->GetLabel(), nullptr);
    // Offsets count from the fixed point and do not add up: after 5, an offset of -2 has to give
    // over.x - 2 and not over.x + 3.
    const struct {
        int x, y;
    } offsets[] = {{0, 0}, {5, -3}, {-2, 4}};
    for (const auto& o : offsets) {
        button.SetProperty<int>("Midi Label X Offset", o.x);
        button.SetProperty<int>("Midi Label Y Offset", o.y);
        EXPECT_EQ(overlay->GetLabel()->GetFrameRect().left, over.x + o.x) << o.x;
        EXPECT_EQ(overlay->GetLabel()->GetFrameRect().top, over.y + o.y) << o.y;
    }

    // The button moves its overlay when its own bounds change. With the overlay gone, SetBounds
    // must not touch it any more, and the getter has to answer null.
    delete overlay; // the parent may delete it first
    button.SetBounds(0, 0, 62, 25);
    EXPECT_EQ(button.GetMIDIMapControl(), nullptr);
}

TEST_F(OnOffButtonTest, ARightClickSendsTheKeyPathEvenWhenEmptyAndUndoForwardsOnlyWithAParameter)
{
    Button& byPath = Make(Button::Normal, "Sync", "LFO1_Sync");
    auto* byController = new Button(&frame, &root, "Bound", "Bound", Button::Normal, &param);
    // The cast picks the constructor that takes a parameter; null leaves the button bound to
    // nothing, so it forwards no undo labels.
    auto* bare = new Button(&frame, &root, "Bare", "Bare", Button::Normal,
                            static_cast<Controller::BoolParam*>(nullptr));
    EXPECT_TRUE(byPath.HasUndoForwarding());
    EXPECT_TRUE(byController->HasUndoForwarding());
    EXPECT_FALSE(bare->HasUndoForwarding());
    byPath.OnRightMouseDown(TestMouse::RightDown({2, 2}));
    byController->OnRightMouseDown(TestMouse::RightDown({2, 2}));
    // The button bound by a parameter has no key path, yet its request is still sent, with an
    // empty string.
    EXPECT_EQ(contextPaths, (std::vector<std::string> {"LFO1_Sync", ""}));
    EXPECT_EQ(byPath.GetMIDIMapControl()->GetKeyPath().CStr(), std::string("LFO1_Sync"));

    bare->UndoLabelSignal(String("not sent"));
    // Giving this button a key path turns undo forwarding on as well, until SetUndoForwarding
    // switches it off by hand. Only the label emitted in between is recorded.
    bare->SetControllerKeyPath("LFO2_Sync");
    EXPECT_TRUE(bare->HasUndoForwarding());
    bare->UndoLabelSignal(String("sent"));
    bare->SetUndoForwarding(false);
    bare->UndoLabelSignal(String("not sent either"));
    EXPECT_EQ(undoLabels, std::vector<std::string> {"sent"});
    EXPECT_EQ(bare->GetKeyPath().CStr(), std::string("LFO2_Sync"));
}

TEST_F(OnOffButtonTest, AClickTogglesAndReportsTheNewValueAndItsUndoStep)
{
    auto* button = new Button(&frame, &root, "Mute", "M", Button::Normal, &param);
    button->SetBounds(30, 40, 62, 25);
    button->SetUndoLabels("Mute", String());
    int clicks = 0;
    std::vector<bool> values;
    button->clickedSignal.connect([&] { ++clicks; });
    button->valueClickedSignal.connect([&](bool on) { values.push_back(on); });
    Click({50, 50});
    Click({50, 50});
    // Raises the plain click signal alone: the count goes to 3, while the value signal stays at
    // the two real toggles and no undo step is added.
    button->EmitClicked();
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(values, (std::vector<bool> {true, false}));
    EXPECT_EQ(undoLabels, (std::vector<std::string> {"Mute: On", "Mute: Off"}));
}

TEST_F(OnOffButtonTest, TheLabelTakesThePressedAlphaWhenOnAndBlinksInTheFillColourWithThePulse)
{
    // The fill colour needs three things together: the button on, a phase other than the 0 of the
    // second row, and a low pulse. 100 is low enough and 200 is not. The alpha of 170 depends on
    // the on state alone.
    const struct {
        bool on;
        int phase;
        uint8_t pulse;
        const char* color;
        unsigned alpha;
    } cases[] = {{false, 0, 0, "ButtonTextColor", 255},
                 {true, 0, 0, "ButtonTextColor", 170},
                 {true, 2, 100, "ButtonFillColor", 170},
                 {true, 2, 200, "ButtonTextColor", 170},
                 {false, 2, 100, "ButtonTextColor", 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << " " << int(c.pulse));
        param.SetValue(c.on);
        auto* button = new Button(&frame, &root, "Solo", "Solo", Button::Normal, &param);
        button->SetBounds(0, 0, 62, 25);
        // Called directly with a phase and a pulse, so the test does not wait for a timer.
        button->OnPulse(c.phase, c.pulse);
        const DrawnTexts drawn(*button);
        ASSERT_EQ(drawn.recorder.texts.size(), 1u);
        EXPECT_EQ(drawn.recorder.texts[0].color, Palette(c.color));
        EXPECT_EQ(drawn.recorder.texts[0].alpha, c.alpha);
        EXPECT_EQ(drawn.recorder.texts[0].at, button->GetLabelPosition());
        delete button;
    }
}

TEST_F(OnOffButtonTest, OwnLooksByStyle)
{
    param.SetValue(true);
    auto* plain = new Button(&frame, &root, "Plain", "Plain", Button::Plain, &param);
    plain->SetBounds(0, 0, 62, 20);
    {
        const DrawnTexts drawn(*plain);
        ASSERT_EQ(drawn.recorder.texts.size(), 1u);
        EXPECT_EQ(drawn.recorder.texts[0].color, Palette("VeskHighlightColor"));
        ASSERT_EQ(drawn.recorder.rects.size(), 1u);
        EXPECT_EQ(drawn.recorder.rects[0].rect, plain->LocalBounds());
    }
    auto* flipped = new Button(&frame, &root, "Flip", "Flip", Button::CheckboxFlipped, &param);
    PutSolid("UI/png/Skin/Buttons/checkbox_on_blue.png", 14, 14, 0xFF0000FFu);
    flipped->SetStyle(Button::CheckboxFlipped); // reloads the image written after construction
    flipped->SetBounds(0, 0, 62, 14);
    {
        const DrawnTexts drawn(*flipped);
        ASSERT_EQ(drawn.recorder.texts.size(), 1u);
        // The text starts 2 pixels to the right of the 14 pixel wide check image.
        EXPECT_EQ(drawn.recorder.texts[0].at, (UI::Point {16, 1}));
        EXPECT_EQ(drawn.recorder.texts[0].color, 0xFFFFFFFFu);
        EXPECT_EQ(Painted(*flipped).At(3, 3), 0xFF0000FFu);
    }
    auto* push = new Button(&frame, &root, "Push", "Push", Button::PushButton, &param);
    push->SetBounds(10, 20, 62, 19);
    // The button covers x = 10 to 71 and y = 20 to 38. The focus rectangle runs from 11 to 70 and
    // from 20 to 35, so it keeps 1 pixel clear at each side, none at the top and 3 at the bottom.
    EXPECT_EQ(push->GetFocusRect(), (UI::Rect {11, 10 + 62 - 2, 20, 20 + 19 - 4}));
}

TEST_F(OnOffButtonTest, TheOwnerInstallsTheImagesOfTheLfoAndEnvelopeSwitches)
{
    param.SetValue(true);
    auto* button = new Button(&frame, &root, "LFO On", "On", Button::LFOOnOff, &param);
    // This style brings no images of its own, so the button has none until its owner hands over
    // all four.
    EXPECT_FALSE(button->HasImages());
    const auto image = UI::GetImageResource("UI/png/Skin/Buttons/RoundButton_On_Normal.png");
    button->SetImages(image, image, image, image);
    EXPECT_EQ(button->Width(), 20);
    EXPECT_EQ(Painted(*button).At(2, 2), 0xFFC00000u);
}

TEST_F(OnOffButtonTest, ADisabledButtonIsDrawnWithThePalettesDisabledAlpha)
{
    Button& button = Make(Button::Normal);
    button.SetEnabled(false);
    // An entry that the palette does not hold would be compared as 0.
    EXPECT_EQ(button.GetSubtreeAlpha(), canvas.GetPaletteAlpha("VeskDisabledAlpha").value_or(0));
    button.SetEnabled(true);
    EXPECT_EQ(button.GetSubtreeAlpha(), 255);
}

TEST_F(OnOffButtonTest, TheBuiltSkinsHoldEveryPickerFromOneToFive)
{
    // Loads the embedded skins, since the fixture stores images for only a few of the pickers.
    ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")));
    for (int style : {Button::ENVPicker, Button::ENVPickerExpanded, Button::LFOPicker})
        for (int index = 1; index <= 5; ++index) {
            SCOPED_TRACE(testing::Message() << style << " " << index);
            param.SetValue(true);
            auto* picker = new Button(&frame, &root, "Picker", String(), Button::Normal, &param);
            // The index comes before the style because the style picks its image files by that
            // number.
            picker->SetProperty<int>("Index", index);
            picker->SetStyle(style);
            EXPECT_NE(picker->GetOnImage(), nullptr);
            EXPECT_NE(picker->GetOffImage(), nullptr);
            delete picker;
        }
}

TEST_F(OnOffButtonTest, TheBuiltOnSkinsSetOffTheBlackCaptionOfAButtonThatIsOn)
{
    // These styles draw an on button's caption in "ModButtonTextOnColor", black: on a dark plate
    // the active "All" or "Sync" read as an empty button.
    ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")));
    const auto luma = [](uint32_t c) {
        // Weighted brightness from 0 for black to 255 for white; the weights add up to 1000, which
        // the division takes out again.
        return int(((c >> 16) & 0xFFu) * 299 + ((c >> 8) & 0xFFu) * 587 + (c & 0xFFu) * 114) / 1000;
    };
    const int caption = luma(Palette("ModButtonTextOnColor"));
    param.SetValue(true);
    for (int style : {Button::GlobalSmall, Button::EnvelopeProperty}) {
        auto* button = new Button(&frame, &root, "On", "All", style, &param);
        button->SetBounds(0, 0, 41, 22);
        ASSERT_TRUE(button->IsOn());
        // Samples the plate near its left edge and asks for a brightness at least 64 steps away
        // from the caption's.
        EXPECT_GE(std::abs(luma(Painted(*button).At(4, 8)) - caption), 64) << style;
        delete button;
    }
}

TEST_F(OnOffButtonTest, TheLabelFontIsTenWithElevenFontsTwoWithThreeToTenAndTheDefaultBelow)
{
    const struct {
        unsigned fonts;
        std::optional<unsigned> font;
    } cases[] = {{2, std::nullopt}, {3, 2u}, {10, 2u}, {11, 10u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fonts);
        // A canvas for each case, because the length of the font table is what is being tested;
        // the fixture's own table always has its fonts already.
        UI::Canvas own {"Fonts", 0, 0, String(), "UI/Layout"};
        for (unsigned i = 0; i < c.fonts; ++i)
            own.SetFont(i, std::make_shared<UI::Font>(&own, TextFixture::Mono(8.0f + float(i))));
        UI::Frame ownFrame {&own}; // keeps a table that has font 0
        UI::Window ownRoot {&ownFrame, nullptr, "Root"};
        auto* button = new Button(&ownFrame, &ownRoot, "Button", "Solo", Button::Normal, String());
        EXPECT_EQ(button->GetLabelFont(), c.font);
        EXPECT_EQ(button->captionFont, c.font);
        unsigned font = 99;
        String text;
        UI::Point at;
        // Without a usable font there is no label for the overlay to place, so with two fonts the
        // answer is false.
        EXPECT_EQ(button->GetMIDIMapLabel(font, text, at), c.font.has_value());
        // With n fonts the valid indices end at n - 1, so this one is refused and the font stays
        // as it was.
        button->SetFontIndex(c.fonts); // one past the table
        EXPECT_EQ(button->GetLabelFont(), c.font);
        // Index 1 exists even in the smallest table of two, so it is accepted there too, although
        // that button had no font before.
        button->SetFontIndex(1);
        EXPECT_EQ(button->GetLabelFont(), std::optional<unsigned>(1u));
    }
}

} // namespace
