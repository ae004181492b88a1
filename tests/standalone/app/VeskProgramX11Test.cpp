// Test labels: x11 jack editor slow
// tolvane-vesk2 as a user starts it: on a private X server with a dummy JACK server, over a
// scratch settings hive and runtime folder, watched by a second X client.
#include "Canvas/UI/support/ScreenshotPng.h"
#include "kvbase/util/io/ConfigFile.h"
#include "platform/window/PrivateWindowManager.h"
#include "platform/window/PrivateXServer.h"
#include "platform/window/X11Capture.h"
#include "standalone/devices/JackServer.h"
#include "support/Eventually.h"
#include "support/ScratchFolder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <set>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

namespace fs = std::filesystem;

// The menu bar's band lies inside the native window, above the editor's 1080 x 630.
constexpr int kMenuBand = 20;
// The Glide knob of the global strip, in the editor's coordinates.
constexpr int kGlideX = 458, kGlideY = 15;

// The titles drawn in the menu band of a window's picture: runs of columns holding text, apart
// by more than a letter's gap.
int TitlesInBand(const std::vector<uint32_t>& pixels, int width)
{
    if (pixels.size() < static_cast<size_t>(width) * kMenuBand)
        return 0;
    const uint32_t background = pixels[0];
    int titles = 0, blank = width;
    for (int x = 0; x < width; ++x) {
        bool text = false;
        for (int y = 0; y < kMenuBand - 1 && !text; ++y)
            text = pixels[static_cast<size_t>(y) * width + x] != background;
        if (text && blank > 6)
            ++titles;
        blank = text ? 0 : blank + 1;
    }
    return titles;
}

// A window of that title anywhere under the root (a window manager reparents top-level windows
// into frames of its own) that the server shows; 0 for none. The program's windows may go while
// they are walked: errors are answers here.
::Window ViewableWindowUnder(Display* display, ::Window under, const std::string& title)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0)
        return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes {};
        if (X11WindowTitle(display, children[i]) == title && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        else
            found = ViewableWindowUnder(display, children[i], title);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

::Window ViewableWindow(Display* display, ::Window under, const std::string& title)
{
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const ::Window found = ViewableWindowUnder(display, under, title);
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
        for (const char* folder : {"run", "state", "data"})
            fs::create_directories(scratch.path / folder);
        ::chmod((scratch.path / "run").c_str(), 0700);
        // A content library where the editor looks first, so it asks nothing at start.
        fs::create_directories(scratch.path / "Documents/Tolvane/Vesk 2/Vesk 2 Library");
        // The system MIDI library keeps its device names for the process's life.
        std::ofstream(scratch.path / "lsan.supp") << "leak:libportmidi\n";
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
        EXPECT_TRUE(TestSupport::Eventually([&] {
            return TitlesInBand(CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand), 1080) == 3;
        })) << "the window never showed its band";
        return window;
    }
    pid_t Start()
    {
        std::vector<std::string> environment {
            "DISPLAY=" + PrivateXServer::Display(),
            "VESK_REGISTRY=" + (scratch.path / "hive.sqlite3").string(),
            "XDG_RUNTIME_DIR=" + (scratch.path / "run").string(),
            "XDG_STATE_HOME=" + (scratch.path / "state").string(),
            "XDG_DATA_HOME=" + (scratch.path / "data").string(),
            "HOME=" + scratch.path.string(),
            "JACK_DEFAULT_SERVER=" + jack.Name(),
            "JACK_NO_AUDIO_RESERVATION=1",
            "LSAN_OPTIONS=suppressions=" + (scratch.path / "lsan.supp").string(),
            "PATH=/usr/bin:/bin"};
        std::string program = VESK_PROGRAM;
        std::vector<char*> argv {program.data(), nullptr}, envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t child = 0;
        EXPECT_EQ(posix_spawn(&child, VESK_PROGRAM, nullptr, nullptr, argv.data(), envp.data()), 0);
        children.push_back(child);
        return child;
    }
    // The exit code once the program has ended by itself.
    std::optional<int> Ended(pid_t& child)
    {
        int status = 0;
        if (!TestSupport::Eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; }))
            return std::nullopt;
        child = 0;
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::optional<int>(-1);
    }
    // The run's own settings, as the program keeps them.
    std::string Setting(const char* name)
    {
        ::setenv("VESK_REGISTRY", (scratch.path / "hive.sqlite3").c_str(), 1);
        const Util::ConfigFile settings(String("SOFTWARE\\Tolvane\\Vesk2"));
        return settings.GetString(String(name), String()).CStr();
    }
    ::Window MainWindowPainted()
    {
        const Window window = NextMappedWindow(user, "Tolvane Vesk 2");
        if (window == 0)
            return 0;
        const bool painted = TestSupport::Eventually([&] {
            const std::vector<uint32_t> pixels = CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand);
            return std::set<uint32_t>(pixels.begin() + std::min<size_t>(pixels.size(), 1080 * kMenuBand), pixels.end())
                       .size() > 16;
        });
        return painted ? window : 0;
    }
    void SetSetting(const char* name, bool value)
    {
        ::setenv("VESK_REGISTRY", (scratch.path / "hive.sqlite3").c_str(), 1);
        Util::ConfigFile settings(String("SOFTWARE\\Tolvane\\Vesk2"));
        settings.SetBool(String(name), value);
    }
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

    TestSupport::JackServer jack;
    ScratchFolder scratch {"vesk-program"};
    Display* user = nullptr;
    XErrorHandler previousErrors = nullptr;
    std::vector<pid_t> children;
};

TEST_F(VeskProgram, OpensItsWindowOnceAndTheCloseBoxEndsItWithZero)
{
    pid_t first = Start();
    const Window window = NextMappedWindow(user, "Tolvane Vesk 2");
    ASSERT_NE(window, 0u) << "the main window was never mapped";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(user, window, &attributes));
    // There is no window manager: the window sits where it asked to.
    EXPECT_EQ(attributes.x, 200);
    EXPECT_EQ(attributes.y + kMenuBand, 200);
    EXPECT_EQ(attributes.width, 1080);
    EXPECT_EQ(attributes.height, 630 + kMenuBand);
    // The smallest size follows the first showing.
    XSizeHints hints {};
    EXPECT_TRUE(TestSupport::Eventually([&] {
        long supplied = 0;
        return XGetWMNormalHints(user, window, &hints, &supplied) && (hints.flags & PMinSize) != 0 &&
               hints.min_height == 630 + kMenuBand;
    }));
    EXPECT_EQ(hints.min_width, 1080);
    EXPECT_EQ(hints.min_height, 630 + kMenuBand);
    // Once the menu band shows its three titles, the window as the user sees it, for a reviewer.
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(TestSupport::Eventually([&] {
        pixels = CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand);
        return TitlesInBand(pixels, 1080) == 3;
    })) << "the menu band never showed File, Edit and Help";
    // Under the band the synthesizer's editor paints its panels.
    EXPECT_TRUE(TestSupport::Eventually([&] {
        pixels = CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand);
        std::set<uint32_t> colours(pixels.begin() + 1080 * kMenuBand, pixels.end());
        return colours.size() > 16;
    })) << "the editor under the menu band never painted";
    EXPECT_FALSE(WriteScreenshotPng(pixels, 1080, 630 + kMenuBand, "vesk-program-main-window.png").empty());

    // A second start leaves at once, silently.
    pid_t second = Start();
    EXPECT_EQ(Ended(second), 0);
    EXPECT_FALSE(AnyMapped());

    XEvent close {};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(user, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(user, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(user, window, False, NoEventMask, &close);
    XSync(user, False);
    EXPECT_EQ(Ended(first), 0);
}

// File > Exit chosen with the mouse, as a user does: the menu band's title, then the item.
TEST_F(VeskProgram, FileExitChosenWithTheMouseEndsItWithZero)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    pid_t program = Start();
    const Window window = NextMappedWindow(user, "Tolvane Vesk 2");
    ASSERT_NE(window, 0u) << "the main window was never mapped";
    ASSERT_TRUE(TestSupport::Eventually([&] {
        return TitlesInBand(CaptureX11Window(user, window, 0, 0, 1080, kMenuBand), 1080) == 3;
    })) << "the menu band was never drawn";
    ClickX11Window(user, window, 10, kMenuBand / 2);
    // The popup opens below the title: Import Patch, Export Patch (20 pixels each below a
    // 1-pixel border), a 7-pixel separator, then Exit.
    bool popup = false;
    ASSERT_TRUE(TestSupport::Eventually([&] {
        while (!popup && XPending(user) > 0) {
            XEvent shown;
            XNextEvent(user, &shown);
            popup = shown.type == MapNotify && shown.xmap.override_redirect;
        }
        return popup;
    })) << "the File menu never opened";
    ClickX11Window(user, window, 40, kMenuBand + 1 + 20 + 20 + 7 + 10);
    EXPECT_EQ(Ended(program), 0);
}

// A click lands on what is drawn under the pointer, the band above the editor notwithstanding:
// the sample panel's Loop, drawn at (837, 186) of the window, toggles on and off.
TEST_F(VeskProgram, AClickWhereLoopIsDrawnTogglesIt)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    const Window window = StartShown();
    ASSERT_NE(window, 0u);
    constexpr int kLoopX = 837, kLoopY = 186;
    const auto loop = [&] { return CaptureX11Window(user, window, kLoopX - 22, kLoopY - 8, 45, 17); };
    const std::vector<uint32_t> off = loop();
    ASSERT_FALSE(off.empty());
    // Each click, then the pointer off to the empty pool area, so that no hover light is seen.
    const auto clickLoop = [&] {
        ClickX11Window(user, window, kLoopX, kLoopY);
        MoveX11Pointer(user, window, 200, 250);
    };
    clickLoop();
    EXPECT_TRUE(TestSupport::Eventually([&] { return loop() != off; })) << "Loop did not light";
    EXPECT_FALSE(WriteScreenshotPng(CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand), 1080, 630 + kMenuBand,
                                    "vesk-program-loop-on.png")
                     .empty());
    clickLoop();
    EXPECT_TRUE(TestSupport::Eventually([&] { return loop() == off; })) << "Loop did not go out again";
}

// A right-click on a knob opens its menu (Copy, Paste, Edit) with its top-left corner at the pointer.
TEST_F(VeskProgram, AKnobsMenuOpensAtThePointer)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    const Window window = StartShown();
    ASSERT_NE(window, 0u);
    // The Rate knob of the modulation view, and where that is on the screen.
    constexpr int kKnobX = 360, kKnobY = 424;
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(user, window, DefaultRootWindow(user), kKnobX, kKnobY, &rootX, &rootY, &child);
    while (XPending(user) > 0) {
        XEvent old;
        XNextEvent(user, &old);
    }
    XTestFakeMotionEvent(user, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(user, 3, True, CurrentTime);
    XTestFakeButtonEvent(user, 3, False, CurrentTime);
    XSync(user, False);
    Window menu = 0;
    ASSERT_TRUE(TestSupport::Eventually([&] {
        while (menu == 0 && XPending(user) > 0) {
            XEvent shown;
            XNextEvent(user, &shown);
            if (shown.type == MapNotify && shown.xmap.override_redirect)
                menu = shown.xmap.window;
        }
        return menu != 0;
    })) << "the knob's menu never opened";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(user, menu, &attributes));
    int menuX = 0, menuY = 0;
    XTranslateCoordinates(user, menu, DefaultRootWindow(user), 0, 0, &menuX, &menuY, &child);
    EXPECT_NEAR(menuX, rootX, 3);
    EXPECT_NEAR(menuY, rootY, 3);
    // Copy, Paste and Edit at least, and the modulation entries below them.
    EXPECT_GE(attributes.height, 3 * 20);
    // The screen once the menu shows its items, for a reviewer.
    EXPECT_TRUE(TestSupport::Eventually([&] {
        const std::vector<uint32_t> items = CaptureX11Window(user, menu, 0, 0, attributes.width, attributes.height);
        return std::set<uint32_t>(items.begin(), items.end()).size() > 2;
    })) << "the knob's menu never painted";
    const std::vector<uint32_t> screen = CaptureX11Window(user, DefaultRootWindow(user), 0, 0, 1280, 1024);
    EXPECT_FALSE(WriteScreenshotPng(screen, 1280, 1024, "vesk-program-knob-menu.png").empty());
}

// The termination request a desktop sends at logout is File > Exit: status 0, the window's place kept.
TEST_F(VeskProgram, SigtermEndsItAsFileExitDoes)
{
    pid_t program = Start();
    ASSERT_NE(MainWindowPainted(), 0u) << "the main window was never shown and painted";
    EXPECT_EQ(Setting("HostWindowGeometry/Tolvane Vesk 2 Host Window.Geometry"), "");
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    EXPECT_EQ(Ended(program), 0);
    EXPECT_NE(Setting("HostWindowGeometry/Tolvane Vesk 2 Host Window.Geometry"), "");
}

// Under a window manager a new window is shown some time after the program asks: the keys the
// message box asks for at once must not end the program.
TEST_F(VeskProgram, UnderAWindowManagerTheLibraryQuestionStaysUp)
{
    const PrivateWindowManager manager(PrivateXServer::Display(), scratch.path.string());
    ASSERT_TRUE(manager.Ready()) << manager.Failure();
    // Without a content library the editor asks for one at start.
    fs::remove_all(scratch.path / "Documents");
    pid_t program = Start();
    ::Window box = 0;
    ASSERT_TRUE(TestSupport::Eventually([&] {
        box = ViewableWindow(user, DefaultRootWindow(user), "Invalid Vesk Library");
        int status = 0;
        return box != 0 || ::waitpid(program, &status, WNOHANG) == program;
    }));
    ASSERT_NE(box, 0u) << "the program ended before its question showed";
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(user, box, &attributes));
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(TestSupport::Eventually([&] {
        pixels = CaptureX11Window(user, box, 0, 0, attributes.width, attributes.height);
        return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 4;
    })) << "the question was never drawn";
    if (pixels.size() == static_cast<size_t>(attributes.width) * attributes.height)
        EXPECT_FALSE(
            WriteScreenshotPng(pixels, attributes.width, attributes.height, "vesk-program-library-question.png")
                .empty());
    // Still answering: a termination request ends it cleanly, the question still up.
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    EXPECT_EQ(Ended(program), 0);
}

// With tool tips on (the default), resting the pointer on the Glide knob shows its tip below the
// pointer once the hover delay (750 ms) has passed.
TEST_F(VeskProgram, RestingOnTheGlideKnobShowsItsTip)
{
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    XSelectInput(user, DefaultRootWindow(user), SubstructureNotifyMask);
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(user, window, DefaultRootWindow(user), kGlideX, kMenuBand + kGlideY, &rootX, &rootY, &child);
    XTestFakeMotionEvent(user, -1, rootX, rootY, CurrentTime);
    XSync(user, False);
    const std::vector<uint32_t> whole = CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand);
    EXPECT_FALSE(WriteScreenshotPng(whole, 1080, 630 + kMenuBand, "vesk-program-hover.png").empty());
    ::Window tip = 0;
    XWindowAttributes attributes {};
    int tipX = 0, tipY = 0;
    EXPECT_TRUE(TestSupport::Eventually([&] {
        tip = ViewableWindow(user, DefaultRootWindow(user), "ToolTip HostWindow");
        if (tip == 0 || !XGetWindowAttributes(user, tip, &attributes))
            return false;
        XTranslateCoordinates(user, tip, DefaultRootWindow(user), 0, 0, &tipX, &tipY, &child);
        return attributes.width > 20 && attributes.height > 8;
    })) << "no tip was shown";
    ASSERT_NE(tip, 0u);
    EXPECT_EQ(tipX, rootX);
    EXPECT_EQ(tipY, rootY + 20);
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(TestSupport::Eventually([&] {
        pixels = CaptureX11Window(user, tip, 0, 0, attributes.width, attributes.height);
        return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 2;
    })) << "the tip was never drawn";
    if (pixels.size() == static_cast<size_t>(attributes.width) * attributes.height)
        EXPECT_FALSE(
            WriteScreenshotPng(pixels, attributes.width, attributes.height, "vesk-program-tool-tip.png").empty());
}

} // namespace
