// Test labels: x11 editor
// The editor as a host shows it on X11: another client owns the editor window and hands us its
// id; our host window becomes its child and draws there.

#include "ContentLibraryHome.h"
#include "PluginHostFixture.h"

// The product's headers before Xlib's, which defines None.
#include "vesk/controllers/ModController.h"
#include "vesk/controllers/ModDragController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/VeskMiniKnob.h"
#include "vesk/modulation/VeskModControllerCommon.h"
#include "vesk/plugin/MainWindow.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/VeskView.h"
#include "vesk/widgets/VeskDrawerButton.h"
#include "vesk/widgets/VeskResizeButton.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "kvbase/util/io/ConfigFile.h"
#include "platform/window/PrivateWindowManager.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/Bitmap.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"
#include "ui/design/Design.h"
#include "ui/design/DesignAid.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

// After the test framework: Xlib defines None.
#include "Canvas/UI/support/XdndSource.h"

#include <poll.h>

#include <atomic>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Two colours side by side, so a misplaced or unpainted editor shows.
struct Panels : UI::Window {
    using Window::Window;
    void Draw(UI::DrawContext& context) override
    {
        context.DrawRect({0, 539, 0, 629}, 1, 0xFF2060C0u, 255);
        context.DrawRect({540, 1079, 0, 629}, 1, 0xFFC06020u, 255);
    }
};

struct Editor : UI::MainPluginWindow {
    using MainPluginWindow::MainPluginWindow;
    void CreateContent() override
    {
        panels = new Panels(GetFrame(), nullptr, "Panels");
        panels->SetBounds(0, 0, 1080, 630);
        panels->Show();
    }
    Panels* panels = nullptr;
};

// The second client is the host, which owns the window the editor is embedded in.
class EmbeddedEditor : public X11Rig, public PluginHostFixture {
protected:
    bool NeedsXTest() const override { return true; }
    void SetUp() override
    {
        X11Rig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each case starts from the settings of a first start: an earlier case's open drawers and
        // docked panels would otherwise be remembered in this process's hive.
        TestHive::Empty();
        Util::ConfigFile(String("SOFTWARE\\Tolvane\\Vesk2")).SetBool(String("SimpleTutorialShowAtStart"), false);
        home.emplace();
        ASSERT_EQ(Create(), 0);
        hostWindow = MakePeerWindow(1100, 650);
    }
    void TearDown() override
    {
        editor.reset();
        X11Rig::TearDown();
    }
    std::optional<ContentLibraryHome> home;
    // The host's window takes a 1080 x 630 editor, which is mapped: the editor and its X window.
    void OpenEditor(UI::MainWindow*& window, unsigned long& ours)
    {
        KvEditorRecord record {};
        record.parent = hostWindow;
        record.frameWidth = 1080;
        record.frameHeight = 630;
        ASSERT_EQ(Call(28, 1, slot, &record), kPluginOk);
        window = dynamic_cast<UI::MainWindow*>(EditorOf(Instance()));
        ASSERT_NE(window, nullptr);
        ours = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(),
                                             window->GetHostWindow()->GetNativeWindow());
        ASSERT_TRUE(PumpUntilViewable(ours));
    }
    void CloseEditor()
    {
        KvEditorRecord record {};
        record.subOperation = 1;
        EXPECT_EQ(Call(28, 1, slot, &record), kPluginOk);
    }
    ::Window ParentOf(::Window window)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(host, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        return parent;
    }
    // Where the centre of a window of the editor's frame is on the screen; the editor's own X
    // window is given.
    std::pair<int, int> OnScreen(::Window editor, const UI::Window& widget)
    {
        const UI::Rect r = widget.GetFrameRect();
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(host, editor, DefaultRootWindow(host), (r.left + r.right) / 2, (r.top + r.bottom) / 2, &x,
                              &y, &child);
        return {x, y};
    }
    // A left click there, as a user does.
    void Click(std::pair<int, int> at)
    {
        XTestFakeMotionEvent(host, -1, at.first, at.second, CurrentTime);
        XTestFakeButtonEvent(host, 1, True, CurrentTime);
        XTestFakeButtonEvent(host, 1, False, CurrentTime);
        XSync(host, False);
    }
    // Where the next popup menu opens on the screen (left, top, width, height) once press() ran,
    // the editor's loop pumped meanwhile; a second client presses at away (over the editor, off
    // any menu) to close it.
    struct Opened {
        int first = -1, second = -1, width = 0, height = 0;
    };
    std::optional<Opened> MenuOpenedBy(const std::function<void()>& press, std::pair<int, int> away)
    {
        Display* watcher = XOpenDisplay(PrivateXServer::Display().c_str());
        if (watcher == nullptr)
            return std::nullopt;
        XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
        XSync(watcher, False);
        std::atomic<bool> opened {false}, stop {false};
        Opened menu;
        std::thread watching([&] {
            while (!stop.load()) {
                if (XPending(watcher) == 0) {
                    pollfd descriptor {ConnectionNumber(watcher), POLLIN, 0};
                    poll(&descriptor, 1, 50);
                    continue;
                }
                XEvent event;
                XNextEvent(watcher, &event);
                if (event.type != MapNotify || !event.xmap.override_redirect)
                    continue;
                ::Window below = 0;
                XTranslateCoordinates(watcher, event.xmap.window, DefaultRootWindow(watcher), 0, 0, &menu.first,
                                      &menu.second, &below);
                XWindowAttributes attributes {};
                XGetWindowAttributes(watcher, event.xmap.window, &attributes);
                menu.width = attributes.width;
                menu.height = attributes.height;
                opened = true;
                XTestFakeMotionEvent(watcher, -1, away.first, away.second, CurrentTime);
                XTestFakeButtonEvent(watcher, 1, True, CurrentTime);
                XTestFakeButtonEvent(watcher, 1, False, CurrentTime);
                XSync(watcher, False);
                return;
            }
        });
        press();
        const bool seen = PumpUntil([&] { return opened.load(); });
        stop = true;
        watching.join();
        XCloseDisplay(watcher);
        if (!seen)
            return std::nullopt;
        return menu;
    }
    std::optional<uint32_t> HostPixel(int x, int y)
    {
        const std::vector<uint32_t> pixel = Capture(hostWindow, x, y, 1, 1);
        return pixel.empty() ? std::nullopt : std::optional<uint32_t>(pixel[0]);
    }

    Display*& host = peer;
    ::Window hostWindow = 0;
    UI::Canvas canvas {"Vesk2"};
    std::unique_ptr<Editor> editor;
};

TEST_F(EmbeddedEditor, DrawsInsideTheHostsWindowAndLeavesItBehind)
{
    auto& system = Platform::Window::WindowSystem::Current();
    const Platform::Window::Handle parent = Platform::Window::AdoptX11Window(system, hostWindow);
    ASSERT_NE(parent, 0u);
    EXPECT_EQ(Platform::Window::AdoptX11Window(system, 0x7FFFFFF0ul), 0u); // names nothing

    const UI::Point topLeft {10, 10};
    editor = std::make_unique<Editor>(&canvas, parent, &topLeft, &Instance(), nullptr);
    editor->Open();
    const unsigned long ours = Platform::Window::X11WindowId(system, editor->GetHostWindow()->GetNativeWindow());
    ASSERT_NE(ours, 0u);
    EXPECT_EQ(ParentOf(ours), hostWindow);
    EXPECT_EQ(editor->SetOpacity(50), 255); // the host's top-level is not ours to fade

    // The first tick redraws our child; the panels then show at the editor's place.
    ASSERT_TRUE(PumpUntil([&] {
        UI::MainPluginWindow::HostWindowTick(editor.get());
        return HostPixel(20, 20) == 0x2060C0u && HostPixel(1080, 630) == 0xC06020u;
    }));
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    // The editor covers (10, 10) to (1089, 639) exactly; the host's own background is around it.
    for (const Probe& p : {Probe {10, 10, 0x2060C0u}, Probe {549, 639, 0x2060C0u}, Probe {550, 10, 0xC06020u},
                           Probe {1089, 639, 0xC06020u}, Probe {9, 9, 0xFFFFFFu}, Probe {1090, 640, 0xFFFFFFu}})
        EXPECT_EQ(HostPixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    XImage* image = XGetImage(host, hostWindow, 0, 0, 1100, 650, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::vector<uint32_t> pixels(1100u * 650u);
    for (int y = 0; y < 650; ++y)
        for (int x = 0; x < 1100; ++x)
            pixels[static_cast<size_t>(y) * 1100 + x] = static_cast<uint32_t>(XGetPixel(image, x, y));
    XDestroyImage(image);
    EXPECT_FALSE(WriteScreenshotPng(pixels, 1100, 650, "MainPluginWindowEmbedded.png").empty());

    editor.reset();
    XSync(host, False);
    XWindowAttributes attributes;
    EXPECT_NE(XGetWindowAttributes(host, hostWindow, &attributes), 0); // the host's window lives on
}

} // namespace

namespace {

// The host's floating window, transient for its main window, holds the editor: the editor's
// opacity fades that floating window through the compositing manager's property.
TEST_F(EmbeddedEditor, OpacityFadesTheHostsFloatingWindow)
{
    const ::Window mainWindow = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 50, 50, 0, 0, 0);
    XSetTransientForHint(host, hostWindow, mainWindow);
    XSync(host, False);
    auto& system = Platform::Window::WindowSystem::Current();
    const Platform::Window::Handle parent = Platform::Window::AdoptX11Window(system, hostWindow);
    ASSERT_NE(parent, 0u);
    const UI::Point topLeft {10, 10};
    editor = std::make_unique<Editor>(&canvas, parent, &topLeft, &Instance(), nullptr);
    editor->Open();
    const Atom property = XInternAtom(host, "_NET_WM_WINDOW_OPACITY", False);
    // The property as the host's server holds it; nothing when absent.
    const auto opacity = [&]() -> std::optional<unsigned long> {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XSync(host, False);
        if (XGetWindowProperty(host, hostWindow, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) != Success ||
            data == nullptr) {
            return std::nullopt;
        }
        const unsigned long value = count == 1 ? *reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul : 0;
        XFree(data);
        return value;
    };
    EXPECT_EQ(editor->SetOpacity(10), 51); // asked for 26, shown at the floor
    EXPECT_EQ(opacity(), std::optional<unsigned long>(51ul * 0x01010101ul));
    EXPECT_EQ(editor->SetOpacity(50), 128);
    EXPECT_EQ(opacity(), std::optional<unsigned long>(128ul * 0x01010101ul));
    EXPECT_EQ(editor->SetOpacity(100), 255);
    EXPECT_EQ(opacity(), std::nullopt);

    // A window manager's frame around the floating window: the property goes on the window the
    // manager tracks, not on its frame.
    const ::Window decoration = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 1200, 700, 0, 0, 0);
    XReparentWindow(host, hostWindow, decoration, 5, 20);
    const Atom wmState = XInternAtom(host, "WM_STATE", False);
    const long normal[2] = {1, 0};
    XChangeProperty(host, hostWindow, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(normal), 2);
    XSync(host, False);
    EXPECT_EQ(editor->SetOpacity(10), 51);
    EXPECT_EQ(opacity(), std::optional<unsigned long>(51ul * 0x01010101ul));
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(host, decoration, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
    EXPECT_EQ(type, None); // the frame has none
    if (data != nullptr)
        XFree(data);
    EXPECT_EQ(editor->SetOpacity(100), 255);
    XReparentWindow(host, hostWindow, DefaultRootWindow(host), 0, 0);
    XDeleteProperty(host, hostWindow, wmState);
    XDestroyWindow(host, decoration);
    XSync(host, False);

    // Once nothing owns the floating window it is left as it is.
    XDeleteProperty(host, hostWindow, XInternAtom(host, "WM_TRANSIENT_FOR", False));
    XSync(host, False);
    EXPECT_EQ(editor->SetOpacity(40), 255);
    EXPECT_EQ(opacity(), std::nullopt);
    editor.reset();
    XDestroyWindow(host, mainWindow);
}

// Through the entry point the host names its window by its server id, as hosts on X11 do: the
// product's editor becomes that window's child, and closing it leaves the window to the host.
TEST_F(EmbeddedEditor, TheEntryPointsEditorIsAChildOfTheWindowTheHostNames)
{
    KvEditorRecord record {};
    record.parent = hostWindow;
    record.frameWidth = 1080;
    record.frameHeight = 630;
    ASSERT_EQ(Call(28, 1, slot, &record), kPluginOk);
    record = {};
    record.subOperation = 6;
    ASSERT_EQ(Call(28, 1, slot, &record), kPluginOk);
    auto& system = Platform::Window::WindowSystem::Current();
    const unsigned long ours = Platform::Window::X11WindowId(system, record.nativeWindow);
    ASSERT_NE(ours, 0u);
    EXPECT_EQ(ParentOf(ours), hostWindow);
    record = {};
    record.subOperation = 1;
    ASSERT_EQ(Call(28, 1, slot, &record), kPluginOk);
    XSync(host, False);
    XWindowAttributes attributes;
    EXPECT_NE(XGetWindowAttributes(host, hostWindow, &attributes), 0);
}

// The product's editor through the entry point in the host's window, used as a user would: a
// drawer's tab clicked, a sample file dragged in from another program onto pool 0, the resize
// grip dragged.
TEST_F(EmbeddedEditor, AUserOpensADrawerDropsASampleOnPoolZeroAndDragsTheGrip)
{
    canResize = true;
    UI::MainWindow* window = nullptr;
    unsigned long ours = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEditor(window, ours));
    UI::VeskView& root = *window->GetRootView();
    const auto onScreen = [&](const UI::Window& widget) { return OnScreen(ours, widget); };

    // The sample drawer starts open; its tab closes it.
    ASSERT_TRUE(root.IsPanelVisible(3));
    ASSERT_NE(root.GetPanels().sampleButton, nullptr);
    Click(onScreen(*root.GetPanels().sampleButton));
    EXPECT_TRUE(PumpUntil([&] { return !root.IsPanelVisible(3); })) << "the sample drawer stayed open";

    // Another program drops a file on pool 0, the pointer over the pool as in a real drag.
    FileTestSupport::ScratchFolder folder;
    std::vector<float> tone(44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.25f * std::sin(2.0 * M_PI * 440.0 * double(i) / 44100.0);
    const String sample = SampleTest::WriteWav(folder, "dropped tone.wav", {tone, tone}, 44100);
    UI::PoolView* pool = root.GetPanels().pools[0];
    ASSERT_NE(pool, nullptr);
    const auto [px, py] = onScreen(*pool);
    XTestFakeMotionEvent(host, -1, px, py, CurrentTime);
    XSync(host, False);
    ASSERT_TRUE(PumpUntil([&] {
        const UI::Point mouse = root.GetFrame()->GetMousePosition();
        return pool->GetFrameRect().Contains(mouse);
    }));
    std::string uri = "file://";
    for (const char c : std::string(sample.CStr()))
        uri += c == ' ' ? std::string("%20") : std::string(1, c);
    {
        XdndSource source(PrivateXServer::Display(), uri + "\r\n", ours, px, py);
        EXPECT_TRUE(PumpUntil([&] { return source.done.load(); }));
        EXPECT_TRUE(source.statusAccepted.load());
    }
    const auto synth = root.GetController()->GetSynthController(0, false);
    ASSERT_TRUE(synth);
    EXPECT_TRUE(PumpUntil([&] { return synth->GetSamplePath() == sample; })) << synth->GetSamplePath().CStr();

    // The grip in the lower right corner asks the host for the size it was dragged to.
    UI::VeskResizeButton* grip = root.GetResizeGrip();
    ASSERT_NE(grip, nullptr);
    ASSERT_TRUE(grip->IsVisible());
    const auto [gx, gy] = onScreen(*grip);
    DragButton1(gx, gy, gx + 20, gy + 10);
    EXPECT_TRUE(PumpUntil([&] { return resized[0] == 1100 && resized[1] == 640; }))
        << resized[0] << " x " << resized[1];

    CloseEditor();
}

// The menu a knob opens on a right-click (Copy, Paste, Edit, ...) has its top-left corner at the
// pointer. Its loop runs inside ours, so a client of its own watches for it and then presses
// the button over the editor outside it, which closes it.
TEST_F(EmbeddedEditor, AKnobsMenuOpensAtThePointer)
{
    UI::MainWindow* window = nullptr;
    unsigned long ours = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEditor(window, ours));
    // The modulation view's Rate knob, where the editor draws it.
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(host, ours, DefaultRootWindow(host), 360, 404, &x, &y, &child);
    // Away from the menu, wherever it opens, but over the editor: the press there closes it.
    int awayX = 0, awayY = 0;
    XTranslateCoordinates(host, ours, DefaultRootWindow(host), 1000, 200, &awayX, &awayY, &child);

    const auto menu = MenuOpenedBy(
        [&] {
            XTestFakeMotionEvent(host, -1, x, y, CurrentTime);
            XTestFakeButtonEvent(host, 3, True, CurrentTime);
            XTestFakeButtonEvent(host, 3, False, CurrentTime);
            XSync(host, False);
        },
        {awayX, awayY});
    ASSERT_TRUE(menu) << "the knob's menu never opened";
    EXPECT_NEAR(menu->first, x, 3);
    EXPECT_NEAR(menu->second, y, 3);

    CloseEditor();
}

// Design mode in the editor under a window manager: the design aid's "More options..." menu opens
// over the pointer that clicked the button, a side of it there, wherever the panel stands; with
// the button halfway down the screen (right of the editor) the tall menu fits neither below nor
// above the pointer.
TEST_F(EmbeddedEditor, TheDesignAidsOptionsMenuOpensAtThePointer)
{
    PrivateWindowManager manager(PrivateXServer::Display(), ::testing::TempDir());
    ASSERT_TRUE(manager.Ready()) << manager.Failure();
    UI::MainWindow* window = nullptr;
    unsigned long ours = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEditor(window, ours));
    Util::ConfigFile(String("SOFTWARE/Tolvane")).SetInt(String("RuntimeDesignEnable"), 1);
    UI::Canvas* canvas = window->GetFrame()->GetCanvas();
    canvas->ReloadDesignSettings();
    window->GetFrame()->SetDesignMode(true);
    ASSERT_TRUE(window->GetFrame()->IsDesignMode());
    UI::DesignAid* aid = canvas->GetDesignAid();
    ASSERT_NE(aid, nullptr);
    UI::Native::HostWindow* aidHost = canvas->GetDesignAidHost();
    ASSERT_NE(aidHost, nullptr);
    const unsigned long panel = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(),
                                                              aidHost->GetNativeWindow());
    ASSERT_TRUE(PumpUntilViewable(panel));
    const UI::Rect button = aid->GetCommandButton(3).GetFrameRect();
    // The button's centre on the screen, the panel being where the window manager put it.
    const auto centre = [&] {
        int x = 0, y = 0;
        ::Window child = 0;
        XSync(host, False);
        XTranslateCoordinates(host, panel, DefaultRootWindow(host), (button.left + button.right) / 2,
                              (button.top + button.bottom) / 2, &x, &y, &child);
        return std::pair<int, int> {x, y};
    };
    int awayX = 0, awayY = 0;
    ::Window child = 0;
    // Over the editor's top-left corner: off the menu wherever it opens.
    XTranslateCoordinates(host, ours, DefaultRootWindow(host), 10, 10, &awayX, &awayY, &child);

    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "the button halfway down the screen" : "where the panel opens");
        if (moved) {
            const UI::Rect outer = aidHost->GetOuterRect();
            const std::pair<int, int> before = centre();
            aidHost->SetWindowRect(outer.left + 1180 - before.first, outer.top + 500 - before.second, outer.Width(),
                                   outer.Height());
            // The window manager's frame may shift it by a few pixels.
            ASSERT_TRUE(PumpUntil([&] {
                const auto [x, y] = centre();
                return std::abs(x - 1180) <= 30 && std::abs(y - 500) <= 30;
            })) << centre().first
                << ", " << centre().second;
        }
        const auto [x, y] = centre();
        const auto menu = MenuOpenedBy([&] { Click({x, y}); }, {awayX, awayY});
        ASSERT_TRUE(menu) << "the options menu never opened";
        EXPECT_TRUE(std::abs(menu->first - x) <= 3 || std::abs(menu->first + menu->width - 1 - x) <= 3)
            << menu->first << " + " << menu->width << " against " << x;
        // Below the pointer, else above it, else as far down as the screen allows (no panels here).
        const int screen = DisplayHeight(host, DefaultScreen(host));
        const int top = y + menu->height <= screen  ? y
                        : y - menu->height + 1 >= 0 ? y - menu->height + 1
                                                    : screen - menu->height;
        EXPECT_NEAR(menu->second, top, 3) << menu->height << " tall against " << y;
    }

    // The later tests' editors take no design mode and no panel of it.
    window->GetFrame()->SetDesignMode(false);
    aid->HideAll();
    Util::ConfigFile(String("SOFTWARE/Tolvane")).SetInt(String("RuntimeDesignEnable"), 0);
    canvas->ReloadDesignSettings();
    CloseEditor();
}

// Design mode switched on and off with Caps Lock, as a user does, while an animation of the
// editor's runs: the switch off closes the design mode's own host window during the canvas's
// tick, and the editor lives on.
TEST_F(EmbeddedEditor, TogglingDesignModeWhileAnAnimationRuns)
{
    UI::MainWindow* window = nullptr;
    unsigned long ours = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEditor(window, ours));
    UI::Frame* frame = window->GetFrame();
    Util::ConfigFile(String("SOFTWARE/Tolvane")).SetInt(String("RuntimeDesignEnable"), 1);
    frame->GetCanvas()->ReloadDesignSettings();
    auto* moving = new UI::Window(frame, window->GetRootView(), "Moving");
    moving->SetBounds(0, 0, 10, 10);
    frame->GetAnimator().AnimateBounds(std::nullopt, moving, 60000, {0, 9, 0, 9}, {500, 509, 300, 309}, std::nullopt,
                                       {}, true);
    const KeyCode caps = XKeysymToKeycode(host, XK_Caps_Lock);
    for (int i = 0; i < 6; ++i) {
        const bool on = i % 2 == 0;
        XTestFakeKeyEvent(host, caps, True, CurrentTime);
        XTestFakeKeyEvent(host, caps, False, CurrentTime);
        // The key state is read as of the latest input: the pointer moves on over the editor.
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(host, ours, DefaultRootWindow(host), 700 + i, 100, &x, &y, &child);
        XTestFakeMotionEvent(host, -1, x, y, CurrentTime);
        XSync(host, False);
        ASSERT_TRUE(PumpUntil([&] { return frame->IsDesignMode() == on; })) << i;
        EXPECT_EQ(frame->GetDesign().GetHostWindow() != nullptr, on) << i;
    }
    EXPECT_EQ(frame->GetAnimator().Count(), 1u) << "the animation ran on";
    EXPECT_TRUE(Viewable(ours));

    if (UI::DesignAid* aid = frame->GetCanvas()->GetDesignAid())
        aid->HideAll();
    Util::ConfigFile(String("SOFTWARE/Tolvane")).SetInt(String("RuntimeDesignEnable"), 0);
    frame->GetCanvas()->ReloadDesignSettings();
    CloseEditor();
}

// Click-and-click modulation, as a user does it in the editor: a click on an LFO's grip picks the
// source up, and a click on a knob's modulation slot assigns the source to that slot.
TEST_F(EmbeddedEditor, AClickOnAnLFOsGripThenOnAModSlotAssignsTheLFO)
{
    UI::MainWindow* window = nullptr;
    unsigned long ours = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEditor(window, ours));
    UI::VeskView& root = *window->GetRootView();
    // The grip of LFO 1, and the first modulation slot a user sees unassigned and can use (a
    // switched-off filter's knobs, for one, take no pointer).
    const auto shown = [](const UI::Window* w) {
        for (; w != nullptr; w = w->GetParent())
            if (!w->IsVisible() || !w->IsEnabled())
                return false;
        return true;
    };
    UI::Window* grip = nullptr;
    UI::VeskMiniKnob* knob = nullptr;
    const std::function<void(UI::Window&)> walk = [&](UI::Window& w) {
        if (grip == nullptr && w.GetName() == String("Mod Drag LFO 1") && shown(&w))
            grip = &w;
        if (auto* mini = dynamic_cast<UI::VeskMiniKnob*>(&w); knob == nullptr && mini != nullptr && shown(mini) &&
                                                              !mini->GetTargetName().IsEmpty() &&
                                                              !mini->GetAssignedSource() && !mini->IsLocked())
            knob = mini;
        for (UI::Window* child : w.GetChildren())
            walk(*child);
    };
    walk(root);
    ASSERT_NE(grip, nullptr) << "no grip of LFO 1 is shown";
    ASSERT_NE(knob, nullptr) << "no free modulation slot is shown";
    const auto onScreen = [&](const UI::Window& widget) { return OnScreen(ours, widget); };
    UI::ModDragController* drag = UI::ModDragController::Find(CanvasOf(Instance()));
    ASSERT_NE(drag, nullptr);
    Click(onScreen(*grip));
    ASSERT_TRUE(PumpUntil([&] { return drag->GetState() == UI::ModDragController::State::Carrying; }))
        << "the click did not pick LFO 1 up";
    const auto [kx, ky] = onScreen(*knob);
    const auto [gx, gy] = onScreen(*grip);
    for (int step = 1; step <= 8; ++step)
        XTestFakeMotionEvent(host, -1, gx + (kx - gx) * step / 8, gy + (ky - gy) * step / 8, CurrentTime);
    XSync(host, False);
    // While carried, the source's icon hangs from the pointer, and the slot under it lights up.
    UI::Bitmap* icon = drag->GetIcon(root.GetFrame());
    ASSERT_NE(icon, nullptr);
    const UI::Rect knobRect = knob->GetFrameRect();
    const int px = (knobRect.left + knobRect.right) / 2, py = (knobRect.top + knobRect.bottom) / 2;
    EXPECT_TRUE(PumpUntil([&] {
        const UI::Rect r = icon->GetFrameRect();
        return icon->IsVisible() && (r.left + r.right) / 2 >= px - 1 && (r.left + r.right) / 2 <= px + 1 &&
               r.bottom >= py - 2 && r.bottom <= py + 1;
    })) << "the icon stands at "
        << icon->GetFrameRect().left << "," << icon->GetFrameRect().top << (icon->IsVisible() ? "" : " hidden")
        << ", the pointer at " << px << "," << py;
    EXPECT_TRUE(PumpUntil([&] { return knob->IsHighlighted(); })) << "the slot under the carried source is not lit";
    Click({kx, ky});
    // The routing the modulation controller holds; the slot's own picture follows it on a refresh.
    UI::ModController* mod = UI::PublishedModController(*knob);
    ASSERT_NE(mod, nullptr);
    EXPECT_TRUE(PumpUntil([&] {
        return mod->IsSourceConnected(knob->GetTargetGroup(), knob->GetTargetName(), knob->GetSlot());
    })) << "the slot was not given LFO 1";
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_FALSE(WriteScreenshotPng(Capture(ours, 0, 0, 1080, 630), 1080, 630, "mod-click-assigned.png").empty());

    CloseEditor();
}

// Under a window manager the editor's floating mixer is a palette of the host's window that holds
// the editor: transient for that window, it stays above it when a click on the editor raises the
// host's window over another program's.
TEST_F(EmbeddedEditor, UnderAWindowManagerTheFloatingMixerStaysAboveTheHostsWindow)
{
    // The host's main window for the editor, in place of the fixture's unmanaged one, and another
    // program's above it, both mapped before the window manager starts: it takes them up as it
    // starts, in that order.
    const auto framedWindow = [&](int x, int y, int width, int height) {
        const ::Window made = XCreateSimpleWindow(host, DefaultRootWindow(host), x, y, static_cast<unsigned>(width),
                                                  static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
        XSizeHints hints {};
        hints.flags = USPosition | USSize;
        hints.x = x, hints.y = y, hints.width = width, hints.height = height;
        XSetWMNormalHints(host, made, &hints);
        XMapWindow(host, made);
        return made;
    };
    XUnmapWindow(host, hostWindow);
    hostWindow = framedWindow(0, 0, 1100, 650);
    const ::Window other = framedWindow(0, 900, 160, 100);
    XSync(host, False);
    PrivateWindowManager manager(PrivateXServer::Display(), ::testing::TempDir());
    ASSERT_TRUE(manager.Ready()) << manager.Failure();
    // The place of a window's top-level (its frame, under a window manager) among the root's children.
    const auto stackPlace = [&](::Window window) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        for (::Window at = window; XQueryTree(host, at, &root, &parent, &children, &count) != 0; at = parent) {
            if (children != nullptr)
                XFree(children);
            children = nullptr;
            if (parent == root) {
                window = at;
                break;
            }
        }
        int place = -1;
        if (XQueryTree(host, DefaultRootWindow(host), &root, &parent, &children, &count) != 0)
            for (unsigned i = 0; i < count; ++i)
                if (children[i] == window)
                    place = static_cast<int>(i);
        if (children != nullptr)
            XFree(children);
        return place;
    };
    const auto framed = [&](::Window window) {
        XSync(host, False);
        return ParentOf(window) != DefaultRootWindow(host);
    };
    ASSERT_TRUE(PumpUntil([&] { return framed(hostWindow) && framed(other); })) << "the window manager framed not both";
    UI::MainWindow* window = nullptr;
    unsigned long ours = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEditor(window, ours));
    UI::VeskView& root = *window->GetRootView();
    root.GetController()->SetUndockedMixerVisible(true);
    UI::Native::HostWindow* mixerHost = root.GetFloatingMixerHost();
    ASSERT_NE(mixerHost, nullptr);
    auto& system = Platform::Window::WindowSystem::Current();
    const unsigned long mixer = Platform::Window::X11WindowId(system, mixerHost->GetNativeWindow());
    ASSERT_NE(mixer, 0u) << "the mixer did not float";
    ASSERT_TRUE(PumpUntil([&] { return Viewable(mixer) && framed(mixer); }));
    ::Window transientFor = 0;
    EXPECT_TRUE(XGetTransientForHint(host, mixer, &transientFor));
    EXPECT_EQ(transientFor, hostWindow);
    ASSERT_GT(stackPlace(other), stackPlace(hostWindow)) << "the other program's window is not over the host's";

    // The editor's top-left corner, clear of the mixer 20 pixels in.
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(host, ours, DefaultRootWindow(host), 5, 5, &x, &y, &child);
    Click({x, y});
    ASSERT_TRUE(PumpUntil([&] { return stackPlace(hostWindow) > stackPlace(other); }))
        << "the click did not raise the host's window";
    EXPECT_TRUE(PumpUntil([&] { return stackPlace(mixer) > stackPlace(hostWindow); }))
        << "the mixer went under the host's window";

    root.GetController()->SetUndockedMixerVisible(false);
    CloseEditor();
    XDestroyWindow(host, other);
    XDestroyWindow(host, hostWindow);
    XSync(host, False);
}

} // namespace
