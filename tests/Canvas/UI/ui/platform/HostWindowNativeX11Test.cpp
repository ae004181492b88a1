// Test labels: x11
#include "ui/platform/HostWindowNative.h"

#include "Canvas/UI/support/InlineEditTypist.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/InlineEdit.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PngWriter.h"
#include "ui/core/Window.h"
#include "ui/platform/KeyboardMessageHandler.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

namespace {

// Registered during static initialisation, so its SetUp runs before the first test connects to a
// server; googletest takes ownership, which is why nothing here deletes it.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Keeps the mouse events the frame is shown, in order of arrival. The tests below expect type 0
// for a press and 1 for a release, with positions in frame coordinates.
struct RecordingFrame : UI::Frame {
    using Frame::Frame;
    bool PreviewMouseEvent(const UI::MouseEvent& event) override
    {
        events.push_back({static_cast<int>(event.kind), event.position.x, event.position.y, event.modifiers.Bits()});
        return true;
    }
    // Equality covers all four fields, so a search for a press with Shift does not match the same
    // press without it.
    struct Event {
        int type, x, y;
        unsigned modifiers;
        bool operator==(const Event&) const = default;
    };
    // Searched by value, not by index, so motion events before or between the expected ones do no
    // harm.
    std::vector<Event> events;
};

// Notes the key code of calls with phase 0 and type 0 only, so that one keystroke is not logged
// again for its other calls.
struct KeyLog : UI::KeyboardMessageHandler {
    bool HandleKey(int phase, int type, int key, int, unsigned, bool, bool&) override
    {
        if (phase == 0 && type == 0)
            keys.push_back(key);
        return true;
    }
    std::vector<int> keys;
};

// A host window on a private X server, driven by a second client as a user would.
class X11HostWindow : public X11HostRig<RecordingFrame> {
protected:
    // Another name for the rig's second connection. As a reference to the member it shows the
    // connection whenever the rig assigns it.
    Display*& user = peer;
};

} // namespace

TEST_F(X11HostWindow, AClickAndF5FromTheUserReachTheFrame)
{
    // The frame's corner is at (100, 100) on the screen, so (110, 120) arrives as (10, 20). The
    // last argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so the input
    // goes out without one.
    XTestFakeMotionEvent(user, -1, 110, 120, CurrentTime);
    XTestFakeButtonEvent(user, 1, True, CurrentTime);
    XTestFakeButtonEvent(user, 1, False, CurrentTime);
    const RecordingFrame::Event down {0, 10, 20, 1};
    ASSERT_TRUE(
        PumpUntil([&] { return std::find(frame->events.begin(), frame->events.end(), down) != frame->events.end(); }));

    KeyLog keys;
    host->SetKeyHooks(&keys, nullptr);
    // X sends key events to the focus window. Setting the focus here keeps the F5 half of the test
    // from depending on what the click did.
    Platform::Window::WindowSystem::Current().SetFocus(host->GetNativeWindow());
    XSync(user, False);
    // Keycodes depend on the server's keyboard mapping, so they are looked up from the keysym.
    const KeyCode f5 = XKeysymToKeycode(user, XK_F5);
    XTestFakeKeyEvent(user, f5, True, CurrentTime);
    XTestFakeKeyEvent(user, f5, False, CurrentTime);
    ASSERT_TRUE(PumpUntil([&] { return !keys.keys.empty(); }));
    EXPECT_EQ(keys.keys.front(), 0x74);
}

// The keys held in a click come with it from the X event's state: Alt from Mod1, as the others.
TEST_F(X11HostWindow, TheKeysHeldInAClickTravelWithItAltAmongThem)
{
    const struct {
        const char* held;
        KeySym key;
        unsigned modifier;
    } cases[] = {
        {"Shift", XK_Shift_L, UI::MouseFlag::kShift},
        {"Ctrl", XK_Control_L, UI::MouseFlag::kCtrl},
        {"Alt", XK_Alt_L, UI::MouseFlag::kAlt},
    };
    // In frame coordinates; adding 100 gives the screen position. The three cases click at x 70,
    // 130 and 190.
    int x = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        x += 60; // far from the last click: no double-click
        XTestFakeMotionEvent(user, -1, 100 + x, 120, CurrentTime);
        XSync(user, False);
        // Drops what the previous case left. The motion just sent may still be recorded after
        // this, which the searches by value tolerate.
        frame->events.clear();
        const KeyCode key = XKeysymToKeycode(user, c.key);
        // The key goes down before the button and up after it, so both the press and the release
        // happen while it is held.
        XTestFakeKeyEvent(user, key, True, CurrentTime);
        XTestFakeButtonEvent(user, 1, True, CurrentTime);
        XTestFakeButtonEvent(user, 1, False, CurrentTime);
        XTestFakeKeyEvent(user, key, False, CurrentTime);
        XSync(user, False);
        const RecordingFrame::Event down {0, x, 20, UI::MouseFlag::kLeft | c.modifier};
        EXPECT_TRUE(PumpUntil(
            [&] { return std::find(frame->events.begin(), frame->events.end(), down) != frame->events.end(); }));
        // An X button event carries the state from just before it: a press lacks its own button
        // and a release still has it. The frame is to see the opposite, the state afterwards, so
        // kLeft belongs to the press and is absent here.
        const RecordingFrame::Event up {1, x, 20, c.modifier};
        EXPECT_TRUE(PumpUntil(
            [&] { return std::find(frame->events.begin(), frame->events.end(), up) != frame->events.end(); }));
    }
}

// No window manager gives the keys on a click here: the frame takes them itself, through the
// platform services, which answer from the X server.
TEST_F(X11HostWindow, AClickFromTheUserGivesTheWindowTheKeys)
{
    KeyLog keys;
    host->SetKeyHooks(&keys, nullptr);
    const UI::Native::NativeWindow native = host->GetNativeWindow();
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    // Asked in screen coordinates, before any input is sent.
    EXPECT_EQ(platform.WindowFromPoint({110, 120}), native);
    XTestFakeMotionEvent(user, -1, 110, 120, CurrentTime);
    XTestFakeButtonEvent(user, 1, True, CurrentTime);
    XTestFakeButtonEvent(user, 1, False, CurrentTime);
    XSync(user, False);
    ASSERT_TRUE(PumpUntil([&] { return Platform::Window::WindowSystem::Current().GetFocus() == native; }));
    EXPECT_TRUE(platform.HasFocus(native));
    EXPECT_EQ(platform.GetActiveWindow(), native);

    // No SetFocus call comes before this key, so it reaches the log only if the click moved the
    // server's own focus.
    const KeyCode f5 = XKeysymToKeycode(user, XK_F5);
    XTestFakeKeyEvent(user, f5, True, CurrentTime);
    XTestFakeKeyEvent(user, f5, False, CurrentTime);
    ASSERT_TRUE(PumpUntil([&] { return !keys.keys.empty(); }));
    EXPECT_EQ(keys.keys.front(), 0x74);
}

TEST_F(X11HostWindow, AResizeReachesTheFrameAndTheCloseButtonAsksFirst)
{
    XResizeWindow(user, xid, 200, 100);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetWidth() == 200 && frame->GetHeight() == 100; }));
    // Rect holds left, right, top, bottom with inclusive edges, so a width of 200 ends at 199 and
    // a height of 100 at 99.
    EXPECT_EQ(host->GetClientRect(), (UI::Rect {0, 199, 0, 99}));

    int asked = 0;
    bool veto = true;
    // The handler answers while the request is being made: vetoing keeps the window, and returning
    // without a veto lets it close.
    host->closeRequested.connect([&] {
        ++asked;
        if (veto)
            host->VetoClose();
    });
    // Builds the WM_DELETE_WINDOW client message with which a window manager passes on its close
    // button. Format 32 means that the data is read as longs.
    const auto sendDelete = [&] {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = xid;
        event.xclient.message_type = XInternAtom(user, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(user, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers to the client that created the window,
        // which is the host and not this sender.
        XSendEvent(user, xid, False, NoEventMask, &event);
    };
    sendDelete();
    ASSERT_TRUE(PumpUntil([&] { return asked == 1; }));
    // Still a live handle after the vetoed request; it turns 0 once the second one goes through.
    EXPECT_NE(host->GetNativeWindow(), 0u);
    veto = false;
    sendDelete();
    ASSERT_TRUE(PumpUntil([&] { return host->GetNativeWindow() == 0; }));
    EXPECT_EQ(asked, 2);
}

TEST_F(X11HostWindow, TheInlineEditTakesWhatTheUserTypesThere)
{
    // Set up before the edit opens, because RunInlineTextEdit does not return until the edit has
    // ended. The closing Return is what ends it.
    InlineEditTypist typist(xid, host->GetNativeWindow(), {XK_1, XK_2, XK_comma, XK_5, XK_Return});
    String text = "0.5";
    const bool accepted = UI::Native::PlatformSupportFactory::Instance().RunInlineTextEdit(*frame, {50, 40}, text,
                                                                                           std::nullopt, {}, 0, 1);
    typist.Finish();
    ASSERT_TRUE(typist.Typed());
    EXPECT_TRUE(accepted);
    // The edit opens with its text selected, so the first typed character replaces "0.5" instead
    // of joining it.
    EXPECT_EQ(text, "12,5");
}

namespace {

// Coloured windows, a translucent overlay, lines and a generated image: what the toolkit draws.
struct Scene : UI::Window {
    using Window::Window;
    // Edges are inclusive, so {0, 319, 0, 199} covers the whole 320 x 200 surface. The half-opaque
    // white rectangle crosses the red one at x 60 to 149 and the green one at x 170 to 259, both
    // at y 50 to 89, so blending over two colours is compared as well.
    void Draw(UI::DrawContext& context) override
    {
        context.DrawRect({0, 319, 0, 199}, 1, 0xFF203040, 255);
        context.DrawRect({10, 149, 10, 89}, 1, 0xFFC03020, 255);
        context.DrawRect({170, 309, 10, 89}, 1, 0xFF20A040, 255);
        context.DrawRect({60, 259, 50, 149}, 1, 0xFFFFFFFF, 128); // over both
        context.DrawRect({5, 314, 5, 194}, 0, 0xFFFFD000, 255);
        context.DrawLine({0, 199}, {319, 0}, 0xFF00C0FF, true, 255);
        context.DrawLine({0, 100}, {319, 100}, 0xFFFF00FF, false, 200);
        const auto image = UI::DIBits::Create(64, 48, 0, false);
        // The channels peak at 63 * 4 = 252, 47 * 5 = 235 and 63 * 4 = 252, so none spills into
        // its neighbour.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                image->At(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 5) << 8 |
                                  static_cast<uint32_t>((x ^ y) * 4 & 0xFF);
        context.DrawImage(*image, image->Bounds(), {240, 140}, 255);
    }
};

class X11Screenshot : public X11HostWindow, public ::testing::WithParamInterface<bool> {
protected:
    // Makes the rig present by the path of the current parameter, so one test body covers both.
    bool SharedMemory() const override { return GetParam(); }
};

} // namespace

TEST_P(X11Screenshot, TheServerShowsWhatTheToolkitDrew)
{
    // Without this check a fallback to the other path would go unnoticed, and both instances would
    // test the same thing.
    EXPECT_EQ(Platform::Window::UsesSharedMemory(Platform::Window::WindowSystem::Current()), GetParam());
    auto* scene = new Scene(frame, nullptr, "Scene"); // the host window deletes its root
    frame->SetRootWindow(scene);
    frame->SetPaintEnabled(true);
    frame->Invalidate(frame->GetFrameRect(), true);
    // Dirty rectangles are gone once the frame has painted; grabbing earlier could read an
    // unpainted window.
    ASSERT_TRUE(PumpUntil([&] { return frame->GetDirtyRects().empty(); }));
    auto* context = dynamic_cast<UI::MemoryDrawContext*>(frame->GetDrawContext());
    ASSERT_NE(context, nullptr);
    const auto& surface = context->GetSurface();
    // The loops below index 320 x 200 pixels of this surface, so its size is settled first.
    ASSERT_TRUE(surface && surface->Width() == 320 && surface->Height() == 200);
    // With shared memory the surface is the segment the server reads.
    EXPECT_EQ(Platform::Window::IsSharedSurface(Platform::Window::WindowSystem::Current(), surface->Pixels()),
              GetParam());

    // Reads the window back from the server through the second client, so the comparison covers
    // what was really presented. The area must lie within the window and on the screen, or the
    // request fails.
    XImage* grab = XGetImage(user, xid, 0, 0, 320, 200, AllPlanes, ZPixmap);
    ASSERT_NE(grab, nullptr);
    std::vector<uint32_t> pixels(320 * 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint32_t shown = static_cast<uint32_t>(XGetPixel(grab, x, y)) & 0xFFFFFFu;
            pixels[static_cast<size_t>(y) * 320 + x] = shown;
            // Adds 1 for each differing pixel, giving one failure with a count instead of up to
            // 64000. The top byte is masked off on both sides because only the colour is compared.
            // Surface rows are stepped by Stride(), which need not equal the width.
            wrong += shown != (surface->Pixels()[static_cast<size_t>(y) * surface->Stride() + x] & 0xFFFFFFu);
        }
    XDestroyImage(grab);
    EXPECT_EQ(wrong, 0);
    // Each parameter has its own file name, so the second run does not overwrite the first one's
    // picture.
    const std::string path = WriteScreenshotPng(
        pixels, 320, 200, GetParam() ? "x11-screenshot-shared-memory.png" : "x11-screenshot-put-image.png");
    EXPECT_FALSE(path.empty());
    RecordProperty("screenshot", path);
    std::cout << "screenshot: " << path << "\n";
}

INSTANTIATE_TEST_SUITE_P(BothPresentPaths, X11Screenshot, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SharedMemory" : "PutImage"; });

TEST_F(X11HostWindow, AChildHostWindowSitsWhereAskedInsideAParentAwayFromTheScreenOrigin)
{
    auto made = std::make_unique<RecordingFrame>(&*canvas);
    auto child = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&*canvas, "Child", std::move(made),
                                                                                 nullptr);
    child->OpenAt(0, host->GetNativeWindow(), "Child", {20, 119, 30, 89}, false, true, {}, false);
    const unsigned long childXid = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(),
                                                                 child->GetNativeWindow());
    ASSERT_NE(childXid, 0u);
    // XGetGeometry reports a position relative to the parent X window and returns 0 on failure.
    // The root, border and depth outputs are required by the call but not compared.
    const auto placed = [&](int x, int y) {
        ::Window root = 0;
        int atX = -1, atY = -1;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        return XGetGeometry(user, childXid, &root, &atX, &atY, &width, &height, &border, &depth) != 0 && atX == x &&
               atY == y && width == 100 && height == 60;
    };
    EXPECT_TRUE(PumpUntil([&] { return placed(20, 30); })) << "placed in the parent's client coordinates";
    // The parent's corner (100, 100) plus the child's (20, 30).
    EXPECT_EQ(child->GetClientScreenOrigin(), (UI::Point {120, 130}));
    // Takes x, y, width and height, unlike the edge form of Rect: 40, 50, 100, 60 reads back as
    // {40, 139, 50, 109}.
    child->SetWindowRect(40, 50, 100, 60);
    EXPECT_TRUE(PumpUntil([&] { return placed(40, 50); }));
    EXPECT_EQ(child->GetClientScreenOrigin(), (UI::Point {140, 150}));
    EXPECT_EQ(child->GetNormalRect(), (UI::Rect {40, 139, 50, 109}));
    child.reset();
}
