/*
 * Drives a window system through its public calls and checks which messages reach the window
 * procedures, in what order, and what ends up in a window's pixels. Windows made by the fixture
 * share one procedure that appends to a log, which the tests read back. Posted messages and
 * scripted device events wait until a test takes them with Peek or Get, or lets PumpPending run
 * them; timers fall due as Sleep passes time. The last test brings its own procedure, which runs a
 * message loop inside a message.
 */
#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Platform::Window;

namespace {

// One delivery as the procedure saw it; lParam is not kept.
struct Recorded {
    Handle window;
    uint32_t message;
    uint64_t wParam;
};

class HeadlessWindows : public ::testing::Test {
protected:
    Handle Make(Handle parent = 0, Handle owner = 0)
    {
        WindowDescription description;
        description.parent = parent;
        description.owner = owner;
        // The order is left, right, top, bottom with the far edges included: 10 to 19 is 10 wide
        // and 20 to 27 is 8 high.
        description.rect = {10, 19, 20, 27};
        // Runs for the first time inside CreateWindow, with WM_CREATE, so a window's log begins
        // before its handle is returned.
        return system.CreateWindow(description, [this](Handle window, uint32_t message, uint64_t wParam, int64_t) {
            log.push_back({window, message, wParam});
            return int64_t {0};
        });
    }
    // Gives the messages of one window in the order of delivery, leaving out those of its children
    // and owned windows.
    std::vector<uint32_t> Messages(Handle window) const
    {
        std::vector<uint32_t> result;
        for (const Recorded& entry : log)
            if (entry.window == window)
                result.push_back(entry.message);
        return result;
    }

    // Members are destroyed in reverse order of declaration, so these two must not change places.
    std::vector<Recorded> log; // outlives the system, whose end destroys the windows
    HeadlessWindowSystem system;
};

} // namespace

TEST_F(HeadlessWindows, DestroyReachesChildrenFirstAndHandlesAreNeverReused)
{
    const Handle top = Make();
    const Handle child = Make(top);
    const Handle owned = Make(0, top);
    ASSERT_TRUE(system.DestroyWindow(top));
    std::vector<Handle> destroyed;
    for (const Recorded& entry : log)
        if (entry.message == WM_DESTROY)
            destroyed.push_back(entry.window);
    // The window named in the call is the last to hear of it: its child and then the window it
    // owns come before.
    EXPECT_EQ(destroyed, (std::vector<Handle> {child, owned, top}));
    EXPECT_FALSE(system.IsWindow(child));
    // Made right after three windows went away, so a system that recycled handles would be caught
    // here.
    const Handle next = Make();
    EXPECT_NE(next, top);
    EXPECT_NE(next, child);
    EXPECT_NE(next, owned);
    // CreateWindow reports failure as handle 0.
    EXPECT_EQ(Make(0, top), 0u) << "an owner that is gone";
}

TEST_F(HeadlessWindows, TimersComeOnlyWhenTheQueueIsEmpty)
{
    const Handle window = Make();
    ASSERT_TRUE(system.SetTimer(window, 7, 100));
    Message message;
    EXPECT_FALSE(system.Peek(message, true)) << "not due yet";
    system.Sleep(100);
    // The timer is already due when these are posted, yet both must be taken before its WM_TIMER.
    system.Post(window, 0x400, 1, 0);
    system.Post(window, 0x400, 2, 0);
    std::vector<std::pair<uint32_t, uint64_t>> order;
    while (system.Peek(message, true)) {
        order.push_back({message.message, message.wParam});
        // Keeps the test from looping forever should the timer stay due after it was delivered.
        if (order.size() > 5)
            break;
    }
    EXPECT_EQ(order, (std::vector<std::pair<uint32_t, uint64_t>> {{0x400, 1}, {0x400, 2}, {WM_TIMER, 7}}))
        << "one WM_TIMER, then it is not due until the next interval";
    system.KillTimer(window, 7);
    // Five intervals of 100 pass after the kill, and none of them may produce a message.
    system.Sleep(500);
    EXPECT_FALSE(system.Peek(message, true));
}

TEST_F(HeadlessWindows, ADisabledWindowAndItsChildrenGetNoInput)
{
    const Handle top = Make();
    const Handle child = Make(top);
    system.EnableWindow(top, false);
    // Only the parent is disabled, so the child is cut off through it. 0x400 is not input and must
    // still arrive at the child.
    for (const Handle target : {top, child}) {
        system.Dispatch({target, WM_LBUTTONDOWN, 0, 0});
        system.Dispatch({target, WM_KEYDOWN, VK_F5, 0});
        system.Dispatch({target, 0x400, 0, 0});
    }
    EXPECT_EQ(Messages(child), (std::vector<uint32_t> {WM_CREATE, 0x400}));
    system.EnableWindow(top, true);
    system.Dispatch({child, WM_KEYDOWN, VK_F5, 0});
    // The child gets keys again without a call of its own, since the block came from the parent.
    EXPECT_EQ(Messages(child).back(), WM_KEYDOWN);
}

TEST_F(HeadlessWindows, APostFromAnotherThreadWakesTheWait)
{
    const Handle window = Make();
    // The post may land before Wait is entered or while it waits; either way Wait must return
    // true.
    std::thread poster([&] { system.Post(window, 0x401, 9, 0); });
    ASSERT_TRUE(system.Wait());
    poster.join();
    Message message;
    ASSERT_TRUE(system.Get(message));
    EXPECT_EQ(message.message, 0x401u);
}

TEST_F(HeadlessWindows, WaitWithNothingToComeFailsInsteadOfHanging)
{
    // With a bound of 0, and neither a message nor a timer to come, both Wait and Get must return
    // false.
    system.SetWaitBound(0);
    Make();
    EXPECT_FALSE(system.Wait());
    Message message;
    EXPECT_FALSE(system.Get(message));
}

TEST_F(HeadlessWindows, QuitEndsTheLoopWithItsCode)
{
    const Handle window = Make();
    system.Post(window, 0x400, 0, 0);
    // The message posted earlier is still handed out first. After it Get returns false, with the
    // exit code in wParam.
    system.PostQuit(3);
    Message message;
    ASSERT_TRUE(system.Get(message));
    system.Dispatch(message);
    EXPECT_FALSE(system.Get(message));
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(HeadlessWindows, PresentPutsEachRectangleAtItsOffsetCutToTheWindow)
{
    const Handle window = Make(); // 10 x 8
    std::vector<uint32_t> pixels(16 * 16);
    // Each pixel gets its own value, so a copy from the wrong row or column shows.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    const Surface surface {pixels.data(), 16, 16, 16};
    // Rectangles are in surface coordinates, and the offset moves them 1 to the right. The second,
    // 8 to 15 by 6 to 15, becomes 9 to 16 by 6 to 15 and is cut to 9 to 9 by 6 to 7.
    ASSERT_TRUE(system.Present(window, surface, {{1, 2, 1, 1}, {8, 15, 6, 15}}, {1, 0}));
    const auto& front = *system.GetFrontBuffer(window);
    // Rows are 10 pixels long in the window but 16 in the surface: window pixel (2, 1) comes from
    // surface pixel (1, 1).
    EXPECT_EQ(front[1 * 10 + 2], pixels[1 * 16 + 1]);
    EXPECT_EQ(front[1 * 10 + 3], pixels[1 * 16 + 2]);
    // Just left of the first rectangle, so it was never painted.
    EXPECT_EQ(front[1 * 10 + 1], 0u);
    EXPECT_EQ(front[7 * 10 + 9], pixels[7 * 16 + 8]);
    EXPECT_EQ(*system.GetPresentLog(window), (std::vector<Rect> {{2, 3, 1, 1}, {9, 9, 6, 7}}));
    system.ShowWindow(window, true, false);
    // The window's corner is at (10, 20), so screen point (12, 21) is its pixel (2, 1). The top
    // byte is not part of a screen pixel.
    EXPECT_EQ(system.GetScreenPixel({12, 21}), pixels[1 * 16 + 1] & 0xFFFFFFu);
}

TEST(RegisteredMessages, NamesMatchIgnoringCaseAndNumbersStartAtTheRegisteredRange)
{
    const uint32_t first = WindowSystem::RegisterMessage("Test_WM_ONE");
    EXPECT_GE(first, kFirstRegisteredMessage);
    EXPECT_EQ(WindowSystem::RegisterMessage("test_wm_one"), first);
    EXPECT_NE(WindowSystem::RegisterMessage("Test_WM_TWO"), first);
}

TEST_F(HeadlessWindows, ASecondPressCloseInTimeAndPlaceIsADoubleClick)
{
    struct Case {
        const char* what;
        // Milliseconds slept between the first release and the second press.
        uint32_t after;
        Point at;
        int button;
        uint32_t expected;
    };
    // The first press is at (12, 22). A second at (14, 24) is 2 away on both axes and still
    // counts, so the limit holds for each axis; (15, 22) is 3 away.
    const Case cases[] = {
        {"within 500 ms and 2 px", 500, {14, 24}, 1, WM_LBUTTONDBLCLK},
        {"too late", 501, {12, 22}, 1, WM_LBUTTONDOWN},
        {"too far", 100, {15, 22}, 1, WM_LBUTTONDOWN},
        {"another button", 100, {12, 22}, 3, WM_RBUTTONDOWN},
        {"right twice", 100, {12, 22}, 3, WM_RBUTTONDBLCLK},
    };
    const Handle window = Make();
    system.ShowWindow(window, true, false);
    for (const Case& c : cases) {
        // Drops WM_CREATE and the messages of the previous case.
        log.clear();
        // The first press: the other button for "another button".
        const int first = c.expected == WM_RBUTTONDOWN ? 1 : c.button;
        // The closing sleep of 1000 is longer than the 500 ms limit, so a case's last press cannot
        // pair with the first press of the next.
        system.Script({DeviceEvent::MoveTo({12, 22}), DeviceEvent::Press(first), DeviceEvent::Release(first),
                       DeviceEvent::Sleep(c.after), DeviceEvent::MoveTo(c.at), DeviceEvent::Press(c.button),
                       DeviceEvent::Release(c.button), DeviceEvent::Sleep(1000)});
        system.PumpPending();
        std::vector<uint32_t> presses;
        for (const Recorded& entry : log)
            if (entry.message != WM_MOUSEMOVE && entry.message != WM_LBUTTONUP && entry.message != WM_RBUTTONUP)
                presses.push_back(entry.message);
        // Ends the test here if a press is missing, before presses[1] is read.
        ASSERT_EQ(presses.size(), 2u) << c.what;
        EXPECT_EQ(presses[1], c.expected) << c.what;
    }
}

TEST_F(HeadlessWindows, AScriptIsTranslatedWhenTheQueueReachesItSoNestedLoopsTakeTheRest)
{
    std::vector<std::string> seen;
    WindowDescription description;
    description.rect = {0, 99, 0, 99};
    const Handle window = system.CreateWindow(
        description, [&](Handle, uint32_t message, uint64_t wParam, int64_t lParam) {
            if (message == WM_LBUTTONDOWN) {
                seen.push_back("down " + std::to_string(wParam) + " " + std::to_string(PointX(lParam)));
                // A drag loop of its own until the button is up.
                Message next;
                // Takes over the rest of the script as far as the release, which is why the timer
                // and the second move are recorded before "loop done".
                while (system.Get(next)) {
                    // Dispatching the release enters this procedure again, so "up" is recorded
                    // before "loop done".
                    system.Dispatch(next);
                    if (next.message == WM_LBUTTONUP)
                        break;
                }
                seen.push_back("loop done");
            } else if (message == WM_LBUTTONUP) {
                seen.push_back("up");
            } else if (message == WM_TIMER) {
                seen.push_back("timer");
            } else if (message == WM_MOUSEMOVE) {
                seen.push_back("move " + std::to_string(wParam));
            } else if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR) {
                // The bit tells a repeat from a first press: the second KeyDown of 'A' has no
                // KeyUp before it, so its key and its character both read "again".
                seen.push_back((message == WM_CHAR      ? "char "
                                : message == WM_KEYDOWN ? "key "
                                                        : "syskey ") +
                               std::to_string(wParam) + ((lParam & kKeyPreviousStateBit) ? " again" : ""));
            }
            return int64_t {0};
        });
    system.ShowWindow(window, true, true);
    system.SetFocus(window);
    // One interval of 50 fits into the script's sleep of 60, so exactly one "timer" is expected.
    system.SetTimer(window, 1, 50);
    system.Script({DeviceEvent::MoveTo({5, 5}), DeviceEvent::Press(1), DeviceEvent::Sleep(60),
                   DeviceEvent::MoveTo({6, 5}), DeviceEvent::Release(1), DeviceEvent::KeyDown(VK_SHIFT),
                   DeviceEvent::KeyDown('A', u"A"), DeviceEvent::KeyDown('A', u"A"), DeviceEvent::KeyUp('A'),
                   DeviceEvent::KeyUp(VK_SHIFT), DeviceEvent::KeyDown(VK_MENU), DeviceEvent::KeyDown(VK_F5),
                   DeviceEvent::KeyUp(VK_F5), DeviceEvent::KeyUp(VK_MENU), DeviceEvent::KeyDown(VK_CAPITAL),
                   DeviceEvent::KeyUp(VK_CAPITAL)});
    system.PumpPending();
    // The number after "move" is the button state, 0 before the press and 1 during the drag. Key
    // releases are not recorded, and F5 pressed while VK_MENU is down arrives as WM_SYSKEYDOWN.
    const std::vector<std::string> expected {
        "move 0", "down 1 5", "timer",        "move 1",        "up",     "loop done",  "key 16",
        "key 65", "char 65",  "key 65 again", "char 65 again", "key 18", "syskey 116", "key 20",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(system.ScriptDone());
    EXPECT_EQ(system.GetKeyState(VK_CAPITAL), 1) << "the light is on, the key is up";
    EXPECT_EQ(system.GetCursorPosition(), (Point {6, 5}));
}
