#include "ui/controls/Knob.h"

#include "Canvas/UI/support/EditingFrame.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ParamFixture.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/Clipboard.h"
#include "platform/window/Messages.h"
#include "ui/controls/Text.h"
#include "ui/controls/ValueClipboard.h"
#include "ui/core/DIBSection.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ParamFixture::CountingParam;
namespace Key = UI::VirtualKey;

struct KnobTest : testing::Test {
    KnobTest()
    {
        font = std::make_shared<UI::Font>(&canvas, TextFixture::Mono());
        canvas.SetFont(0, font);
        knob = std::make_unique<UI::Knob>(&frame, nullptr, "Cutoff", "Cutoff", &param, 1);
        knob->SetBounds(0, 0, 100, 50);
        knob->UndoLabelSignal.connect([this](const String& label) { undo.push_back(label.CStr()); });
        knob->SetUndoLabels("Cutoff", " Hz");
    }
    ~KnobTest() override
    {
        knob.reset();
        Util::Clipboard::SetData(nullptr, {}, {}, String("")); // leave no text for the next test
    }
    // A press, moves by the given vertical steps (upward positive) and the release.
    void Drag(const std::vector<int>& steps, unsigned held = 0)
    {
        UI::Point at {20, 300};
        knob->OnMouseDown(TestMouse::Down(at, UI::MouseFlag::kLeft | held));
        for (int step : steps) {
            at.y -= step;
            knob->OnMouseMove(TestMouse::Move(at, UI::MouseFlag::kLeft | held));
        }
        knob->OnMouseUp(TestMouse::Up(at, held));
    }

    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"KnobTest"};
    UI::Frame frame {&canvas};
    std::shared_ptr<UI::Font> font;
    CountingParam param {0.0f, 0.0f, 1.0f, ""};
    std::unique_ptr<UI::Knob> knob;
    std::vector<std::string> undo;
};

TEST_F(KnobTest, DraggingCoversTheTravelInAHundredPixels)
{
    ASSERT_EQ(knob->GetPosition(), 1);
    Drag({100});
    EXPECT_EQ(knob->GetPosition(), 20000);
    EXPECT_FLOAT_EQ(param.GetValue(), 1.0f);
    EXPECT_FALSE(param.InGesture());
    EXPECT_EQ(param.grabs, 1); // the whole drag is one gesture
    EXPECT_EQ(undo, std::vector<std::string> {"Cutoff: 1.0 Hz"});

    param.SetValue(0.0f);
    Drag({100}, UI::MouseFlag::kCtrl);
    EXPECT_EQ(knob->GetPosition(), 2001);

    // Downward decreases; a drag back to where it started leaves no undo step.
    undo.clear();
    Drag({-10, 10});
    EXPECT_EQ(knob->GetPosition(), 2001);
    EXPECT_TRUE(undo.empty());
}

// The anchor follows every move, so on a 20-position knob one pixel (0.2 positions) a move never
// gets anywhere while the same ten pixels at once move two positions.
TEST_F(KnobTest, SmallSpanMovesOnlyOnLargerMoves)
{
    knob->SetPositionRange({1, 20});
    Drag(std::vector<int>(10, 1));
    EXPECT_EQ(knob->GetPosition(), 1);
    Drag({10});
    EXPECT_EQ(knob->GetPosition(), 3);
}

TEST_F(KnobTest, WheelNotchesAndModifiers)
{
    struct Case {
        unsigned flags;
        int moved;
    } cases[] = {{0, 500}, {UI::MouseFlag::kShift, 5000}, {UI::MouseFlag::kCtrl, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        knob->SetPosition(10001);
        ASSERT_EQ(knob->GetPosition(), 10001);
        knob->OnMouseWheel(TestMouse::Wheel({}, 120, c.flags));
        EXPECT_EQ(knob->GetPosition(), 10001 + c.moved);
    }
}

// A wheel event that cannot move the knob (at its end) is no step to undo.
TEST_F(KnobTest, WheelAddsAnUndoStepOnlyWhenItMoves)
{
    knob->SetPosition(20000);
    knob->OnMouseWheel(TestMouse::Wheel({}, 120));
    EXPECT_TRUE(undo.empty());
    knob->OnMouseWheel(TestMouse::Wheel({}, -120));
    EXPECT_EQ(knob->GetPosition(), 19500);
    EXPECT_EQ(undo.size(), 1u);
}

TEST_F(KnobTest, KeysStepJumpAndUndoOncePerKeyEdit)
{
    struct Case {
        int key;
        unsigned flags;
        int from;
        int to;
    } cases[] = {
        {Key::kUp, 0, 100, 300},
        {Key::kLeft, 0, 300, 100},
        {Key::kRight, UI::MouseFlag::kCtrl, 100, 120},
        {Key::kPageDown, 0, 5000, 3000},
        {Key::kPageUp, UI::MouseFlag::kShift, 1, 20000},
        {Key::kEnd, 0, 9000, 1},
        {Key::kHome, 0, 9000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        knob->SetPosition(c.from);
        undo.clear();
        EXPECT_TRUE(knob->OnKeyDown(c.key, c.flags, 0));
        EXPECT_TRUE(param.InGesture());
        EXPECT_EQ(knob->GetPosition(), c.to);
        EXPECT_TRUE(knob->OnKeyUp(c.key, c.flags));
        EXPECT_FALSE(param.InGesture());
        EXPECT_EQ(undo.size(), 1u);
    }
    // Up then Down within one key edit comes back: no step to undo.
    knob->SetPosition(9000);
    undo.clear();
    knob->OnKeyDown(Key::kUp, 0, 0);
    knob->OnKeyDown(Key::kDown, 0, 1);
    knob->OnKeyUp(Key::kDown, 0);
    EXPECT_TRUE(undo.empty());
    EXPECT_FALSE(knob->OnKeyDown('A', 0, 0));
}

TEST_F(KnobTest, AltResetsShiftSwapsAndDoubleClickOutsideTheReadoutResets)
{
    param.SetDefaultValue(0.5f);
    param.SetValue(0.2f);
    int resets = 0;
    knob->ResetToDefault.connect([&] { ++resets; });
    knob->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt));
    EXPECT_EQ(param.GetValue(), 0.5f);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr); // no drag

    knob->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kShift));
    EXPECT_FLOAT_EQ(param.GetValue(), 0.2f);
    knob->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kShift));
    EXPECT_FLOAT_EQ(param.GetValue(), 0.5f);

    param.SetValue(0.9f);
    const UI::Rect readout = knob->GetReadout()->GetBounds();
    const UI::Point centre {readout.left + readout.Width() / 2, readout.top + readout.Height() / 2};
    knob->OnDoubleClick(TestMouse::DoubleClick({centre.x - 30, centre.y}, UI::MouseFlag::kLeft));
    EXPECT_EQ(param.GetValue(), 0.5f);
}

// Typed text: a comma or a point, white space around it; anything else, and values that are not
// finite, change nothing and leave no undo step.
TEST_F(KnobTest, TypedValues)
{
    struct Case {
        const char* text;
        bool accepted;
        float value;
    } cases[] = {
        {"0,5", true, 0.5f},     {" 0.25 ", true, 0.25f}, {"2.5", true, 1.0f}, {"-3", true, 0.0f},
        {"abc", false, 0},       {"", false, 0},          {"1.5x", false, 0},  {"inf", false, 0},
        {"-Infinity", false, 0}, {"nan", false, 0},       {"1e39", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        param.SetValue(0.75f);
        undo.clear();
        EXPECT_EQ(knob->ApplyEditText(c.text), c.accepted);
        EXPECT_FLOAT_EQ(param.GetValue(), c.accepted ? c.value : 0.75f);
        EXPECT_EQ(undo.size(), c.accepted ? 1u : 0u);
    }
}

TEST_F(KnobTest, UndoLabelTakesTheReadoutOrTheFormattedValue)
{
    Controller::FloatParamMemory hertz(440.0f, 20.0f, 20000.0f, "");
    knob->SetController(&hertz);
    knob->AddUndoEntry();
    knob->ShowReadout(false);
    hertz.SetValue(1000.25f);
    knob->AddUndoEntry();
    knob->SetUndoLabels("", " Hz");
    knob->AddUndoEntry();
    EXPECT_EQ(undo, (std::vector<std::string> {"Cutoff: 440.0 Hz", "Cutoff: 1000.2 Hz"}));
}

TEST_F(KnobTest, CopyAndPaste)
{
    param.SetValue(0.1f);
    knob->ClipboardCommand(0);
    EXPECT_EQ(Util::Clipboard::GetText(nullptr, 1000), "0.10000");
    param.SetValue(0.7f);
    knob->ClipboardCommand(1);
    EXPECT_EQ(param.GetValue(), 0.1f); // exactly, through the knob's own entry
    EXPECT_EQ(undo.size(), 1u);

    // Text from elsewhere: read as a number, not clamped; not a number or not finite, nothing.
    const unsigned knobFormat = UI::ValueClipboard::RegisterFormat(UI::Knob::kClipboardFormat);
    struct Case {
        const char* text;
        float value;
    } cases[] = {{"0,5", 0.5f}, {"inf", 0.3f}, {"nan", 0.3f}, {"twelve", 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Util::Clipboard::SetData(nullptr, {}, {}, String(c.text));
        ASSERT_FALSE(Util::Clipboard::HasFormat(knobFormat));
        param.SetValue(0.3f);
        knob->ClipboardCommand(1);
        EXPECT_FLOAT_EQ(param.GetValue(), c.value);
    }
    // A knob entry of 3 bytes is ignored, its text included.
    Util::Clipboard::SetData(nullptr, knobFormat, {1, 2, 3}, String("0.9"));
    param.SetValue(0.3f);
    knob->ClipboardCommand(1);
    EXPECT_FLOAT_EQ(param.GetValue(), 0.3f);
}

// AGG's source-over takes the colour premultiplied by its alpha (channel * 255 >> 8).
uint32_t Premultiplied(uint32_t c)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((c >> shift & 0xFFu) * 255 >> 8) << shift;
    return out;
}

// What the default look puts on the surface: the disc's centre in its colour, faded towards
// black when disabled (0x21 * 90 / 256 rounded: 0x0C), and the pointer dot straight up at half
// travel.
TEST_F(KnobTest, DisabledDiscIsDrawnAtOpacityNinety)
{
    struct Case {
        bool enabled;
        uint32_t disc;
        uint32_t dot;
        const char* file;
    } cases[] = {{true, 0xFF212121u, 0xFFFFFFFFu, "knob-enabled.png"},
                 {false, 0xFF0C0C0Cu, 0xFF5A5A5Au, "knob-disabled.png"}};
    param.SetValue(0.5f);
    knob->GetUnit()->SetText(" Hz");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled);
        knob->SetEnabled(c.enabled);
        UI::MemoryDrawContext context("Knob surface");
        context.SetSize({100, 50});
        context.SetClipRect({0, 99, 0, 49});
        context.DrawRect({0, 99, 0, 49}, 1, 0xFF000000u, 255);
        knob->Draw(context);
        const auto& surface = context.GetSurface();
        const uint32_t* pixels = surface->Pixels();
        const int stride = surface->Stride();
        // Centre ((w div 2) div 2, h div 2) = (25, 25); the dot points up at half travel.
        EXPECT_EQ(pixels[25 * stride + 25], Premultiplied(c.disc));
        EXPECT_EQ(pixels[38 * stride + 25], Premultiplied(c.disc));
        EXPECT_EQ(pixels[(25 - 13) * stride + 24] & 0xFF, Premultiplied(c.dot) & 0xFF);
        EXPECT_NE(WriteScreenshotPng({pixels, pixels + stride * 50}, stride, 50, c.file), "");
    }
}

TEST_F(KnobTest, ReadoutAndUnitSitTopRightAndTheLabelRightOfTheDisc)
{
    knob->GetUnit()->SetText(" Hz");
    knob->SetBounds(0, 0, 90, 50);
    knob->SetBounds(0, 0, 100, 50);
    const UI::Rect unit = knob->GetUnit()->GetBounds();
    const UI::Rect readout = knob->GetReadout()->GetBounds();
    EXPECT_EQ(unit.left + unit.Width(), 98);
    EXPECT_EQ(unit.top, 3);
    EXPECT_EQ(readout.left + readout.Width(), unit.left - 3);
    const UI::Rect label = knob->GetLabelText()->GetBounds();
    EXPECT_EQ(label.top + label.Height(), 48);
    EXPECT_EQ(label.left, static_cast<int>(((100 - 40) - label.Width()) * 0.5 + 40));
    EXPECT_EQ(knob->GetReadout()->GetLabelText(), "0.0");
}

} // namespace

namespace {

// The edit box over the readout, typed into; Escape gives the knob the focus back unchanged.
TEST_F(KnobTest, DoubleClickOnTheReadoutTypesAValue)
{
    EditingFrame host(windows, canvas);
    Controller::FloatParamMemory hertz(440.0f, 20.0f, 20000.0f, "");
    UI::Knob typed(host.frame.get(), nullptr, "Typed", "Cutoff", &hertz, 1);
    typed.SetBounds(10, 10, 100, 50);
    typed.SetUndoLabels("Cutoff", " Hz");
    std::vector<std::string> labels;
    typed.UndoLabelSignal.connect([&](const String& label) { labels.push_back(label.CStr()); });
    const UI::Rect readout = typed.GetReadout()->GetBounds();
    const UI::Point centre {readout.left + readout.Width() / 2, readout.top + readout.Height() / 2};

    host.TypeAndAccept(u"1,5");
    EXPECT_TRUE(typed.OnDoubleClick(TestMouse::DoubleClick(centre, UI::MouseFlag::kLeft)));
    EXPECT_FLOAT_EQ(hertz.GetValue(), 20.0f); // clamped to the range
    host.TypeAndAccept(u"880");
    typed.OnDoubleClick(TestMouse::DoubleClick({centre.x + 20, centre.y}, UI::MouseFlag::kLeft));
    EXPECT_FLOAT_EQ(hertz.GetValue(), 880.0f);
    EXPECT_EQ(labels, (std::vector<std::string> {"Cutoff: 20.0 Hz", "Cutoff: 880.0 Hz"}));
    host.TypeAndCancel(u"5");
    typed.OnDoubleClick(TestMouse::DoubleClick(centre, UI::MouseFlag::kLeft));
    EXPECT_FLOAT_EQ(hertz.GetValue(), 880.0f);
    EXPECT_EQ(labels.size(), 2u);
}

} // namespace
