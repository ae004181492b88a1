/*
 * Checks a toggle button bound to a boolean parameter: how clicks become edits with undo steps,
 * and how image, caption colour and caption position follow its state. The fixture wires one
 * button to an edit-counting parameter and collects its undo labels and change signals, so a test
 * acts on the button or the parameter and then compares those records. Drawing tests paint into a
 * recorder that keeps the text calls and also offers its surface for pixel checks. Font 0 is
 * installed in the fixture's constructor, before anything is drawn.
 */
#include "ui/controls/OnOffButton.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "platform/window/Messages.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the edits opened on it.
struct EditCountingParam : Controller::BoolParamMemory {
    using BoolParamMemory::BoolParamMemory;
    // Lets a test tell a skipped write from one that opened an edit and wrote the same value
    // again.
    void OnGrab() override { ++grabs; }
    int grabs = 0;
};

constexpr uint32_t kOn = 0xFF20C020u, kOnPressed = 0xFF108010u, kOff = 0xFF404040u, kOffPressed = 0xFF202020u;

std::shared_ptr<UI::DIBits> Solid(int w, int h, uint32_t color)
{
    return UI::DIBits::Create(w, h, color, true);
}

struct OnOffButtonTest : testing::Test {
    OnOffButtonTest()
    {
        font = std::make_shared<UI::Font>(&canvas, TextFixture::Mono());
        canvas.SetFont(0, font);
        button.UndoLabelSignal.connect([this](const String& label) { undo.push_back(label.CStr()); });
        button.Changed.connect([this] { ++changes; });
        // The recorded steps read "Bypass: On" and "Bypass: Off"; the second text appears in
        // neither.
        button.SetUndoLabels("Bypass", " ignored");
    }
    void AltClick() { button.OnMouseDown(TestMouse::Down({1, 1}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt)); }

    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"OnOffButtonTest"};
    UI::Frame frame {&canvas};
    std::shared_ptr<UI::Font> font;
    // The button is built with this parameter's address, so the parameter is declared first; it
    // then also outlives the button, since members are destroyed in reverse order.
    EditCountingParam param {false};
    UI::OnOffButton button {&frame, nullptr, "Bypass", UI::Button::Momentary, &param};
    std::vector<std::string> undo;
    int changes = 0;
};

TEST_F(OnOffButtonTest, ClickTogglesAsOneEditWithAnUndoStep)
{
    button.SetBounds(0, 0, 40, 20);
    button.PerformClick();
    EXPECT_TRUE(param.GetValue());
    EXPECT_TRUE(button.IsOn());
    button.PerformClick();
    EXPECT_FALSE(param.GetValue());
    // Two clicks open two edits, false to true and back, and no edit is left open afterwards.
    EXPECT_EQ(param.grabs, 2);
    EXPECT_FALSE(param.IsGrabbed());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(undo, (std::vector<std::string> {"Bypass: On", "Bypass: Off"}));

    undo.clear();
    button.toggleEnabled = false;
    button.PerformClick();
    EXPECT_FALSE(param.GetValue());
    EXPECT_TRUE(undo.empty());

    // SetOn writes only a change.
    button.SetOn(false);
    // The value is already false, so both counts stay at 2. That also shows that the click with
    // toggling disabled opened no edit and raised no change.
    EXPECT_EQ(param.grabs, 2);
    EXPECT_EQ(changes, 2);
}

TEST_F(OnOffButtonTest, AltClickResetsWithAnUndoStepOnlyOnChange)
{
    button.SetBounds(0, 0, 40, 20);
    AltClick(); // already the default
    EXPECT_TRUE(undo.empty());
    // A direct write to the parameter adds no undo label: the list checked below holds the reset
    // alone.
    param.SetValue(true);
    AltClick();
    EXPECT_FALSE(param.GetValue());
    EXPECT_EQ(undo, (std::vector<std::string> {"Bypass: Off"}));
    EXPECT_FALSE(button.IsPressed());
}

TEST_F(OnOffButtonTest, StateImagesAndCaptionColours)
{
    // The arguments run on, on pressed, off, off pressed. The pressed images have other sizes, so
    // the 40 x 20 result can come from neither of them.
    button.SetImages(Solid(40, 20, kOn), Solid(44, 24, kOnPressed), Solid(40, 20, kOff), Solid(30, 10, kOffPressed));
    EXPECT_EQ(button.Width(), 40); // the off image's size
    EXPECT_EQ(button.Height(), 20);
    button.SetOverlayImages(Solid(4, 4, 0xFFFFFFFFu), nullptr, {}, {});
    UI::Point at;
    EXPECT_FALSE(button.CurrentOverlay(at));
    button.SetCaptionColors(0xFF00FF00u, 0xFF008000u, 0xFFFF0000u, 0xFF800000u);
    button.SetCaption(String("Bypass"));
    EXPECT_EQ(button.GetAccessibleDescriptionText(), String("Bypass"));
    struct Case {
        bool on, pressed;
        uint32_t image, caption;
        const char* file;
    } cases[] = {{true, false, kOn, 0xFF00FF00u, "on-off-button-on.png"},
                 {true, true, kOnPressed, 0xFF008000u, "on-off-button-on-pressed.png"},
                 {false, false, kOff, 0xFFFF0000u, "on-off-button-off.png"},
                 {false, true, kOffPressed, 0xFF800000u, "on-off-button-off-pressed.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The on state is driven through the parameter, not by a click, so a case does not depend
        // on the one before it.
        param.SetValue(c.on);
        button.SetPressed(c.pressed);
        ASSERT_TRUE(button.CurrentImage());
        EXPECT_EQ(button.CurrentImage()->At(0, 0), c.image);
        TextFixture::Recorder recorder;
        recorder.SetSize({40, 20});
        // Rectangles are given as left, right, top, bottom with inclusive ends, so 40 x 20 pixels
        // run to 39 and 19.
        recorder.SetClipRect({0, 39, 0, 19});
        recorder.DrawRect({0, 39, 0, 19}, 1, 0xFF000000u, 255);
        button.Draw(recorder);
        ASSERT_EQ(recorder.texts.size(), 1u);
        EXPECT_EQ(recorder.texts[0].color, c.caption);
        EXPECT_EQ(recorder.texts[0].alpha, 255u);
        EXPECT_EQ(recorder.texts[0].at,
                  (UI::Point {(40 - font->GetStringWidth("Bypass")) / 2, (20 - font->GetLineHeight()) / 2}));
        const auto& surface = recorder.GetSurface();
        EXPECT_EQ(surface->Pixels()[0], c.image);
        const uint32_t* pixels = surface->Pixels();
        // Rows are copied one at a time because a surface row may be longer than the visible
        // width: row y starts at y * Stride(), and 40 pixels are taken from there.
        std::vector<uint32_t> shot;
        for (int y = 0; y < 20; ++y)
            shot.insert(shot.end(), pixels + y * surface->Stride(), pixels + y * surface->Stride() + 40);
        EXPECT_NE(WriteScreenshotPng(shot, 40, 20, c.file), "");
    }
}

// At ((w - tw) / 2, (h - fh) / 2), truncated, in the font of the caption font id (font 0 unset).
TEST_F(OnOffButtonTest, CaptionCentredInItsFont)
{
    struct Case {
        std::optional<unsigned> fontId;
        float size;
        const char* caption;
        UI::Point at;
    } cases[] = {
        {std::nullopt, 12.0f, "ABCD", {6, 2}}, // 27 wide, 16 high
        {1u, 9.0f, "ABCD", {10, 3}},           // 19 wide, 13 high
        {1u, 7.0f, "ABCDE", {10, 5}},          // 20 wide, 10 high
    };
    button.SetBounds(0, 0, 40, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto captionFont = std::make_shared<UI::Font>(&canvas, TextFixture::Mono(c.size));
        // Without an id nothing is installed: the button draws with the fixture's font 0 and
        // captionFont serves just to measure, so the two must have the same metrics.
        if (c.fontId)
            canvas.SetFont(*c.fontId, captionFont);
        button.captionFont = c.fontId;
        button.SetCaption(String(c.caption));
        TextFixture::Recorder recorder;
        button.Draw(recorder);
        ASSERT_EQ(recorder.texts.size(), 1u);
        const int tw = captionFont->GetStringWidth(c.caption), fh = captionFont->GetLineHeight();
        EXPECT_EQ(recorder.texts[0].at, (UI::Point {(40 - tw) / 2, (20 - fh) / 2})); // the metrics assumed
        // The literal positions pin the rounding: (40 - 27) / 2 = 6 and (20 - 13) / 2 = 3, with
        // the halves dropped.
        EXPECT_EQ(recorder.texts[0].at, c.at);
    }
    // With an empty caption the accessible text falls back to "Bypass" instead of becoming empty,
    // and no text call is made.
    button.SetCaption(String(""));
    EXPECT_EQ(button.GetAccessibleDescriptionText(), String("Bypass"));
    TextFixture::Recorder recorder;
    button.Draw(recorder);
    EXPECT_TRUE(recorder.texts.empty());
}

} // namespace
