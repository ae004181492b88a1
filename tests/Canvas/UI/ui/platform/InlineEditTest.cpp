/*
 * Runs the inline text edit, the small box opened over a frame to change a value, in its two
 * variants, along with key capture, the box's own editing keys and the filter for pasted text.
 * Opening an edit runs a message loop that returns only when the edit ends, so tests queue device
 * events on a headless window system first and then make the call. The parent window records what
 * it receives, which shows what the edit passed on when it closed. What exists only while the box
 * is open is read by a timer callback that fires inside the loop.
 */
#include "ui/core/InlineEdit.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TestFonts.h"
#include "kvbase/util/Clipboard.h"
#include "ui/controls/InlineTextEdit.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/platform/EditBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace W = Platform::Window;
using UI::Native::InlineEditVariant;
using W::DeviceEvent;
using W::Handle;
using W::Message;

namespace {

// Gives each character a key press carrying its text and a release. Digits are their own key codes
// and lower-case letters use the capital's, so u'x' becomes 'A' + 23 = 'X'. Comma, period and
// space are mapped by hand; other characters are passed on as the key code unchanged.
std::vector<DeviceEvent> Type(std::u16string_view text)
{
    std::vector<DeviceEvent> events;
    for (const char16_t c : text) {
        uint32_t key = c >= u'a' && c <= u'z' ? 'A' + (c - u'a') : c;
        if (c == u',')
            key = W::VK_OEM_COMMA;
        else if (c == u'.')
            key = W::VK_OEM_PERIOD;
        else if (c == u' ')
            key = W::VK_SPACE;
        events.push_back(DeviceEvent::KeyDown(key, std::u16string(1, c)));
        events.push_back(DeviceEvent::KeyUp(key));
    }
    return events;
}

// One key down and up. The extended flag tells keypad Enter from the main one, as both use
// VK_RETURN. Without text the press carries no character.
std::vector<DeviceEvent> Press(uint32_t key, bool extended = false, std::u16string text = {})
{
    return {DeviceEvent::KeyDown(key, std::move(text), extended), DeviceEvent::KeyUp(key, extended)};
}

std::vector<DeviceEvent> operator+(std::vector<DeviceEvent> a, const std::vector<DeviceEvent>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Holds the modifiers in the order given, presses the key and lets go in reverse: {Ctrl, Shift}
// with F5 gives Ctrl down, Shift down, F5 down, F5 up, Shift up, Ctrl up.
std::vector<DeviceEvent> Chord(std::vector<uint32_t> held, uint32_t key)
{
    std::vector<DeviceEvent> events;
    for (const uint32_t modifier : held)
        events.push_back(DeviceEvent::KeyDown(modifier));
    events = events + Press(key);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        events.push_back(DeviceEvent::KeyUp(*it));
    return events;
}

// A frame over a plain top-level window that records what it receives, at (100, 50) on the
// screen, 400 x 200.
class InlineEdit : public ::testing::Test {
protected:
    // The fonts are fixed before a fixture makes its canvas, because what the tests measure and
    // draw depends on them.
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }

    InlineEdit() : canvas("Vesk2")
    {
        W::WindowDescription description;
        description.rect = {100, 499, 50, 249};
        parent = windows->CreateWindow(description,
                                       [this](Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
                                           // Messages are noted in order of arrival and answered
                                           // with 0. A timer message also runs onTimer, which is
                                           // how a test gets code to run inside the edit's loop.
                                           received.push_back({window, message, wParam, lParam});
                                           if (message == W::WM_TIMER && onTimer)
                                               onTimer();
                                           return int64_t {0};
                                       });
        // The parent is visible and has the keys before an edit opens, so a test can check that
        // the edit gives them back.
        windows->ShowWindow(parent, true, true);
        windows->SetFocus(parent);
        frame = std::make_unique<UI::Frame>(&canvas, parent);
    }
    ~InlineEdit() override
    {
        // The frame was built on this window, so it goes before the window does.
        frame.reset();
        windows->DestroyWindow(parent);
    }

    void Script(const std::vector<DeviceEvent>& events)
    {
        for (const DeviceEvent& event : events)
            windows->Script({event});
    }

    // True if the parent got the message with this wParam at least once since the list was last
    // cleared; order and lParam are not compared.
    bool Received(uint32_t message, uint64_t wParam) const
    {
        for (const Message& m : received)
            if (m.window == parent && m.message == message && m.wParam == wParam)
                return true;
        return false;
    }

    // What the edit looks like while open: a timer of the parent fires inside the loop.
    struct Open {
        Handle edit = 0;
        Handle parent = 0;
        W::Rect rect;
        // As EM_GETSEL packs it: the start in the low 16 bits, the end in the high 16.
        int64_t selection = 0;
        std::u16string text;
        std::vector<uint32_t> screen; // 80 x 40 from (120, 70)
    };
    // Call this before queueing the keys that end the edit: the 10 ms sleep has to come first in
    // the script, so that the timer is due while the box is still open. The callback fills the
    // open member, which the test reads after the edit has returned.
    void WatchOpen()
    {
        windows->SetTimer(parent, 7, 10);
        windows->Script({DeviceEvent::Sleep(10)});
        onTimer = [this] {
            // One snapshot is enough, so the timer is stopped the first time it fires.
            windows->KillTimer(parent, 7);
            // The open edit holds the focus, which is how its handle is found from outside.
            open.edit = windows->GetFocus();
            open.parent = windows->GetParent(open.edit);
            // The window layer answers in screen coordinates; the edit was placed in its parent's.
            const W::Rect screen = windows->GetClientRect(open.edit);
            const W::Rect origin = windows->GetClientRect(open.parent);
            open.rect = {screen.left - origin.left, screen.right - origin.left, screen.top - origin.top,
                         screen.bottom - origin.top};
            open.selection = windows->Send(open.edit, W::EM_GETSEL, 0, 0);
            open.text = UI::Native::ReadEditText(open.edit).ToWide().get();
            // The screen around the edit, the parent's grey under it.
            open.screen.clear();
            // Stored row by row, so screen point (x, y) is at index (y - 70) * 80 + (x - 120).
            for (int y = 70; y < 110; ++y)
                for (int x = 120; x < 200; ++x)
                    open.screen.push_back(windows->GetScreenPixel({x, y}));
        };
    }

    // Fills the whole 400 x 200 client area with one colour, so that pixels drawn by the edit
    // stand out from a known background.
    void PaintParent(uint32_t color)
    {
        std::vector<uint32_t> pixels(400 * 200, color);
        windows->Present(parent, {pixels.data(), 400, 200, 400}, {W::Rect {0, 399, 0, 199}}, {0, 0});
    }

    // Declared first, so the window system outlives the canvas and the frame that use it.
    HeadlessWindows windows;
    UI::Canvas canvas;
    Handle parent = 0;
    std::unique_ptr<UI::Frame> frame;
    std::vector<Message> received;
    std::function<void()> onTimer;
    Open open;
};

// One script with its outcome: whether the edit accepted, the text afterwards, and the message and
// key the parent should have received.
struct TextCase {
    const char* name;
    InlineEditVariant variant;
    std::vector<DeviceEvent> script;
    bool accepted;
    const char* text;
    // What the parent window is to get once the edit is gone (message 0: nothing checked).
    uint32_t delivered;
    uint64_t deliveredKey;
};

// Runs either variant at the same frame point, (60, 40), with no fixed width. It blocks until the
// edit ends; the result says whether the text was accepted.
bool RunEdit(UI::Frame& frame, InlineEditVariant variant, String& text)
{
    if (variant == InlineEditVariant::Controls)
        return UI::RunInlineEdit(frame, {60, 40}, text);
    return UI::Native::PlatformSupportFactory::Instance().RunInlineTextEdit(frame, {60, 40}, text, std::nullopt, {}, 0,
                                                                            1);
}

} // namespace

TEST_F(InlineEdit, EndingKeysClicksAndSystemKeysEndTheEditAsEachVariantSays)
{
    const auto P = InlineEditVariant::Platform;
    const auto C = InlineEditVariant::Controls;
    // Apart in time, so no press makes a double click.
    const auto clickElsewhere = std::vector<DeviceEvent> {DeviceEvent::Sleep(1000), DeviceEvent::MoveTo({400, 200}),
                                                          DeviceEvent::Press(1), DeviceEvent::Release(1)};
    // The variants differ here: the platform one accepts what was typed, the other drops it. Both
    // leave the system key for the parent.
    const auto altF4 = Chord({W::VK_MENU}, W::VK_F4);
    // Text opens selected, so typing replaces "0.5", while a click at the left edge removes the
    // selection and "9" goes in front, giving "90.5". The editing keys run: End and "12" give
    // "0.512", Left and Backspace take out the 1 for "0.52", Home and Delete leave ".52", and
    // Shift+End selects that for "x" to replace.
    const std::vector<TextCase> cases = {
        {"Enter", P, Type(u"12,5") + Press(W::VK_RETURN, false, u"\r"), true, "12,5", 0, 0},
        {"Enter, older variant", C, Type(u"12,5") + Press(W::VK_RETURN, false, u"\r"), true, "12,5", 0, 0},
        {"keypad Enter", P, Type(u"7") + Press(W::VK_RETURN, true, u"\r"), true, "7", 0, 0},
        {"keypad Enter, older variant", C, Type(u"7") + Press(W::VK_RETURN, true, u"\r"), true, "7", 0, 0},
        {"Tab", P, Type(u"3") + Press(W::VK_TAB, false, u"\t"), true, "3", 0, 0},
        {"Tab, older variant", C, Type(u"3") + Press(W::VK_TAB, false, u"\t"), true, "3", 0, 0},
        {"Escape", P, Type(u"9") + Press(W::VK_ESCAPE, false, u"\x1b"), false, "0.5", 0, 0},
        {"Escape, older variant", C, Type(u"9") + Press(W::VK_ESCAPE, false, u"\x1b"), false, "0.5", 0, 0},
        {"click elsewhere", P, Type(u"4") + clickElsewhere, true, "4", W::WM_LBUTTONDOWN, W::MK_LBUTTON},
        {"click elsewhere, older variant", C, Type(u"4") + clickElsewhere, true, "4", W::WM_LBUTTONDOWN, W::MK_LBUTTON},
        {"Alt+F4", P, Type(u"8") + altF4, true, "8", W::WM_SYSKEYDOWN, W::VK_F4},
        {"Alt+F4, older variant", C, Type(u"8") + altF4, false, "0.5", W::WM_SYSKEYDOWN, W::VK_F4},
        {"Alt+Backspace goes on", C, Type(u"6") + Chord({W::VK_MENU}, W::VK_BACK) + Press(W::VK_RETURN, false, u"\r"),
         true, "6", 0, 0},
        // The edit's screen rectangle is (146, 81) to (174, 98): a click at its left places the caret.
        {"a click inside the edit stays there", P,
         std::vector<DeviceEvent> {DeviceEvent::MoveTo({147, 90}), DeviceEvent::Press(1), DeviceEvent::Release(1)} +
             Type(u"9") + Press(W::VK_RETURN),
         true, "90.5", 0, 0},
        {"editing keys", P,
         Press(W::VK_END, true) + Type(u"12") + Press(W::VK_LEFT, true) + Press(W::VK_BACK) + Press(W::VK_HOME, true) +
             Press(W::VK_DELETE, true) + Chord({W::VK_SHIFT}, W::VK_END) + Type(u"x") + Press(W::VK_RETURN),
         true, "x", 0, 0},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a message delivered in an earlier one cannot satisfy this one.
        received.clear();
        windows->SetFocus(parent);
        // Queued before the call, as nothing after RunEdit runs until the edit is over.
        Script(c.script);
        String text = "0.5";
        EXPECT_EQ(RunEdit(*frame, c.variant, text), c.accepted);
        EXPECT_EQ(text, c.text);
        // Delivers what the edit left in the queue; the check for the parent's message depends on
        // this having run.
        windows->PumpPending();
        // Events left over would be taken as input by the next case.
        EXPECT_TRUE(windows->ScriptDone());
        if (c.delivered != 0) {
            EXPECT_TRUE(Received(c.delivered, c.deliveredKey));
        }
        // The edit is gone with its loop, and the keys are the parent's again.
        EXPECT_EQ(windows->GetFocus(), parent);
    }
}

// The caller learns which key ended the typing, so that a Return can act on what was typed at once;
// a click ends it with none.
TEST_F(InlineEdit, TheKeyThatEndedTheEditIsTold)
{
    struct EndingCase {
        const char* name;
        std::vector<DeviceEvent> ending;
        std::optional<int32_t> key;
    };
    // Keypad Enter is the extended VK_RETURN and is reported under a code of its own, so a caller
    // can tell the two apart.
    const std::vector<EndingCase> cases = {
        {"Enter", Press(W::VK_RETURN, false, u"\r"), static_cast<int32_t>(W::VK_RETURN)},
        {"keypad Enter", Press(W::VK_RETURN, true, u"\r"), UI::Native::InlineEditRequest::kKeypadEnter},
        {"Tab", Press(W::VK_TAB, false, u"\t"), static_cast<int32_t>(W::VK_TAB)},
        {"Escape", Press(W::VK_ESCAPE, false, u"\x1b"), static_cast<int32_t>(W::VK_ESCAPE)},
        {"click elsewhere",
         {DeviceEvent::Sleep(1000), DeviceEvent::MoveTo({400, 200}), DeviceEvent::Press(1), DeviceEvent::Release(1)},
         std::nullopt},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        windows->SetFocus(parent);
        Script(Type(u"5") + c.ending);
        String text = "0.5";
        // Starts as 0 and not empty, so the click case passes only if the call clears it.
        std::optional<int32_t> key = 0;
        UI::Native::PlatformSupportFactory::Instance().RunInlineTextEdit(*frame, {60, 40}, text, std::nullopt, {}, 0, 1,
                                                                         &key);
        EXPECT_EQ(key, c.key);
        windows->PumpPending();
        EXPECT_TRUE(windows->ScriptDone());
    }
}

TEST_F(InlineEdit, QuittingCancelsAndTheQuitStaysForTheCallersLoop)
{
    for (const InlineEditVariant variant : {InlineEditVariant::Platform, InlineEditVariant::Controls}) {
        windows->SetFocus(parent);
        // The quit is already waiting when the edit opens, so its loop meets it at once, without
        // any scripted input.
        windows->PostQuit(3);
        String text = "0.5";
        EXPECT_FALSE(RunEdit(*frame, variant, text));
        EXPECT_EQ(text, "0.5");
        Message message;
        // Takes the quit out of the queue, so the second variant starts without one pending. The
        // exit code 3 must have survived the edit.
        ASSERT_TRUE(windows->Peek(message, true));
        EXPECT_EQ(message.message, W::WM_QUIT);
        EXPECT_EQ(message.wParam, 3u);
    }
    // Cancel-mode too, and it is not taken either.
    windows->Post(parent, W::WM_CANCELMODE, 0, 0);
    String text = "0.5";
    EXPECT_FALSE(RunEdit(*frame, InlineEditVariant::Controls, text));
    Message message;
    ASSERT_TRUE(windows->Peek(message, false));
    EXPECT_EQ(message.message, W::WM_CANCELMODE);
}

TEST_F(InlineEdit, TheEditOpensCentredOnThePointWithItsTextSelected)
{
    // Centred on x 60 with inclusive edges: a width of 60 spans 30 to 89, a width of 7 spans 57 to
    // 63, and with no width given the box is 29 wide, from 46 to 74.
    struct Case {
        std::optional<int32_t> width;
        int left, right;
    } cases[] = {{std::nullopt, 46, 74}, {60, 30, 89}, {7, 57, 63}};
    PaintParent(0xFFC0C0C0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width.value_or(-1));
        // Comes before the Escape, so its sleep is played first and the snapshot is taken before
        // the edit closes.
        WatchOpen();
        Script(Press(W::VK_ESCAPE));
        String text = "0.25";
        EXPECT_FALSE(UI::Native::PlatformSupportFactory::Instance().RunInlineTextEdit(*frame, {60, 40}, text, c.width,
                                                                                      {'a'}, 1, 1));
        ASSERT_NE(open.edit, 0u);
        EXPECT_EQ(open.parent, parent);
        // Frame point (60, 40): 18 high from y 31 in the parent's client area.
        EXPECT_EQ(open.rect, (W::Rect {c.left, c.right, 31, 48}));
        // From 0 to 4, the whole length of "0.25".
        EXPECT_EQ(open.selection, 0 | 4 << 16);
        EXPECT_EQ(open.text, u"0.25");
        // The handle was noted while the edit was open and must be dead once the call has
        // returned.
        EXPECT_FALSE(windows->IsWindow(open.edit));
        // Drawn over the parent: its border, and the selected text's highlight inside.
        const auto at = [&](int x, int y) { return open.screen[static_cast<size_t>(y - 70) * 80 + (x - 120)]; };
        // Window coordinates plus the parent's corner (100, 50) give screen points: with left 46
        // this is (146, 81), index 11 * 80 + 26 = 906. The widest box covers x 130 to 189 and y 81
        // to 98, so every point read lies inside the snapshot.
        EXPECT_EQ(at(100 + c.left, 50 + 31), 0x7A7A7Au);
        EXPECT_EQ(at(100 + c.right, 50 + 48), 0x7A7A7Au);
        // One pixel left of the border the parent's grey must be untouched.
        EXPECT_EQ(at(100 + c.left - 1, 50 + 31), 0xC0C0C0u);
        if (!c.width) {
            // Counts with a low bound, not exact pixels, so the check does not depend on the
            // shapes of the digits.
            EXPECT_GT(std::count(open.screen.begin(), open.screen.end(), 0xFFFFFFu), 20);
            EXPECT_GT(std::count(open.screen.begin(), open.screen.end(), 0x0078D7u), 20);
            EXPECT_NE(WriteScreenshotPng(open.screen, 80, 40, "inline-edit.png"), "");
        }
    }
}

TEST_F(InlineEdit, KeyCaptureTakesOneKeyWithItsModifiers)
{
    struct Case {
        const char* name;
        std::vector<DeviceEvent> script;
        bool captured;
        int32_t key;
        bool control, shift, alt;
    };
    // A modifier pressed alone does not end the capture, and one released before the key does not
    // count, hence Escape without any. Escape is captured here like other keys instead of
    // cancelling, keypad Enter has its own code, and a click ends the capture with nothing.
    const std::vector<Case> cases = {
        {"Ctrl+Shift+F5", Chord({W::VK_CONTROL, W::VK_SHIFT}, W::VK_F5), true, 0x74, true, true, false},
        {"modifiers alone, then Escape",
         Press(W::VK_SHIFT) + Press(W::VK_CONTROL) + Press(W::VK_CAPITAL) + Press(W::VK_ESCAPE), true, 27, false, false,
         false},
        {"keypad Enter", Press(W::VK_RETURN, true), true, 0x1000, false, false, false},
        {"Alt+F4", Chord({W::VK_MENU}, W::VK_F4), true, 0x73, false, false, true},
        {"click elsewhere",
         {DeviceEvent::MoveTo({400, 200}), DeviceEvent::Press(1), DeviceEvent::Release(1)},
         false,
         0,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows->SetFocus(parent);
        Script(c.script);
        // They start empty, so the comparisons below also fail if the call leaves one unset: an
        // empty optional does not equal false.
        std::optional<bool> control, shift, alt, windowsKey;
        std::optional<int32_t> key;
        EXPECT_EQ(UI::Native::PlatformSupportFactory::Instance().RunInlineKeyCapture(
                      *frame, {60, 40}, control, shift, alt, windowsKey, key, std::nullopt, 1),
                  c.captured);
        windows->PumpPending();
        EXPECT_TRUE(windows->ScriptDone());
        // Without a captured key only the key's absence is checked, not the modifiers.
        if (!c.captured) {
            EXPECT_FALSE(key.has_value());
            continue;
        }
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(control, c.control);
        EXPECT_EQ(shift, c.shift);
        EXPECT_EQ(alt, c.alt);
        EXPECT_EQ(windowsKey, false);
    }
}

TEST_F(InlineEdit, TheFrameLetsGoOfTheMouseFirst)
{
    UI::Window holder(frame.get(), nullptr, "Holder");
    // The frame would go on directing the mouse to this window; the edit has to end that capture
    // when it opens.
    frame->SetCaptureWindow(&holder);
    Script(Press(W::VK_ESCAPE));
    String text;
    UI::RunInlineEdit(*frame, {60, 40}, text);
    EXPECT_EQ(frame->GetCaptureWindow(), nullptr);
}

TEST_F(InlineEdit, TextLongerThanTheLimitReadsBackEmpty)
{
    // 100000 characters are the most that read back. One more gives an empty string, not the first
    // 100000.
    for (const size_t length : {size_t {100000}, size_t {100001}}) {
        const std::u16string text(length, u'7');
        const Handle edit = UI::Native::CreateEditBox(parent, {0, 28, 0, 17}, text, {});
        ASSERT_NE(edit, 0u);
        EXPECT_EQ(UI::Native::ReadEditText(edit).Length(), length <= 100000 ? length : 0u);
        windows->DestroyWindow(edit);
    }
}

// The box's own keys, as the loop hands them on.
TEST_F(InlineEdit, TheBoxEditsSelectsAndGoesThroughTheClipboard)
{
    const Handle edit = UI::Native::CreateEditBox(parent, {0, 99, 0, 17}, u"abc", {});
    ASSERT_NE(edit, 0u);
    windows->ShowWindow(edit, true, false);
    windows->SetFocus(edit);
    // A key message carries no modifiers, so the held keys are set in the key state around it and
    // released afterwards. Sending straight to the box needs no loop, and its effect can be
    // checked at once.
    const auto key = [&](uint32_t k, std::vector<uint32_t> held = {}) {
        for (const uint32_t modifier : held)
            windows->SetKeyState(modifier, true, false);
        windows->Send(edit, W::WM_KEYDOWN, k, 0);
        for (const uint32_t modifier : held)
            windows->SetKeyState(modifier, false, false);
    };
    const auto text = [&] { return std::u16string(UI::Native::ReadEditText(edit).ToWide().get()); };
    const auto selection = [&] { return windows->Send(edit, W::EM_GETSEL, 0, 0); };

    key(W::VK_HOME);
    key(W::VK_RIGHT, {W::VK_SHIFT});
    key(W::VK_RIGHT, {W::VK_SHIFT});
    // Two steps right from the start with Shift held: from 0 to 2, which is "ab".
    EXPECT_EQ(selection(), 0 | 2 << 16);
    key('C', {W::VK_CONTROL});
    EXPECT_EQ(Util::Clipboard::GetText(nullptr, 100), "ab");
    // Drops the selection and moves to the end, so the paste adds to "abc" instead of replacing
    // "ab".
    key(W::VK_END);
    key('V', {W::VK_CONTROL});
    EXPECT_EQ(text(), u"abcab");
    key('A', {W::VK_CONTROL});
    key('X', {W::VK_CONTROL});
    EXPECT_EQ(text(), u"");
    EXPECT_EQ(Util::Clipboard::GetText(nullptr, 100), "abcab");

    // Pasted text keeps to one line of characters.
    Util::Clipboard::SetData(nullptr, {}, {},
                             "1\r\n2\t3\x7f"
                             "\xC3\xA9");
    // Pasted into the box that the cut left empty. The line break, the tab and 0x7F are dropped,
    // and the bytes C3 A9 become one character.
    key('V', {W::VK_CONTROL});
    EXPECT_EQ(text(), u"123\u00e9");
    // Typed control characters are keys, not text; a surrogate pair is one character.
    windows->Send(edit, W::WM_CHAR, '\r', 0);
    // The two halves arrive as separate messages: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    windows->Send(edit, W::WM_CHAR, 0xD83D, 0);
    windows->Send(edit, W::WM_CHAR, 0xDE00, 0);
    EXPECT_EQ(text(), u"123\u00e9\U0001F600");
    // One Backspace has to remove both halves; removing one would leave a lone surrogate.
    key(W::VK_BACK);
    EXPECT_EQ(text(), u"123\u00e9");

    // A click goes to the nearest character boundary; with Shift it selects up to there.
    const auto font = UI::Native::CreateInlineEditFont(&canvas);
    ASSERT_NE(font, nullptr);
    // The box must measure with the same font as the test for the boundaries below to agree. Only
    // a raw pointer is passed, so the font has to stay alive until the box is destroyed.
    windows->Send(edit, W::WM_SETFONT, reinterpret_cast<uint64_t>(font.get()), 1);
    windows->Send(edit, W::WM_SETTEXT, 0, reinterpret_cast<int64_t>(u"abcdefgh"));
    // The text starts 2 pixels in from the box's edge. The clicks land one pixel right of the
    // boundary after "abc" and one pixel left of the one after "abcdef", so both round to the
    // nearest boundary, 3 and 6.
    const int three = 2 + font->MeasureString("abc");
    windows->Send(edit, W::WM_LBUTTONDOWN, W::MK_LBUTTON, W::MakePointLParam(three + 1, 8));
    EXPECT_EQ(selection(), 3 | 3 << 16);
    const int six = 2 + font->MeasureString("abcdef");
    // Released first, so the next press is a new click and not part of a drag. With Shift the
    // start stays at 3 and only the end moves.
    windows->Send(edit, W::WM_LBUTTONUP, 0, 0);
    windows->Send(edit, W::WM_LBUTTONDOWN, W::MK_LBUTTON | W::MK_SHIFT, W::MakePointLParam(six - 1, 8));
    EXPECT_EQ(selection(), 3 | 6 << 16);
    windows->DestroyWindow(edit);
}

// Needs no window or fixture, as the filter works on bytes alone.
TEST(PastedText, KeepsPrintableCharactersAndNeverSplitsASequence)
{
    // A malformed sequence is dropped whole and the character after it is kept. E2 announces three
    // bytes, but "(" cannot continue it, so E2 82 goes and "(" stays. C0 AF would be "/" written
    // in two bytes, ED A0 80 is U+D800, and F4 90 80 80 comes to 0x110000, one past the last code
    // point.
    struct Case {
        const char* bytes;
        std::u16string expected;
    } cases[] = {
        {"12,5", u"12,5"},
        {"a\r\nb\tc\x7f\x01", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
        {"x\xC3", u"x"},                 // cut at the end
        {"\xE2\x82(", u"("},             // cut before another character
        {"\xC0\xAF/", u"/"},             // overlong
        {"\xED\xA0\x80z", u"z"},         // an encoded surrogate
        {"\xF4\x90\x80\x80q", u"q"},     // beyond U+10FFFF
        {"\xC2\x85\xE2\x80\xA8k", u"k"}, // NEL and the line separator
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\x80\xBF\xFE\xFF", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string bytes(c.bytes);
        EXPECT_EQ(UI::Native::FilterPastedText({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}),
                  c.expected);
    }
}

// A frame embedded two levels down (a plug-in's window inside a host's): the loop tells the
// outermost window when it has nothing to do.
TEST_F(InlineEdit, AnIdleLoopTellsTheGrandparentOfTheFramesWindow)
{
    // The lParam of each idle message the outermost window receives.
    std::vector<int64_t> idle;
    W::WindowDescription outer;
    outer.rect = {0, 799, 0, 599};
    Handle grandparent = 0;
    grandparent = windows->CreateWindow(outer, [&](Handle, uint32_t message, uint64_t, int64_t lParam) {
        // Nothing is scripted in this test, so the loop runs out of work and sends this message.
        // The Escape posted here goes to the open edit, which has the focus, and is what ends the
        // loop.
        if (message == W::WM_ENTERIDLE) {
            idle.push_back(lParam);
            // What the host does while idle here: the user presses Escape.
            windows->Post(windows->GetFocus(), W::WM_KEYDOWN, W::VK_ESCAPE, 0);
        }
        return int64_t {0};
    });
    W::WindowDescription middle;
    middle.style.child = true;
    middle.parent = grandparent;
    middle.rect = {10, 509, 10, 309};
    const auto quiet = [](Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; };
    const Handle between = windows->CreateWindow(middle, quiet);
    // Same child style and rectangle as the middle window; only the parent differs, which puts it
    // one level deeper.
    W::WindowDescription inner = middle;
    inner.parent = between;
    const Handle embedded = windows->CreateWindow(inner, quiet);
    for (const Handle window : {grandparent, between, embedded})
        windows->ShowWindow(window, true, true);
    UI::Frame inside(&canvas, embedded);
    String text = "1";
    // Escape ends the edit, so it is not accepted.
    EXPECT_FALSE(UI::RunInlineEdit(inside, {30, 30}, text));
    // Exactly one message, carrying the outermost window's own handle; the two windows between do
    // not take it.
    EXPECT_EQ(idle, (std::vector<int64_t> {static_cast<int64_t>(grandparent)}));
    windows->DestroyWindow(grandparent);
}
