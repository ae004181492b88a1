// tolvane-vesk2 as a user starts it: on a private X server with a dummy JACK server, over a
// scratch settings hive and runtime folder, watched by a second X client. Each program that
// includes this registers the private server as its test environment.
#pragma once

#include "Canvas/UI/support/ScreenshotPng.h"
#include "platform/window/PrivateWindowManager.h"
#include "platform/window/PrivateXServer.h"
#include "program-rig/ProgramHome.h"
#include "program-rig/ProgramWindow.h"
#include "program-rig/X11Capture.h"
#include "standalone/devices/JackServer.h"
#include "support/Eventually.h"
#include "support/ScratchFolder.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace VeskProgramRig {

namespace fs = std::filesystem;

using ProgramRig::kMenuBand;
using ProgramRig::TitlesInBand;
// The Glide knob of the global strip, in the editor's coordinates.
constexpr int kGlideX = 458, kGlideY = 15;

// The program's windows may go while they are walked: errors are answers here.
inline ::Window ViewableWindow(Display* display, ::Window under, const std::string& title)
{
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const ::Window found = FindViewableX11Window(display, under, title);
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

struct VeskProgram : testing::Test {
    void SetUp() override
    {
        if (PrivateXServer::Display().empty())
            GTEST_FAIL() << PrivateXServer::Failure();
        ASSERT_TRUE(jack.Ready()) << "jackd did not come up";
        // The program's windows may go while they are read (a program that ended): answers, not faults.
        previousErrors = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        user = XOpenDisplay(PrivateXServer::Display().c_str());
        ASSERT_NE(user, nullptr);
        XSelectInput(user, DefaultRootWindow(user), SubstructureNotifyMask);
        XSync(user, False);
    }
    void TearDown() override
    {
        for (pid_t& child : children)
            if (child > 0) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
            }
        if (user != nullptr)
            XCloseDisplay(user);
        XSetErrorHandler(previousErrors);
    }
    // The main window once its band shows File, Edit and Help and the editor under it has painted.
    // The first start's tutorial is left out: it covers the editor, whatever a test clicks.
    Window StartShown()
    {
        SetSetting("SimpleTutorialShowAtStart", false);
        Start();
        const Window window = MainWindowPainted();
        EXPECT_NE(window, 0u) << "the main window was never shown and painted";
        if (window == 0)
            return 0;
        EXPECT_TRUE(ProgramRig::ShowsItsBand(user, window)) << "the window never showed its band";
        return window;
    }
    pid_t Start()
    {
        const pid_t child = home.Start(program, PrivateXServer::Display(), jack.Name(), errorLog);
        EXPECT_NE(child, 0) << program << " could not be started";
        children.push_back(child);
        return child;
    }
    // The exit code once the program has ended by itself.
    std::optional<int> Ended(pid_t& child)
    {
        const std::optional<int> code = ProgramRig::EndedWithin(child, TestSupport::kPatience);
        if (code)
            child = 0;
        return code;
    }
    // The run's own settings, as the program keeps them.
    std::string Setting(const char* name) { return home.Setting(name); }
    ::Window MainWindowPainted() { return ProgramRig::PaintedMainWindow(user); }
    void SetSetting(const char* name, bool value) { home.SetSetting(name, value); }
    bool AnyMapped()
    {
        XSync(user, False);
        bool mapped = false;
        while (XPending(user) > 0) {
            XEvent event;
            XNextEvent(user, &event);
            mapped = mapped || (event.type == MapNotify && !event.xmap.override_redirect);
        }
        return mapped;
    }

    // The keyboard focus is on a window inside top, or, with onTop, on top itself.
    bool FocusInside(::Window top, bool onTop)
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(user, &focus, &revert);
        if (focus == top)
            return onTop;
        for (::Window at = focus; at != None && at != PointerRoot;) {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(user, at, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree(children);
            if (parent == top)
                return true;
            at = parent == root ? None : parent;
        }
        return false;
    }
    // The keyboard is on a window inside the dialog, not on the dialog itself: the box a drawn
    // dialog's field opens for typing.
    bool TypingIn(::Window dialog) { return FocusInside(dialog, false); }
    // The dialog's field at (x, y) clicked and, once it takes the keys, the text typed key by key,
    // Shift held where the keyboard needs it; a line break is Return.
    void TypeInto(::Window dialog, int x, int y, const std::string& text)
    {
        ClickX11Window(user, dialog, x, y);
        ASSERT_TRUE(TestSupport::Eventually([&] { return TypingIn(dialog); })) << "the field took no keys";
        const KeyCode shift = XKeysymToKeycode(user, XK_Shift_L);
        for (const char c : text) {
            const KeySym sym = c == ' '    ? XK_space
                               : c == '/'  ? XK_slash
                               : c == '.'  ? XK_period
                               : c == '-'  ? XK_minus
                               : c == '_'  ? XK_underscore
                               : c == '\n' ? XK_Return
                                           : XStringToKeysym(std::string(1, c).c_str());
            const KeyCode code = XKeysymToKeycode(user, sym);
            const bool shifted = XkbKeycodeToKeysym(user, code, 0, 0) != sym;
            if (shifted)
                XTestFakeKeyEvent(user, shift, True, CurrentTime);
            XTestFakeKeyEvent(user, code, True, CurrentTime);
            XTestFakeKeyEvent(user, code, False, CurrentTime);
            if (shifted)
                XTestFakeKeyEvent(user, shift, False, CurrentTime);
        }
        XSync(user, False);
    }

    // A part of the window once it has stayed the same for longer than a load or a redraw takes to show.
    std::vector<uint32_t> Settled(::Window window, int x, int y, int width, int height)
    {
        std::vector<uint32_t> last = CaptureX11Window(user, window, x, y, width, height);
        auto since = std::chrono::steady_clock::now();
        EXPECT_TRUE(TestSupport::Eventually([&] {
            std::vector<uint32_t> now = CaptureX11Window(user, window, x, y, width, height);
            if (now != last) {
                last = std::move(now);
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(600);
        }));
        return last;
    }

    // What Start() runs, and where its standard error goes (inherited when empty).
    std::string program = VESK_PROGRAM;
    fs::path errorLog;
    TestSupport::JackServer jack;
    ScratchFolder scratch {"vesk-program"};
    ProgramRig::ProgramHome home {scratch.path};
    Display* user = nullptr;
    XErrorHandler previousErrors = nullptr;
    std::vector<pid_t> children;
};

} // namespace VeskProgramRig
