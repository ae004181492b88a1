/*
 * Builds push buttons both directly and through the canvas's window factory, then checks size,
 * drawn pixels, recorded captions, fonts, icons, clicks and focus rectangles. The fixture fills
 * the image paths the styles load from with flat colours, so a single probed pixel tells which
 * skin was drawn and where. Styles and icons are mostly set as text through the property
 * serializer, the rest by constructor arguments or setters. A painted or recorded snapshot shows
 * the button as it was when taken, so each state change needs a new one.
 */
#include "vesk/widgets/VeskProperPushButton.h"
#include "vesk/plugin/ProductWidgetTypes.h"

#include "vesk/widgets/RegisterWidgetTypes.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"

#include "WidgetFixture.h"

namespace {

using Button = UI::VeskProperPushButton;

// Opaque ARGB values: red stands for the released skin, green for the pressed one, and blue for
// the untinted icon.
constexpr uint32_t kRed = 0xFFC02020u, kGreen = 0xFF20C020u, kBlue = 0xFF2020C0u;

struct PushButtonTest : WidgetFixture {
    // Each image gets the size the tests later expect of the button, such as 27 by 27 for File
    // System and 8 by 7 for the arrow. Changing a size here means changing the expected widths and
    // heights too.
    PushButtonTest()
    {
        // Each row holds the released image first and the pressed one second. Its index also
        // selects the row in the sizes below, so the two tables must stay in the same order.
        const char* names[][2] = {
            {"Buttons/button_off.png", "Buttons/button_on_up.png"},
            {"Buttons/AuxButton_Normal.png", "Buttons/AuxButton_Pressed.png"},
            {"Buttons/ThickFrameButton_Normal_Up.png", "Buttons/ThickFrameButton_Normal_Down.png"}};
        const int sizes[][2] = {{57, 25}, {50, 19}, {84, 17}};
        for (int i = 0; i < 3; ++i) {
            PutSolid(std::string("UI/png/Skin/") + names[i][0], sizes[i][0], sizes[i][1], kRed);
            PutSolid(std::string("UI/png/Skin/") + names[i][1], sizes[i][0], sizes[i][1], kGreen);
        }
        PutSolid("UI/png/Skin/ComboBox/arrow_prev_up.png", 8, 7, kRed);
        PutSolid("UI/png/Skin/ComboBox/arrow_prev_down.png", 8, 7, kGreen);
        PutSolid("UI/png/Skin/Buttons/load_btn_off_up.png", 27, 27, kRed);
        PutSolid("UI/png/Skin/Buttons/load_btn_on_up.png", 27, 27, kGreen);
        // The left eight columns are opaque blue and the rest fully transparent, so the icon test
        // can probe a tinted pixel at x = 2 and an untouched clear one at x = 12.
        PutImage("UI/png/ButtonTabCollapse.png", 16, 16, [](int x, int) { return x < 8 ? kBlue : 0u; });
        RegisterWidgetTypes(canvas);
        root.SetBounds(0, 0, 400, 300);
    }
    // Sets the style by its text, passing the same name as both property and type. The result
    // tells whether the text was accepted, which callers assert before relying on the new look.
    bool SetStyle(Button& button, const char* style)
    {
        return canvas.GetPropertySerializer().DeserializeProperty(button, Button::kStyleTypeName,
                                                                  Button::kStyleTypeName, style);
    }
    // Creates the button through the factory by its type name, so no style is passed and the tests
    // set one afterwards through SetStyle.
    Button* FromLayout(const char* caption)
    {
        auto* button = dynamic_cast<Button*>(canvas.GetWindowFactory().Create("Push Button", &frame, &root, "B"));
        EXPECT_NE(button, nullptr);
        button->SetProperty<String>("Caption Text", caption);
        return button;
    }
    // Parent of the buttons. As a member of the derived fixture it is destroyed before the base's
    // members, so the frame it points to outlives it.
    UI::Window root {&frame, nullptr, "Root"};
};

// A locked height ignores later bounds, while the width always follows them. With 90 by 40 asked
// for, Normal ends at 90 by 25 and Thick Frame, whose height is free, at 90 by 40. Setting Aux
// later leaves the 25 in place although its skin is 19 high, whereas File System and the arrow
// take both dimensions from their image.
TEST_F(PushButtonTest, SizesFollowTheConstructorsStyleAndTheStylePropertyOnlyForImageSizedStyles)
{
    const struct {
        const char* what;
        int style;
        const char* later; // a style set through the property afterwards, or null
        int width, height;
        bool heightLocked;
    } cases[] = {
        {"Normal", Button::Normal, nullptr, 62, 25, true},
        {"Thick Frame", Button::ThickFrame, nullptr, 62, 17, false},
        // The constructor's width comes after the style's own sizing.
        {"File System built", Button::FileSystem, nullptr, 62, 27, true},
        {"Normal, then Aux keeps the locked height", Button::Normal, "Aux", 62, 25, true},
        {"Normal, then File System", Button::Normal, "File System", 27, 27, true},
        {"Normal, then an arrow", Button::Normal, "Drop Down Arrow - Up", 8, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Button button(&frame, &root, "B", "Go", c.style);
        if (c.later != nullptr) {
            ASSERT_TRUE(SetStyle(button, c.later));
        }
        EXPECT_EQ(button.Width(), c.width);
        EXPECT_EQ(button.Height(), c.height);
        EXPECT_EQ(button.IsHeightLocked(), c.heightLocked);
        // No style locks the width, not even those that set it from their image.
        EXPECT_FALSE(button.IsWidthLocked());
        button.SetBounds(0, 0, 90, 40);
        EXPECT_EQ(button.Width(), 90);
        EXPECT_EQ(button.Height(), c.heightLocked ? c.height : 40);
        EXPECT_EQ(button.GetLayoutMode(), 0);
    }
}

TEST_F(PushButtonTest, ALayoutAuxButtonDrawsItsSkinsShiftedWhenPressedAndKeepsTheCaptionColourOfItsFirstStyle)
{
    Button* button = FromLayout("Aux");
    ASSERT_TRUE(SetStyle(*button, "Aux"));
    button->SetBounds(10, 10, 70, 30);
    EXPECT_EQ(button->GetNormalImage()->GetWidth(), 70);
    EXPECT_EQ(button->GetNormalImage()->GetHeight(), 19); // the skin keeps its own height
    const Painted off(*button);
    EXPECT_EQ(off.At(0, 0), kRed);
    // Switching the style does not look up the caption colour again, so the key read before Aux is
    // still in force until the palette change further down.
    EXPECT_EQ(button->GetTextColor(), canvas.GetPaletteColor("ModButtonTextOffColor"));

    // The point is in the parent's coordinates: with the button at (10, 10) it lands 5 pixels
    // inside.
    Press({15, 15});
    ASSERT_TRUE(button->IsPressed());
    const Painted on(*button);
    on.Save("product-push-button-aux-pressed.png");
    // The pressed skin moves one pixel right and down, which leaves the button's first row and
    // column unpainted. Its 19 rows then cover y = 1 to 19, so (69, 19) is still green.
    EXPECT_EQ(on.At(0, 0), kBlack);
    EXPECT_EQ(on.At(1, 1), kGreen);
    EXPECT_EQ(on.At(69, 19), kGreen);
    // The caption moves with the skin: -1 instead of -2.
    const DrawnTexts texts(*button);
    ASSERT_EQ(texts.recorder.texts.size(), 1u);
    const std::shared_ptr<UI::Font> font = canvas.GetFont(10u, true);
    // The height used for centring is 25, not the 30 asked for, because the locked height survived
    // the change to Aux.
    EXPECT_EQ(texts.recorder.texts[0].at.x, -1 + (70 - font->GetStringWidth("Aux")) / 2);
    EXPECT_EQ(texts.recorder.texts[0].at.y, -1 + (25 - font->GetLineHeight()) / 2);
    // The palette is read again: now the Aux key.
    button->OnPaletteChanged();
    EXPECT_EQ(button->GetTextColor(), canvas.GetPaletteColor("ButtonTextColor"));
    Release({15, 15});
}

TEST_F(PushButtonTest, AStyleSetAfterTheBoundsStretchesItsSkinsToTheButtonsWidth)
{
    // As a layout file does it: the bounds first, the style after them.
    PutSolid("UI/png/Skin/Buttons/Large/button_off.png", 84, 25, kRed);
    PutSolid("UI/png/Skin/Buttons/Large/button_on_up.png", 84, 25, kGreen);
    Button* button = FromLayout("Go"); // a caption clear of the probed right end
    button->SetBounds(10, 10, 110, 25);
    ASSERT_TRUE(SetStyle(*button, "Large"));
    EXPECT_EQ(button->Width(), 110);
    EXPECT_EQ(button->GetNormalImage()->GetWidth(), 110);
    EXPECT_EQ(button->GetPressedImage()->GetWidth(), 110);
    // x = 105 lies beyond the image's own 84 pixels, so red there proves that the skin was really
    // stretched and not just reported as wider.
    EXPECT_EQ(Painted(*button).At(105, 12), kRed);
}

// Each caption is centred in the button and then moved by the style's offset on both axes. The
// text is wider than the button on purpose, so x turns negative: a string 202 pixels wide in
// Normal style would start at -2 + (62 - 202) / 2 = -72.
TEST_F(PushButtonTest, CaptionsTakeTheStylesColourFontAndOffsets)
{
    const struct {
        int style;
        bool pressed;
        const char* colour;
        unsigned font;
        int offset;
    } cases[] = {{Button::Normal, false, "ModButtonTextOffColor", 10, -2},
                 {Button::Normal, true, "ModButtonTextOnColor", 10, -2},
                 {Button::Aux, false, "ButtonTextColor", 10, -2},
                 {Button::ThickFrame, true, "ButtonTextColor", 2, -1},
                 {42, false, "ButtonTextColor", 10, -2}}; // an unknown style draws as Normal
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Button button(&frame, &root, "B", "A caption far wider than the button", c.style);
        button.SetPressed(c.pressed);
        const DrawnTexts texts(button);
        ASSERT_EQ(texts.recorder.texts.size(), 1u);
        const auto& text = texts.recorder.texts[0];
        const std::shared_ptr<UI::Font> font = canvas.GetFont(c.font, true);
        EXPECT_EQ(text.text, "A caption far wider than the button"); // not shortened
        EXPECT_EQ(text.color, Palette(c.colour));
        EXPECT_EQ(text.at.x, c.offset + (62 - font->GetStringWidth(text.text.c_str())) / 2);
        EXPECT_EQ(text.at.y, c.offset + (button.Height() - font->GetLineHeight()) / 2);
    }
    // An empty caption records no text at all, yet the skin is still drawn.
    Button empty(&frame, &root, "E", "", Button::Normal);
    EXPECT_TRUE(DrawnTexts(empty).recorder.texts.empty());
    EXPECT_EQ(Painted(empty).At(30, 12), kRed);
}

// A new button picks font index 10 if the canvas has it. Index 12 is past the table and leaves the
// choice as it was, while 3 is valid and replaces it.
TEST_F(PushButtonTest, FontsComeFromTheEleventhWhenThereIsOneAndSetFontIgnoresIndexesPastTheTable)
{
    Button withTen(&frame, &root, "B");
    EXPECT_EQ(withTen.GetFontIndex(), std::optional<unsigned>(10u));
    withTen.SetFont(12);
    EXPECT_EQ(withTen.GetFontIndex(), std::optional<unsigned>(10u));
    withTen.SetFont(3);
    EXPECT_EQ(withTen.GetFontIndex(), std::optional<unsigned>(3u));

    // Fonts 0 to 9 only, so index 10 is absent and the button must report no font index rather
    // than fall back to another one.
    UI::Canvas small {"Small", 0, 0, String(), "UI/Layout"};
    for (unsigned i = 0; i < 10; ++i)
        small.SetFont(i, canvas.GetFont(i, true));
    UI::Frame smallFrame(&small);
    Button withoutTen(&smallFrame, nullptr, "B");
    EXPECT_EQ(withoutTen.GetFontIndex(), std::nullopt);
}

TEST_F(PushButtonTest, IconsAreTintedPrivateCopiesAndUnknownValuesChangeNothing)
{
    Button button(&frame, &root, "B", "", Button::Normal);
    auto& serializer = canvas.GetPropertySerializer();
    ASSERT_TRUE(serializer.DeserializeProperty(button, Button::kIconTypeName, Button::kIconTypeName, "Collapse"));
    ASSERT_TRUE(button.GetIconImage());
    const uint32_t tint = Palette("ModButtonTextOffColor");
    // The icon's colour is replaced by the caption colour while its alpha stays: opaque at x = 2,
    // clear at x = 12.
    EXPECT_EQ(button.GetIconImage()->At(2, 2), (0xFF000000u | (tint & 0xFFFFFFu)));
    EXPECT_EQ(button.GetIconImage()->At(12, 2) >> 24, 0u);
    EXPECT_EQ(UI::GetImageResource("UI/png/ButtonTabCollapse.png")->At(2, 2), kBlue); // the shared image stays
    // Kept for comparison: 5 is not a known icon, and the button must go on holding the same image
    // rather than drop it or build another.
    const auto icon = button.GetIconImage();
    button.SetIcon(5);
    EXPECT_EQ(button.GetIconImage(), icon);
    ASSERT_TRUE(serializer.DeserializeProperty(button, Button::kIconTypeName, Button::kIconTypeName, "None"));
    EXPECT_FALSE(button.GetIconImage());
}

TEST_F(PushButtonTest, DisablingDimsTo80AndADoubleClickClicksAgainOnlyWhenAsked)
{
    Button* button = FromLayout("Go");
    button->SetBounds(0, 0, 62, 25);
    button->SetEnabled(false);
    EXPECT_EQ(button->GetSubtreeAlpha(), 80);
    button->SetEnabled(true);
    EXPECT_EQ(button->GetSubtreeAlpha(), 255);

    // With the toolkit's own double click on, the product press replaces it.
    button->distinctDoubleClick = true;
    int clicks = 0, doubleClicks = 0;
    button->Clicked.connect([&] { ++clicks; });
    button->DoubleClicked.connect([&] { ++doubleClicks; });
    // Both passes end with two clicks, one from the plain click and one from the double click.
    // They differ in the separate double-click signal, which fires once when the flag is off and
    // not at all when it is on.
    for (const bool presses : {false, true}) {
        SCOPED_TRACE(presses);
        button->doubleClickPresses = presses;
        clicks = doubleClicks = 0;
        Click({20, 10});
        DoubleClick({20, 10});
        // The second press is still held here, in both modes, and the button comes up only with
        // the release.
        EXPECT_TRUE(button->IsPressed());
        Release({20, 10});
        EXPECT_EQ(clicks, 2);
        EXPECT_EQ(doubleClicks, presses ? 0 : 1);
        EXPECT_FALSE(button->IsPressed());
    }
}

// Normal insets the bounds by 2 left, 3 right, 1 top and 5 bottom, so right is 10 + 62 - 3 = 69
// and bottom 20 + 25 - 5 = 40. Thick Frame takes only 1, 2, 0 and 1.
TEST_F(PushButtonTest, FocusFramesShrinkByStyle)
{
    Button normal(&frame, &root, "N", "", Button::Normal);
    Button thick(&frame, &root, "T", "", Button::ThickFrame);
    normal.SetBounds(10, 20, 62, 25);
    thick.SetBounds(10, 20, 62, 17);
    const UI::Rect n = normal.GetFocusRect(), t = thick.GetFocusRect();
    EXPECT_EQ(std::vector<int>({n.left, n.right, n.top, n.bottom}), std::vector<int>({12, 69, 21, 40}));
    EXPECT_EQ(std::vector<int>({t.left, t.right, t.top, t.bottom}), std::vector<int>({11, 70, 20, 36}));
}

} // namespace
