/*
 * Drives a button through a frame and checks the exact order of what it reports. LoggingButton
 * appends its signals, pressed changes and commands to one log owned by the ButtonTest fixture, so
 * an expected list fixes both what happened and in which sequence. Mouse and key input mostly
 * enters through the frame's dispatch, while a few calls go straight to the button. The fixture
 * starts without a button, so each test calls Make before it sends input.
 */
#include "ui/controls/Button.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/TestFonts.h"
#include "platform/window/Messages.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandInvocation.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Mouse event types of the frame's dispatch; the rest are this test's own steps.
constexpr int kDown = 0, kUp = 1, kDouble = 2, kRightDown = 3, kRightUp = 4, kMove = 6;
// These start at 100 to stay clear of the dispatch's event types. The table loop relies on that
// order: a first step of kKeyDown or above, other than kAltDown, means the button must be given
// the focus by hand.
constexpr int kKeyDown = 100, kKeyUp = 101, kSteal = 102, kAltDown = 103;
constexpr unsigned kShift = 16;

// A plain cast, so the mouse constants above must equal the enumerators' values, and steps from
// 100 up must not be passed here. That is why kAltDown is sent as Kind(kDown) with the Alt
// modifier added.
UI::MouseEventKind Kind(int step)
{
    return static_cast<UI::MouseEventKind>(step);
}

using Log = std::vector<std::string>;

// Logs its signals, pressed changes and commands; draws nothing.
struct LoggingButton : UI::Button {
    // The parameter hides the member of the same name, so the handlers write this->log to reach
    // the reference that is still valid after the constructor returns.
    LoggingButton(UI::Frame* frame, Log& log, Mode mode) : Button(frame, nullptr, "Button", mode), log(log)
    {
        Clicked.connect([this] { this->log.push_back("click"); });
        DoubleClicked.connect([this] { this->log.push_back("double"); });
        RightClicked.connect([this] { this->log.push_back("right"); });
        AltClicked.connect([this] { this->log.push_back("alt"); });
        PressStarted.connect([this] { this->log.push_back("start"); });
        PressEnded.connect([this] { this->log.push_back("end"); });
        FocusGained.connect([this] { this->log.push_back("focus"); });
    }
    void Draw(UI::DrawContext&) override {}
    // IsPressed() is read inside the notification, so the entry names the state just entered.
    void OnPressedChanged() override { log.push_back(IsPressed() ? "down" : "up"); }
    // The base runs first, so whatever it signals lands in the log ahead of its verdict. A plain
    // double click gives "down", "start", "double unhandled", which shows that the press happens
    // inside the base call.
    bool OnDoubleClick(const UI::MouseEvent& event) override
    {
        const bool handled = Button::OnDoubleClick(event);
        log.push_back(handled ? "double handled" : "double unhandled");
        return handled;
    }
    bool HandleCommand(const Command::CommandInvocation& invocation) override
    {
        log.push_back(std::string("command ") + invocation.name.CStr());
        return true;
    }
    Log& log;
};

// Bare window, used as a rival for the capture and as a child whose opacity can be watched.
struct Other : UI::Window {
    using Window::Window;
};

// A frame with a native window; the button sits at (10, 10), 40 x 20, so frame points are
// translated on the way in.
struct ButtonTest : testing::Test {
    // The member initialisers have already built native and surface when this runs. A Rect is
    // left, right, top, bottom with inclusive ends, so the frame is 200 x 100.
    ButtonTest()
    {
        frame.SetNativeWindow(native, &surface);
        frame.SetFrameRect({0, 199, 0, 99});
        UI::Native::PlatformSupportFactory::Instance().SetFocus(native);
    }
    // The body runs before the members are destroyed; without the reset the button would still
    // exist when the native window goes.
    ~ButtonTest() override
    {
        button.reset();
        UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(native);
    }
    // Replaces the button of an earlier call, which leaves any reference to that one dangling.
    LoggingButton& Make(UI::Button::Mode mode)
    {
        button = std::make_unique<LoggingButton>(&frame, log, mode);
        button->SetBounds(10, 10, 40, 20);
        button->pressSignalsEnabled = true;
        return *button;
    }

    // Members are built in this order and destroyed in reverse. The headless windows exist before
    // native's initialiser asks the factory for a window, the canvas before the frame that takes
    // its address, and the log before the button that keeps a reference to it.
    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"ButtonTest"};
    UI::Frame frame {&canvas};
    UI::Native::NativeWindow native = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::MemoryDrawContext surface {"Button Test Surface"};
    Log log;
    std::unique_ptr<LoggingButton> button;
};

// A key step carries its code in at.x. kSteal uses neither of the other fields, so the defaults
// let it be written as {kSteal}.
struct Step {
    int type;
    UI::Point at {}; // frame coordinates; the key code for key steps
    unsigned modifiers = 0;
};

// In the button's own coordinates these are (10, 10) and (90, 10); the second lies past the width
// of 40.
constexpr UI::Point kInside {20, 20}, kOutside {100, 20};

TEST_F(ButtonTest, InputThroughTheFrame)
{
    struct Case {
        const char* what;
        UI::Button::Mode mode;
        std::vector<Step> steps;
        Log expected;
        bool pressedAfter;
        bool captureAfter;
        // Right below left makes this rectangle empty, and presses at kInside are still taken with
        // it, so empty means no restriction. A filled one is in button coordinates: {5, 30, 0, 19}
        // refuses the frame point (12, 12), which is (2, 2) in the button.
        UI::Rect hitRect {0, -1, 0, -1};
        bool mainReturn = false;
    };
    const UI::Point keypad {UI::VirtualKey::kKeypadEnter, 0}, enter {13, 0};
    // A momentary release inside gives "end", "up", "click". After a drag out the button is
    // already up, so a release there adds only "end". When the capture is lost, the release counts
    // as made at (0, 0), so a hit rectangle that starts at 5 suppresses the click although the
    // press at (10, 10) was within it.
    const Case cases[] = {
        {"momentary dragged out and released outside",
         UI::Button::Momentary,
         {{kDown, kInside}, {kMove, kOutside}, {kMove, kInside}, {kMove, kOutside}, {kUp, kOutside}},
         {"focus", "down", "start", "up", "down", "up", "end"},
         false,
         false},
        {"momentary dragged out and back in clicks",
         UI::Button::Momentary,
         {{kDown, kInside}, {kMove, kOutside}, {kMove, kInside}, {kUp, kInside}},
         {"focus", "down", "start", "up", "down", "end", "up", "click"},
         false,
         false},
        {"latching stays pressed and ignores a second press",
         UI::Button::Latching,
         {{kDown, kInside}, {kUp, kInside}, {kDown, kInside}, {kUp, kInside}},
         {"focus", "down", "start", "end", "click"},
         true,
         false},
        {"alt-press only reports itself",
         UI::Button::Momentary,
         {{kAltDown, kInside}, {kUp, kInside}},
         {"focus", "alt"},
         false,
         false},
        {"act on press clicks at once without capture",
         UI::Button::ActOnPress,
         {{kDown, kInside}},
         {"focus", "click"},
         false,
         false},
        {"toggle flips on each press",
         UI::Button::Toggle,
         {{kDown, kInside}, {kUp, kInside}, {kDown, kInside}},
         {"focus", "down", "click", "up", "click"},
         false,
         false},
        {"double click without its own meaning is a second press",
         UI::Button::Momentary,
         {{kDown, kInside}, {kUp, kInside}, {kDouble, kInside}, {kUp, kInside}},
         {"focus", "down", "start", "end", "up", "click", "down", "start", "double unhandled", "end", "up", "click"},
         false,
         false},
        {"press outside the hit rectangle is not taken",
         UI::Button::Momentary,
         {{kDown, {12, 12}}, {kUp, {12, 12}}},
         {},
         false,
         false,
         {5, 30, 0, 19}},
        {"shift with the keypad return right-clicks",
         UI::Button::Momentary,
         {{kKeyDown, keypad, kShift}, {kKeyUp, keypad}},
         {"right"},
         false,
         false},
        {"keypad return clicks; main return, F2 and space do nothing",
         UI::Button::Momentary,
         {{kKeyDown, enter}, {kKeyDown, {UI::VirtualKey::kF2, 0}}, {kKeyDown, {0x20, 0}}, {kKeyDown, keypad}},
         {"click"},
         false,
         false},
        {"main return activates when flagged",
         UI::Button::Momentary,
         {{kKeyDown, enter}},
         {"click"},
         false,
         false,
         {0, -1, 0, -1},
         true},
        {"latching by key presses once",
         UI::Button::Latching,
         {{kKeyDown, keypad}, {kKeyDown, keypad}},
         {"down", "click"},
         true,
         false},
        {"capture taken away releases with a click at (0, 0)",
         UI::Button::Momentary,
         {{kDown, kInside}, {kSteal}},
         {"focus", "down", "start", "end", "up", "click"},
         false,
         false},
        {"capture taken away outside the hit rectangle releases without a click",
         UI::Button::Momentary,
         {{kDown, kInside}, {kSteal}},
         {"focus", "down", "start", "end", "up"},
         false,
         false,
         {5, 30, 5, 19}},
        {"another mode ignores the left button and keys",
         static_cast<UI::Button::Mode>(7),
         {{kDown, kInside}, {kUp, kInside}, {kKeyDown, keypad}},
         {"focus"},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        LoggingButton& b = Make(c.mode);
        b.hitRect = c.hitRect;
        b.mainReturnActivates = c.mainReturn;
        // Dispatched keys need a focus window, so it is set here for cases that begin with a key.
        // Mouse cases must gain the focus from the press itself, whose "focus" entry then leads
        // the expected list.
        if (c.steps.front().type >= kKeyDown && c.steps.front().type != kAltDown)
            frame.SetFocusWindow(&b);
        // Drops the "focus" entry added by the call above, so key cases list only what the keys
        // cause.
        log.clear();
        Other other(&frame, nullptr, "Other");
        for (const Step& step : c.steps) {
            switch (step.type) {
            case kKeyDown:
                frame.DispatchKeyEvent(0, step.at.x, 0, step.modifiers, false);
                break;
            case kKeyUp:
                EXPECT_TRUE(b.OnKeyUp(step.at.x, 0)); // every key up
                EXPECT_FALSE(b.IsHighlighted());
                break;
            case kSteal:
                // The button's release runs while the capture moves to the rival. Giving the
                // capture up afterwards leaves none behind for the check below or for the next
                // case.
                frame.SetCaptureWindow(&other);
                EXPECT_EQ(frame.GetCaptureWindow(), &other);
                frame.ReleaseCapture();
                break;
            case kAltDown:
                frame.DispatchMouseEvent(
                    UI::MouseEvent(Kind(kDown), step.at, UI::MouseModifier::Left | UI::MouseModifier::Alt));
                break;
            default:
                // Moves carry the left flag because a drag holds the button down; a release
                // carries no flag.
                frame.DispatchMouseEvent(
                    UI::MouseEvent(Kind(step.type), step.at,
                                   UI::MouseModifiers::FromBits(step.type == kUp ? 0 : UI::MouseFlag::kLeft)));
            }
        }
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(b.IsPressed(), c.pressedAfter);
        EXPECT_EQ(frame.GetCaptureWindow() == &b, c.captureAfter);
        // Make builds a new button before its assignment drops the old one, so without this reset
        // two cases' buttons would briefly share the frame.
        button.reset();
    }
}

// A keyboard press stays highlighted until its key comes up or focus leaves.
TEST_F(ButtonTest, KeyHighlightLastsUntilKeyUpOrFocusLoss)
{
    LoggingButton& b = Make(UI::Button::Momentary);
    frame.SetFocusWindow(&b);
    EXPECT_TRUE(frame.DispatchKeyEvent(0, UI::VirtualKey::kKeypadEnter, 0, 0, false));
    EXPECT_TRUE(b.IsHighlighted());
    // A first argument of 1 is the key's release, 0 its press.
    EXPECT_TRUE(frame.DispatchKeyEvent(1, UI::VirtualKey::kKeypadEnter, 0, 0, false));
    EXPECT_FALSE(b.IsHighlighted());
    // Pressed again so that losing the focus, with no key up, has to clear the highlight.
    frame.DispatchKeyEvent(0, UI::VirtualKey::kKeypadEnter, 0, 0, false);
    frame.SetFocusWindow(nullptr);
    EXPECT_FALSE(b.IsHighlighted());
    EXPECT_FALSE(b.OnChar('a', 0, 0));
}

// While right clicks are disabled the press must not take the capture. Once enabled, any release
// ends the hold and frees the capture, but only one inside the button reports "right".
TEST_F(ButtonTest, RightClickOnlyWhenEnabledAndReleasedInside)
{
    LoggingButton& b = Make(UI::Button::Momentary);
    frame.DispatchMouseEvent(
        UI::MouseEvent(Kind(kRightDown), kInside, UI::MouseModifiers::FromBits(UI::MouseFlag::kRight)));
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    b.rightClickEnabled = true;
    for (const UI::Point release : {kInside, kOutside}) {
        log.clear();
        frame.DispatchMouseEvent(
            UI::MouseEvent(Kind(kRightDown), kInside, UI::MouseModifiers::FromBits(UI::MouseFlag::kRight)));
        EXPECT_TRUE(b.IsRightButtonHeld());
        frame.DispatchMouseEvent(UI::MouseEvent(Kind(kRightUp), release));
        EXPECT_FALSE(b.IsRightButtonHeld());
        EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
        EXPECT_EQ(std::count(log.begin(), log.end(), "right"), release == kInside ? 1 : 0);
    }
}

// Here "down" is followed by "double" where an ordinary second press logs "start". The release
// still ends in a normal click.
TEST_F(ButtonTest, DistinctDoubleClickPressesAndReportsItself)
{
    LoggingButton& b = Make(UI::Button::Momentary);
    b.distinctDoubleClick = true;
    // Keeps "focus" out of the expected list.
    b.focusOnClick = false;
    frame.DispatchMouseEvent(
        UI::MouseEvent(Kind(kDouble), kInside, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
    frame.DispatchMouseEvent(UI::MouseEvent(Kind(kUp), kInside));
    EXPECT_EQ(log, (Log {"down", "double", "double handled", "end", "up", "click"}));
}

// One click at the centre, and each click sends the button's command.
TEST_F(ButtonTest, PerformClickSendsTheCommandOnce)
{
    LoggingButton& b = Make(UI::Button::Momentary);
    b.hitRect = {20, 20, 10, 10}; // only (40 / 2, 20 / 2)
    b.PerformClick();
    EXPECT_EQ(log, (Log {"focus", "down", "start", "end", "up", "click"}));
    log.clear();
    b.SetProperty<String>("CommandID", String("Save Preset"));
    b.PerformClick();
    // The button already has the focus, so no second "focus" appears. The command goes out after
    // the release and before "click".
    EXPECT_EQ(log, (Log {"down", "start", "end", "up", "command Save Preset", "click"}));
}

TEST_F(ButtonTest, DisabledDimsTheSubtreeAndDropsTheHighlight)
{
    LoggingButton& b = Make(UI::Button::Momentary);
    // A local, so it is destroyed before its parent, which the fixture frees later.
    Other child(&frame, &b, "Child");
    b.SetHighlighted(true);
    // Disabling clears the highlight by itself and sets the subtree's alpha to 135 of 255. The
    // child's own alpha is not touched; it sees the change through GetEffectiveAlpha.
    b.SetEnabled(false);
    EXPECT_FALSE(b.IsHighlighted());
    EXPECT_EQ(b.GetSubtreeAlpha(), 135);
    EXPECT_EQ(child.GetEffectiveAlpha(), 135);
    b.SetEnabled(true);
    EXPECT_EQ(b.GetSubtreeAlpha(), 255);
    EXPECT_EQ(child.GetEffectiveAlpha(), 255);
}

} // namespace
