// Test labels: x11 jack editor slow
// The program's window, its menus, its clicks and its ending, as a user meets them.
#include "VeskProgramRig.h"

#include <cstdlib>

namespace {

using namespace VeskProgramRig;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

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
    // Without a content library the editor asks for one at start: the program alone in a folder,
    // away from the factory library the build writes beside it.
    fs::remove_all(scratch.path / "Documents");
    fs::create_directories(scratch.path / "bin");
    program = (scratch.path / "bin" / "tolvane-vesk2").string();
    fs::copy_file(VESK_PROGRAM, program, fs::copy_options::overwrite_existing);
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
    if (pixels.size() == static_cast<size_t>(attributes.width) * attributes.height) {
        EXPECT_FALSE(
            WriteScreenshotPng(pixels, attributes.width, attributes.height, "vesk-program-library-question.png")
                .empty());
    }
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
    if (pixels.size() == static_cast<size_t>(attributes.width) * attributes.height) {
        EXPECT_FALSE(
            WriteScreenshotPng(pixels, attributes.width, attributes.height, "vesk-program-tool-tip.png").empty());
    }
}

// How a run is ended: File > Exit with the mouse, or the termination request a desktop sends.
enum class Ending { kFileExit, kTerminate };

struct VeskProgramRestart : VeskProgram, ::testing::WithParamInterface<Ending> {
    // The options view's "Show time ruler" check box, in the window: the view lies at (10, 30)
    // of the editor, the box at (232, 138) of the view.
    static constexpr int kRulerLeft = 10 + 232, kRulerTop = kMenuBand + 30 + 138, kRulerWidth = 89, kRulerHeight = 19;
    std::vector<uint32_t> RulerBox(::Window window)
    {
        return CaptureX11Window(user, window, kRulerLeft, kRulerTop, kRulerWidth, kRulerHeight);
    }
    // The pointer off to the editor's bottom right corner, so that no hover light is in a picture.
    void Away(::Window window) { MoveX11Pointer(user, window, 1079, kMenuBand + 629); }
    // The check box's picture once it is unlike the one given and two captures in a row agree;
    // empty when that never came.
    std::vector<uint32_t> SettledBox(::Window window, const std::vector<uint32_t>& unlike)
    {
        std::vector<uint32_t> last, now;
        const bool settled = TestSupport::Eventually([&] {
            last = std::move(now);
            now = RulerBox(window);
            return !now.empty() && now != unlike && now == last;
        });
        return settled ? now : std::vector<uint32_t>();
    }
    // The options view opened with its button in the strip; the check box's picture then.
    std::vector<uint32_t> OpenOptions(::Window window)
    {
        const std::vector<uint32_t> closed = RulerBox(window);
        ClickX11Window(user, window, 609, kMenuBand + 17);
        Away(window);
        return SettledBox(window, closed);
    }
    // The band's File title, then Exit in the popup that opens under it (Import Patch and Export
    // Patch, 20 pixels each below a 1-pixel border, a 7-pixel separator, then Exit). A tip that
    // came up meanwhile is a popup too: the menu is the one that opens at the window's left edge,
    // under the band.
    void ChooseFileExit(::Window window)
    {
        int left = 0, top = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), 0, kMenuBand, &left, &top, &child);
        ClickX11Window(user, window, 10, kMenuBand / 2);
        bool menu = false;
        ASSERT_TRUE(TestSupport::Eventually([&] {
            while (!menu && XPending(user) > 0) {
                XEvent shown;
                XNextEvent(user, &shown);
                if (shown.type != MapNotify || !shown.xmap.override_redirect)
                    continue;
                int x = 0, y = 0;
                XTranslateCoordinates(user, shown.xmap.window, DefaultRootWindow(user), 0, 0, &x, &y, &child);
                menu = std::abs(x - left) < 30 && std::abs(y - top) < 10;
            }
            return menu;
        })) << "the File menu never opened";
        ClickX11Window(user, window, 40, kMenuBand + 1 + 20 + 20 + 7 + 10);
    }
    static size_t Mismatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        size_t count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i] != b[i];
        return count;
    }
};

// An option kept in the settings store is written back when the program ends cleanly, either way
// it is asked to: turned on in the options view, it is on again at the next start over the same
// home and settings.
TEST_P(VeskProgramRestart, AnOptionTurnedOnIsOnAtTheNextStart)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    const std::vector<uint32_t> off = OpenOptions(window);
    ASSERT_FALSE(off.empty()) << "the options view never opened";
    ClickX11Window(user, window, kRulerLeft + kRulerWidth / 2, kRulerTop + kRulerHeight / 2);
    Away(window);
    const std::vector<uint32_t> on = SettledBox(window, off);
    ASSERT_FALSE(on.empty()) << "\"Show time ruler\" did not turn on";
    EXPECT_FALSE(WriteScreenshotPng(CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand), 1080, 630 + kMenuBand,
                                    "vesk-program-time-ruler-on.png")
                     .empty());

    if (GetParam() == Ending::kFileExit)
        ASSERT_NO_FATAL_FAILURE(ChooseFileExit(window));
    else
        ASSERT_EQ(::kill(children.back(), SIGTERM), 0);
    ASSERT_EQ(Ended(children.back()), 0);

    window = StartShown();
    ASSERT_NE(window, 0u);
    ASSERT_FALSE(OpenOptions(window).empty()) << "the options view never opened at the next start";
    // Near the picture it had when turned on, far from the one when off: a focus mark may differ.
    std::vector<uint32_t> now;
    EXPECT_TRUE(TestSupport::Eventually([&] {
        now = RulerBox(window);
        return Mismatches(now, on) * 4 < Mismatches(now, off);
    })) << "\"Show time ruler\" was off again at the next start";
    EXPECT_FALSE(WriteScreenshotPng(CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand), 1080, 630 + kMenuBand,
                                    "vesk-program-time-ruler-restarted.png")
                     .empty());
}

INSTANTIATE_TEST_SUITE_P(Endings, VeskProgramRestart, ::testing::Values(Ending::kFileExit, Ending::kTerminate),
                         [](const auto& info) { return info.param == Ending::kFileExit ? "FileExit" : "Sigterm"; });

} // namespace
