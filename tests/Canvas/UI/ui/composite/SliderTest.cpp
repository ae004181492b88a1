/*
 * Drives a UI::Slider with made-up mouse, key and timer input and checks the position it settles
 * on and the signals it emits. The fixture connects the signals to handlers that append short
 * strings to one log, so a test sets a start state, clears the log, acts and compares the whole
 * list. Time and pointer come from the platform factory, set by TickAt before the frame ticks, so
 * repeat delays need no waiting. A small subclass adds step buttons, and the last test draws into
 * memory and reads single pixels.
 */
#include "ui/composite/Slider.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "platform/window/Messages.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBSection.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace Key = UI::VirtualKey;

// A 115-pixel horizontal slider: the thumb travels 100 positions, position p under x = p + 14.
struct SliderTest : testing::Test {
    SliderTest()
    {
        font = std::make_shared<UI::Font>(&canvas, TextFixture::Mono());
        canvas.SetFont(0, font);
        // Rectangles list left, right, top, bottom, and both ends count, so this frame is 400 by
        // 300 pixels.
        frame.SetFrameRect({0, 399, 0, 299});
        slider = std::make_unique<UI::Slider>(&frame, &parent, "Cutoff", 0);
        slider->SetBounds(10, 20, 115, 20);
        // Comes after SetBounds, so nothing emitted while the slider gets its first size can reach
        // the log.
        Record();
    }
    ~SliderTest() override
    {
        // The factory is one instance that outlives the fixture, so pointer and Alt key are put
        // back here; otherwise the next test would start with this one's input.
        factory.SetCursorPosition({});
        Hold(Platform::Window::VK_MENU, false);
    }
    void Hold(uint32_t key, bool down) { windows->SetKeyState(key, down, false); }
    // All handlers write to the same list, so comparing it checks the order across signals too. A
    // test that sets a start position has to clear the log first, since SetPosition logs "moved"
    // itself.
    void Record()
    {
        UI::Slider& s = *slider;
        s.PositionChanged.connect([this](int p) { log.push_back("moved " + std::to_string(p)); });
        s.PositionDragged.connect([this](int p) { log.push_back("dragged " + std::to_string(p)); });
        s.FineDragged.connect(
            [this](int a, int o) { log.push_back("fine " + std::to_string(a) + " " + std::to_string(o)); });
        s.TrackPaged.connect([this](bool up, int p, bool repeat) {
            log.push_back(std::string("paged ") + (up ? "up " : "down ") + std::to_string(p) +
                          (repeat ? " repeat" : ""));
        });
        // An empty step count is a jump to the end of the range, logged as "end"; zero is a real
        // count and is logged as "0".
        s.KeyStepped.connect([this](bool up, std::optional<int> steps, int) {
            log.push_back(std::string("key ") + (up ? "up " : "down ") + (steps ? std::to_string(*steps) : "end"));
        });
        s.ResetRequested.connect([this] { log.push_back("reset"); });
        s.Pressed.connect([this] { log.push_back("pressed"); });
        s.PressHandled.connect([this] { log.push_back("handled"); });
        s.GestureBegan.connect([this] { log.push_back("began"); });
        s.GestureEnded.connect([this] { log.push_back("ended"); });
        s.Released.connect([this] { log.push_back("released"); });
        s.EditRequested.connect([this] { log.push_back("edit"); });
    }
    // The frame's clock, with the pointer (frame coordinates) where the repeat looks for it.
    void TickAt(uint32_t ms, UI::Point pointer)
    {
        // Pointer and clock must be set before Tick, because the repeat it runs looks at both. The
        // base of 10000 matches the tick count tests set before a press, so ms counts from the
        // press.
        factory.SetCursorPosition(pointer);
        factory.SetTickCount(10000 + ms);
        frame.Tick();
    }

    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Native::PlatformSupportFactory& factory = UI::Native::PlatformSupportFactory::Instance();
    UI::Canvas canvas {"SliderTest"};
    UI::Frame frame {&canvas};
    std::shared_ptr<UI::Font> font;
    UI::Window parent {&frame, nullptr, "Panel"};
    // Declared after the frame and the parent it points to, so it is destroyed before them.
    std::unique_ptr<UI::Slider> slider;
    std::vector<std::string> log;
};

using Strings = std::vector<std::string>;

// The cases run in sequence on one slider, each from the state the row before left, so their order
// matters. The thumb takes 15 pixels: a width of 215 leaves 200 positions, and 37 of 100 becomes
// 74 of 200.
TEST_F(SliderTest, TravelFollowsTheTrackAndRescalesThePosition)
{
    struct Case {
        int width, height; // resized to
        int maximum, position;
    } cases[] = {
        {115, 20, 100, 37}, // the start: 37 of 100
        {215, 20, 200, 74}, // the travel doubles: so does the position
        {2, 20, 200, 74},   // under 3 pixels: nothing is computed
        {15, 20, 0, 0},     // no travel at all
        {115, 20, 100, 0},  // from a maximum of 0: position 0
    };
    slider->SetPosition(37u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        slider->SetBounds(10, 20, c.width, c.height);
        EXPECT_EQ(slider->GetMaximum(), c.maximum);
        EXPECT_EQ(slider->GetPosition(), c.position);
    }
    // Vertical travel runs upward over the height.
    UI::Slider vertical(&frame, &parent, "Level", 1);
    vertical.SetBounds(0, 0, 20, 115);
    EXPECT_EQ(vertical.GetMaximum(), 100);
    // Positions count up from the bottom row, 114: y = 100 gives 114 - 100 - 14 = 0. With false
    // the result is not held to the range, so y = 114 gives -14.
    EXPECT_EQ(vertical.PositionFromPoint({5, 100}, false), 0);
    EXPECT_EQ(vertical.PositionFromPoint({5, 114}, false), -14);
    EXPECT_EQ(vertical.PositionFromPoint({5, 0}, true), 100);
}

// As unsigned, -1 is the largest value and clamps to 100, not to 0. Then 100 and 1000 both end at
// the 100 already held and emit nothing, so four calls log two moves.
TEST_F(SliderTest, SetPositionClampsAsUnsignedAndReportsOnlyChanges)
{
    slider->SetPosition(static_cast<unsigned>(-1));
    EXPECT_EQ(slider->GetPosition(), 100);
    slider->SetPosition(100u);
    slider->SetPosition(1000u);
    slider->SetPosition(5u);
    EXPECT_EQ(log, (Strings {"moved 100", "moved 5"}));
}

// Position 15 is 5 away from both snap points and the tie goes to 20; position 12 is 2 from 10 and
// 8 from 20, so the drag ends at 10. The slider holds the capture from press to release.
TEST_F(SliderTest, PressOnTheTrackMovesTheThumbAndSnaps)
{
    slider->SetPosition(100u); // the thumb hits 15 positions either side: keep it away
    log.clear();
    slider->snapPositions = {10, 20};
    slider->OnMouseDown(TestMouse::Down({15 + 14, 10}, UI::MouseFlag::kLeft)); // position 15: the later of two equals
    EXPECT_EQ(slider->GetPosition(), 20);
    EXPECT_EQ(frame.GetCaptureWindow(), slider.get());
    slider->OnMouseMove(TestMouse::Move({12 + 14, 10}, UI::MouseFlag::kLeft));
    EXPECT_EQ(slider->GetPosition(), 10);
    slider->OnMouseUp(TestMouse::Up({12 + 14, 10}));
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(log, (Strings {"began", "pressed", "moved 20", "dragged 20", "handled", "moved 10", "dragged 10",
                             "released", "ended"}));
}

// The press is plain and only the move carries Ctrl, so the key counts during the drag, not just
// at its start. The owner is given the kept position 50 and an offset.
TEST_F(SliderTest, CtrlDragReportsAFineOffsetAndLeavesTheThumb)
{
    slider->SetPosition(50u);
    log.clear();
    slider->OnMouseDown(TestMouse::Down({50 + 14, 10}, UI::MouseFlag::kLeft)); // on the thumb: offset 0
    slider->OnMouseMove(TestMouse::Move({50 + 14 + 7, 10}, UI::MouseFlag::kLeft | UI::MouseFlag::kCtrl));
    EXPECT_EQ(slider->GetPosition(), 50);
    slider->OnMouseUp(TestMouse::Up({}));
    // q.x = 71 - 15 = 56; 56 - 0 - 50 - 1 = 5.
    EXPECT_EQ(log, (Strings {"began", "pressed", "handled", "fine 50 5", "released", "ended"}));
}

// One page goes out at the press, the first repeat after 500 ms and later ones 100 ms apart, so
// 599 brings nothing and 600 brings one. The direction stays up because nothing moves the thumb
// from 50 to the pointer's 90.
TEST_F(SliderTest, TrackPagingWaitsHalfASecondThenRepeatsTowardThePointer)
{
    slider->pageOnTrackClick = true;
    slider->SetPosition(50u);
    log.clear();
    factory.SetTickCount(10000);
    slider->OnMouseDown(TestMouse::Down({90 + 14, 10}, UI::MouseFlag::kLeft));
    EXPECT_EQ(slider->GetPosition(), 50); // the owner moves the value
    struct Tick {
        uint32_t ms;
        Strings added;
    } ticks[] = {
        {0, {}},
        {499, {}},
        {500, {"paged up 90 repeat"}},
        {599, {}},
        {600, {"paged up 90 repeat"}},
        {700, {"paged up 90 repeat"}},
    };
    const Strings atPress {"began", "pressed", "paged up 90", "handled"};
    EXPECT_EQ(log, atPress);
    Strings expected = atPress;
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.ms);
        TickAt(t.ms, {10 + 90 + 14, 30}); // the pointer where it was pressed, in frame coordinates
        // The log is not cleared between ticks, so the expected list grows with it and a stray
        // entry fails at the tick that made it.
        expected.insert(expected.end(), t.added.begin(), t.added.end());
        EXPECT_EQ(log, expected);
    }
    slider->OnMouseUp(TestMouse::Up({}));
    EXPECT_FALSE(slider->IsPressTimerRunning());
    EXPECT_EQ(frame.TimerCount(), 0u);
}

// Step buttons left and right of a track 20-119 (85 positions).
struct ButtonSlider : UI::Slider {
    ButtonSlider(UI::Frame* frame, UI::Window* parent) : Slider(frame, parent, "Buttons", 0)
    {
        // Set in this constructor's body, where the overrides below already apply; a virtual call
        // made from the base constructor would still reach the base versions and lay out the wrong
        // track.
        SetBounds(0, 0, 140, 20);
    }
    UI::Rect GetTrackRect() const override { return {20, 119, 0, 19}; }
    UI::Rect GetDecrementButtonRect() const override { return {0, 19, 0, 19}; }
    UI::Rect GetIncrementButtonRect() const override { return {120, 139, 0, 19}; }
};

// The press reports one step at once and arms the repeat. At 400 ms nothing is due, at 500 the
// first repeat turns the mode to stepping, and 600 brings the second: three reports.
TEST_F(SliderTest, StepButtonsRepeatAfterTheDelayAndOutsidePressesAreConsumed)
{
    ButtonSlider s(&frame, &parent);
    EXPECT_EQ(s.GetMaximum(), 85);
    std::vector<std::string> steps;
    s.StepButtonPressed.connect([&steps](bool up, int, bool repeat) {
        steps.push_back(std::string(up ? "up" : "down") + (repeat ? " repeat" : ""));
    });
    factory.SetTickCount(10000);
    EXPECT_TRUE(s.OnMouseDown(TestMouse::Down({130, 10}, UI::MouseFlag::kLeft)));
    EXPECT_EQ(s.GetPressMode(), UI::Slider::kStepArmed);
    TickAt(400, {130, 10});
    TickAt(500, {130, 10});
    EXPECT_EQ(s.GetPressMode(), UI::Slider::kStepping);
    TickAt(600, {130, 10});
    s.OnMouseUp(TestMouse::Up({}));
    EXPECT_EQ(steps, (Strings {"up", "up repeat", "up repeat"}));
    EXPECT_EQ(frame.TimerCount(), 0u);
    // Below the buttons and the track: consumed, or left to others.
    EXPECT_TRUE(s.OnMouseDown(TestMouse::Down({70, 30}, UI::MouseFlag::kLeft)));
    s.consumeOutsidePresses = false;
    EXPECT_FALSE(s.OnMouseDown(TestMouse::Down({70, 30}, UI::MouseFlag::kLeft)));
    EXPECT_TRUE(s.IsPointOnSlider({50, 5}));
    EXPECT_TRUE(s.IsPointOnSlider({140 + 5 + 10, 10})); // the readout area
    EXPECT_FALSE(s.IsPointOnSlider({10, 5}));           // a step button is not the slider
}

// An arrow is worth 1 step and a page key 2; Shift adds one and Ctrl takes one away. Ctrl with an
// arrow thus gives 0, which is still reported, and Ctrl with Shift gives the plain 1.
TEST_F(SliderTest, KeysStepByModifiersAndSwapHomeEndWhenVertical)
{
    struct Case {
        int orientation;
        int key;
        unsigned flags;
        const char* logged;
    } cases[] = {
        {0, Key::kRight, 0, "key up 1"},
        {0, Key::kLeft, UI::MouseFlag::kShift, "key down 2"},
        {0, Key::kUp, UI::MouseFlag::kCtrl, "key up 0"},
        {0, Key::kDown, UI::MouseFlag::kCtrl | UI::MouseFlag::kShift, "key down 1"},
        {0, Key::kPageUp, 0, "key up 2"},
        {0, Key::kPageDown, UI::MouseFlag::kShift, "key down 3"},
        {0, Key::kHome, 0, "key down end"},
        {0, Key::kEnd, 0, "key up end"},
        {1, Key::kHome, 0, "key up end"},
        {1, Key::kEnd, 0, "key down end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        UI::Slider s(&frame, &parent, "Keys", c.orientation);
        std::string logged;
        s.KeyStepped.connect([&logged](bool up, std::optional<int> steps, int) {
            logged = std::string("key ") + (up ? "up " : "down ") + (steps ? std::to_string(*steps) : "end");
        });
        EXPECT_TRUE(s.OnKeyDown(c.key, c.flags, 0));
        EXPECT_EQ(logged, c.logged);
    }
    slider->refusedKeys = {Key::kRight};
    EXPECT_FALSE(slider->OnKeyDown(Key::kRight, 0, 0));
    EXPECT_FALSE(slider->OnKeyDown('A', 0, 0));
}

// Shift alone would make this 2 steps; with Alt as well it is 1. The optional starts empty, so the
// 1 also proves that the signal came.
TEST_F(SliderTest, AltShiftWithoutCtrlAltersTheStepNotTheReset)
{
    std::optional<int> steps;
    slider->KeyStepped.connect([&steps](bool, std::optional<int> n, int) { steps = n; });
    slider->OnKeyDown(Key::kRight, UI::MouseFlag::kShift | UI::MouseFlag::kAlt, 0);
    EXPECT_EQ(steps, 1);
}

// With Alt the press is complete in itself: no gesture begins and no capture is taken, and the
// thumb stays at 50 although the pointer is at 90.
TEST_F(SliderTest, AltPressAsksForTheResetOnly)
{
    slider->SetPosition(50u);
    log.clear();
    EXPECT_TRUE(slider->OnMouseDown(TestMouse::Down({90 + 14, 10}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt)));
    EXPECT_EQ(log, (Strings {"reset", "pressed", "handled"}));
    EXPECT_EQ(slider->GetPosition(), 50);
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
}

TEST_F(SliderTest, F2WithoutAReadoutAreaAsksTheOwner)
{
    slider->SetReadoutWidth(0);
    EXPECT_TRUE(slider->OnKeyDown(Key::kF2, 0, 0));
    EXPECT_TRUE(slider->OnKeyDown(Key::kKeypadEnter, 0, 0));
    EXPECT_EQ(log, (Strings {"edit", "edit"}));
}

TEST_F(SliderTest, ReadoutLivesBesideTheSliderInItsParent)
{
    UI::Text* readout = slider->GetReadout();
    EXPECT_EQ(readout->GetParent(), &parent);
    EXPECT_EQ(readout->Object::GetName(), String("Cutoff Readout Text"));
    slider->SetReadoutText(String("440.0"));
    // x = slider x + width + gap 5; centred on the slider's middle.
    EXPECT_EQ(readout->GetBounds().left, 10 + 115 + 5);
    EXPECT_EQ(readout->GetBounds().top, 20 + 10 - readout->Height() / 2);
    slider->SetEnabled(false);
    EXPECT_EQ(slider->GetSubtreeAlpha(), 120);
    // The readout pointer dangles from here on, so the checks that use it come first.
    slider.reset(); // the slider deletes its readout
    EXPECT_TRUE(parent.GetChildren().empty());
}

TEST_F(SliderTest, ScreenshotOfBothOrientations)
{
    struct Case {
        int orientation, width, height;
        const char* file;
    } cases[] = {{0, 115, 20, "slider-horizontal.png"}, {1, 20, 115, "slider-vertical.png"}};
    for (const Case& c : cases) {
        UI::Slider s(&frame, nullptr, "Shot", c.orientation);
        s.SetBounds(0, 0, c.width, c.height);
        s.SetPosition(30u);
        UI::MemoryDrawContext context("Slider surface");
        context.SetSize({c.width, c.height});
        context.SetClipRect({0, c.width - 1, 0, c.height - 1});
        s.Draw(context);
        const auto& surface = context.GetSurface();
        const uint32_t* pixels = surface->Pixels();
        const int stride = surface->Stride();
        // The thumb sits where PositionFromPoint puts position 30: columns 30-44, or rows up from the bottom.
        const UI::Point inThumb = c.orientation == 0 ? UI::Point {37, 10} : UI::Point {10, c.height - 1 - 37};
        // Both points are clear of the thumb: column 80 is right of 44, and row 20 is 94 up from
        // the bottom.
        const UI::Point onTrack = c.orientation == 0 ? UI::Point {80, 10} : UI::Point {10, 20};
        // The stride counts pixels, and the mask drops the top byte so that only the colour is
        // compared.
        EXPECT_EQ(pixels[inThumb.y * stride + inThumb.x] & 0xffffff, 0xaaaaaau);
        EXPECT_EQ(pixels[onTrack.y * stride + onTrack.x] & 0xffffff, 0x888888u);
        EXPECT_EQ(pixels[0] & 0xffffff, 0u);
        EXPECT_NE(WriteScreenshotPng({pixels, pixels + stride * c.height}, stride, c.height, c.file), "");
    }
}

} // namespace
