/*
 * Drives a draggable number control by calling its event handlers directly and checking what
 * reaches the bound parameter. One fixture holds a canvas, a frame, a parameter, the control and a
 * list of undo labels; Bind swaps the parameter and control for a new range. Mouse, wheel, key,
 * typed and pasted input should end in the same places: a value clamped to the range, and an undo
 * label only when the value moved. Expected numbers follow from the drag sensitivity that the
 * control derives from its range, so changing that rule shifts results in several tests.
 */
#include "ui/controls/ScrubText.h"

#include "Canvas/UI/support/EditingFrame.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ParamFixture.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/Clipboard.h"
#include "platform/window/Messages.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Raster.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ParamFixture::CountingParam;
namespace Key = UI::VirtualKey;

// Members are destroyed in reverse order, so the control goes before the parameter, frame and
// canvas it was built on. Keep that order when adding members.
struct ScrubTextTest : testing::Test {
    ScrubTextTest()
    {
        font = std::make_shared<UI::Font>(&canvas, TextFixture::Mono());
        // The drawing test compares the control's focus width and underline row with the metrics
        // of this same object, so it has to be the font in the slot the control uses.
        canvas.SetFont(0, font);
        Bind(0.0f, 1.0f, 0.5f);
    }
    // The clipboard outlives a fixture, so text left by a copy or paste test is overwritten here
    // and does not reach the next one.
    ~ScrubTextTest() override { Util::Clipboard::SetData(nullptr, {}, {}, String("")); }
    void Bind(float lo, float hi, float value)
    {
        // The control holds a raw pointer to the parameter. It is released first so that it never
        // points at a deleted one while the parameter is replaced.
        scrub.reset();
        param = std::make_unique<CountingParam>(value, lo, hi, "");
        scrub = std::make_unique<UI::ScrubText>(&frame, nullptr, "Gain", param.get());
        // A new control starts with no listeners, so the connection is made again on each Bind.
        // The list itself is not cleared by Bind; tests that count labels clear it themselves or
        // allow for what is already there.
        scrub->UndoLabelSignal.connect([this](const String& label) { undo.push_back(label.CStr()); });
        scrub->SetUndoLabels("Gain", " dB");
    }
    float Value() const { return param->GetValue(); }

    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"ScrubTextTest"};
    UI::Frame frame {&canvas};
    std::shared_ptr<UI::Font> font;
    std::unique_ptr<CountingParam> param;
    std::unique_ptr<UI::ScrubText> scrub;
    std::vector<std::string> undo;
};

// Rows close to each other pin the thresholds: decimals drop from 2 to 1 between 0..19 and 0..20,
// sensitivity rises from 0.1 to 1 between 0..48.5 and 0..49, and both change between 0..998.5 and
// 0..999. The inverted range 1..0 gets the finest step, 0.001.
TEST_F(ScrubTextTest, DecimalsAndSensitivityFollowTheRange)
{
    struct Case {
        float lo, hi;
        int decimals;
        float sensitivity;
        const char* text;
    } cases[] = {
        {0, 1, 2, 0.01f, "0.00"},          {20, 20000, 0, 10.0f, "20"}, {0, 100, 1, 1.0f, "0.0"},
        {0, 10, 2, 0.1f, "0.00"},          {0, 0.2f, 2, 0.01f, "0.00"}, {0, 48.5f, 1, 0.1f, "0.0"},
        {-0.7f, -0.3f, 2, 0.01f, "-0.70"}, {1, 0, 2, 0.001f, "1.00"},   {0, 19, 2, 0.1f, "0.00"},
        {0, 20, 1, 0.1f, "0.0"},           {0, 49, 1, 1.0f, "0.0"},     {0, 999, 0, 10.0f, "0"},
        {0, 998.5f, 1, 1.0f, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hi);
        // Starting at the low end makes the display text predictable: the bound itself, printed
        // with the chosen number of decimals.
        Bind(c.lo, c.hi, c.lo);
        EXPECT_EQ(scrub->GetDecimals(), c.decimals);
        EXPECT_FLOAT_EQ(scrub->GetDragSensitivity(), c.sensitivity);
        EXPECT_EQ(std::string(scrub->GetDisplayText().CStr()), c.text);
    }
    EXPECT_EQ(scrub->Width(), 30);
    EXPECT_EQ(scrub->Height(), 14);
    EXPECT_EQ(scrub->GetCursor().GetKind(), 2u);
}

TEST_F(ScrubTextTest, DraggingRightAndUpBothIncrease)
{
    Bind(0, 1, 0.2f);
    scrub->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft));
    EXPECT_TRUE(param->InGesture());
    // Ten pixels right and ten up add up to 20, and 20 * 0.01 moves 0.2 to 0.4.
    scrub->OnMouseMove(TestMouse::Move({15, -5}, UI::MouseFlag::kLeft));
    EXPECT_FLOAT_EQ(Value(), 0.4f);
    scrub->OnMouseMove(TestMouse::Move({15, -5}, UI::MouseFlag::kLeft)); // same point: nothing
    EXPECT_FLOAT_EQ(Value(), 0.4f);
    // Another 20 pixels would give only 0.6 at the normal rate. Shift makes the step coarser, so
    // the value runs past the end and is clamped to 1.
    scrub->OnMouseMove(TestMouse::Move({25, -15}, UI::MouseFlag::kLeft | UI::MouseFlag::kShift));
    EXPECT_FLOAT_EQ(Value(), 1.0f);
    scrub->OnMouseUp(TestMouse::Up({25, -15}));
    EXPECT_FALSE(param->InGesture());
    // Three moves, one label: a drag is a single undo step, added by the time the button is up.
    // The label joins the name, the value with the displayed decimals and the suffix.
    EXPECT_EQ(undo, std::vector<std::string> {"Gain: 1.00 dB"});
    EXPECT_FALSE(scrub->OnMouseMove(TestMouse::Move({0, 0}, UI::MouseFlag::kLeft))); // no capture, no drag

    // Shift-click swaps between the value before the drag and now, back and forth.
    scrub->OnMouseDown(TestMouse::Down({0, 0}, UI::MouseFlag::kLeft | UI::MouseFlag::kShift));
    EXPECT_FLOAT_EQ(Value(), 0.2f);
    // No button-up is sent in between, so a Shift-click has to do its work on the press alone.
    scrub->OnMouseDown(TestMouse::Down({0, 0}, UI::MouseFlag::kLeft | UI::MouseFlag::kShift));
    EXPECT_FLOAT_EQ(Value(), 1.0f);

    // Alt-click resets to the default.
    scrub->OnMouseDown(TestMouse::Down({0, 0}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt));
    // 0.2 is the value the parameter was constructed with in Bind. The modified clicks must not
    // leave a drag running either, hence the capture check that follows.
    EXPECT_FLOAT_EQ(Value(), 0.2f);
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
}

TEST_F(ScrubTextTest, WheelNotchMovesBySensitivity)
{
    Bind(20, 20000, 440);
    scrub->OnMouseWheel(TestMouse::Wheel({}, 120));
    // The range 20..20000 has a sensitivity of 10, so one notch of 120 takes 440 to 450.
    EXPECT_FLOAT_EQ(Value(), 450.0f);
    scrub->SetWheelDeltaMultiplier(2.0f);
    scrub->OnMouseWheel(TestMouse::Wheel({}, -120, UI::MouseFlag::kShift));
    // One notch down is 10 * 2 for the multiplier * 10 for Shift, which is 200 off 450.
    EXPECT_FLOAT_EQ(Value(), 250.0f);
    EXPECT_EQ(undo.size(), 2u);
    // At the end nothing moves and nothing is to undo.
    param->SetValue(20000);
    scrub->OnMouseWheel(TestMouse::Wheel({}, 120));
    EXPECT_EQ(undo.size(), 2u);
}

// With the range 0..100 a step is 1. Ctrl divides it by ten, Page Up and Page Down take ten steps,
// and Shift multiplies by ten: Page Down with Shift asks for 50 - 100 and stops at 0.
TEST_F(ScrubTextTest, KeysStepAndJumpAndUndoOnlyAChange)
{
    Bind(0, 100, 50);
    struct Case {
        int key;
        unsigned flags;
        float to;
    } cases[] = {
        {Key::kUp, 0, 51},
        {Key::kLeft, 0, 49},
        {Key::kRight, UI::MouseFlag::kCtrl, 50.1f},
        {Key::kPageUp, 0, 60},
        {Key::kPageDown, UI::MouseFlag::kShift, 0},
        {Key::kEnd, 0, 100},
        {Key::kHome, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        param->SetValue(50);
        undo.clear();
        EXPECT_TRUE(scrub->OnKeyDown(c.key, c.flags, 0));
        // The gesture stays open from key-down to key-up, so a held key that repeats can remain
        // one gesture and one undo step.
        EXPECT_TRUE(param->InGesture());
        EXPECT_FLOAT_EQ(Value(), c.to);
        EXPECT_TRUE(scrub->OnKeyUp(c.key, 0));
        EXPECT_FALSE(param->InGesture());
        EXPECT_EQ(undo.size(), 1u);
    }
    // A key at the end of the range changes nothing: key-up leaves no undo step.
    undo.clear();
    // The last row of the table was Home, so the value is already 0 here.
    scrub->OnKeyDown(Key::kHome, 0, 0);
    scrub->OnKeyUp(Key::kHome, 0);
    EXPECT_TRUE(undo.empty());
    // False tells the caller that the key was not used: an unrelated letter, or an arrow combined
    // with Alt.
    EXPECT_FALSE(scrub->OnKeyDown('Q', 0, 0));
    EXPECT_FALSE(scrub->OnKeyDown(Key::kUp, UI::MouseFlag::kAlt, 0));
}

// A comma works as the decimal point, k multiplies by 1000 and Hz is ignored, in either case and
// with blanks around. Numbers beyond the range are clamped, as 30000 is to 20000, but an unknown
// suffix, a missing number or a non-finite result is refused. The row 1e38k is finite until
// multiplied: 1e41 does not fit in a float.
TEST_F(ScrubTextTest, TypedTextWithSuffixes)
{
    Bind(0, 20000, 100);
    struct Case {
        const char* text;
        float value; // 100 when refused
    } cases[] = {
        {"1.5k", 1500},   {"2,5K", 2500}, {"880 Hz", 880}, {"1khz", 1000}, {" 440Hz ", 440},
        {"30000", 20000}, {"12 dB", 100}, {"", 100},       {"k", 100},     {"inf", 100},
        {"infk", 100},    {"nan", 100},   {"1e38k", 100},  {"100", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        param->SetValue(100);
        undo.clear();
        scrub->ApplyEditText(c.text);
        EXPECT_FLOAT_EQ(Value(), c.value);
        // The row "100" is accepted but equals the current value, so like the refused ones it
        // leaves no undo step.
        EXPECT_EQ(undo.size(), c.value != 100 ? 1u : 0u);
    }
}

// The result is a difference to add to the value, not the new value. For 0..99 over 100 pixels the
// curve is 100^(p/100) - 1: from 0, 50 pixels lead to 9, and from 9, which sits at pixel 50,
// another 50 lead to 99, a delta of 90.
TEST_F(ScrubTextTest, LogScaleDragDelta)
{
    EXPECT_FLOAT_EQ(UI::LogScaleDragDelta(50, 0, {0, 99}, {0, 100}), 9.0f);
    EXPECT_FLOAT_EQ(UI::LogScaleDragDelta(50, 9, {0, 99}, {0, 100}), 90.0f);
    // An inverted pixel span means [0, 100]; a positive range is used as it is.
    EXPECT_FLOAT_EQ(UI::LogScaleDragDelta(50, 0, {0, 99}, {5, 1}), 9.0f);
    // Halfway along 10..1000 is the geometric mean, 100, so the delta from 10 is 90.
    EXPECT_FLOAT_EQ(UI::LogScaleDragDelta(100, 10, {10, 1000}, {0, 200}), 90.0f);
    // A range of no width has no curve to move along and must yield 0 rather than a division by
    // zero.
    EXPECT_FLOAT_EQ(UI::LogScaleDragDelta(10, 3, {3, 3}, {0, 100}), 0.0f);
}

// The text in the "Color" property, at alpha 136 when disabled, with the dotted underline every
// second pixel under the ascent.
TEST_F(ScrubTextTest, DrawsTheValueFadedWhenDisabled)
{
    Bind(0, 20000, 1500);
    scrub->SetColor(0xFFFFFFFFu);
    scrub->dottedUnderline = true;
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        scrub->SetEnabled(enabled);
        TextFixture::Recorder context;
        context.DrawRect({0, 199, 0, 59}, 1, 0xFF000000u, 255);
        // Only the texts drawn by the control should count below.
        context.texts.clear();
        scrub->Draw(context);
        ASSERT_EQ(context.texts.size(), 1u);
        EXPECT_EQ(context.texts[0].text, "1500");
        EXPECT_EQ(context.texts[0].alpha, enabled ? 255u : 136u);
        const auto& surface = context.GetSurface();
        const uint32_t* pixels = surface->Pixels();
        // The underline lies one row under the ascent. Column 0 carries a dot and column 1 still
        // shows the black background, which proves the spacing.
        const int row = font->GetAscent() + 1;
        const uint32_t dot = UI::BlendColor(0xFF000000u, 0xFFFFFFFFu, enabled ? 255 : 136);
        EXPECT_EQ(pixels[row * surface->Stride() + 0], dot);
        EXPECT_EQ(pixels[row * surface->Stride() + 1], 0xFF000000u);
        EXPECT_NE(WriteScreenshotPng({pixels, pixels + surface->Stride() * 60}, surface->Stride(), 60,
                                     enabled ? "scrubtext-enabled.png" : "scrubtext-disabled.png"),
                  "");
    }
    const UI::Rect focus = scrub->GetFocusRect();
    EXPECT_EQ(focus.Width(), font->GetStringWidth("1500"));
    EXPECT_EQ(focus.top, 2);
    EXPECT_EQ(focus.bottom, 11);
}

TEST_F(ScrubTextTest, CopyAndPasteThroughTheContextCommands)
{
    Bind(0, 1, 0.1f);
    scrub->OnContextMenuCommand(0);
    // Copy writes five decimals, more than the two on display, so that pasting loses less of the
    // value.
    EXPECT_EQ(Util::Clipboard::GetText(nullptr, 1000), "0.10000");
    scrub->OnContextMenuCommand(1); // the value already shown: nothing
    EXPECT_TRUE(undo.empty());
    param->SetValue(0.9f);
    scrub->OnContextMenuCommand(1);
    // Exact equality is intended: the copied text must parse back to the very same float.
    EXPECT_EQ(Value(), 0.1f);
    EXPECT_EQ(undo.size(), 1u);
    Util::Clipboard::SetData(nullptr, {}, {}, String("inf"));
    scrub->OnContextMenuCommand(1);
    EXPECT_EQ(Value(), 0.1f);
}

} // namespace

namespace {

// F2 and the keypad's Enter open the edit over the text; what is typed goes through the
// suffixes; a cancelled edit changes nothing.
TEST_F(ScrubTextTest, TypingIntoTheEditBox)
{
    // The edit box needs a host of its own, so this test builds a control on that frame instead of
    // using the fixture's.
    EditingFrame host(windows, canvas);
    Controller::FloatParamMemory hertz(440.0f, 20.0f, 20000.0f, "");
    UI::ScrubText typed(host.frame.get(), nullptr, "Typed", &hertz);
    typed.SetPosition(30, 20);
    // The typing is arranged before the key is sent, because the edit opens, takes the text and
    // closes within OnKeyDown; the value is checked as soon as that returns.
    host.TypeAndAccept(u"1.5k");
    EXPECT_TRUE(typed.OnKeyDown(Key::kF2, 0, 0));
    EXPECT_FLOAT_EQ(hertz.GetValue(), 1500.0f);
    host.TypeAndAccept(u"880 Hz");
    EXPECT_TRUE(typed.OnKeyDown(Key::kKeypadEnter, 0, 0));
    EXPECT_FLOAT_EQ(hertz.GetValue(), 880.0f);
    // If this were accepted, 2 would be clamped to 20, so an unchanged 880 shows that the cancel
    // took effect.
    host.TypeAndCancel(u"2");
    typed.OnDoubleClick(TestMouse::DoubleClick({1, 1}, UI::MouseFlag::kLeft));
    EXPECT_FLOAT_EQ(hertz.GetValue(), 880.0f);
}

// Painting is left out; the test looks only at the items, bounds and visibility.
struct PlainMenu : UI::Menu {
    using Menu::Menu;
    void Draw(UI::DrawContext&) override {}
};

// Copy always, Paste when the clipboard holds something to paste; the menu kept inside the frame.
TEST_F(ScrubTextTest, ContextMenuOffersPasteOnlyForANumber)
{
    frame.SetFrameRect({0, 199, 0, 149});
    Bind(0, 20000, 100);
    EXPECT_FALSE(scrub->OnRightMouseDown(TestMouse::RightDown({2, 2}, UI::MouseFlag::kRight))); // no menu yet
    PlainMenu menu(&frame, nullptr, "Menu");
    frame.SetMenu(&menu);
    const auto labels = [&] {
        std::vector<std::string> texts;
        for (const auto& item : menu.GetItems())
            texts.push_back(item.text->GetLabelText().CStr());
        return texts;
    };

    Util::Clipboard::SetData(nullptr, {}, {}, String("12 dB"));
    EXPECT_TRUE(scrub->OnRightMouseDown(TestMouse::RightDown({2, 2}, UI::MouseFlag::kRight)));
    EXPECT_EQ(labels(), std::vector<std::string> {"Copy"});
    // The menu is closed and emptied between openings, since the label checks compare the whole
    // item list.
    menu.Close();
    menu.Clear();

    Util::Clipboard::SetData(nullptr, {}, {}, String("2,5"));
    // This close to the bottom right corner, a menu opened at the click would run past 199 and 149
    // unless it is moved back inside.
    scrub->SetPosition(190, 140);
    EXPECT_TRUE(scrub->OnRightMouseDown(TestMouse::RightDown({5, 5}, UI::MouseFlag::kRight)));
    ASSERT_EQ(labels(), (std::vector<std::string> {"Copy", "Paste"}));
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_LE(menu.GetBounds().right, 199);
    EXPECT_LE(menu.GetBounds().bottom, 149);
    (*menu.GetItems()[1].activated)();
    EXPECT_FLOAT_EQ(Value(), 2.5f);
    EXPECT_EQ(undo.size(), 1u);
    menu.Close();
    menu.Clear();

    // While some window holds the capture the click is only swallowed.
    frame.SetCaptureWindow(&menu);
    EXPECT_TRUE(scrub->OnRightMouseDown(TestMouse::RightDown({5, 5}, UI::MouseFlag::kRight)));
    EXPECT_TRUE(menu.GetItems().empty());
    frame.ReleaseCapture();
    // The menu is a local and dies before the fixture's frame, so the frame must let go of it
    // first.
    frame.SetMenu(nullptr);
}

} // namespace
