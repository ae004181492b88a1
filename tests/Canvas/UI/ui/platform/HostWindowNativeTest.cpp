/*
 * Drives host windows through a headless window system and checks what comes out at each end:
 * window state, saved settings, and the events that reach the frame and the key hooks. The fixture
 * makes a host around a recording frame; a test opens it, sends it messages or scripts device
 * input, then compares the records. Messages that are sent take effect before the call returns,
 * while requested closes and updates are posted and must be pumped or drained. The hosts borrow
 * the fixture's canvas and windows, so they are locals of each test and go first.
 */
#include "ui/platform/HostWindowNative.h"

#include "Canvas/UI/support/AutomationRecorder.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/PrintRect.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "support/TestHive.h"
#include "ui/core/Accessible.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/RegisteredMessages.h"
#include "ui/core/UICodeToken.h"
#include "ui/core/Window.h"
#include "ui/platform/Application.h"
#include "ui/platform/KeyboardMessageHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Platform::Window::Handle;
using Platform::Window::kFirstRegisteredMessage;
using Platform::Window::kKeyExtendedBit;
using Platform::Window::kKeyPreviousStateBit;
using Platform::Window::MakePointLParam;
using Platform::Window::MakeWParam;
using Platform::Window::Message;
using Platform::Window::MinMaxInfo;
namespace W = Platform::Window; // the message vocabulary
using UI::Native::HostWindow;
using UI::Native::HostWindowStyle;
using Point = UI::Point;
using Rect = UI::Rect;

namespace {

// Sees every mouse event the host window hands its frame.
struct RecordingFrame : UI::Frame {
    using Frame::Frame;
    // Flattens the event into plain numbers so that a whole sequence can be compared with one ==.
    // The codes in the expected lists are the enum values of the event's kind.
    bool PreviewMouseEvent(const UI::MouseEvent& event) override
    {
        events.push_back({static_cast<int>(event.kind), event.position.x, event.position.y, event.modifiers.Bits(),
                          event.wheelDelta});
        return true;
    }
    struct Event {
        int type, x, y;
        unsigned modifiers;
        int extra;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
};

// Records the keys it is offered, and its answer is set through its fields. By default it handles
// nothing, so a test sees keys pass by without changing where they go.
struct RecordingHook : UI::KeyboardMessageHandler {
    bool HandleKey(int phase, int type, int key, int, unsigned modifiers, bool repeat, bool& passToHost) override
    {
        keys.push_back({phase, type, key, modifiers, repeat});
        passToHost = pass;
        // Runs after the key is recorded and passToHost is set, because the callback may delete
        // the host window. What follows reads only the hook's own fields, so the hook must outlive
        // the host.
        if (onKey)
            onKey();
        // A negative handleOnly means no filter. With handles set and handleOnly at VK_TAB, Tab is
        // answered with true and other keys with false.
        return handles && (handleOnly < 0 || key == handleOnly);
    }
    struct Key {
        int phase, type, key;
        unsigned modifiers;
        bool repeat;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    bool handles = false;
    int handleOnly = -1;
    bool pass = false;
    std::function<void()> onKey;
};

// The private settings hive is a base class, so it is in place before the settings member is built
// and goes after it is destroyed.
class HostWindows : public ::testing::Test, TestHive::Private {
protected:
    HostWindows() : canvas("Vesk2") {}

    // The pointer given back through recording is borrowed: the frame belongs to the returned host
    // and is valid only as long as that host keeps it. Without a store, the host has to find its
    // settings elsewhere.
    std::unique_ptr<HostWindow> Make(const String& name, std::shared_ptr<Util::ConfigFile> store = nullptr,
                                     RecordingFrame** recording = nullptr)
    {
        auto frame = std::make_unique<RecordingFrame>(&canvas);
        if (recording != nullptr)
            *recording = frame.get();
        return UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, name, std::move(frame),
                                                                               std::move(store));
    }
    int64_t Send(const HostWindow& host, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0)
    {
        return windows->Send(host.GetNativeWindow(), message, wParam, lParam);
    }
    // Empties the whole queue: messages of other kinds are thrown away uncounted, and nothing
    // taken is dispatched. To the host, a request counted here therefore still looks unanswered.
    int Pending(uint32_t message)
    {
        int count = 0;
        Message taken;
        while (windows->Peek(taken, true))
            if (taken.message == message)
                ++count;
        return count;
    }

    // Declared ahead of canvas, since members are destroyed in reverse order and the window system
    // has to outlast it.
    HeadlessWindows windows;
    // A store of each test's own, as tests may share one process.
    std::shared_ptr<Util::ConfigFile> settings = std::make_shared<Util::ConfigFile>(
        String("SOFTWARE\\Tolvane\\HostTest\\") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    UI::Canvas canvas;
};

// The marker stands for a value that was not written, which an empty default could not tell from
// an empty string.
String Stored(const Util::ConfigFile& settings, const char* value)
{
    return settings.GetString(HostWindow::GeometryKey("Editor", value), "<none>");
}

} // namespace

TEST_F(HostWindows, GeometryIsSavedWhenTheWindowGoesAndRestoredOnlyWhenItsSizesAgree)
{
    auto host = Make("Editor", settings);
    // The rectangle is left, right, top, bottom with inclusive edges, so 300 to 399 is the width
    // of 100 checked below.
    host->Open(0, 0, "Editor", {300, 399, 300, 349}, false, true, {}, false, false);
    ASSERT_NE(host->GetNativeWindow(), 0u);
    EXPECT_EQ(host->GetFrame()->GetNativeWindow(), host->GetNativeWindow());
    EXPECT_EQ(host->GetFrame()->GetWidth(), 100);
    EXPECT_TRUE(windows->IsWindowVisible(host->GetNativeWindow()));
    // Moved by the user: the window layer reports it.
    windows->SetClientRect(host->GetNativeWindow(), {10, 109, 10, 59});
    EXPECT_EQ(host->GetWindowRect(), (Rect {10, 109, 10, 59}));
    // The native window goes before Send returns, but the host object stays, which is why it can
    // still be asked for its handles afterwards.
    Send(*host, W::WM_CLOSE);
    EXPECT_EQ(host->GetNativeWindow(), 0u);
    EXPECT_EQ(host->GetFrame()->GetNativeWindow(), 0u);
    EXPECT_EQ(Stored(*settings, "Geometry"), "[(10,10)-(109,59) 100x50]");
    // The default of 7 is neither 0 nor 1, so reading 0 shows that the value was really written.
    EXPECT_EQ(settings->GetUInt(HostWindow::GeometryKey("Editor", "Maximized"), 7), 0u);
    EXPECT_EQ(settings->GetUInt(HostWindow::GeometryKey("Editor", "FullScreen"), 7), 0u);

    struct Case {
        const char* saved;
        bool keepRequestedSize;
        Rect expected;
    };
    // 200 wide and 30 high, unlike the saved 100 by 50, so each result shows where its place and
    // its size came from. In the last case the saved corner (10,10) with the requested size gives
    // 10 to 209 and 10 to 39.
    const Rect requested {300, 499, 300, 329};
    const Case cases[] = {
        {"[(10,10)-(109,59) 100x50]", false, {10, 109, 10, 59}},
        {"[(10,10)-(109,59) 99x50]", false, requested}, // width disagrees: ignored
        {"[(10,10", false, requested},
        {"[(10,10)-(109,59) 100x50]", true, {10, 209, 10, 39}}, // saved place, requested size
    };
    for (const Case& c : cases) {
        // Written afresh for each case and before Open, which is where the saved geometry is read.
        settings->SetString(HostWindow::GeometryKey("Editor", "Geometry"), c.saved);
        auto again = Make("Editor", settings);
        again->Open(0, 0, "Editor", requested, false, false, {}, c.keepRequestedSize, false);
        EXPECT_EQ(again->GetWindowRect(), c.expected) << c.saved;
        // The host's own record and the window system's are both checked, as either could be right
        // alone.
        EXPECT_EQ(windows->GetClientRect(again->GetNativeWindow()).left, c.expected.left) << c.saved;
    }
}

TEST_F(HostWindows, OpenAtWritesOnlyTheFullScreenStateAndOpenNeedsASettingsStore)
{
    {
        auto host = Make("Editor", settings);
        host->OpenAt(0, 0, "Editor", {-50, 249, 10, 209}, false, false, {}, true);
        // The width of 300 is kept and the window moves right by 50, so -50 to 249 becomes 0 to
        // 299.
        EXPECT_EQ(host->GetWindowRect(), (Rect {0, 299, 10, 209})); // fitted into the work area
        host->Close();
    }
    EXPECT_EQ(Stored(*settings, "Geometry"), "<none>");
    EXPECT_EQ(Stored(*settings, "Maximized"), "<none>");
    EXPECT_EQ(settings->GetUInt(HostWindow::GeometryKey("Editor", "FullScreen"), 7), 0u);

    // No store is passed and this test has no Application to borrow one from, so Open creates no
    // window and the handle stays 0.
    auto without = Make("Loose");
    without->Open(0, 0, "Loose", {0, 99, 0, 99}, false, true, {}, false, false);
    EXPECT_EQ(without->GetNativeWindow(), 0u);
}

TEST_F(HostWindows, SettingsFallBackToTheApplicationsAndTheMainWindowEndsItsLoop)
{
    Application application(settings);
    auto host = Make("Main");
    // Made without a store, the host answers with the application's, the very same object. That is
    // also what lets Open succeed below.
    EXPECT_EQ(host->GetSettings(), settings);
    host->Open(0, 0, "Main", {0, 99, 0, 99}, false, true, {}, false, false);
    application.SetMainWindow(host->GetNativeWindow());
    auto other = Make("Other");
    other->Open(0, 0, "Other", {0, 99, 0, 99}, false, true, {}, false, false);
    other->Close(); // not the main window: the loop goes on
    // Only posts the close; the window stays until Run dispatches the message. Run then returns 0
    // because the window that went is the main one.
    host->RequestClose();
    host->RequestClose(); // posted once
    EXPECT_EQ(application.Run(), 0);
    EXPECT_EQ(host->GetNativeWindow(), 0u);
    Message left;
    // Looks without removing. Had the second RequestClose posted again, its message would still be
    // queued after the loop ended.
    EXPECT_FALSE(windows->Peek(left, false)) << "a second close was posted";
}

TEST_F(HostWindows, AVetoedCloseKeepsTheWindowAndClosingIsTold)
{
    auto host = Make("Picker", settings);
    host->Open(0, 0, "Picker", {0, 99, 0, 99}, false, true, {}, false, false);
    bool veto = true;
    int closing = 0, nativeClosing = 0;
    // The veto is given from inside the signal, while the host is still deciding. The handler
    // reads veto by reference, so changing the variable later lets the next close through.
    host->closeRequested.connect([&] {
        if (veto)
            host->VetoClose();
    });
    host->closing.connect([&](HostWindow*) { ++closing; });
    host->nativeWindowClosing.connect([&](HostWindow*) { ++nativeClosing; });
    EXPECT_EQ(Send(*host, W::WM_CLOSE), 0);
    EXPECT_NE(host->GetNativeWindow(), 0u);
    // A vetoed close must not tell listeners that the window is closing, since they could let go
    // of things it still uses.
    EXPECT_EQ(closing, 0);
    veto = false;
    Send(*host, W::WM_CLOSE);
    EXPECT_EQ(host->GetNativeWindow(), 0u);
    EXPECT_EQ(closing, 1);
    EXPECT_EQ(nativeClosing, 1);
}

TEST_F(HostWindows, UpdateRequestsCoalesceUntilAnsweredOrThreeSecondsOld)
{
    auto host = Make("Editor");
    host->OpenAt(0, 0, "Editor", {0, 9, 0, 9}, false, false, {}, false);
    Pending(UI::Messages::CanvasUpdate()); // the first paint's request
    // Pending took the first request off the queue without dispatching it, so the host still
    // counts it as open. Handing the message over by hand answers it; otherwise the first step
    // would post nothing.
    windows->Dispatch({host->GetNativeWindow(), UI::Messages::CanvasUpdate(), 0, 0});
    struct Step {
        uint32_t advance;
        bool answer; // the posted message is handled before the request
        int posted;
    };
    // Time since the first post runs 0, 10, 2990, 3000. The request at 2990 is still covered by
    // the one outstanding, while the one at 3000 finds it too old and posts again. The last step
    // comes only 10 later but posts too, because the message was answered first.
    const Step steps[] = {{0, false, 1}, {10, false, 0}, {2980, false, 0}, {10, false, 1}, {10, true, 1}};
    int step = 0;
    for (const Step& s : steps) {
        windows->Sleep(s.advance);
        if (s.answer)
            windows->Dispatch({host->GetNativeWindow(), UI::Messages::CanvasUpdate(), 0, 0});
        host->RequestUpdate();
        EXPECT_EQ(Pending(UI::Messages::CanvasUpdate()), s.posted) << "step " << step;
        ++step;
    }
}

TEST_F(HostWindows, KeysReachHooksAsTheFrameGetsThem)
{
    auto host = Make("Editor");
    host->OpenAt(0, 0, "Editor", {0, 99, 0, 99}, false, true, {}, false);
    RecordingHook first, second;
    host->SetKeyHooks(&first, &second);
    // Control is set as key state, not sent as a message, and appears as modifier 8 in the records
    // until it is released.
    windows->SetKeyState(W::VK_CONTROL, true, false);
    // The extended bit is the only thing that tells keypad Enter from the main one: with it the
    // hook gets 0x1000, without it 13. The next message has the previous-state bit instead, which
    // makes it a repeat.
    Send(*host, W::WM_KEYDOWN, W::VK_RETURN, kKeyExtendedBit); // keypad Enter
    Send(*host, W::WM_KEYDOWN, W::VK_RETURN, kKeyPreviousStateBit);
    Send(*host, W::WM_SYSKEYUP, W::VK_F5, 0);
    windows->SetKeyState(W::VK_CONTROL, false, false);
    Send(*host, W::WM_CHAR, 'a', 0);
    // Each of the four messages gives two entries, phase 0 and then phase 1. Types are 0 for a
    // press, 1 for a release and 2 for a character; a system key release counts as an ordinary
    // release.
    const std::vector<RecordingHook::Key> expected {
        {0, 0, 0x1000, 8, false}, {1, 0, 0x1000, 8, false}, {0, 0, 13, 8, true},   {1, 0, 13, 8, true},
        {0, 1, 0x74, 8, false},   {1, 1, 0x74, 8, false},   {0, 2, 'a', 0, false}, {1, 2, 'a', 0, false},
    };
    // The merge below runs over the first hook's records, so surplus entries in the second would
    // go unseen without this count.
    EXPECT_EQ(first.keys.size() + second.keys.size(), expected.size());
    std::vector<RecordingHook::Key> merged;
    // Takes one entry from each hook in turn to rebuild a single sequence.
    for (size_t i = 0; i < first.keys.size(); ++i) {
        merged.push_back(first.keys[i]);
        if (i < second.keys.size())
            merged.push_back(second.keys[i]);
    }
    EXPECT_EQ(merged, expected);
}

TEST_F(HostWindows, TheTabCharacterAfterAHandledTabPressIsSwallowedOnce)
{
    auto host = Make("Editor");
    host->OpenAt(0, 0, "Editor", {0, 99, 0, 99}, false, true, {}, false);
    RecordingHook hook;
    hook.handles = true;
    // Only Tab is handled, and a Tab character has the same number as the key, so the hook's
    // answer doesn't differ between the press and the character.
    hook.handleOnly = W::VK_TAB;
    host->SetKeyHooks(&hook, nullptr);
    Send(*host, W::WM_KEYDOWN, W::VK_TAB, 0);
    Send(*host, W::WM_CHAR, W::VK_TAB, 0); // swallowed
    Send(*host, W::WM_CHAR, W::VK_TAB, 0); // no handled press before it
    // Three messages but two records: the press, and the second character. The first character is
    // dropped before the hook sees it, and dropping it uses up the mark left by the handled press.
    ASSERT_EQ(hook.keys.size(), 2u);
    EXPECT_EQ(hook.keys[0].type, 0);
    EXPECT_EQ(hook.keys[1].type, 2);
}

TEST_F(HostWindows, UnhandledKeysClimbToTheParentOnceWithoutComingBack)
{
    int parentKeys = 0;
    HostWindow* child = nullptr;
    // Captures child by reference because the host doesn't exist yet: it needs this window as its
    // parent, and child is filled in before the host is opened.
    const Handle parent = windows->CreateWindow({}, [&](Handle, uint32_t message, uint64_t wParam, int64_t lParam) {
        if (message == W::WM_KEYDOWN) {
            ++parentKeys;
            // Sent straight back: the child must not forward it again.
            windows->Send(child->GetNativeWindow(), message, wParam, lParam);
        }
        return int64_t {0};
    });
    auto host = Make("Child");
    child = host.get();
    host->OpenAt(0, parent, "Child", {0, 9, 0, 9}, false, true, {}, false);
    // One level of forwarding lets an unhandled key reach the direct parent.
    host->SetKeyForwardLevels(1, false);
    RecordingHook hook;
    host->SetKeyHooks(&hook, nullptr);
    Send(*host, W::WM_KEYDOWN, 'X', 0);
    // The key goes from child to hook to parent and back to the child, where it must stop.
    // Forwarding it again would make the two windows call each other without end.
    EXPECT_EQ(parentKeys, 1);
    EXPECT_EQ(hook.keys.size(), 1u) << "the returning key reached the hook";
    // The child goes first, while the parent window it was opened in still exists.
    host->Close();
    windows->DestroyWindow(parent);
}

TEST_F(HostWindows, MouseMessagesBecomeFrameEventsWithClientPoints)
{
    RecordingFrame* frame = nullptr;
    auto host = Make("Editor", nullptr, &frame);
    // The origin is away from (0,0) so that a mix-up of client and screen points would show in the
    // results.
    host->OpenAt(0, 0, "Editor", {200, 499, 100, 299}, false, true, {}, false);
    Send(*host, W::WM_MOUSEMOVE, W::MK_SHIFT, MakePointLParam(5, 6));
    Send(*host, W::WM_LBUTTONDOWN, W::MK_LBUTTON | W::MK_CONTROL, MakePointLParam(10, 20));
    Send(*host, W::WM_RBUTTONDBLCLK, W::MK_RBUTTON, MakePointLParam(-3, 4));
    // Wheel messages carry a screen point, unlike the other mouse messages here: (210,130) less
    // the window's corner (200,100) gives the (10,30) expected below. The turn of -120 travels in
    // the high word and has to come back signed.
    Send(*host, W::WM_MOUSEWHEEL, MakeWParam(0, static_cast<uint32_t>(-120)), MakePointLParam(210, 130));
    // The fourth number is the modifier bits: 16 for Shift, 4 for the right button, and 9 for the
    // left button (1) with Control (8). The point (-3,4) shows that coordinates are read as
    // signed.
    const std::vector<RecordingFrame::Event> expected {
        {6, 5, 6, 16, 0}, {0, 10, 20, 9, 0}, {5, -3, 4, 4, 0}, {7, 10, 30, 0, -120}};
    EXPECT_EQ(frame->events, expected);
    // The mouse move also asked the window system to report when the pointer leaves.
    EXPECT_EQ(windows->GetLeaveTracked(), host->GetNativeWindow());
}

TEST_F(HostWindows, SizeLimitsReachTheWindowManagerAndTheTrackingSizes)
{
    auto host = Make("Editor", settings);
    // Set before Open, so the requested 100 is already widened to 410, that is 0 to 409, when the
    // window first appears.
    host->minClientWidth = 410;
    host->Open(0, 0, "Editor", {0, 99, 0, 99}, false, true, {}, false, false);
    EXPECT_EQ(host->GetWindowRect(), (Rect {0, 409, 0, 99})); // widened to the minimum
    MinMaxInfo info;
    // Four different values, so that each one left alone can be recognised. Only the minimum width
    // is limited, and only that entry changes.
    info.minTrackSize = {1, 2};
    info.maxTrackSize = {3, 4};
    Send(*host, W::WM_GETMINMAXINFO, 0, reinterpret_cast<int64_t>(&info));
    EXPECT_EQ(info.minTrackSize.x, 410);
    EXPECT_EQ(info.minTrackSize.y, 2);
    EXPECT_EQ(info.maxTrackSize.x, 3);
    EXPECT_EQ(info.maxTrackSize.y, 4);
    EXPECT_EQ(windows->GetSizeLimits(host->GetNativeWindow()).minWidth, 410);

    // This is a plain field, so ApplySizeLimits is what brings it to the open window: the height
    // goes from 100 to 50, and the frame follows.
    host->maxClientHeight = 50;
    host->ApplySizeLimits();
    EXPECT_EQ(host->GetWindowRect(), (Rect {0, 409, 0, 49}));
    EXPECT_EQ(host->GetFrame()->GetHeight(), 50);
}

// In each case the host is destroyed from inside its own message handling. The message must still
// return to the sender without touching the deleted object.
TEST_F(HostWindows, HandlersMayDeleteTheirHostWindow)
{
    struct Case {
        const char* what;
        std::function<void(HostWindow&, std::unique_ptr<HostWindow>&, RecordingHook&)> arrange;
        uint32_t message;
        uint64_t wParam;
    };
    // One below the registered range, so it can't be taken for one of the toolkit's registered
    // messages.
    const uint32_t custom = kFirstRegisteredMessage - 1;
    const Case cases[] = {
        {"close handler",
         [](HostWindow& host, std::unique_ptr<HostWindow>& owner, RecordingHook&) {
             host.closeRequested.connect([&owner] { owner.reset(); });
         },
         W::WM_CLOSE, 0},
        {"key hook",
         [](HostWindow& host, std::unique_ptr<HostWindow>& owner, RecordingHook& hook) {
             hook.onKey = [&owner] { owner.reset(); };
             // The same hook serves as both. A second reset of the owner would do no harm, as
             // resetting an empty unique_ptr does nothing.
             host.SetKeyHooks(&hook, &hook);
         },
         W::WM_KEYDOWN, 'A'},
        {"message handler",
         [message = custom](HostWindow& host, std::unique_ptr<HostWindow>& owner, RecordingHook&) {
             host.SetMessageHandlerFunction(
                 [&owner](uint64_t, int64_t) {
                     owner.reset();
                     return int64_t {5};
                 },
                 {message});
         },
         custom, 0},
    };
    for (const Case& c : cases) {
        // Declared ahead of the host so that it outlives it; the host holds only a plain pointer
        // to the hook.
        RecordingHook hook;
        std::unique_ptr<HostWindow> host = Make("Doomed");
        host->OpenAt(0, 0, "Doomed", {0, 9, 0, 9}, false, true, {}, false);
        // Kept aside because the host can't be asked for its handle once the handler has deleted
        // it.
        const Handle window = host->GetNativeWindow();
        // The host goes in twice: as the object to connect to, and as the owner that the handler
        // will reset.
        c.arrange(*host, host, hook);
        windows->Send(window, c.message, c.wParam, 0);
        EXPECT_EQ(host, nullptr) << c.what;
        EXPECT_FALSE(windows->IsWindow(window)) << c.what;
    }
}

TEST_F(HostWindows, EveryMessageRunsInsideTheTokensLockAndATimerMessageTicksOnce)
{
    // Counts entries and offers a lock the test can reach, so it can be probed while a message is
    // being handled.
    struct Token : UI::CanvasUICodeToken {
        Atomic::CriticalSection lock {"Host Test Lock"};
        Atomic::CriticalSection* GetLock() override { return &lock; }
        void OnEnterUICode() override { ++entered; }
        int entered = 0;
    };
    auto token = std::make_shared<Token>();
    canvas.SetUICodeToken(token);
    auto host = Make("Editor");
    host->OpenAt(0, 0, "Editor", {0, 9, 0, 9}, false, true, {}, false);
    bool heldElsewhere = true;
    host->SetMessageHandlerFunction(
        [&](uint64_t, int64_t) {
            // Another thread cannot take the lock while a message runs.
            std::thread other([&] {
                // If the attempt succeeds, the lock is given back at once; a failed expectation
                // would otherwise leave it held by a finished thread.
                heldElsewhere = !token->lock.TryEnter();
                if (!heldElsewhere)
                    token->lock.Leave();
            });
            // Joined inside the handler, so the attempt takes place while the message is still
            // running.
            other.join();
            return int64_t {0};
        },
        {0x0400});
    // Opening the window has already entered the token, so only the difference counts: one
    // message, one entry.
    const int before = token->entered;
    Send(*host, 0x0400);
    EXPECT_TRUE(heldElsewhere);
    EXPECT_EQ(token->entered, before + 1);

    // This is global to the process and tests may share one, so it is switched off again below.
    AutomationTesting::SetActive(true);
    int ticks = 0;
    host->SetTickCallback([](void* count) { ++*static_cast<int*>(count); }, &ticks);
    // The timer message alone isn't enough: until StartTimer has been called, it is ignored and
    // the callback stays silent.
    Send(*host, W::WM_TIMER, 1);
    EXPECT_EQ(ticks, 0) << "no timer runs yet";
    host->StartTimer(100);
    const int canvasTicks = AutomationTesting::GetTickCount();
    // The same message now returns 1 and raises both counters by exactly one, the host's callback
    // and the automation count.
    EXPECT_EQ(Send(*host, W::WM_TIMER, 1), 1);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(AutomationTesting::GetTickCount(), canvasTicks + 1);
    AutomationTesting::SetActive(false);
    host->Close();
    EXPECT_FALSE(host->HasTimer());
}

TEST_F(HostWindows, AScriptedDoubleClickAndKeypadEnterReachTheFrameAsTheUserMeantThem)
{
    RecordingFrame* frame = nullptr;
    auto host = Make("Editor", nullptr, &frame);
    host->OpenAt(0, 0, "Editor", {200, 499, 100, 299}, false, true, {}, false);
    // Scripted keys go to the window with the focus, unlike Send, which names its target.
    windows->SetFocus(host->GetNativeWindow());
    RecordingHook hook;
    host->SetKeyHooks(&hook, nullptr);
    using W::DeviceEvent;
    // The script uses screen points: (210,120) is (10,20) in a client area that starts at
    // (200,100). The second press follows 200 after the first at the same spot, close enough to
    // count as a double click.
    windows->Script({DeviceEvent::MoveTo({210, 120}), DeviceEvent::Press(1), DeviceEvent::Release(1),
                     DeviceEvent::Sleep(200), DeviceEvent::Press(1), DeviceEvent::Release(1),
                     DeviceEvent::KeyDown(W::VK_RETURN, u"\r", true), DeviceEvent::KeyUp(W::VK_RETURN, true)});
    windows->PumpPending();
    std::vector<int> types;
    for (const auto& event : frame->events)
        types.push_back(event.type);
    // Move, press, release, double click, release: the second press arrives as kind 2 in place of
    // another 0, not in addition to it.
    EXPECT_EQ(types, (std::vector<int> {6, 0, 1, 2, 1}));
    EXPECT_EQ(frame->events[3], (RecordingFrame::Event {2, 10, 20, 1, 0}));
    // Stops here when nothing was recorded, as front() on an empty vector is undefined.
    ASSERT_FALSE(hook.keys.empty());
    EXPECT_EQ(hook.keys.front().key, 0x1000);
}

// Keyboard focus is the window system's: a press in another host window takes the keys there,
// and the platform services answer and move the focus the window system has.
TEST_F(HostWindows, APressInAnotherHostWindowTakesTheKeysFromTheFirst)
{
    auto editor = Make("Editor");
    auto mixer = Make("Mixer");
    editor->OpenAt(0, 0, "Editor", {0, 199, 0, 99}, false, true, {}, false);
    mixer->OpenAt(0, 0, "Mixer", {300, 499, 0, 99}, false, true, {}, false);
    const Handle first = editor->GetNativeWindow();
    const Handle second = mixer->GetNativeWindow();
    windows->SetFocus(first);
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    // The platform service and the window system are both asked throughout, so a second, private
    // notion of the focus would show as a disagreement.
    EXPECT_TRUE(platform.HasFocus(first));
    EXPECT_FALSE(platform.HasFocus(second));

    // Sent straight to the mixer's window; the first host gets no message from the test and still
    // has to lose the focus.
    Send(*mixer, W::WM_LBUTTONDOWN, 1, MakePointLParam(10, 10));
    Send(*mixer, W::WM_LBUTTONUP, 0, MakePointLParam(10, 10));
    EXPECT_EQ(windows->GetFocus(), second);
    EXPECT_TRUE(platform.HasFocus(second));
    EXPECT_FALSE(platform.HasFocus(first));

    platform.SetFocus(first);
    EXPECT_EQ(windows->GetFocus(), first);
}

// Owner-drawn items of a host's controls: an editor inside the host's window passes the requests
// to the host's top window when told to, and to nobody else.
TEST_F(HostWindows, OwnerDrawRequestsGoToTheTopWindowOnlyWhenForwarding)
{
    struct Received {
        uint32_t message;
        uint64_t wParam;
        int64_t lParam;
        bool operator==(const Received&) const = default;
    };
    // Requests that arrive at the top window, cleared before each case.
    std::vector<Received> atTop;
    const Handle top = windows->CreateWindow({}, [&](Handle, uint32_t message, uint64_t wParam, int64_t lParam) {
        atTop.push_back({message, wParam, lParam});
        // The top answers 77 and the window between answers 5, so the result tells who replied. A
        // 5 would mean the request had stopped at the direct parent, and 0 is the answer when
        // nothing is forwarded.
        return int64_t {77};
    });
    W::WindowDescription inner;
    inner.parent = top;
    inner.style.child = true;
    const Handle middle = windows->CreateWindow(inner, [](Handle, uint32_t, uint64_t, int64_t) { return int64_t {5}; });
    const struct Case {
        const char* what;
        Handle parent;
        bool forward;
        int64_t answer;
        bool reachesTop;
    } cases[] = {
        {"inside the host's window, forwarding", middle, true, 77, true},
        {"inside the host's window, not forwarding", middle, false, 0, false},
        // Its own top window: the request would only come back to it.
        {"a window of its own, forwarding", 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        atTop.clear();
        auto host = Make("Editor");
        host->OpenAt(0, c.parent, "Editor", {0, 9, 0, 9}, false, true, {}, false);
        host->SetForwardToRootWindow(c.forward);
        // The arguments are arbitrary but must arrive unchanged, and the top window's reply must
        // come back as the result of Send.
        for (const uint32_t message : {W::WM_DRAWITEM, W::WM_MEASUREITEM})
            EXPECT_EQ(Send(*host, message, 12, 3456), c.answer) << message;
        const std::vector<Received> expected {{W::WM_DRAWITEM, 12, 3456}, {W::WM_MEASUREITEM, 12, 3456}};
        EXPECT_EQ(atTop, c.reachesTop ? expected : std::vector<Received> {});
        host->Close();
    }
    windows->DestroyWindow(top);
}

// An accessibility client asks the window for its client area's tree: it gets the frame's root
// with a reference of its own; other objects are not the toolkit's.
TEST_F(HostWindows, TheClientObjectIsTheFramesAccessibilityRootWithTheAskersReference)
{
    auto host = Make("Editor");
    host->OpenAt(0, 0, "Editor", {0, 99, 0, 99}, false, true, {}, false);
    // The answer is a pointer carried in an integer, and it brings a reference that the caller has
    // to release.
    const int64_t answer = Send(*host, W::WM_GETOBJECT, 0, W::OBJID_CLIENT);
    ASSERT_NE(answer, 0);
    auto* object = reinterpret_cast<UI::Native::Accessible*>(static_cast<intptr_t>(answer));
    EXPECT_EQ(object, host->GetFrame()->GetAccessibilityRoot());
    // The frame holds one reference, the asker the other.
    const uint32_t references = object->AddRef() - 1;
    object->Release();
    EXPECT_EQ(references, 2u);
    // Adopt takes over the reference that came with the answer without adding one, so the Reset
    // below gives back exactly that.
    UI::Native::AccessibleRef taken = UI::Native::AccessibleRef::Adopt(object);
    UI::Native::Variant role;
    ASSERT_EQ(taken->get_accRole(UI::Native::Variant::Self(), &role), UI::Native::Result::kOk);
    EXPECT_EQ(role.i4, UI::Native::Role::kDocument);
    taken.Reset();
    // One reference is left, the frame's own, so the root survives an asker that has finished with
    // it.
    EXPECT_EQ(object->AddRef() - 1, 1u) << "the asker's reference was not the frame's";
    object->Release();
    // Requests for other objects get 0, which leaves them to be answered elsewhere.
    for (const int64_t other : {int64_t {0}, int64_t {-1}, int64_t {-3}})
        EXPECT_EQ(Send(*host, W::WM_GETOBJECT, 0, other), 0) << other;
    host->Close();
}

// The caption follows activation, except that the window a combo box's list drops from keeps
// an active caption while the list has the keys; once the list gives them up to elsewhere, every
// caption of the program but the one taking them turns inactive.
TEST_F(HostWindows, ACaptionStaysActiveWhileADropDownListOfTheProgramHasTheKeys)
{
    struct DropDownList : UI::Window {
        using Window::Window;
        // This is the override that marks the window as a list; nothing else here sets it apart
        // from an ordinary window.
        bool IsDropDownList() const override { return true; }
    };
    auto editor = Make("Editor");
    auto tool = Make("Tool");
    auto list = Make("List");
    HostWindowStyle popup;
    popup.popup = true;
    // The list sits inside another window, not at the top of the frame, so it has to be recognised
    // even when nested.
    new DropDownList(list->GetFrame(), new UI::Window(list->GetFrame(), nullptr, "Scroll View"), "Rows");
    editor->OpenAt(0, 0, "Editor", {0, 99, 0, 99}, false, true, {}, false);
    tool->OpenAt(0, 0, "Tool", {200, 299, 0, 99}, false, true, {}, false);
    // The editor is passed as owner, which ties the list to the caption that must stay active.
    list->OpenAt(editor->GetNativeWindow(), 0, "List", {0, 99, 100, 199}, false, false, popup, false);
    // One digit for each host in the order editor, tool, list, with 1 for an active caption; "101"
    // means editor and list.
    const auto captions = [&] {
        std::string shown;
        for (const HostWindow* host : {editor.get(), tool.get(), list.get()})
            shown += windows->IsCaptionActive(host->GetNativeWindow()) ? '1' : '0';
        return shown;
    };
    // The user activates a window.
    const auto activate = [this](const HostWindow& host) { windows->ShowWindow(host.GetNativeWindow(), true, true); };
    activate(*editor);
    EXPECT_EQ(captions(), "100");
    activate(*list);
    EXPECT_EQ(captions(), "101") << "the editor's caption went inactive for its list";
    activate(*tool);
    // Leaving the list for the tool must also clear the editor's caption, which was held active
    // only on the list's behalf.
    EXPECT_EQ(captions(), "010");

    // Without a list in it, a pop-up window takes the caption as any other.
    activate(*editor);
    EXPECT_EQ(captions(), "100");
    auto plain = Make("Menu");
    plain->OpenAt(editor->GetNativeWindow(), 0, "Menu", {0, 9, 0, 9}, false, false, popup, false);
    activate(*plain);
    // The editor owns this pop-up as well but loses its caption, since the pop-up holds no list.
    // The menu isn't one of the three digits, so it is checked separately.
    EXPECT_EQ(captions(), "000");
    EXPECT_TRUE(windows->IsCaptionActive(plain->GetNativeWindow()));
    // A caption change a host window sends the others goes straight to the default handling.
    Send(*tool, W::WM_NCACTIVATE, 1, -1);
    // The tool's caption changes although the menu was the window last activated, and the editor
    // and list are left as they were. Were such a message treated as a real activation, each host
    // would go on to tell the others.
    EXPECT_EQ(captions(), "010");
    // The pop-ups are closed before the editor that owns them.
    plain->Close();
    list->Close();
    tool->Close();
    editor->Close();
}
