// Test labels: x11
// Drags on X11: files dropped from another program by XDND onto a host window embedded in a
// third client's window (the test plays both other programs: one connection owns the outer
// window, a second, on its own thread, is the drag source that answers for its selection), and
// a drag between two of our windows that the user makes through XTest.

#include "ui/core/DragDrop.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "Canvas/UI/support/XdndSource.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

const char kUriList[] = "file:///tmp/loops/Kick%2001.wav\r\n# a comment\r\nfile:///tmp/loops/snare.wav\r\n";

// Paints itself green once files arrived, so the screenshot shows the drop.
struct DropPanel : UI::Window {
    using Window::Window;
    void Draw(UI::DrawContext& context) override
    {
        context.DrawRect({0, 319, 0, 219}, 1, dropped ? 0xFF30A040u : 0xFF404040u, 255);
    }
    bool dropped = false;
};

// The other program owns the outer window ours is embedded in.
class EmbeddedDrops : public X11Rig {
protected:
    void SetUp() override
    {
        X11Rig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        outer = MakePeerWindow(340, 240);
    }
    void TearDown() override
    {
        host.reset();
        X11Rig::TearDown();
    }
    std::vector<uint32_t> Capture(int width, int height) { return X11Rig::Capture(outer, 0, 0, width, height); }

    Display*& other = peer;
    ::Window outer = 0;
    UI::Canvas canvas {"Vesk2"};
    std::unique_ptr<UI::Native::HostWindow> host;
};

TEST_F(EmbeddedDrops, TwoFilesDroppedByAnotherProgramReachTheHostWindow)
{
    auto& system = Platform::Window::WindowSystem::Current();
    const Platform::Window::Handle parent = Platform::Window::AdoptX11Window(system, outer);
    ASSERT_NE(parent, 0u);
    host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Dropper", nullptr, nullptr);
    host->OpenAt(0, parent, "Dropper", {10, 329, 10, 229}, false, true, {}, false);
    UI::Frame* frame = host->GetFrame();
    auto* panel = new DropPanel(frame, nullptr, "Panel"); // the host window deletes its root
    panel->SetBounds(0, 0, 320, 220);
    frame->SetRootWindow(panel);
    frame->SetPaintEnabled(true);
    std::vector<std::string> dropped;
    host->filesDropped.connect([&](const std::vector<String>& paths, const UI::Point&) {
        for (const String& path : paths)
            dropped.emplace_back(path.CStr());
        panel->dropped = true;
        frame->Invalidate(frame->GetFrameRect(), true);
    });
    host->AcceptFileDrops();
    const unsigned long ours = Platform::Window::X11WindowId(system, host->GetNativeWindow());
    ASSERT_NE(ours, 0u);

    // Other programs see that we take drops.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    ASSERT_EQ(XGetWindowProperty(other, ours, XInternAtom(other, "XdndAware", False), 0, 1, False, XA_ATOM, &type,
                                 &format, &count, &after, &value),
              Success);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(*reinterpret_cast<unsigned long*>(value), 5u);
    XFree(value);

    {
        XdndSource source(PrivateXServer::Display(), kUriList, ours, 10 + 100, 10 + 50);
        ASSERT_TRUE(PumpUntil([&] { return source.done.load(); }));
        EXPECT_TRUE(source.statusAccepted);
        EXPECT_TRUE(source.finishedAccepted);
        EXPECT_EQ(source.requests, 1); // read once, at the first position
    }
    EXPECT_EQ(dropped, (std::vector<std::string> {"/tmp/loops/Kick 01.wav", "/tmp/loops/snare.wav"}));

    ASSERT_TRUE(PumpUntil([&] { return Capture(340, 240).at(20 * 340 + 20) == 0x30A040u; }));
    const std::vector<uint32_t> pixels = Capture(340, 240);
    EXPECT_EQ(pixels.at(5 * 340 + 5), 0xFFFFFFu); // the outer window around ours
    EXPECT_FALSE(WriteScreenshotPng(pixels, 340, 240, "DragDropEmbedded.png").empty());
}

TEST_F(EmbeddedDrops, AWindowThatTakesNoFilesRefusesThem)
{
    auto& system = Platform::Window::WindowSystem::Current();
    const Platform::Window::Handle parent = Platform::Window::AdoptX11Window(system, outer);
    host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Dropper", nullptr, nullptr);
    host->OpenAt(0, parent, "Dropper", {10, 329, 10, 229}, false, true, {}, false);
    host->SetAcceptedDropFormats({"Sample"});
    int signals = 0;
    host->filesDropped.connect([&](const std::vector<String>&, const UI::Point&) { ++signals; });
    host->fileDragLeft.connect([&] { ++signals; });
    const unsigned long ours = Platform::Window::X11WindowId(system, host->GetNativeWindow());
    {
        XdndSource source(PrivateXServer::Display(), kUriList, ours, 110, 60);
        ASSERT_TRUE(PumpUntil([&] { return source.done.load(); }));
        EXPECT_FALSE(source.statusAccepted);
    }
    // The leave that follows reaches the target: nothing is left of the drag.
    ASSERT_TRUE(PumpUntil([&] { return !host->GetDropTarget()->HasDrag(); }));
    EXPECT_EQ(signals, 0);
}

// Takes text drags and logs them.
struct TextTarget : UI::Window {
    TextTarget(UI::Frame* frame, std::vector<std::string>& log) : Window(frame, nullptr, "Target"), log(log)
    {
        SetBounds(0, 0, 100, 100);
        SetAcceptedDragTypes({"String"});
    }
    void OnDragLeave() override { log.push_back("leave"); }
    bool OnDrop(int x, int y, const UI::Native::DragInfo& info) override
    {
        String text;
        info.GetText("String", text);
        log.push_back("drop " + std::to_string(x) + "," + std::to_string(y) + " " + text.CStr());
        return true;
    }
    std::vector<std::string>& log;
};

// Where the user presses to start a drag.
struct PressProbe : UI::Window {
    explicit PressProbe(UI::Frame* frame) : Window(frame, nullptr, "Handle") { SetBounds(0, 0, 100, 100); }
    bool OnMouseDown(const UI::MouseEvent&) override
    {
        pressed = true;
        return true;
    }
    bool pressed = false;
};

// Two popups side by side, "Source" at x 0..99 and "Drop" at x 200..299, and the user's
// connection with XTest.
class UserDrags : public X11Rig {
protected:
    bool NeedsXTest() const override { return true; }
    void SetUp() override
    {
        X11Rig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        source = Open("Source", {0, 99, 0, 99});
        drop = Open("Drop", {200, 299, 0, 99});
        target = std::make_unique<TextTarget>(drop->GetFrame(), log);
        handle = std::make_unique<PressProbe>(source->GetFrame());
        for (const auto* host : {source.get(), drop.get()}) {
            const unsigned long xid = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(),
                                                                    host->GetNativeWindow());
            ASSERT_TRUE(PumpUntilViewable(xid));
        }
        Platform::Window::WindowSystem::Current().SetFocus(source->GetNativeWindow());
    }
    void TearDown() override
    {
        target.reset();
        handle.reset();
        source.reset();
        drop.reset();
        X11Rig::TearDown();
    }
    std::unique_ptr<UI::Native::HostWindow> Open(const String& name, UI::Rect rect)
    {
        return OpenPopupHost(canvas, name, nullptr, rect);
    }
    // The user presses on the source, as a drag starts; then the rest of what the user does is
    // queued before the drag's loop reads any, so the release at the end bounds its wait.
    void Do(const std::function<void()>& actions)
    {
        handle->pressed = false;
        XTestFakeMotionEvent(user, -1, 50, 50, CurrentTime);
        XTestFakeButtonEvent(user, 1, True, CurrentTime);
        ASSERT_TRUE(PumpUntil([&] { return handle->pressed; }));
        actions();
        XTestFakeButtonEvent(user, 1, False, CurrentTime);
        XSync(user, False);
    }

    Display*& user = peer;
    UI::Canvas canvas {"Vesk2"};
    std::vector<std::string> log;
    std::unique_ptr<UI::Native::HostWindow> source;
    std::unique_ptr<UI::Native::HostWindow> drop;
    std::unique_ptr<TextTarget> target;
    std::unique_ptr<PressProbe> handle;
};

TEST_F(UserDrags, TheReleaseDropsOnAnotherWindowAndEscapeCancels)
{
    UI::Native::DragSource dragged;
    dragged.SetTextProvider("String", [] { return String("Osc 1"); });
    Do([&] {
        XTestFakeMotionEvent(user, -1, 150, 50, CurrentTime);
        XTestFakeMotionEvent(user, -1, 230, 40, CurrentTime);
    });
    EXPECT_EQ(source->StartDrag(dragged), UI::Native::Ole::DROPEFFECT_COPY);
    EXPECT_EQ(log, (std::vector<std::string> {"drop 30,40 Osc 1"}));
    // The pointer is free again.
    EXPECT_EQ(Platform::Window::WindowSystem::Current().GetCapture(), 0u);

    log.clear();
    const KeyCode escape = XKeysymToKeycode(user, XK_Escape);
    Do([&] {
        XTestFakeMotionEvent(user, -1, 240, 40, CurrentTime);
        XTestFakeKeyEvent(user, escape, True, CurrentTime);
        XTestFakeKeyEvent(user, escape, False, CurrentTime);
    });
    EXPECT_EQ(source->StartDrag(dragged), UI::Native::Ole::DROPEFFECT_NONE);
    EXPECT_EQ(log, (std::vector<std::string> {"leave"}));
}

} // namespace
