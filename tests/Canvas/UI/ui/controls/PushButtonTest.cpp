/*
 * Checks a push button from three sides: the pixels it paints, the text calls it makes while
 * drawing, and the windows and signals it changes around itself. Each test starts with its own
 * panel and a 40 by 20 button, changes it mostly through properties looked up by name, then paints
 * or draws again and reads the result. The label tests look at the panel as well, because the
 * label lives beside the button and not inside it. Undo labels are gathered by the fixture in the
 * order they are emitted.
 */
#include "ui/controls/PushButton.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/controls/MultiText.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The caption is pure red so that a scan can tell letters from the grey border, whose red and blue
// are equal.
constexpr uint32_t kFill = 0xFF203040u, kBorder = 0xFFC0C0C0u, kCaption = 0xFFFF0000u;

struct PushButtonTest : TextFixture::Canvas {
    PushButtonTest()
    {
        // Position 10, 40 matters to the label tests, which expect panel coordinates; painting and
        // drawing are checked relative to the button's own corner.
        button->SetBounds(10, 40, 40, 20);
        button->UndoLabelSignal.connect([this](const String& label) { undo.push_back(label.CStr()); });
    }
    // Declared before the button, so it is destroyed after it and the button never outlives its
    // parent.
    UI::Window panel {&frame, nullptr, "Panel"};
    std::unique_ptr<UI::PushButton> button = std::make_unique<UI::PushButton>(&frame, &panel, "OK Button", String("OK"),
                                                                              0, String(""), false, kBorder, kFill);
    std::vector<std::string> undo;
};

TEST_F(PushButtonTest, ConstructedMomentaryWithPressSignalsAt100By20)
{
    // No colours are passed, so the colour checks below read the defaults.
    UI::PushButton plain(&frame, &panel, "Plain", String("Go"), 0, String(""), false);
    EXPECT_EQ(plain.Width(), 100);
    EXPECT_EQ(plain.Height(), 20);
    EXPECT_EQ(plain.GetMode(), UI::Button::Momentary);
    EXPECT_TRUE(plain.pressSignalsEnabled);
    EXPECT_EQ(plain.GetFillColor(), 0xFF000000u);
    EXPECT_EQ(plain.GetBorderColor(), 0xFFFFFFFFu);
    EXPECT_EQ(plain.GetLayoutMode(), UI::Window::kLayoutFull);
    EXPECT_EQ(plain.GetAccessibleValueText(), String("PushButton"));
    const char* names[] = {
        "Caption Text", "Label Text",    "Caption Offset", "Label Offset", "Enable Pre-rendered Caption Text",
        "Fill Color",   "Caption Color", "Label Color",    "Border Color"};
    const auto& properties = plain.GetProperties();
    std::vector<std::string> registered;
    // Names are copied into std::string so that std::find compares text and not pointers. Further
    // properties beyond the listed ones do not fail the test.
    for (const auto& [name, entry] : properties)
        registered.push_back(name.CStr());
    for (const char* name : names)
        EXPECT_NE(std::find(registered.begin(), registered.end(), name), registered.end()) << name;
}

// Fill inside, a one-pixel border and the caption centred in the caption colour.
TEST_F(PushButtonTest, PixelsOfFillBorderAndCaption)
{
    button->SetProperty<unsigned>("Caption Color", kCaption);
    const std::vector<uint32_t> pixels = PaintAlone(*button);
    // Pixels are stored row by row, 40 to a row: (39, 19) is index 19 x 40 + 39 = 799, the last
    // one.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 40 + x]; };
    EXPECT_EQ(at(0, 0), kBorder);
    EXPECT_EQ(at(39, 19), kBorder);
    EXPECT_EQ(at(20, 0), kBorder);
    EXPECT_EQ(at(2, 2), kFill);
    EXPECT_EQ(at(37, 17), kFill);
    // The caption's box: (40 - tw) / 2 across, (20 - line height) / 2 down.
    const int tw = font->GetStringWidth("OK"), lh = font->GetLineHeight();
    int red = 0;
    // Only strongly red pixels count. The border's red is exactly 0xC0 and so not above the limit,
    // and faint letter edges blended with the fill may drop out too.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if ((at(x, y) >> 16 & 0xFF) > 0xC0 && (at(x, y) & 0xFF) < 0x30) {
                ++red;
                EXPECT_GE(x, (40 - tw) / 2);
                EXPECT_LT(x, (40 - tw) / 2 + tw);
                EXPECT_GE(y, (20 - lh) / 2);
                EXPECT_LT(y, (20 - lh) / 2 + lh);
            }
    // Without this the box checks above would also pass when no caption was painted at all.
    EXPECT_GT(red, 5);
    button->SetProperty<unsigned>("Fill Color", 0xFF00FF00u);
    EXPECT_EQ(PaintAlone(*button)[2 * 40 + 2], 0xFF00FF00u);
    // The vector still holds the first painting, so this picture has the original fill, while the
    // disabled one below is painted anew in green.
    EXPECT_NE(WriteScreenshotPng(pixels, 40, 20, "push-button.png"), "");
    button->SetEnabled(false);
    EXPECT_NE(WriteScreenshotPng(PaintAlone(*button), 40, 20, "push-button-disabled.png"), "");
}

TEST_F(PushButtonTest, CaptionPlacementAndAlpha)
{
    struct Case {
        const char* caption;
        UI::Point offset;
        uint32_t color;
        bool enabled;
        bool elide;
        // Expected alpha of the text call: the colour's top byte when enabled, scaled by the
        // disabled button's 135 out of 255 otherwise, and rounded to the nearest integer.
        unsigned alpha;
    } cases[] = {
        {"OK", {0, 0}, 0xFFFF0000u, true, false, 255},
        {"OK", {3, -2}, 0xFFFF0000u, true, false, 255},
        {"OK", {0, 0}, 0x80FF0000u, false, false, 68}, // 128 x 135 / 255 = 67.8
        {"A caption far wider", {0, 0}, 0xFFFFFFFFu, true, false, 255},
        {"A caption far wider", {0, 0}, 0xFFFFFFFFu, true, true, 255},
    };
    // One button serves all the cases, so every case sets all five inputs and inherits nothing
    // from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caption << " " << c.offset.x << " elide " << c.elide);
        button->SetProperty<String>("Caption Text", String(c.caption));
        button->SetProperty<UI::Point>("Caption Offset", c.offset);
        button->SetProperty<unsigned>("Caption Color", c.color);
        button->SetEnabled(c.enabled);
        button->elideCaption = c.elide;
        TextFixture::Recorder recorder;
        button->Draw(recorder);
        ASSERT_EQ(recorder.texts.size(), 1u);
        const auto& text = recorder.texts[0];
        // Measured from the text actually drawn, since eliding makes it shorter than the caption
        // asked for.
        const int tw = font->GetStringWidth(String(text.text.c_str()));
        // A text wider than the button starts left of it: a width of 101 would give (40 - 101) / 2
        // = -30, as the division drops the fraction.
        EXPECT_EQ(text.at.x, c.offset.x + (40 - tw) / 2);
        EXPECT_EQ(text.at.y, c.offset.y + (20 - font->GetLineHeight()) / 2);
        EXPECT_EQ(text.alpha, c.alpha);
        if (c.elide) {
            EXPECT_LE(tw, 40);
            // Needs at least three characters drawn; with fewer, the unsigned start would wrap
            // round and substr would throw.
            EXPECT_EQ(text.text.substr(text.text.size() - 3), "...");
        } else {
            EXPECT_EQ(text.text, c.caption);
        }
    }
    button->SetProperty<String>("Caption Text", String(""));
    TextFixture::Recorder recorder;
    button->Draw(recorder);
    EXPECT_TRUE(recorder.texts.empty());
}

TEST_F(PushButtonTest, LabelIsASiblingThreePixelsAbove)
{
    // An empty label text makes no window, so the button remains the panel's single child.
    button->SetProperty<String>("Label Text", String(""));
    EXPECT_EQ(button->GetLabelWindow(), nullptr);
    EXPECT_EQ(panel.GetChildren().size(), 1u);

    button->SetProperty<String>("Label Text", String("Volume"));
    UI::MultiText* label = button->GetLabelWindow();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), &panel);
    // The label's name is the button's name followed by " Label Text".
    EXPECT_EQ(panel.GetChild("OK Button Label Text"), label);
    EXPECT_EQ(label->GetLayoutMode(), UI::Window::kLayoutHidden);
    EXPECT_EQ(label->Height(), font->GetLineHeight());
    EXPECT_EQ(label->Width(), font->GetStringWidth("Volume"));
    // One pixel right of the button's left edge at 10.
    EXPECT_EQ(label->GetBounds().left, 11);
    EXPECT_EQ(label->GetBounds().bottom, 40 - 4); // three clear rows above the button

    // The offset is added to the default place: 11 + 2 = 13 across, and 36 - 5 = 31 down.
    button->SetProperty<UI::Point>("Label Offset", UI::Point {2, -5});
    EXPECT_EQ(label->GetBounds().left, 13);
    EXPECT_EQ(label->GetBounds().bottom, 40 - 9);
    // The label follows a move and keeps its offset: 50 + 1 + 2 = 53.
    button->SetPosition(50, 60);
    EXPECT_EQ(label->GetBounds().left, 53);

    button->SetProperty<unsigned>("Label Color", 0xFF00FF00u);
    EXPECT_EQ(label->GetColor(), 0xFF00FF00u);
    // A sibling does not inherit visibility from the button, so the button has to pass it on.
    button->Hide();
    EXPECT_FALSE(label->IsVisible());
    button->Show();
    EXPECT_TRUE(label->IsVisible());

    button->SetEnabled(false);
    // The button's dimming covers only its own subtree; the label lies outside it and gets a
    // separate alpha of 150.
    EXPECT_EQ(button->GetSubtreeAlpha(), 135);
    EXPECT_EQ(label->GetAlpha(), 150);
    button->SetEnabled(true);
    EXPECT_EQ(label->GetAlpha(), 255);

    // The button deletes its label; the panel does not.
    button.reset();
    // The label pointer is dangling by now, so the panel is asked by name.
    EXPECT_EQ(panel.GetChild("OK Button Label Text"), nullptr);
    EXPECT_TRUE(panel.GetChildren().empty());
}

TEST_F(PushButtonTest, LabelFromTheConstructor)
{
    UI::PushButton labelled(&frame, &panel, "Gain", String(""), 0, String("Gain"), true);
    ASSERT_NE(labelled.GetLabelWindow(), nullptr);
    // The button was never placed and its top is 0, so the label ends four rows higher, at -4.
    EXPECT_EQ(labelled.GetLabelWindow()->GetBounds().bottom, -4);
    // The same label text with the last argument false: the flag decides, not the text.
    UI::PushButton unlabelled(&frame, &panel, "Mute", String(""), 0, String("Mute"), false);
    EXPECT_EQ(unlabelled.GetLabelWindow(), nullptr);
}

// Every release asks for an undo label, clicked or not.
TEST_F(PushButtonTest, UndoLabelOnEveryRelease)
{
    button->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft));
    button->OnMouseUp(TestMouse::Up({5, 5}));
    EXPECT_TRUE(undo.empty()); // no prefix
    button->SetUndoLabels("Reset", "");
    button->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft));
    // The release lies far outside the 40-pixel width, so this is no click, yet a label is still
    // emitted.
    button->OnMouseUp(TestMouse::Up({500, 5}));
    button->SetUndoLabels("Reset", " all");
    button->PerformClick();
    // Prefix, colon and space, then the suffix with no value text between them; the suffix brings
    // its own space, hence two in a row.
    EXPECT_EQ(undo, (std::vector<std::string> {"Reset: ", "Reset:  all"}));
}

TEST_F(PushButtonTest, PreRenderedCaptionFollowsCaptionAndPalette)
{
    button->SetProperty<unsigned>("Caption Color", 0xFF00FF00u);
    TextFixture::Recorder recorder;
    // The image is made while drawing, so each check of it has to follow a Draw.
    button->Draw(recorder);
    EXPECT_FALSE(button->GetPreRenderedCaption()); // not asked for

    button->SetProperty<bool>("Enable Pre-rendered Caption Text", true);
    button->Draw(recorder);
    auto image = button->GetPreRenderedCaption();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), font->GetStringWidth("OK"));
    EXPECT_EQ(image->Height(), font->GetLineHeight());
    EXPECT_TRUE(image->HasAlpha());
    unsigned strongest = 0, weakest = 255;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x) {
            const uint32_t pixel = image->At(x, y);
            // Every pixel has the full caption colour, even where it is transparent; the letter
            // shapes are in the alpha alone.
            EXPECT_EQ(pixel & 0xFFFFFFu, 0x00FF00u);
            strongest = std::max(strongest, pixel >> 24);
            weakest = std::min(weakest, pixel >> 24);
        }
    EXPECT_GT(strongest, 200u); // coverage inside the letters
    EXPECT_EQ(weakest, 0u);     // nothing between them

    button->SetProperty<unsigned>("Caption Color", 0xFF0000FFu);
    button->OnPaletteChanged();
    EXPECT_FALSE(button->GetPreRenderedCaption());
    button->Draw(recorder);
    ASSERT_TRUE(button->GetPreRenderedCaption());
    // Any pixel would do here, because the colour does not depend on coverage.
    EXPECT_EQ(button->GetPreRenderedCaption()->At(0, 0) & 0xFFFFFFu, 0x0000FFu);

    button->SetProperty<String>("Caption Text", String(""));
    button->Draw(recorder);
    EXPECT_FALSE(button->GetPreRenderedCaption());
}

TEST_F(PushButtonTest, IconByState)
{
    button->normalIcon = UI::DIBits::Create(10, 6, 0xFF0000FFu, true);
    button->pressedIcon = UI::DIBits::Create(8, 8, 0xFFFFFF00u, true);
    button->pressedIconOffset = {1, 2};
    // With no caption, text cannot cover the icon pixels that are read below.
    button->SetProperty<String>("Caption Text", String(""));
    std::vector<uint32_t> pixels = PaintAlone(*button);
    EXPECT_EQ(pixels[7 * 40 + 15], 0xFF0000FFu); // ((40 - 10) / 2, (20 - 6) / 2)
    // The row just above the icon, which pins its top edge.
    EXPECT_EQ(pixels[6 * 40 + 15], kFill);
    button->SetHighlighted(true);
    pixels = PaintAlone(*button);
    // The 8 x 8 pressed icon is centred at (16, 6), and its offset of (1, 2) moves its corner to
    // (17, 8).
    EXPECT_EQ(pixels[(6 + 2) * 40 + 16 + 1], 0xFFFFFF00u);
    // One pixel left of the pressed icon but inside the normal icon's area, so the normal icon is
    // not drawn beneath it.
    EXPECT_EQ(pixels[(6 + 2) * 40 + 16], kFill);
}

} // namespace
