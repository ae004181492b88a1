/*
 * Drives one frame through painting, mouse, key, drag, focus and timer dispatch and compares what
 * its windows were told with an exact expected list. The fixture puts the frame on a native window
 * with a memory surface; a test then places Probe windows, dispatches events and reads the log the
 * probes share, whose order shows the path an event took. Pixels are read back from the platform's
 * front buffer, and time moves when a test sets the tick count. Focus, capture and clock live in
 * the shared platform object, not in the frame, so a test sets the ones it depends on first.
 * Rectangles are written left, right, top, bottom with both ends included, so {0, 39, 0, 29} is 40
 * x 30.
 */
#include "ui/core/Frame.h"

#include "Canvas/UI/support/PrintRect.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/DragDrop.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/RedrawFlash.h"
#include "ui/core/RegisteredMessages.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using UI::Point;
using UI::Rect;
using Log = std::vector<std::string>;

UI::Native::PlatformSupportFactory& Platform()
{
    return UI::Native::PlatformSupportFactory::Instance();
}

// Logs what reaches it as "name event"; answers as told. Hooks run after logging.
struct Probe : UI::Window {
    // Bounds come in as inclusive edges but SetBounds takes a corner and a size: {5, 14, 5, 14}
    // becomes left 5, top 5, width 10, height 10.
    Probe(UI::Frame* frame, UI::Window* parent, const String& name, Log& log, Rect bounds)
        : Window(frame, parent, name), log(log)
    {
        SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    }
    // Every event override funnels through here. The entry is logged before the hook runs, so it
    // is in the log even when the hook destroys this window, and after the hook only the local
    // answer is used.
    bool Note(const std::string& event)
    {
        log.push_back(std::string(GetName().CStr()) + " " + event);
        // Copies: the hook may delete this window.
        const bool answer = handles;
        if (auto run = hook)
            run(event);
        return answer;
    }
    bool OnMouseDown(const UI::MouseEvent& event) override
    {
        // The logged position is relative to this window, not the frame: a click at 7,8 in the
        // frame reaches a window placed at 5,5 as "down 2,3".
        return Note("down " + std::to_string(event.position.x) + "," + std::to_string(event.position.y));
    }
    bool OnMouseUp(const UI::MouseEvent& event) override
    {
        return Note("up " + std::to_string(event.position.x) + "," + std::to_string(event.position.y));
    }
    bool OnMouseMove(const UI::MouseEvent&) override { return Note("move"); }
    void OnMouseEnter() override { Note("enter"); }
    void OnMouseLeave() override { Note("leave"); }
    bool OnKeyDown(int key, unsigned, int) override { return Note("key " + std::to_string(key)); }
    // The returned effect follows the handles flag, 1 or 0. It is separate from whether the window
    // accepts the drag, which depends on its accepted types.
    unsigned OnDragEnter(int, int, const UI::Native::DragInfo&) override { return Note("drag enter") ? 1 : 0; }
    unsigned OnDragOver(int, int, const UI::Native::DragInfo&) override { return Note("drag over") ? 1 : 0; }
    void OnDragLeave() override { Note("drag leave"); }
    void OnTimer(int id) override { Note("timer " + std::to_string(id)); }
    void Draw(UI::DrawContext& context) override
    {
        // Unlike the other overrides, this one goes on using the window after the hook returns, so
        // a draw hook may delete other windows but must leave this one alive.
        Note("draw");
        context.DrawRect(LocalBounds(), 1, fill, 255);
        Window::Draw(context);
    }
    // Lets the focus and Tab tests place the focus on a plain probe.
    bool RefusesFocus() const override { return false; }

    // A reference, so probes of different windows write into one list and their relative order can
    // be checked. The list must outlive the probes.
    Log& log;
    bool handles = false;
    uint32_t fill = 0xFF0000;
    std::function<void(const std::string&)> hook;
};

// A 40 x 30 frame on its own native window and memory surface, painting enabled.
struct FrameFixture : ::testing::Test, TestHive::Private {
    // The native window gets the platform focus up front because a frame without it does not take
    // a focus window at once, which the focus tests rely on. The frame member was built with
    // native window 0 and is attached here, once painting is enabled.
    FrameFixture()
    {
        Platform().SetFocus(native);
        frame.SetPaintEnabled(true);
        frame.SetNativeWindow(native, &surface);
    }
    ~FrameFixture() override { Platform().DestroyNativeWindow(native); }

    // The first Paint empties the list left by the previous case, so cases can share one frame.
    // The rectangles are then added in the given order, which matters because merging happens as
    // they arrive.
    std::vector<Rect> DirtyAfter(const std::vector<Rect>& rects)
    {
        frame.Paint();
        for (const Rect& r : rects)
            frame.Invalidate(r, true);
        return frame.GetDirtyRects();
    }
    // The modifiers are raw bits that also carry held buttons: passing 1 makes a move count as one
    // with a button down.
    bool Mouse(UI::MouseEventKind type, Point p, unsigned modifiers = 0)
    {
        return frame.DispatchMouseEvent(UI::MouseEvent(type, p, UI::MouseModifiers::FromBits(modifiers)));
    }
    bool Key(int key, unsigned modifiers = 0) { return frame.DispatchKeyEvent(0, key, 0, modifiers, false); }
    // The caller owns the window. Held in a local of the test body, it is destroyed before the
    // fixture's frame and log, both of which it refers to.
    std::unique_ptr<Probe> Make(const char* name, Rect bounds, UI::Window* parent = nullptr)
    {
        return std::make_unique<Probe>(&frame, parent, name, log, bounds);
    }

    Log log;
    // The members from here on are built in this order and destroyed in reverse, so the frame goes
    // first, while the canvas and surface it was given still exist.
    UI::Canvas canvas {"Test"};
    // Before the frame is made, so that it gets a focus indicator.
    bool indicatorCreator = [this] {
        canvas.GetDefaultWidgetFactory().SetFocusIndicatorCreator(
            [](UI::Frame* f, UI::Window* parent) { return new UI::FocusIndicator(f, parent); });
        return true;
    }();
    UI::Native::NativeWindow native = Platform().CreateNativeWindow(0, false);
    UI::MemoryDrawContext surface {"Frame Memory DrawContext"};
    UI::Frame frame {&canvas, 0, nullptr, {}, {0, 39, 0, 29}};
};

TEST_F(FrameFixture, InvalidatedRectanglesMergeWhenTheirUnionIsSmall)
{
    struct Case {
        const char* name;
        std::vector<Rect> invalidated;
        std::vector<Rect> expected;
    };
    // How large a union may be depends on the rectangles joined. "touching" joins two areas of 100
    // into 200 pixels and merges, while "apart" would need 11 x 11 = 121 pixels to cover two
    // single ones and does not. In the last case the new (4..7) with (20..24) spans 21 x 4 = 84
    // pixels and stays separate, although it has just been merged into (0..3).
    const Case cases[] = {
        {"touching", {{0, 9, 0, 9}, {10, 19, 0, 9}}, {{0, 19, 0, 9}}},
        {"apart", {{0, 0, 0, 0}, {10, 10, 10, 10}}, {{0, 0, 0, 0}, {10, 10, 10, 10}}},
        {"corners only: 400 is not below 400", {{0, 9, 0, 9}, {10, 19, 10, 19}}, {{0, 9, 0, 9}, {10, 19, 10, 19}}},
        {"outside is dropped, partly outside cut", {{50, 60, 0, 9}, {35, 45, 25, 35}}, {{35, 39, 25, 29}}},
        {"a bridge joins two into the first", {{0, 4, 0, 4}, {10, 14, 0, 4}, {5, 9, 0, 4}}, {{0, 14, 0, 4}}},
        // The test uses the new rectangle, not the grown target: (20..24) stays apart.
        {"later matches test the new rectangle",
         {{0, 3, 0, 3}, {20, 24, 0, 3}, {4, 7, 0, 3}},
         {{0, 7, 0, 3}, {20, 24, 0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DirtyAfter(c.invalidated), c.expected);
    }
}

TEST_F(FrameFixture, PaintingPresentsTheDirtyRectanglesOnly)
{
    // Red covers 5..14 but the area invalidated below ends at 9, so just its upper left quarter is
    // presented.
    auto red = Make("Red", {5, 14, 5, 14});
    auto hidden = Make("Clear", {0, 39, 0, 29});
    hidden->SetAlpha(0);
    frame.Paint();
    // Forgets what the first full paint presented, so that the checks below see the second paint
    // alone.
    Platform().ClearFrontBuffer(native);
    log.clear();

    frame.Invalidate({0, 9, 0, 9}, true);
    frame.Paint();
    const UI::Native::FrontBuffer* front = Platform().GetFrontBuffer(native);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->presented, (std::vector<Rect> {{0, 9, 0, 9}}));
    // Within the dirty 10 x 10 square the red window starts at 5,5; the remaining pixels must be
    // the opaque black background.
    for (int y = 0; y <= 9; ++y)
        for (int x = 0; x <= 9; ++x)
            EXPECT_EQ(front->At(x, y), x >= 5 && y >= 5 ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
    EXPECT_EQ(log, (Log {"Red draw"})); // the opacity-0 window is not drawn
    EXPECT_TRUE(frame.GetDirtyRects().empty());

    // With painting disabled, Paint must leave the dirty list as it is, so that the area is not
    // lost and can be painted once painting is enabled again.
    frame.SetPaintEnabled(false);
    frame.Invalidate({20, 29, 0, 9}, true);
    frame.Paint();
    EXPECT_EQ(frame.GetDirtyRects(), (std::vector<Rect> {{20, 29, 0, 9}}));
    frame.SetPaintEnabled(true);
    // Its own rectangle joins the list as well and is still there afterwards, next to the one that
    // was waiting.
    frame.PaintRectNow({0, 0, 0, 0}); // paints now and keeps the list
    EXPECT_EQ(frame.GetDirtyRects(), (std::vector<Rect> {{20, 29, 0, 9}, {0, 0, 0, 0}}));
}

TEST_F(FrameFixture, RedrawFlashStartsOnTheCycleAfterItsSettingsChange)
{
    frame.Paint();
    // The mode is set on the class, not on this frame, so it would carry over into later tests;
    // the last line of the test turns it off again.
    UI::RedrawFlash::SetMode(UI::RedrawFlash::kAlways);
    frame.Invalidate({0, 1, 0, 1}, true);
    frame.Paint(); // settings changed: no flash, the whole frame repainted
    const UI::Native::FrontBuffer* front = Platform().GetFrontBuffer(native);
    ASSERT_NE(front, nullptr);
    // Two by two pixels were invalidated, yet the settings change widens the paint to the whole 40
    // x 30 frame.
    EXPECT_EQ(front->presented.back(), (Rect {0, 39, 0, 29}));
    EXPECT_EQ(front->At(0, 0), 0xFF000000u);
    frame.Invalidate({0, 1, 0, 1}, true);
    frame.Paint();
    const uint32_t flashed = front->At(0, 0);
    // The mask leaves out the red byte: alpha must be full and green and blue zero, while red is
    // checked on its own as at least 50. The flash thus shows as a red tint over the black
    // background.
    EXPECT_EQ(flashed & 0xFF00FFFFu, 0xFF000000u);
    EXPECT_GE((flashed >> 16) & 0xFF, 50u);
    // 2,2 lies just outside the invalidated 0..1 square, so the flash must not spread beyond the
    // repainted area.
    EXPECT_EQ(front->At(2, 2), 0xFF000000u);
    UI::RedrawFlash::SetMode(UI::RedrawFlash::kOff);
}

TEST_F(FrameFixture, TheHostWindowHearsOfUpdatesAndDropFormats)
{
    // Declared before the host, so it is destroyed after it.
    HeadlessWindows windows;
    auto host = Platform().CreateHostWindow(&canvas, "Host", nullptr, nullptr);
    host->OpenAt(0, 0, "Host", {0, 9, 0, 9}, false, false, {}, false);
    UI::Frame& hosted = *host->GetFrame();
    // Peeking with true takes messages off the queue, so a call counts the updates posted since
    // the previous call and leaves the queue empty.
    const auto pendingUpdates = [&] {
        int count = 0;
        Platform::Window::Message message;
        while (windows->Peek(message, true))
            count += message.message == UI::Messages::CanvasUpdate() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(pendingUpdates(), 1); // attaching the window asks for the first paint
    // The count above took the update message away without running it, so it is delivered by hand
    // to let the frame do that first paint.
    windows->Dispatch({host->GetNativeWindow(), UI::Messages::CanvasUpdate(), 0, 0});
    hosted.Invalidate({0, 0, 0, 0}, false);
    EXPECT_EQ(pendingUpdates(), 0);
    // The second argument decides whether the host is asked for a paint: false just records the
    // rectangle, true also posts an update message.
    hosted.Invalidate({0, 0, 0, 0}, true);
    EXPECT_EQ(pendingUpdates(), 1);
    {
        // The inner scope destroys the window at its end. The host's accepted formats must follow
        // both changes, gaining "Sample" when the window accepts it and losing it when the window
        // is gone.
        Probe a(&hosted, nullptr, "A", log, {0, 0, 0, 0});
        a.SetAcceptedDragTypes({"Sample"});
        EXPECT_EQ(host->GetAcceptedDropFormats(), (std::set<String> {"Sample"}));
    }
    EXPECT_TRUE(host->GetAcceptedDropFormats().empty());
}

TEST_F(FrameFixture, TranslationsUseTheAskedLanguageAndLeaveTheCanvasAlone)
{
    // The language number is the position in this list, so 2 picks "Offnen". The lookup must not
    // change the canvas's current language, which stays 0.
    canvas.GetTranslator().AddTranslations("Open", {"Open", "Hiraku", "Offnen"});
    EXPECT_EQ(frame.Translate("Open", 2), "Offnen");
    EXPECT_EQ(canvas.GetTranslator().GetLanguage(), 0u);
    EXPECT_EQ(frame.Translate("Open", 0), "Open");
}

TEST_F(FrameFixture, FrameRectAndRootFollowTheRules)
{
    auto root = Make("Root", {3, 3, 3, 3});
    auto other = Make("Other", {0, 0, 0, 0});
    // Becoming the root stretches the window from its single pixel to the whole frame. While a
    // root is set, a second one is ignored; passing null clears it.
    frame.SetRootWindow(root.get());
    EXPECT_EQ(root->GetBounds(), (Rect {0, 39, 0, 29}));
    frame.SetRootWindow(other.get());
    EXPECT_EQ(frame.GetRootWindow(), root.get());
    // With inclusive edges a right of -1 and a left of 0 mean width 0. The frame keeps at least
    // one pixel each way, and the root is resized along with it to {0, 0, 0, 0}.
    frame.SetFrameRect({0, -1, 0, -1});
    EXPECT_EQ(frame.GetWidth(), 1);
    EXPECT_EQ(root->GetBounds(), (Rect {0, 0, 0, 0}));
    frame.SetRootWindow(nullptr);
    EXPECT_EQ(frame.GetRootWindow(), nullptr);
}

TEST_F(FrameFixture, ClicksGoToTheDeepestUsableWindowThenDownTheStack)
{
    auto panel = Make("Panel", {0, 29, 0, 19});
    auto button = Make("Button", {5, 14, 5, 14}, panel.get());
    panel->handles = true;
    button->handles = true;
    // A disabled window is passed over when the target is looked up, so the panel gets the click
    // directly, in its own coordinates, and the button logs nothing.
    button->SetEnabled(false);
    EXPECT_TRUE(Mouse(UI::MouseEventKind::LeftDown, {7, 8}));
    EXPECT_EQ(log, (Log {"Panel down 7,8"}));

    log.clear();
    button->SetEnabled(true);
    button->handles = false;
    EXPECT_TRUE(Mouse(UI::MouseEventKind::LeftDown, {7, 8})); // not handled by the button: its parent's turn
    EXPECT_EQ(log, (Log {"Button down 2,3", "Panel down 7,8"}));

    log.clear();
    // The window reaches to 99, far past the frame's last column 39, so it would contain the point
    // 50,5; the frame's own bounds decide first.
    auto wide = Make("Wide", {0, 99, 0, 99});
    EXPECT_FALSE(Mouse(UI::MouseEventKind::LeftDown, {50, 5})); // outside the frame's 40 pixels
    EXPECT_TRUE(log.empty());

    // Moves without a button reach only hover-tracking windows; with one, the window below too.
    wide.reset();
    // Neither probe tracks hover, so a plain move finds no taker.
    EXPECT_FALSE(Mouse(UI::MouseEventKind::Move, {7, 8}));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(Mouse(UI::MouseEventKind::Move, {7, 8}, 1));
    EXPECT_EQ(log, (Log {"Button move", "Panel move"}));
}

TEST_F(FrameFixture, TakingTheCaptureReleasesTheOldHolderFirst)
{
    auto a = Make("A", {0, 9, 0, 9});
    auto b = Make("B", {20, 29, 0, 9});
    frame.SetCaptureWindow(a.get());
    EXPECT_EQ(Platform().GetCapture(), native);
    // 25,5 lies over B, but A holds the capture and gets the move.
    Mouse(UI::MouseEventKind::Move, {25, 5});
    EXPECT_EQ(log, (Log {"A move"})); // the capture gets every event
    log.clear();
    // The old holder is sent a button release at 0,0 so that it can end a press it still believes
    // in. The new holder is told nothing.
    frame.SetCaptureWindow(b.get());
    EXPECT_EQ(log, (Log {"A up 0,0"}));
    EXPECT_EQ(frame.GetCaptureWindow(), b.get());
    b.reset(); // a gone holder does not keep the pointer grabbed
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(Platform().GetCapture(), 0u);
}

TEST_F(FrameFixture, HoverFollowsTheMouseAndEndsWhenItLeaves)
{
    auto a = Make("A", {0, 9, 0, 9});
    // Overlaps A in columns 5..9, so that one mouse position can hover both windows.
    auto b = Make("B", {5, 14, 0, 9});
    a->SetTracksHover(true);
    b->SetTracksHover(true);
    frame.OnMouseEnteredNative();
    Mouse(UI::MouseEventKind::Move, {7, 5});
    // At 7,5 both windows count as hovered, not just the topmost one.
    EXPECT_EQ(frame.GetHoverWindows().size(), 2u);
    log.clear();
    // 12,5 is over B alone; A's leave must come before anything else that this move causes.
    Mouse(UI::MouseEventKind::Move, {12, 5});
    EXPECT_EQ(log.front(), "A leave");
    // Once the pointer is out of the native window no further move arrives to end the hover, so
    // this call has to send the remaining leave events.
    frame.OnMouseLeftNative();
    EXPECT_EQ(log.back(), "B leave");
    EXPECT_TRUE(frame.GetHoverWindows().empty());
}

TEST_F(FrameFixture, KeysGoToTheRootThenTabThenUpTheFocusChain)
{
    auto root = Make("Root", {0, 39, 0, 29});
    frame.SetRootWindow(root.get());
    auto group = Make("Group", {0, 19, 0, 19}, root.get());
    auto field = Make("Field", {0, 9, 0, 9}, group.get());
    frame.SetFocusWindow(field.get());
    group->handles = true;
    // The root sees the key first although the focus is elsewhere. It declines, so the key goes to
    // the focused field and then to that field's parent, which handles it and ends the walk.
    EXPECT_TRUE(Key(65));
    EXPECT_EQ(log, (Log {"Root key 65", "Field key 65", "Group key 65"}));
    log.clear();
    root->handles = true;
    // A root that handles the key stops it there: the field never sees 66.
    EXPECT_TRUE(Key(66));
    EXPECT_EQ(log, (Log {"Root key 66"}));

    // Unhandled here, the key goes to the canvas's key-forward frame.
    root->handles = false;
    group->handles = false;
    UI::Native::NativeWindow otherNative = Platform().CreateNativeWindow(0, false);
    UI::Frame other(&canvas, otherNative, nullptr, {}, {0, 9, 0, 9});
    Probe otherRoot(&other, nullptr, "OtherRoot", log, {0, 9, 0, 9});
    otherRoot.handles = true;
    other.SetRootWindow(&otherRoot);
    canvas.SetKeyForwardFrame(&other);
    log.clear();
    EXPECT_TRUE(Key(67));
    EXPECT_EQ(log.back(), "OtherRoot key 67");
    // Unlinked while the other frame still exists, since the canvas holds a plain pointer to it.
    canvas.SetKeyForwardFrame(nullptr);
    Platform().DestroyNativeWindow(otherNative);
}

TEST_F(FrameFixture, TabSkipsHiddenWindowsAndFirstShowsTheIndicator)
{
    auto a = Make("A", {0, 4, 0, 4});
    auto b = Make("B", {5, 9, 0, 4});
    auto c = Make("C", {10, 14, 0, 4});
    // Tab follows this explicit list, and hidden entries stay in it; they are stepped over at the
    // time of the key press.
    frame.SetTabOrder({a.get(), b.get(), c.get()});
    b->Hide();
    frame.SetFocusWindow(a.get());
    // Fixes the clock so that the indicator's lifetime can be measured. It is shown at 10000 and
    // has to be gone by the tick at 13000.
    Platform().SetTickCount(10000);
    EXPECT_TRUE(Key(9)); // indicator hidden: only shows it
    EXPECT_EQ(frame.GetFocusWindow(), a.get());
    EXPECT_TRUE(frame.IsFocusIndicatorVisible());
    EXPECT_TRUE(Key(9));
    EXPECT_EQ(frame.GetFocusWindow(), c.get());
    // From C the previous entry is B, which is hidden, so the focus goes on to A.
    EXPECT_TRUE(Key(9, 16)); // Shift: backward, over the hidden one
    EXPECT_EQ(frame.GetFocusWindow(), a.get());
    EXPECT_TRUE(frame.GetFocusIndicator()->IsVisible());
    Platform().SetTickCount(13000);
    frame.Tick();
    EXPECT_FALSE(frame.IsFocusIndicatorVisible());
    EXPECT_FALSE(frame.GetFocusIndicator()->IsVisible());
    for (const std::string& entry : log)
        EXPECT_EQ(entry.find("key"), std::string::npos) << entry; // Tab reaches no window
}

TEST_F(FrameFixture, FocusWaitsForTheNativeWindow)
{
    auto a = Make("A", {0, 4, 0, 4});
    // Takes the platform focus away from the frame's native window. The request that follows is
    // remembered but not applied, so the focus window still reads as null.
    Platform().SetFocus(0);
    frame.SetFocusWindow(a.get());
    EXPECT_EQ(frame.GetFocusWindow(), nullptr);
    Platform().SetFocus(native);
    frame.OnNativeFocusGained();
    EXPECT_EQ(frame.GetFocusWindow(), a.get());
    // Losing the native focus clears the focus window but keeps it as the one to restore, so that
    // the focus can return to the same place.
    frame.OnNativeFocusLost();
    EXPECT_EQ(frame.GetFocusWindow(), nullptr);
    EXPECT_EQ(frame.GetFocusRestoreWindow(), a.get());
}

TEST_F(FrameFixture, DragsMoveBetweenTargetsAndFormatsAreJoined)
{
    auto a = Make("A", {0, 9, 0, 9});
    auto b = Make("B", {20, 29, 0, 9});
    a->SetAcceptedDragTypes({"Sample"});
    b->SetAcceptedDragTypes({"Preset", "Sample"});
    EXPECT_EQ(frame.GetDropFormatUnion(), (std::set<String> {"Preset", "Sample"}));
    auto* data = new UI::Native::DataObject;
    UI::Native::DataObjectDragInfo drag(data, 1, {"Sample"});
    UI::Native::DataObjectDragInfo other(data, 1, {"Text"});
    // The test gives up its own reference before the drags are dispatched, so from here on the two
    // drag infos have to keep the object alive.
    data->Release();
    unsigned effect = 0;
    // Both probes leave handles false and answer with effect 0, yet the call succeeds: true means
    // that a window accepting the format was found.
    EXPECT_TRUE(frame.DispatchDragEnter({5, 5}, drag, effect));
    log.clear();
    // A move onto another target is complete in one call: the old target hears its leave before
    // the new one hears enter and then over.
    EXPECT_TRUE(frame.DispatchDragOver({25, 5}, drag, effect));
    EXPECT_EQ(log, (Log {"A drag leave", "B drag enter", "B drag over"}));
    // No window lies at 35,25, so the call fails and the current target is dropped.
    EXPECT_FALSE(frame.DispatchDragOver({35, 25}, drag, effect));
    EXPECT_EQ(frame.GetDropTarget(), nullptr);
    // The point is over A, but "Text" is not among its accepted types, so it does not count as a
    // target.
    EXPECT_FALSE(frame.DispatchDragEnter({5, 5}, other, effect));
}

TEST_F(FrameFixture, TimersTakeTheLowestFreeIdAndPassesStayOnTrack)
{
    auto w = Make("W", {0, 0, 0, 0});
    Platform().SetTickCount(0);
    EXPECT_EQ(frame.StartTimer(w.get(), 10, true), 1u);
    EXPECT_EQ(frame.StartTimer(w.get(), 10, true), 2u);
    EXPECT_EQ(frame.StartTimer(w.get(), 10, true), 3u);
    frame.StopTimer(2);
    // Ids 1 and 3 are taken and 2 has just been freed, so 2 is handed out again rather than 4.
    EXPECT_EQ(frame.StartTimer(w.get(), 10, true), 2u);
    Platform().SetTickCount(10);
    frame.Tick();
    EXPECT_EQ(log, (Log {"W timer 1", "W timer 2", "W timer 3"}));

    // A callback that stops an earlier timer and starts one: no timer is skipped or repeated,
    // and the new one waits for the next pass even at interval 0.
    log.clear();
    // Stopping timer 1 frees its id, so the timer started next, a one-shot at interval 0, becomes
    // timer 1 itself. It is due at once, so a pass that picked up new timers would log "W timer 1"
    // twice.
    w->hook = [&](const std::string& event) {
        if (event == "timer 2") {
            frame.StopTimer(1);
            frame.StartTimer(w.get(), 0, false);
        }
    };
    Platform().SetTickCount(20);
    frame.Tick();
    EXPECT_EQ(log, (Log {"W timer 1", "W timer 2", "W timer 3"}));
    log.clear();
    w->hook = nullptr;
    frame.Tick(); // the one-shot fires and is gone; the others wait for 30
    EXPECT_EQ(log, (Log {"W timer 1"}));
    EXPECT_FALSE(frame.HasTimer(1));

    // A repeating timer that stops itself fires once and is not re-stamped.
    log.clear();
    w->hook = [&](const std::string& event) {
        if (event == "timer 3")
            frame.StopTimer(3);
    };
    // At 30 timers 2 and 3 are both due and 3 stops itself while firing; at 40 timer 2 is the one
    // left.
    Platform().SetTickCount(30);
    frame.Tick();
    Platform().SetTickCount(40);
    frame.Tick();
    EXPECT_EQ(log, (Log {"W timer 2", "W timer 3", "W timer 2"}));
}

TEST_F(FrameFixture, RepeatingTimersCountFromTheTickThatFiredThem)
{
    auto w = Make("W", {0, 0, 0, 0});
    struct Case {
        uint32_t tick;
        Log fired;
    };
    // Interval 0 fires every tick; interval 10 started at 0xFFFFFFF8 (the clock wraps) fires at
    // 2 (10 after), then not at 11 but at 12 (10 after the tick that fired it).
    Platform().SetTickCount(0xFFFFFFF8u);
    frame.StartTimer(w.get(), 0, true);
    frame.StartTimer(w.get(), 10, true);
    const Case cases[] = {
        {0xFFFFFFF9u, {"W timer 1"}},     {1, {"W timer 1"}}, {2, {"W timer 1", "W timer 2"}}, {11, {"W timer 1"}},
        {12, {"W timer 1", "W timer 2"}},
    };
    // Elapsed time is the unsigned difference of two ticks, which survives the wrap: 1 -
    // 0xFFFFFFF8 is 9, one short of the interval, and 2 - 0xFFFFFFF8 is 10, so the timer fires.
    // Counting then restarts at 2, which makes 11 too early by one and 12 right.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        log.clear();
        Platform().SetTickCount(c.tick);
        frame.Tick();
        EXPECT_EQ(log, c.fired);
    }
}

TEST_F(FrameFixture, HandlersThatDestroyWindowsLeaveNoWalkOnThem)
{
    // A click whose handler deletes its own parent: unhandled, it goes on to the living panel.
    auto panel = Make("Panel", {0, 29, 0, 29});
    auto* parent = new Probe(&frame, panel.get(), "Parent", log, {0, 19, 0, 19});
    auto* child = new Probe(&frame, parent, "Child", log, {0, 9, 0, 9});
    // Deleting the parent also deletes the child whose handler is running. Both are raw pointers
    // for that reason: an owner in the test would delete them a second time.
    child->hook = [&](const std::string& event) {
        if (event.rfind("down", 0) == 0)
            delete parent;
    };
    EXPECT_FALSE(Mouse(UI::MouseEventKind::LeftDown, {5, 5}));
    EXPECT_EQ(log, (Log {"Child down 5,5", "Panel down 5,5"}));
    EXPECT_TRUE(panel->GetChildren().empty());

    // A timer whose callback destroys a window with timers before it: the rest still fire once.
    log.clear();
    auto* early = new Probe(&frame, nullptr, "Early", log, {0, 0, 0, 0});
    auto late = Make("Late", {0, 0, 0, 0});
    Platform().SetTickCount(0);
    // Early gets id 1 and Late ids 2 and 3. Deleting Early during timer 2 removes an entry ahead
    // of the running one, and timer 3 must still get its turn.
    frame.StartTimer(early, 0, true);
    frame.StartTimer(late.get(), 0, true);
    frame.StartTimer(late.get(), 0, true);
    late->hook = [&](const std::string& event) {
        if (event == "timer 2")
            delete early;
    };
    frame.Tick();
    EXPECT_EQ(log, (Log {"Early timer 1", "Late timer 2", "Late timer 3"}));

    // Drawing that deletes a later top-level window skips it.
    log.clear();
    late->hook = nullptr;
    auto first = Make("First", {0, 9, 0, 9});
    // Created after First and so drawn after it, which puts its deletion before its own turn in
    // the same paint.
    auto* second = new Probe(&frame, nullptr, "Second", log, {0, 9, 0, 9});
    first->hook = [&](const std::string& event) {
        if (event == "draw")
            delete second;
    };
    frame.Invalidate({0, 9, 0, 9}, true);
    frame.Paint();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Second draw"), 0);
    // Second is gone now, and the paints below draw First again, so the hook would delete it
    // twice.
    first->hook = nullptr;

    // A child's drawing that deletes a later sibling, then one that deletes its own parent (the
    // child kept, set free): the sibling is skipped and the one after it still drawn; with the
    // parent gone nothing more of it is drawn, and nothing reads the freed windows.
    for (const bool deleteParent : {false, true}) {
        SCOPED_TRACE(deleteParent ? "parent" : "sibling");
        log.clear();
        auto* host = new Probe(&frame, first.get(), "Host", log, {0, 9, 0, 9});
        auto drawer = std::make_unique<Probe>(&frame, host, "Drawer", log, Rect {0, 4, 0, 4});
        // The drawer is owned by the test and its Draw is still running when the hook deletes the
        // host, so it must not go down with its parent.
        drawer->SetDeleteWithParent(false);
        auto* doomed = new Probe(&frame, host, "Doomed", log, {5, 9, 0, 4});
        new Probe(&frame, host, "After", log, {0, 9, 5, 9});
        // The host and doomed pointers are captured by value; which of them is deleted depends on
        // the current round of the loop.
        drawer->hook = [&, host, doomed](const std::string& event) {
            if (event != "draw")
                return;
            if (deleteParent)
                delete host;
            else
                delete doomed;
        };
        frame.Invalidate({0, 9, 0, 9}, true);
        frame.Paint();
        Log seen;
        // First, Panel and Late overlap the dirty area and draw as well; their entries are left
        // out so that just the host and its children are compared.
        for (const std::string& entry : log)
            if (entry.rfind("First", 0) != 0 && entry.rfind("Panel", 0) != 0 && entry.rfind("Late", 0) != 0)
                seen.push_back(entry);
        const Log sibling {"Host draw", "Drawer draw", "After draw"};
        const Log parent {"Host draw", "Drawer draw"};
        EXPECT_EQ(seen, deleteParent ? parent : sibling);
        // The hook refers to windows that are gone by now or about to go, so it is dropped first.
        // The host is deleted here in the sibling round, taking After with it; in the parent round
        // the hook has already done that.
        drawer->hook = nullptr;
        if (!deleteParent)
            delete host;
    }
}

} // namespace

namespace {

// Sees each routed event whole, then lets it go on.
struct PreviewFrame : UI::Frame {
    using Frame::Frame;
    // Runs before a window gets the event. Answering false leaves the event unclaimed; the copy
    // keeps its position, drag start and modifiers for checking after the run.
    bool PreviewMouseEvent(const UI::MouseEvent& event) override
    {
        seen.push_back(event);
        return false;
    }
    std::vector<UI::MouseEvent> seen;
};

} // namespace

// A drag's events carry where its button went down, in frame coordinates like their position,
// up to and including the release; between drags the drag start is the position itself.
TEST_F(FrameFixture, EventsOfADragCarryWhereItsButtonWentDown)
{
    auto& platform = UI::Native::PlatformSupportFactory::Instance();
    const UI::Native::NativeWindow own = platform.CreateNativeWindow(0, false);
    UI::MemoryDrawContext ownSurface {"Preview Frame Surface"};
    PreviewFrame preview {&canvas, 0, nullptr, {}, {0, 39, 0, 29}};
    preview.SetNativeWindow(own, &ownSurface);
    // The offset is subtracted from native positions: the press at 12,11 becomes 10,10 in the
    // frame. A drag start kept in native coordinates would therefore fail the test.
    preview.SetDeviceOffset({2, 1});
    using Kind = UI::MouseEventKind;
    const UI::MouseModifiers left = UI::MouseModifier::Left;
    // The steps form one sequence, because the drag start is carried from event to event. The left
    // release has no button held but still reports 10,10; the move after it falls back to its own
    // position, 31 - 2 = 29 and 26 - 1 = 25. The right button then starts a new drag at 2,2.
    const struct {
        Kind kind;
        Point native;
        UI::MouseModifiers held;
        Point dragStart;
    } steps[] = {
        {Kind::Move, {5, 5}, {}, {3, 4}},
        {Kind::LeftDown, {12, 11}, left, {10, 10}},
        {Kind::Move, {20, 15}, left, {10, 10}},
        {Kind::Move, {30, 25}, left, {10, 10}},
        {Kind::LeftUp, {30, 25}, {}, {10, 10}},
        {Kind::Move, {31, 26}, {}, {29, 25}},
        {Kind::RightDown, {4, 3}, UI::MouseModifier::Right, {2, 2}},
        {Kind::Move, {8, 9}, UI::MouseModifier::Right, {2, 2}},
    };
    for (const auto& s : steps)
        preview.DispatchMouseEvent(UI::MouseEvent(s.kind, s.native, s.held));
    // Stops the test on a mismatch, since the loop below indexes both lists by the same number.
    ASSERT_EQ(preview.seen.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(preview.seen[i].position, (Point {steps[i].native.x - 2, steps[i].native.y - 1}));
        EXPECT_EQ(preview.seen[i].dragStart, steps[i].dragStart);
        EXPECT_TRUE(preview.seen[i].modifiers == steps[i].held);
    }
    // Detaches the frame before its native window is destroyed, so that it does not keep a handle
    // to a window that is gone.
    preview.SetNativeWindow(0, nullptr);
    platform.DestroyNativeWindow(own);
}
