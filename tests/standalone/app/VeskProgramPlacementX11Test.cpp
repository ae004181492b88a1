// Test labels: x11 jack editor slow
// Where the editor's other windows come up on a desktop: the floating panels over the editor and
// kept there, the dialogs above the window they were opened from, the message boxes centred on it.
#include "VeskProgramRig.h"

#include <functional>
#include <optional>

namespace {

using namespace VeskProgramRig;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The Mix button of the editor; the first pool's file button in the mixer's window; the drawn
// dialog's Open button (Cancel lies 26 pixels under it).
constexpr int kMixX = 1056, kMixY = 57;
constexpr int kMixerFileX = 190, kMixerFileY = 38;
constexpr int kDialogOkX = 470, kDialogOkY = 355;
// The empty first pool in the editor, the dialog's name field left of Open.
constexpr int kEmptyPoolX = 100, kEmptyPoolY = kMenuBand + 140;
constexpr int kNameX = 200;
// The modulation view's undock button; the patch strip, and the docked browser's Dock button.
constexpr int kModUndockX = 630, kModUndockY = 401;
constexpr int kPatchStripX = 275, kPatchStripY = 35;
constexpr int kDockX = 681, kDockY = 297;
// An empty stretch of the menu band, right of its titles; the sample panel's Loop; a place over
// the empty pool where the pointer lights nothing.
constexpr int kBandX = 700, kBandY = kMenuBand / 2;
constexpr int kLoopX = 837, kLoopY = 186;
constexpr int kRestX = 200, kRestY = 250;

bool HasXTest(Display* display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor);
}

struct VeskProgramPlacement : VeskProgramRig::VeskProgram {
    // The main window once its band shows its three titles; a window manager's frame hides its
    // mapping from the root window, so it is looked for by title.
    ::Window StartFramed()
    {
        SetSetting("SimpleTutorialShowAtStart", false);
        Start();
        const ::Window window = WaitForWindow("Tolvane Vesk 2");
        EXPECT_NE(window, 0u) << "the main window was never shown";
        if (window == 0)
            return 0;
        EXPECT_TRUE(TestSupport::Eventually([&] {
            return TitlesInBand(CaptureX11Window(user, window, 0, 0, 1080, kMenuBand), 1080) == 3;
        })) << "the window never showed its band";
        EXPECT_TRUE(TestSupport::Eventually([&] {
            const std::vector<uint32_t> editor = CaptureX11Window(user, window, 0, kMenuBand, 1080, 630);
            return std::set<uint32_t>(editor.begin(), editor.end()).size() > 16;
        })) << "the editor never painted";
        return window;
    }
    ::Window WaitForWindow(const std::string& title)
    {
        ::Window found = 0;
        TestSupport::Eventually([&] { return (found = ViewableWindow(user, DefaultRootWindow(user), title)) != 0; });
        return found;
    }
    // The window once it has drawn itself.
    ::Window DrawnWindow(const std::string& title)
    {
        const ::Window found = WaitForWindow(title);
        if (found == 0)
            return 0;
        const ScreenRect at = OnScreen(found);
        const auto drawn = [&] {
            const std::vector<uint32_t> pixels = CaptureX11Window(user, found, 0, 0, at.width, at.height);
            return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 4;
        };
        EXPECT_TRUE(TestSupport::Eventually(drawn)) << title << " was never drawn";
        return found;
    }
    void DoubleClick(::Window window, int x, int y)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(user, -1, rootX, rootY, CurrentTime);
        for (int click = 0; click < 2; ++click) {
            XTestFakeButtonEvent(user, 1, True, CurrentTime);
            XTestFakeButtonEvent(user, 1, False, CurrentTime);
        }
        XSync(user, False);
    }
    bool Gone(const std::string& title)
    {
        return TestSupport::Eventually([&] { return ViewableWindow(user, DefaultRootWindow(user), title) == 0; });
    }
    // File > Exit with the mouse: the band's File title, then, once its popup shows, the item
    // under Import Patch, Export Patch and a separator.
    void QuitWithTheMenu(::Window window)
    {
        XSync(user, False);
        while (XPending(user) > 0) {
            XEvent skipped;
            XNextEvent(user, &skipped);
        }
        ClickX11Window(user, window, 10, kMenuBand / 2);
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
    }
    // The window's client area on the screen.
    ScreenRect OnScreen(::Window window)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(user, window, &attributes);
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }
    // The window's place in the root window's stack of children, bottom first: its own, or that
    // of the frame a window manager put it in.
    int StackPlace(::Window window)
    {
        ::Window top = window;
        for (;;) {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(user, top, &root, &parent, &children, &count) == 0)
                return -1;
            if (children != nullptr)
                XFree(children);
            if (parent == root)
                break;
            top = parent;
        }
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(user, DefaultRootWindow(user), &root, &parent, &children, &count) == 0)
            return -1;
        int place = -1;
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == top)
                place = static_cast<int>(i);
        if (children != nullptr)
            XFree(children);
        return place;
    }
    // A window property of 32-bit items (windows, cardinals), as the server holds it; empty when absent.
    std::vector<long> Longs(::Window window, const char* name)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> items;
        XSync(user, False);
        if (XGetWindowProperty(user, window, XInternAtom(user, name, False), 0, 16, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32)
            items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data != nullptr)
            XFree(data);
        return items;
    }
    // The window the window manager has given the keys, as it tells pagers.
    ::Window Active()
    {
        const std::vector<long> active = Longs(DefaultRootWindow(user), "_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : static_cast<::Window>(active[0]);
    }
    // A click on the middle of the caption the window manager drew over the window: the keys
    // and the top of the stack for it, and nothing for the program.
    void ClickCaption(::Window window)
    {
        std::vector<long> extents; // left, right, top, bottom
        ASSERT_TRUE(TestSupport::Eventually([&] {
            extents = Longs(window, "_NET_FRAME_EXTENTS");
            return extents.size() == 4;
        })) << "the window manager drew no frame";
        ClickX11Window(user, window, OnScreen(window).width / 2, -static_cast<int>(extents[2]) / 2);
    }
    // Each run starts with the floating panels docked: one left floating would open with the program.
    ::Window StartDocked()
    {
        for (const char* floatingAtLastEnd :
             {"LastUndockedMixerVisible", "LastUndockedModViewVisible", "LastUndockedPresetBrowserVisible"})
            SetSetting(floatingAtLastEnd, false);
        SetSetting("LastModViewDocked", true);
        SetSetting("LastPresetBrowserDocked", true);
        return StartFramed();
    }
    struct FloatingPanel {
        const char* title;
        std::function<void(::Window)> open;
    };
    // The mixer (Mix), the modulation view (its undock button) and the patch browser (the patch
    // strip opens it docked, its Dock button floats it), each opened from the editor's window.
    std::vector<FloatingPanel> FloatingPanels()
    {
        const auto openBrowser = [this](::Window window) {
            const auto dock = [&] { return CaptureX11Window(user, window, kDockX - 10, kDockY - 10, 21, 21); };
            const std::vector<uint32_t> closed = dock();
            ClickX11Window(user, window, kPatchStripX, kPatchStripY);
            ASSERT_TRUE(TestSupport::Eventually([&] { return dock() != closed; }))
                << "the patch strip opened no browser";
            ClickX11Window(user, window, kDockX, kDockY);
        };
        return {
            {"Vesk Mix Window", [this](::Window window) { ClickX11Window(user, window, kMixX, kMixY); }},
            {"Vesk Modulation", [this](::Window window) { ClickX11Window(user, window, kModUndockX, kModUndockY); }},
            {"Vesk Patch Browser", openBrowser},
        };
    }
    // Another program's window at the screen's bottom-left corner, clear of the editor, mapped
    // last and so above the program's windows once the window manager has it.
    ::Window OtherProgramsWindow()
    {
        const ::Window other = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 900, 160, 100, 0, 0, 0xFFFFFF);
        XSizeHints hints {};
        hints.flags = USPosition | USSize;
        hints.x = 0, hints.y = 900, hints.width = 160, hints.height = 100;
        XSetWMNormalHints(user, other, &hints);
        XStoreName(user, other, "Another Program");
        XMapWindow(user, other);
        XSync(user, False);
        return other;
    }
    // The whole screen, for a reviewer.
    void SaveScreen(const std::string& name)
    {
        const int width = DisplayWidth(user, DefaultScreen(user)), height = DisplayHeight(user, DefaultScreen(user));
        EXPECT_FALSE(WriteScreenshotPng(CaptureX11Window(user, DefaultRootWindow(user), 0, 0, width, height), width,
                                        height, name.c_str())
                         .empty());
    }
};

// Under a window manager the mixer's file button opens "Load Sample" above the mixer, the window
// it was asked from: transient for it, stacked over it and centred on it, its buttons in sight.
TEST_F(VeskProgramPlacement, UnderAWindowManagerTheMixersLoadSampleDialogComesUpAboveTheMixer)
{
    ASSERT_TRUE(HasXTest(user));
    const PrivateWindowManager manager(PrivateXServer::Display(), scratch.path.string());
    ASSERT_TRUE(manager.Ready()) << manager.Failure();
    const ::Window window = StartFramed();
    ASSERT_NE(window, 0u);
    ClickX11Window(user, window, kMixX, kMixY);
    const ::Window mixer = DrawnWindow("Vesk Mix Window");
    ASSERT_NE(mixer, 0u) << "Mix opened no window";
    ClickX11Window(user, mixer, kMixerFileX, kMixerFileY);
    const ::Window dialog = DrawnWindow("Load Sample");
    ASSERT_NE(dialog, 0u) << "the mixer's file button opened no dialog";
    ::Window transientFor = 0;
    EXPECT_TRUE(XGetTransientForHint(user, dialog, &transientFor));
    EXPECT_EQ(transientFor, mixer);
    EXPECT_TRUE(TestSupport::Eventually([&] { return StackPlace(dialog) > StackPlace(mixer); }))
        << "the dialog lies under the mixer";
    const ScreenRect m = OnScreen(mixer), d = OnScreen(dialog);
    EXPECT_NEAR(d.x + d.width / 2, m.x + m.width / 2, 1);
    EXPECT_NEAR(d.y + d.height / 2, m.y + m.height / 2, 1);
    ClickX11Window(user, dialog, kDialogOkX, kDialogOkY + 26);
    EXPECT_TRUE(Gone("Load Sample")) << "Cancel left the dialog up";
}

// A file that is no audio, chosen in the editor's Load Sample dialog: its "Invalid Audio File" box
// is centred on the editor's window as the editor's other boxes are, with a window manager and
// without one (where nothing else would move it from the screen's corner).
TEST_F(VeskProgramPlacement, TheInvalidAudioFileBoxIsCentredOnTheEditor)
{
    ASSERT_TRUE(HasXTest(user));
    const fs::path notes = scratch.path / "notes.txt";
    std::ofstream(notes) << "no audio here";
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under a window manager" : "without a window manager");
        std::optional<PrivateWindowManager> manager;
        if (managed) {
            manager.emplace(PrivateXServer::Display(), scratch.path.string());
            ASSERT_TRUE(manager->Ready()) << manager->Failure();
        }
        const ::Window window = StartFramed();
        ASSERT_NE(window, 0u);
        DoubleClick(window, kEmptyPoolX, kEmptyPoolY);
        const ::Window dialog = DrawnWindow("Load Sample");
        ASSERT_NE(dialog, 0u) << "the empty pool opened no dialog";
        TypeInto(dialog, kNameX, kDialogOkY, notes.string() + "\n");
        const ::Window box = DrawnWindow("Invalid Audio File");
        ASSERT_NE(box, 0u) << "no message box said the file is no audio";
        const ScreenRect editor = OnScreen(window), shown = OnScreen(box);
        EXPECT_NEAR(shown.x + shown.width / 2, editor.x + editor.width / 2, 1);
        EXPECT_NEAR(shown.y + shown.height / 2, editor.y + editor.height / 2, 1);
        ::Window transientFor = 0;
        EXPECT_TRUE(XGetTransientForHint(user, box, &transientFor));
        EXPECT_EQ(transientFor, window);
        ASSERT_EQ(::kill(children.back(), SIGTERM), 0);
        EXPECT_EQ(Ended(children.back()), 0);
    }
}

// Under a window manager each floating panel is a palette of the editor's window: a click on the
// editor raises it over another program's window, and the panel with it, still above it.
TEST_F(VeskProgramPlacement, UnderAWindowManagerAFloatingPanelStaysAboveTheEditorWhenItIsClicked)
{
    ASSERT_TRUE(HasXTest(user));
    const PrivateWindowManager manager(PrivateXServer::Display(), scratch.path.string());
    ASSERT_TRUE(manager.Ready()) << manager.Failure();
    const std::vector<FloatingPanel> panels = FloatingPanels();
    for (const FloatingPanel& panel : panels) {
        SCOPED_TRACE(panel.title);
        const ::Window window = StartDocked();
        ASSERT_NE(window, 0u);
        ASSERT_NO_FATAL_FAILURE(panel.open(window));
        const ::Window floating = DrawnWindow(panel.title);
        ASSERT_NE(floating, 0u) << "it never opened";
        ::Window transientFor = 0;
        EXPECT_TRUE(XGetTransientForHint(user, floating, &transientFor));
        EXPECT_EQ(transientFor, window);
        const ::Window other = OtherProgramsWindow();
        ASSERT_TRUE(TestSupport::Eventually([&] {
            return StackPlace(other) > StackPlace(window) && StackPlace(other) > StackPlace(floating);
        })) << "the other program's window never came up on top";
        ClickX11Window(user, window, kBandX, kBandY);
        // Raised over the other window, the click has been dealt with.
        ASSERT_TRUE(TestSupport::Eventually([&] { return StackPlace(window) > StackPlace(other); }))
            << "the click did not raise the editor";
        EXPECT_TRUE(TestSupport::Eventually([&] { return StackPlace(floating) > StackPlace(window); }))
            << "the panel went under the editor: " << StackPlace(floating) << " against " << StackPlace(window);
        SaveScreen("vesk-program-palette-" + std::to_string(&panel - panels.data()) + ".png");
        XDestroyWindow(user, other);
        ASSERT_EQ(::kill(children.back(), SIGTERM), 0);
        EXPECT_EQ(Ended(children.back()), 0);
    }
}

// Under a window manager a click on the editor while a floating panel has the keys reaches the
// editor, though the window manager holds it first to give the editor the keys: the sample panel's
// Loop, clicked so, lights, and clicked so again goes out. Each step waits for what shows it done:
// the keys where the window manager put them, then Loop's picture at rest, the pointer away.
TEST_F(VeskProgramPlacement, UnderAWindowManagerAClickOnTheEditorAfterAFloatingPanelTookTheKeysIsNotLost)
{
    ASSERT_TRUE(HasXTest(user));
    const PrivateWindowManager manager(PrivateXServer::Display(), scratch.path.string());
    ASSERT_TRUE(manager.Ready()) << manager.Failure();
    const ::Window window = StartDocked();
    ASSERT_NE(window, 0u);
    const auto loop = [&] { return Settled(window, kLoopX - 22, kLoopY - 8, 45, 17); };
    MoveX11Pointer(user, window, kRestX, kRestY);
    const std::vector<uint32_t> off = loop();
    // The patch browser floats clear of Loop.
    const FloatingPanel browser = FloatingPanels()[2];
    ASSERT_NO_FATAL_FAILURE(browser.open(window));
    const ::Window floating = DrawnWindow(browser.title);
    ASSERT_NE(floating, 0u) << "the browser never floated";
    for (const bool lit : {true, false}) {
        SCOPED_TRACE(lit ? "Loop off, clicked" : "Loop on, clicked");
        ASSERT_NO_FATAL_FAILURE(ClickCaption(floating));
        ASSERT_TRUE(TestSupport::Eventually([&] { return Active() == floating; })) << "the panel never took the keys";
        ClickX11Window(user, window, kLoopX, kLoopY);
        ASSERT_TRUE(TestSupport::Eventually([&] { return Active() == window; })) << "the editor never took the keys";
        MoveX11Pointer(user, window, kRestX, kRestY);
        const std::vector<uint32_t> now = loop();
        EXPECT_EQ(now != off, lit) << "the click on Loop was lost";
        if (lit)
            SaveScreen("vesk-program-loop-after-panel.png");
    }
    ASSERT_EQ(::kill(children.back(), SIGTERM), 0);
    EXPECT_EQ(Ended(children.back()), 0);
}

// The mixer, the modulation view and the patch browser, each opened for the first time, float
// over the editor: 20 pixels right of and below the top-left corner of the editor under the
// menu band, with a window manager and without one. Each in a run of its own: a window opened
// first would cover where the next is asked for.
struct VeskProgramFloating : VeskProgramPlacement, ::testing::WithParamInterface<bool> {};

TEST_P(VeskProgramFloating, ThePanelsOpenOverTheEditor)
{
    ASSERT_TRUE(HasXTest(user));
    std::optional<PrivateWindowManager> manager;
    if (GetParam()) {
        manager.emplace(PrivateXServer::Display(), scratch.path.string());
        ASSERT_TRUE(manager->Ready()) << manager->Failure();
    }
    for (const FloatingPanel& panel : FloatingPanels()) {
        SCOPED_TRACE(panel.title);
        // The run before kept its panel floating: each starts docked.
        const ::Window window = StartDocked();
        ASSERT_NE(window, 0u);
        const ScreenRect editor = OnScreen(window);
        ASSERT_NO_FATAL_FAILURE(panel.open(window));
        const ::Window floating = DrawnWindow(panel.title);
        ASSERT_NE(floating, 0u) << "it never opened";
        const ScreenRect at = OnScreen(floating);
        EXPECT_EQ(at.x, editor.x + 20);
        EXPECT_EQ(at.y, editor.y + kMenuBand + 20);
        ASSERT_EQ(::kill(children.back(), SIGTERM), 0);
        EXPECT_EQ(Ended(children.back()), 0);
    }
}

// A panel moved while it floats and left floating when File > Exit ends the run comes back at the
// start after exactly where it was left, with a window manager and without one.
TEST_P(VeskProgramFloating, APanelLeftFloatingReopensWhereItWasLeft)
{
    ASSERT_TRUE(HasXTest(user));
    std::optional<PrivateWindowManager> manager;
    if (GetParam()) {
        manager.emplace(PrivateXServer::Display(), scratch.path.string());
        ASSERT_TRUE(manager->Ready()) << manager->Failure();
    }
    const struct {
        const char* title;
        int x, y;
    } panels[] = {
        {"Vesk Mix Window", kMixX, kMixY},
        {"Vesk Modulation", kModUndockX, kModUndockY},
    };
    for (const auto& panel : panels) {
        SCOPED_TRACE(panel.title);
        for (const char* floatingAtLastEnd : {"LastUndockedMixerVisible", "LastUndockedModViewVisible"})
            SetSetting(floatingAtLastEnd, false);
        SetSetting("LastModViewDocked", true);
        ::Window window = StartFramed();
        ASSERT_NE(window, 0u);
        ClickX11Window(user, window, panel.x, panel.y);
        ::Window floating = DrawnWindow(panel.title);
        ASSERT_NE(floating, 0u) << "it never opened";
        const ScreenRect opened = OnScreen(floating);
        // Moved as a program may ask, clear of the editor's band and within the screen (a window
        // manager pulls a window that reaches off it back in).
        XMoveWindow(user, floating, opened.x - 200, opened.y + 150);
        XSync(user, False);
        ScreenRect left {};
        ASSERT_TRUE(TestSupport::Eventually([&] {
            left = OnScreen(floating);
            return left.x != opened.x && left.y != opened.y;
        })) << "the panel never moved";
        QuitWithTheMenu(window);
        ASSERT_EQ(Ended(children.back()), 0);

        window = StartFramed();
        ASSERT_NE(window, 0u);
        floating = DrawnWindow(panel.title);
        ASSERT_NE(floating, 0u) << "it did not reopen floating";
        ScreenRect back {};
        EXPECT_TRUE(TestSupport::Eventually([&] {
            back = OnScreen(floating);
            return back.x == left.x && back.y == left.y;
        }));
        EXPECT_EQ(back.x, left.x);
        EXPECT_EQ(back.y, left.y);
        ASSERT_EQ(::kill(children.back(), SIGTERM), 0);
        EXPECT_EQ(Ended(children.back()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(OnTheDesktop, VeskProgramFloating, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderAWindowManager" : "WithoutOne";
                         });

} // namespace
