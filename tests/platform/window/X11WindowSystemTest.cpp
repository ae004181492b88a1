// Test labels: x11
#include "platform/window/X11WindowSystem.h"

#include "platform/window/X11SystemTest.h"
#include "support/Eventually.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Platform::Window;

namespace {

// Checks our X11 window layer against a private X server, largely by comparing what it reports
// with what a second client of that server does or sees. The server is registered here as a global
// test environment, so googletest starts it before the first test and the tests share it, lock
// keys and all. Window procedures record the messages they get, and a test pumps with Peek and
// Dispatch until the expected one is there. Requests of two connections have no order between
// them, so the second client is synced with XSync and results are awaited with a time limit.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Adds a window whose procedure records its messages, and a pump that waits for one of them. Tests
// that write their own procedure also push into the same list, because WaitFor looks nowhere else.
class X11Windows : public X11SystemTest {
protected:
    // The window is created but not shown. Rect holds left, right, top, bottom with both ends
    // included, so {40, 71, 30, 49} is 32 by 20 pixels.
    Handle Make(const Rect& rect)
    {
        WindowDescription description;
        description.style.popup = true; // placed exactly where asked, with no window manager
        description.rect = rect;
        // The procedure writes to the fixture through this, so the system must be closed while the
        // fixture still stands; the base TearDown does that.
        return system->CreateWindow(description, [this](Handle, uint32_t message, uint64_t wParam, int64_t) {
            messages.push_back({message, wParam});
            return int64_t {0};
        });
    }

    // Pumps until the window has had the message, with a generous bound.
    bool WaitFor(uint32_t message)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // The whole record is searched before anything is pumped, so a message that came
            // earlier satisfies the wait at once. A test that needs a fresh one clears the record
            // first.
            for (const auto& [seen, w] : messages)
                if (seen == message)
                    return true;
            Message next;
            // One message is handled per round and the record is searched again after it, so the
            // wait stops at the wanted message and leaves later ones queued.
            if (system->Peek(next, true))
                system->Dispatch(next);
            else
                usleep(1000);
        }
        return false;
    }

    // Message and wParam in order of arrival. Waiting removes nothing from it.
    std::vector<std::pair<uint32_t, uint64_t>> messages;
};

} // namespace

// Runs the same drawing twice, with shared memory asked for and refused, since the two ways of
// sending pixels must give the same picture.
TEST_F(X11Windows, APresentedSurfaceIsWhatTheServerShowsWithSharedMemoryAndWithout)
{
    for (const bool shared : {true, false}) {
        auto next = CreateX11WindowSystem(PrivateXServer::Display().c_str(), shared);
        ASSERT_NE(next, nullptr);
        // Replaces the fixture's system and destroys the former one, with its windows.
        system = std::move(next);
        // Must follow the replacement: closing the old windows can still add messages, and a
        // WM_PAINT left from the first round would end the next wait before the new window is
        // exposed.
        messages.clear();
        const Handle window = Make({40, 71, 30, 49}); // 32 x 20
        system->ShowWindow(window, true, false);
        ASSERT_TRUE(WaitFor(WM_PAINT)) << "mapped windows are exposed";
        // Each channel stays within its byte: at x = 31, y = 19 red is 248, green 228 and blue
        // 150, so the pixel is 0x80F8E496. The half alpha shows whether alpha leaks into the
        // colours.
        std::vector<uint32_t> pixels(32 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 32; ++x)
                pixels[y * 32 + x] = 0x80000000u | static_cast<uint32_t>(x * 8) << 16 |
                                     static_cast<uint32_t>(y * 12) << 8 | static_cast<uint32_t>((x + y) * 3);
        // Two rectangles with an offset, then the rest: the server must end with the whole surface.
        ASSERT_TRUE(system->Present(window, {pixels.data(), 32, 20, 32}, {{0, 15, 0, 9}, {16, 31, 10, 19}}, {}));
        ASSERT_TRUE(system->Present(window, {pixels.data(), 32, 20, 32}, {{16, 31, 0, 9}, {0, 15, 10, 19}}, {}));
        // Asked after presenting, so it tells which way was really used and not only which was
        // requested.
        EXPECT_EQ(UsesSharedMemory(*system), shared) << "Xvfb offers shared memory";
        // Mismatches are counted so that a broken picture gives one failure with a number, not up
        // to 640 of them. The window's origin (40, 30) is added to get screen coordinates.
        int wrong = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 32; ++x)
                wrong += system->GetScreenPixel({40 + x, 30 + y}) != (pixels[y * 32 + x] & 0xFFFFFFu);
        EXPECT_EQ(wrong, 0) << "alpha is not shown, every colour is; shared " << shared;
    }
}

// The window is never shown: timers and posts have to arrive without it being mapped.
TEST_F(X11Windows, PostsFromAnotherThreadAndTimersReachTheProcedure)
{
    const Handle window = Make({0, 9, 0, 9});
    ASSERT_TRUE(system->SetTimer(window, 5, 10));
    ASSERT_TRUE(WaitFor(WM_TIMER));
    std::thread poster([&] { system->Post(window, 0x401, 7, 0); });
    // Joined before the wait, so the message is already posted when pumping goes on, and the
    // thread cannot outlive the window handle it uses.
    poster.join();
    EXPECT_TRUE(WaitFor(0x401));
    pollfd descriptor {system->GetEventDescriptor(), POLLIN, 0};
    system->Post(window, 0x402, 0, 0);
    // The result is 1 when the descriptor is readable and 0 when the 30000 ms run out.
    EXPECT_EQ(poll(&descriptor, 1, 30000), 1) << "a host polling the descriptor sees posts";
}

// The window grows from 10 by 10 to 100 by 50 pixels. With no window manager reserving space for
// panels, the work area is the full 1280 by 1024 screen.
TEST_F(X11Windows, AResizeComesBackAsSizeAndTheWorkAreaIsTheScreen)
{
    const Handle window = Make({10, 19, 10, 19});
    system->ShowWindow(window, true, false);
    ASSERT_TRUE(system->SetClientRect(window, {10, 109, 10, 59}));
    // The rectangle is read only after WM_SIZE has been dispatched, so the resize has made its way
    // back by then.
    EXPECT_TRUE(WaitFor(WM_SIZE));
    EXPECT_EQ(system->GetClientRect(window), (Rect {10, 109, 10, 59}));
    EXPECT_EQ(system->GetWorkArea(), (Rect {0, 1279, 0, 1023}));
}

// Builds a cursor from its two bit planes and reads it back through another client, which gets the
// image the server really displays.
TEST_F(X11Windows, ATwoColourCursorShowsOverOurWindows)
{
    const Handle window = Make({40, 71, 30, 61});
    system->ShowWindow(window, true, false);
    ASSERT_TRUE(WaitFor(WM_PAINT));
    CursorImage image;
    image.andPlane.fill(0);
    image.xorPlane.fill(0);
    // The highest bit is the leftmost pixel. 0x30 is 0011 and 0x50 is 0101 in the upper four bits,
    // so the (and, xor) pairs from the left are (0,0), (0,1), (1,0) and (1,1), one for each kind
    // of pixel.
    image.andPlane[0] = 0x30; // black, white, screen, inverted
    image.xorPlane[0] = 0x50;
    const uint64_t cursor = system->CreateCursor(image);
    ASSERT_NE(cursor, 0u);
    system->SetCursor(cursor);
    EXPECT_EQ(system->GetCursor(), cursor);

    Display* user = XOpenDisplay(PrivateXServer::Display().c_str());
    ASSERT_NE(user, nullptr);
    int event, error;
    if (!XFixesQueryExtension(user, &event, &error)) {
        XCloseDisplay(user);
        GTEST_SKIP() << "the server cannot show its cursor";
    }
    // The server shows a window's cursor only while the pointer is over it, and (50, 40) lies
    // inside the window at 40..71 by 30..61.
    XWarpPointer(user, None, DefaultRootWindow(user), 0, 0, 0, 0, 50, 40);
    XSync(user, False);
    XFixesCursorImage* shown = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        shown = XFixesGetCursorImage(user);
        // The size tells our 32 by 32 image from whatever cursor the server showed before.
        if (shown != nullptr && shown->width == 32 && shown->height == 32)
            break;
        if (shown != nullptr)
            XFree(shown);
        // Cleared after freeing, so running out of time leaves null for the assertion below and
        // not a freed image.
        shown = nullptr;
        pollfd none {-1, 0, 0};
        // With a count of zero no descriptor is looked at, and the call is just a 50 ms pause.
        poll(&none, 0, 50);
    }
    ASSERT_NE(shown, nullptr);
    // XFixes gives each pixel in an unsigned long, which may be 64 bits wide; the ARGB value is in
    // the low 32.
    const auto pixel = [&](int x) { return static_cast<uint32_t>(shown->pixels[x]); };
    EXPECT_EQ(pixel(0), 0xFF000000u);
    EXPECT_EQ(pixel(1), 0xFFFFFFFFu);
    // Only alpha matters for a pixel that lets the screen through.
    EXPECT_EQ(pixel(2) >> 24, 0u);
    EXPECT_EQ(pixel(3), 0xFF000000u) << "inverting pixels are black";
    XFree(shown);
    XCloseDisplay(user);
    system->DestroyCursor(cursor);
    // Destroying the cursor in use must also deselect it, or the system would go on naming a
    // handle that is gone.
    EXPECT_EQ(system->GetCursor(), 0u);
}

// Reads the property a window manager would read; the stacking itself is not looked at, as no
// manager runs here.
TEST_F(X11Windows, ATopmostWindowAsksTheWindowManagerToKeepItAbove)
{
    WindowDescription description;
    description.style.topmost = true;
    description.rect = {10, 109, 10, 59};
    const Handle window = system->CreateWindow(description, nullptr);
    // Created before the other window is shown, so that the flush done by showing carries this
    // creation to the server too, and the second client can ask about both.
    const Handle plain = Make({10, 109, 10, 59});
    Display* user = XOpenDisplay(PrivateXServer::Display().c_str());
    ASSERT_NE(user, nullptr);
    // Returns the window's state atoms, or an empty list when the property is absent, as Xlib then
    // leaves the value null.
    const auto states = [&](Handle of) {
        std::vector<Atom> result;
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* value = nullptr;
        XGetWindowProperty(user, X11WindowId(*system, of), XInternAtom(user, "_NET_WM_STATE", False), 0, 16, False,
                           XA_ATOM, &type, &format, &count, &after, &value);
        if (value != nullptr) {
            // Xlib hands out 32-bit property items as an array of long, whatever the size of long,
            // which is why the data can be read as Atom.
            result.assign(reinterpret_cast<Atom*>(value), reinterpret_cast<Atom*>(value) + count);
            XFree(value);
        }
        return result;
    };
    system->ShowWindow(window, true, false); // flushes the connection
    EXPECT_EQ(states(window), (std::vector<Atom> {XInternAtom(user, "_NET_WM_STATE_ABOVE", False)}));
    EXPECT_TRUE(states(plain).empty());
    XCloseDisplay(user);
}

// Reads the extents before and after the property exists; without it they are all zero.
TEST_F(X11Windows, FrameExtentsAreWhatTheWindowManagerPutOnTheWindow)
{
    WindowDescription description;
    description.rect = {10, 109, 10, 59};
    const Handle window = system->CreateWindow(description, nullptr);
    system->ShowWindow(window, true, false);
    EXPECT_EQ(system->GetFrameExtents(window), FrameExtents {});

    // Another client in the window manager's place sets the property, as managers do on
    // the windows they frame.
    Display* manager = XOpenDisplay(PrivateXServer::Display().c_str());
    ASSERT_NE(manager, nullptr);
    // Items of format 32 are passed to Xlib as long, so an array of int would be read wrongly
    // where long has 64 bits.
    const long extents[4] = {3, 4, 22, 5};
    XChangeProperty(manager, X11WindowId(*system, window), XInternAtom(manager, "_NET_FRAME_EXTENTS", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(extents), 4);
    // The system asks over its own connection, so the property must have reached the server before
    // the next line.
    XSync(manager, False);
    EXPECT_EQ(system->GetFrameExtents(window), (FrameExtents {3, 4, 22, 5}));
    // The null handle gives empty extents too, and no X error.
    EXPECT_EQ(system->GetFrameExtents(0), FrameExtents {});
    XCloseDisplay(manager);
}

TEST_F(X11Windows, SharedSurfaceMemoryIsPresentedAsItIsAndMayOutliveItsSystem)
{
    auto memory = system->AllocateSurface(32, 20);
    // Stands before the null check, so a server without shared memory skips the test and does not
    // fail it.
    if (!UsesSharedMemory(*system))
        GTEST_SKIP() << "the server takes no shared memory";
    ASSERT_NE(memory, nullptr);
    // The stride counts pixels, not bytes, and may exceed the width. Every access below therefore
    // goes through y * Stride() + x.
    ASSERT_GE(memory->Stride(), 32);
    // A pixel pointer alone must be enough to recognise the surface, since that is all Present is
    // given.
    EXPECT_TRUE(IsSharedSurface(*system, memory->Pixels()));
    const Handle window = Make({40, 71, 30, 49});
    system->ShowWindow(window, true, false);
    ASSERT_TRUE(WaitFor(WM_PAINT));
    // Written straight into the surface's own memory. The corner x = 31, y = 19 becomes
    // 0xFFF800E4.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x)
            memory->Pixels()[y * memory->Stride() + x] = 0xFF000000u | static_cast<uint32_t>(x * 8) << 16 |
                                                         static_cast<uint32_t>(y * 12);
    ASSERT_TRUE(system->Present(window, {memory->Pixels(), 32, 20, memory->Stride()}, {{0, 31, 0, 19}}, {}));
    int wrong = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x)
            wrong += system->GetScreenPixel({40 + x, 30 + y}) !=
                     (memory->Pixels()[y * memory->Stride() + x] & 0xFFFFFFu);
    EXPECT_EQ(wrong, 0);
    // This order is the point of the end of the test: the connection is closed while the surface
    // still holds its segment.
    system.reset();
    memory.reset(); // after the connection: only the segment is let go
}

// The key messages one key gives, typed by a second client through XTest.
struct KeyMessages {
    // Virtual keys in order of arrival, so a key reported twice shows up as two entries.
    std::vector<uint32_t> downs, ups;
    // Taken from the latest key-down that is neither F5 nor Num Lock.
    bool extended = false;
    std::u16string text;
};

// Types each key of a table and compares the complete outcome: virtual key down and up, the
// extended flag and the text.
TEST_F(X11Windows, PunctuationKeypadMenuAndPauseGiveTheirVirtualKeys)
{
    Display* user = XOpenDisplay(PrivateXServer::Display().c_str());
    ASSERT_NE(user, nullptr);
    int event, error, major, minor;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor)) {
        XCloseDisplay(user);
        GTEST_SKIP() << "the server has no XTest";
    }
    KeyMessages seen;
    WindowDescription description;
    description.style.popup = true;
    description.rect = {0, 49, 0, 49};
    const Handle window = system->CreateWindow(description,
                                               [&](Handle, uint32_t message, uint64_t wParam, int64_t lParam) {
                                                   messages.push_back({message, wParam});
                                                   if (message == WM_KEYDOWN) {
                                                       seen.downs.push_back(static_cast<uint32_t>(wParam));
                                                       // The closing F5 arrives after the key under test,
                                                       // and Num Lock may arrive before it; without this
                                                       // condition F5 would overwrite the flag that is to
                                                       // be checked.
                                                       if (wParam != VK_F5 && wParam != VK_NUMLOCK)
                                                           seen.extended = (lParam & kKeyExtendedBit) != 0;
                                                   } else if (message == WM_KEYUP) {
                                                       seen.ups.push_back(static_cast<uint32_t>(wParam));
                                                   } else if (message == WM_CHAR) {
                                                       seen.text.push_back(static_cast<char16_t>(wParam));
                                                   }
                                                   return int64_t {0};
                                               });
    system->ShowWindow(window, true, false);
    ASSERT_TRUE(WaitFor(WM_PAINT));
    // XTest keys go to the window that has the focus, and there is no window manager to give it.
    ASSERT_TRUE(system->SetFocus(window));
    XSync(user, False);

    const auto tap = [&](KeySym sym) {
        // XTest presses physical keys, so the symbol is turned into the code of the key that
        // carries it. Zero means that no key does.
        const KeyCode code = XKeysymToKeycode(user, sym);
        ASSERT_NE(code, 0) << "the server's keyboard has no key for " << XKeysymToString(sym);
        // Only queued on the client's side here; the XSync in the caller sends the events.
        XTestFakeKeyEvent(user, code, True, CurrentTime);
        XTestFakeKeyEvent(user, code, False, CurrentTime);
    };
    // Each key is followed by F5, whose release ends the wait: a key that gives nothing shows.
    // A Num Lock tap before it is left out of what the key gave.
    const auto type = [&](KeySym sym) {
        // Cleared before the key is sent. The Num Lock tap made just before has not been pumped
        // yet, so its messages land in the new record and are removed at the end.
        seen = {};
        messages.clear();
        tap(sym);
        tap(XK_F5);
        XSync(user, False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline &&
               std::find(seen.ups.begin(), seen.ups.end(), VK_F5) == seen.ups.end()) {
            Message next;
            if (system->Peek(next, true))
                system->Dispatch(next);
            else
                usleep(1000);
        }
        // For the equals key the record is first {VK_OEM_PLUS, VK_F5} and keeps only VK_OEM_PLUS,
        // which can then be compared with a list of one.
        for (const uint32_t other : {VK_F5, VK_NUMLOCK}) {
            std::erase(seen.downs, other);
            std::erase(seen.ups, other);
        }
    };

    // Keypad keys are found by their navigation symbol: each has the digit as its second.
    struct Case {
        KeySym sym;
        uint32_t key;
        bool extended;
        const char16_t* text;
        // The lock state the key is to be typed in.
        bool numLock;
    };
    // Keypad Home stands here twice: with Num Lock off it is VK_HOME without text, with it on
    // VK_NUMPAD0 + 7 and the text 7. The navigation keys of the keypad are expected without the
    // extended flag.
    const Case cases[] = {
        {XK_equal, VK_OEM_PLUS, false, u"=", false},     {XK_minus, VK_OEM_MINUS, false, u"-", false},
        {XK_bracketleft, VK_OEM_4, false, u"[", false},  {XK_backslash, VK_OEM_5, false, u"\\", false},
        {XK_bracketright, VK_OEM_6, false, u"]", false}, {XK_semicolon, VK_OEM_1, false, u";", false},
        {XK_apostrophe, VK_OEM_7, false, u"'", false},   {XK_comma, VK_OEM_COMMA, false, u",", false},
        {XK_period, VK_OEM_PERIOD, false, u".", false},  {XK_slash, VK_OEM_2, false, u"/", false},
        {XK_grave, VK_OEM_3, false, u"`", false},        {XK_Menu, VK_APPS, true, u"", false},
        {XK_Pause, VK_PAUSE, false, u"", false},         {XK_KP_Multiply, VK_MULTIPLY, false, u"*", false},
        {XK_KP_Add, VK_ADD, false, u"+", false},         {XK_KP_Subtract, VK_SUBTRACT, false, u"-", false},
        {XK_KP_Divide, VK_DIVIDE, true, u"/", false},    {XK_KP_Home, VK_HOME, false, u"", false},
        {XK_KP_Begin, VK_CLEAR, false, u"", false},      {XK_KP_Delete, VK_DELETE, false, u"", false},
        {XK_KP_Home, VK_NUMPAD0 + 7, false, u"7", true}, {XK_KP_Insert, VK_NUMPAD0, false, u"0", true},
        {XK_KP_Delete, VK_DECIMAL, false, u".", true},
    };
    // Follows the lock as this test toggles it and takes it to be off at the start.
    bool numLock = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.sym));
        // A tap toggles the lock, so it is sent only when the wanted state changes. As the Num
        // Lock cases stand last in the table, that happens once.
        if (c.numLock != numLock) {
            tap(XK_Num_Lock);
            numLock = c.numLock;
        }
        type(c.sym);
        // Comparing whole lists also catches repeated or additional keys.
        EXPECT_EQ(seen.downs, std::vector<uint32_t> {c.key});
        EXPECT_EQ(seen.ups, std::vector<uint32_t> {c.key});
        EXPECT_EQ(seen.extended, c.extended);
        EXPECT_EQ(seen.text, std::u16string(c.text));
    }
    // The lock is kept by the server, so it would otherwise stay on for the tests that follow.
    if (numLock)
        tap(XK_Num_Lock);
    XSync(user, False);
    XCloseDisplay(user);
}

// Shift as it stood when each key was pressed, however late the keys are handled: Shift+Tab
// typed and let go before the program reads a key is still Shift+Tab.
TEST_F(X11Windows, KeyStatesAreThoseOfTheKeyBeingHandled)
{
    Display* user = XOpenDisplay(PrivateXServer::Display().c_str());
    ASSERT_NE(user, nullptr);
    int event, error, major, minor;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor)) {
        XCloseDisplay(user);
        GTEST_SKIP() << "the server has no XTest";
    }
    // (key, down, Shift held) as the procedure saw them.
    std::vector<std::tuple<uint64_t, bool, bool>> keys;
    WindowDescription description;
    description.style.popup = true;
    description.rect = {0, 49, 0, 49};
    const Handle window = system->CreateWindow(description, [&](Handle, uint32_t message, uint64_t wParam, int64_t) {
        messages.push_back({message, wParam});
        // The high bit of the state means that the key is held. It is asked inside the procedure,
        // as the answer is meant to belong to the message being handled.
        if (message == WM_KEYDOWN || message == WM_KEYUP)
            keys.emplace_back(wParam, message == WM_KEYDOWN, (system->GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return int64_t {0};
    });
    system->ShowWindow(window, true, false);
    ASSERT_TRUE(WaitFor(WM_PAINT));
    ASSERT_TRUE(system->SetFocus(window));
    XSync(user, False);
    const KeyCode shift = XKeysymToKeycode(user, XK_Shift_L), tab = XKeysymToKeycode(user, XK_Tab);
    // All four events are sent before our side reads one. By then Shift is up again, so asking for
    // the keyboard's present state would report Tab without Shift.
    for (const auto& [code, down] : {std::pair {shift, True}, {tab, True}, {tab, False}, {shift, False}})
        XTestFakeKeyEvent(user, code, down, CurrentTime);
    XSync(user, False);
    ASSERT_TRUE(TestSupport::Eventually([&] {
        Message next;
        while (system->Peek(next, true))
            system->Dispatch(next);
        // Two keys with a press and a release each make four entries.
        return keys.size() >= 4;
    }));
    // A key's own event counts: Shift is held in its own press and no longer held in its own
    // release.
    const std::vector<std::tuple<uint64_t, bool, bool>> expected {
        {VK_SHIFT, true, true}, {VK_TAB, true, true}, {VK_TAB, false, true}, {VK_SHIFT, false, false}};
    EXPECT_EQ(keys, expected);
    XCloseDisplay(user);
}

// Caps Lock turned off reads off as soon as its release is handled: the release's own event still
// carries the lock, and no other event need follow.
TEST_F(X11Windows, ALockKeyReadsAsTheServerHasItOnceItsReleaseIsHandled)
{
    Display* user = XOpenDisplay(PrivateXServer::Display().c_str());
    ASSERT_NE(user, nullptr);
    int event, error, major, minor;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor)) {
        XCloseDisplay(user);
        GTEST_SKIP() << "the server has no XTest";
    }
    // The window outlives this body (the fixture's system destroys it, and it is told so), so its
    // procedure keeps the count alive rather than naming a local of the body.
    const auto ups = std::make_shared<int>(0);
    WindowDescription description;
    description.style.popup = true;
    description.rect = {0, 49, 0, 49};
    const Handle window = system->CreateWindow(description, [this, ups](Handle, uint32_t message, uint64_t, int64_t) {
        messages.push_back({message, 0});
        *ups += message == WM_KEYUP ? 1 : 0;
        return int64_t {0};
    });
    system->ShowWindow(window, true, false);
    ASSERT_TRUE(WaitFor(WM_PAINT));
    ASSERT_TRUE(system->SetFocus(window));
    XSync(user, False);
    const KeyCode caps = XKeysymToKeycode(user, XK_Caps_Lock);
    // Takes the number of releases handled so far and succeeds when one more has been. Handling,
    // not sending, is what the state read afterwards depends on.
    const auto tapAndHandle = [&](int upsBefore) {
        XTestFakeKeyEvent(user, caps, True, CurrentTime);
        XTestFakeKeyEvent(user, caps, False, CurrentTime);
        XSync(user, False);
        return TestSupport::Eventually([&] {
            Message next;
            // The queue is emptied before the count is looked at.
            while (system->Peek(next, true))
                system->Dispatch(next);
            return *ups > upsBefore;
        });
    };
    ASSERT_TRUE(tapAndHandle(0));
    // The low bit is the toggle. The first tap turns the lock on.
    EXPECT_EQ(system->GetKeyState(VK_CAPITAL) & 1, 1);
    // Passing 1 makes this wait for the second release; with 0 the first one would already satisfy
    // it. This tap also leaves the server's lock off again.
    ASSERT_TRUE(tapAndHandle(1));
    EXPECT_EQ(system->GetKeyState(VK_CAPITAL) & 1, 0);
    XCloseDisplay(user);
}

// Follows the focus from a top-level window to its child and back, and checks in the record that
// the top-level was not deactivated on the way.
TEST_F(X11Windows, AChildTakesTheKeysAtOnceAndItsTopLevelWindowStaysActive)
{
    struct Seen {
        Handle window;
        uint32_t message;
        uint64_t wParam;
    };
    std::vector<Seen> seen;
    // One procedure serves both windows, so the handle is recorded to tell them apart.
    const auto record = [&seen](Handle window, uint32_t message, uint64_t wParam, int64_t) {
        seen.push_back({window, message, wParam});
        return int64_t {0};
    };
    WindowDescription top;
    top.style.popup = true;
    top.rect = {50, 249, 50, 149};
    const Handle parent = system->CreateWindow(top, record);
    WindowDescription inner;
    inner.style.child = true;
    inner.parent = parent;
    // A child's rectangle is relative to its parent: this one is 50 by 18 pixels at (10, 10)
    // inside it.
    inner.rect = {10, 59, 10, 27};
    const Handle child = system->CreateWindow(inner, record);
    system->ShowWindow(parent, true, true);
    system->ShowWindow(child, true, false);
    const auto count = [&](Handle window, uint32_t message) {
        return std::count_if(seen.begin(), seen.end(),
                             [&](const Seen& s) { return s.window == window && s.message == message; });
    };
    // Like WaitFor, but for any condition, which is tested before each message.
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Message next;
            if (system->Peek(next, true))
                system->Dispatch(next);
            else
                usleep(1000);
        }
        return done();
    };
    // The focus is requested again in each round, as X refuses it to a window that is not viewable
    // yet.
    ASSERT_TRUE(pumpUntil([&] {
        if (system->GetActiveWindow() != parent)
            system->SetFocus(parent);
        return system->GetActiveWindow() == parent && system->GetFocus() == parent;
    }));

    ASSERT_TRUE(system->SetFocus(child));
    // Nothing is pumped between the request and these checks, so both the focus and the child's
    // WM_SETFOCUS must be there when SetFocus returns.
    EXPECT_EQ(system->GetFocus(), child) << "a modal loop over the child asks at once";
    EXPECT_EQ(count(child, WM_SETFOCUS), 1);
    // Gone, the child hands the keys back to its parent.
    system->DestroyWindow(child);
    // The first WM_SETFOCUS came when the parent was activated, the second comes as the child
    // goes. The exact count also rules out a superfluous one.
    ASSERT_TRUE(pumpUntil([&] { return count(parent, WM_SETFOCUS) == 2; }));
    EXPECT_EQ(system->GetFocus(), parent);
    EXPECT_EQ(system->GetActiveWindow(), parent);
    for (const Seen& s : seen)
        EXPECT_FALSE(s.window == parent && s.message == WM_ACTIVATE && s.wParam == WA_INACTIVE);
    system->DestroyWindow(parent); // before what its procedure records goes
}

// A window manager reads WM_TRANSIENT_FOR as naming a top-level only: an owned window names its
// owner's top-level, also when the owner is a child (a plug-in's editor inside its host's window).
TEST_F(X11Windows, AnOwnedWindowIsTransientForItsOwnersTopLevel)
{
    Display* host = XOpenDisplay(PrivateXServer::Display().c_str());
    ASSERT_NE(host, nullptr);
    // The host's top-level and the child of it that the host gives an editor.
    const ::Window hostTop = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 400, 300, 0, 0, 0);
    const ::Window hostChild = XCreateSimpleWindow(host, hostTop, 10, 10, 300, 200, 0, 0, 0);
    // The host's windows must exist on the server before our connection adopts one of them.
    XSync(host, False);
    const auto nothing = [](Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; };
    const Handle top = Make({50, 249, 50, 149});
    WindowDescription inner;
    inner.style.child = true;
    inner.parent = top;
    inner.rect = {10, 59, 10, 27};
    const Handle child = system->CreateWindow(inner, nothing);
    // Gives a window of another client a handle of ours, so that it can serve as parent or owner.
    const Handle adopted = AdoptX11Window(*system, hostChild);
    ASSERT_NE(adopted, 0u);
    WindowDescription embedded = inner;
    embedded.parent = adopted;
    const Handle editor = system->CreateWindow(embedded, nothing);

    // In the last two cases the search for the top-level must go on beyond our own windows, up to
    // the host's window, for which we have no handle.
    const struct {
        const char* owner;
        Handle handle;
        ::Window expected;
    } cases[] = {
        {"our top-level", top, X11WindowId(*system, top)},
        {"our child", child, X11WindowId(*system, top)},
        {"the host's child window", adopted, hostTop},
        {"an editor in the host's child window", editor, hostTop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        WindowDescription owned;
        owned.owner = c.handle;
        owned.rect = {0, 99, 0, 99};
        const Handle dialog = system->CreateWindow(owned, nothing);
        ASSERT_NE(dialog, 0u);
        system->ShowWindow(dialog, true, false); // flushes
        ::Window named = 0;
        // Set before the window was shown: once the server has it, it is the final one.
        EXPECT_TRUE(TestSupport::Eventually([&] {
            // The hint cannot be read until the property has arrived, so the question is repeated
            // until it is answered.
            XSync(host, False);
            return XGetTransientForHint(host, X11WindowId(*system, dialog), &named) != 0;
        }));
        EXPECT_EQ(named, c.expected);
        system->DestroyWindow(dialog);
    }
    // From the inside out: the editor, then the adopted window it sits in, and the host's own
    // windows last.
    system->DestroyWindow(editor);
    system->DestroyWindow(adopted);
    system->DestroyWindow(top);
    XDestroyWindow(host, hostTop);
    XCloseDisplay(host);
}

// With no window manager to hand out the keys, a box that opens over its owner takes them as it
// is mapped, without being asked, and gives them back to its owner as it hides or goes; a palette
// leaves them where they are.
TEST_F(X11Windows, WithoutAWindowManagerAnOwnedBoxTakesTheKeysAndGivesThemBack)
{
    // The behaviour tested here holds only without a window manager, so the test stops if there is
    // one.
    ASSERT_FALSE(system->HasWindowManager());
    Display* observer = XOpenDisplay(PrivateXServer::Display().c_str());
    ASSERT_NE(observer, nullptr);
    // Handles everything pending and then asks the server, not our system, who has the keys. Since
    // it pumps, waiting on it with Eventually also keeps our side running.
    const auto focus = [&] {
        while (true) {
            Message next;
            if (!system->Peek(next, true))
                break;
            system->Dispatch(next);
        }
        ::Window at = None;
        int revert = 0;
        XGetInputFocus(observer, &at, &revert);
        return at;
    };
    const auto nothing = [](Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; };
    const Handle owner = Make({50, 449, 50, 349});
    system->ShowWindow(owner, true, true);
    const ::Window ownerXid = X11WindowId(*system, owner);
    const struct {
        const char* what;
        bool palette;
        bool destroyed; // closed by going, else by hiding
    } cases[] = {
        {"a box that hides", false, false},
        {"a box that goes", false, true},
        {"a palette", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the owner having the keys, whatever the previous one left behind.
        system->SetFocus(owner);
        ASSERT_TRUE(TestSupport::Eventually([&] { return focus() == ownerXid; }));
        WindowDescription owned;
        owned.owner = owner;
        owned.style.palette = c.palette;
        owned.rect = {100, 299, 100, 199};
        const Handle box = system->CreateWindow(owned, nothing);
        ASSERT_NE(box, 0u);
        const ::Window boxXid = X11WindowId(*system, box);
        system->ShowWindow(box, true, true);
        ASSERT_TRUE(TestSupport::Eventually([&] {
            XWindowAttributes attributes {};
            // Called only for its pumping; the result is not needed while waiting for the box to
            // be shown.
            focus();
            return XGetWindowAttributes(observer, boxXid, &attributes) != 0 && attributes.map_state == IsViewable;
        }));
        // There is no event to wait for when nothing should happen, so the focus is checked once,
        // after the box is viewable.
        if (c.palette) {
            EXPECT_EQ(focus(), ownerXid) << "the palette took the keys";
            system->DestroyWindow(box);
            continue;
        }
        EXPECT_TRUE(TestSupport::Eventually([&] { return focus() == boxXid; })) << "the box did not take the keys";
        if (c.destroyed)
            system->DestroyWindow(box);
        else
            system->ShowWindow(box, false, false);
        EXPECT_TRUE(TestSupport::Eventually([&] { return focus() == ownerXid; })) << "the owner did not get them back";
        // A box closed by hiding still exists and has to be destroyed; the other one is gone
        // already.
        if (!c.destroyed)
            system->DestroyWindow(box);
    }
    system->DestroyWindow(owner);
    XCloseDisplay(observer);
}

// The window under a point is the deepest of ours there, as the server stacks them: an editor in a
// host's window, a child over its top-level, and none where another program's window covers ours.
TEST_F(X11Windows, TheWindowUnderAPointIsTheDeepestOfOursTheServerShowsThere)
{
    Display* host = XOpenDisplay(PrivateXServer::Display().c_str());
    ASSERT_NE(host, nullptr);
    // Override-redirect windows are placed exactly where asked, which the fixed screen points
    // below rely on.
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    const auto hostWindow = [&](::Window parent, int x, int y, unsigned w, unsigned h) {
        const ::Window made = XCreateWindow(host, parent, x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                                            CWOverrideRedirect, &attributes);
        XMapWindow(host, made);
        return made;
    };
    // The host's top-level at (300, 0) and the child it gives an editor at (310, 10).
    const ::Window hostTop = hostWindow(DefaultRootWindow(host), 300, 0, 400, 300);
    const ::Window hostChild = hostWindow(hostTop, 10, 10, 300, 200);
    XSync(host, False);
    const auto nothing = [](Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; };
    // Returns the handle so that a window can be created and shown in one expression.
    const auto show = [&](Handle window) {
        system->ShowWindow(window, true, false);
        return window;
    };
    const Handle top = show(Make({0, 199, 0, 149}));
    WindowDescription inner;
    inner.style.child = true;
    inner.parent = top;
    inner.rect = {20, 59, 20, 59};
    const Handle child = show(system->CreateWindow(inner, nothing));
    WindowDescription hidden = inner;
    hidden.rect = {100, 139, 20, 59};
    // Left unshown on purpose: a point in its area must fall through to the top-level.
    const Handle unshown = system->CreateWindow(hidden, nothing);
    const Handle adopted = AdoptX11Window(*system, hostChild);
    ASSERT_NE(adopted, 0u);
    WindowDescription embedded = inner;
    embedded.parent = adopted;
    // Inside the host's child at (310, 10) the editor covers 310..509 by 10..109 on the screen.
    embedded.rect = {0, 199, 0, 99};
    const Handle editor = show(system->CreateWindow(embedded, nothing));
    // Another program's window over the right half of our top-level.
    const ::Window over = hostWindow(DefaultRootWindow(host), 150, 100, 100, 100);
    XRaiseWindow(host, over);
    XSync(host, False);

    // The point (180, 120) is in that overlap, so no handle is expected although our window lies
    // beneath. The point (400, 150) is in the adopted child but below the editor, and an adopted
    // window does not count as ours.
    const struct {
        const char* where;
        Point point;
        Handle expected;
    } cases[] = {
        {"our top-level", {5, 5}, top},
        {"our child over it", {30, 30}, child},
        {"a hidden child's place", {110, 30}, top},
        {"our editor in the host's child", {400, 50}, editor},
        {"the host's child below the editor", {400, 150}, 0},
        {"the host's top-level", {650, 250}, 0},
        {"another program's window over ours", {180, 120}, 0},
        {"the bare screen", {900, 900}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Repeated because the shown windows reach the server over a different connection from the
        // host's, so the stacking may not be complete at the first question.
        EXPECT_TRUE(TestSupport::Eventually([&] { return system->WindowFromPoint(c.point) == c.expected; }))
            << system->WindowFromPoint(c.point);
    }
    // Children go before their parents, and the adopted handle before the host destroys the window
    // behind it.
    system->DestroyWindow(editor);
    system->DestroyWindow(adopted);
    system->DestroyWindow(unshown);
    system->DestroyWindow(child);
    system->DestroyWindow(top);
    XDestroyWindow(host, over);
    XDestroyWindow(host, hostTop);
    XCloseDisplay(host);
}
