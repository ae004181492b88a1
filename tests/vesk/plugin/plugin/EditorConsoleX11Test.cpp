// Test labels: x11 editor
// The developer console of the editor in a host's window, as a developer uses it: Ctrl, Shift and
// Alt held over a double-click in the frame's top-left corner, "help" typed in the box that opens
// (in builds with the command line; otherwise the line as the automation bridge brings it), and
// the reply drawn over the editor until Enter answers it. A presenter the host process has already
// is kept.

// The product's headers before Xlib's, which defines None.
#include "vesk/plugin/MainWindow.h"

#include "devtools/console/ConsoleCommands.h"
#include "plugincore/editor/ConsoleCommand.h"

#include "EmbeddedEditorRig.h"

#include "Canvas/UI/support/InlineEditTypist.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "program-rig/X11Capture.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// The plug-in library gives the console its command bodies as it loads; this program is its own
// host and does the same.
[[maybe_unused]] const bool kCommandsRegistered = [] {
    DevTools::RegisterConsoleCommands();
    return true;
}();

constexpr int kWidth = EmbeddedEditorRig::kEditorWidth, kHeight = EmbeddedEditorRig::kEditorHeight;

// A shown window of that title; the walk meets windows that go meanwhile, which are no faults.
::Window ShownWindow(Display* display, const std::string& title)
{
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const ::Window found = FindViewableX11Window(display, DefaultRootWindow(display), title);
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

// From a connection of its own: waits for a shown window of that title, keeps its place and its
// picture, and answers it with Enter. Past the bound it ends the box's loop, so the test fails
// rather than waits.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::string title) : title_(std::move(title)), thread_([this] { Run(); }) {}
    ~BoxAnswerer() { thread_.join(); }

    std::atomic<bool> done {false};
    bool found = false;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;

private:
    void Run()
    {
        Display* display = XOpenDisplay(PrivateXServer::Display().c_str());
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        ::Window box = 0;
        while (display != nullptr && box == 0 && std::chrono::steady_clock::now() < bound) {
            box = ShownWindow(display, title_);
            if (box == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (box != 0) {
            found = true;
            XWindowAttributes attributes {};
            XGetWindowAttributes(display, box, &attributes);
            ::Window child = 0;
            XTranslateCoordinates(display, box, DefaultRootWindow(display), 0, 0, &left, &top, &child);
            width = attributes.width;
            height = attributes.height;
            // Its first picture may come a moment after it is mapped.
            const auto painted = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            do {
                pixels = CaptureX11Window(display, box, 0, 0, width, height);
            } while (std::set<uint32_t>(pixels.begin(), pixels.end()).size() < 3 &&
                     std::chrono::steady_clock::now() < painted);
            XSetInputFocus(display, box, RevertToParent, CurrentTime);
            const KeyCode enter = XKeysymToKeycode(display, XK_Return);
            XTestFakeKeyEvent(display, enter, True, CurrentTime);
            XTestFakeKeyEvent(display, enter, False, CurrentTime);
            XSync(display, False);
        } else {
            Platform::Window::WindowSystem::Current().PostQuit(0);
        }
        if (display != nullptr)
            XCloseDisplay(display);
        done = true;
    }

    std::string title_;
    std::thread thread_;
};

class EditorConsole : public EmbeddedEditorRig {
protected:
    void Key(KeySym sym, bool down) { XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, sym), down, CurrentTime); }
    // The console's gesture at a point of the frame, the modifiers let go after it.
    void Gesture(int x, int y)
    {
        const auto [sx, sy] = OnScreen(x, y);
        XTestFakeMotionEvent(peer, -1, sx, sy, CurrentTime);
        for (const KeySym sym : {XK_Control_L, XK_Shift_L, XK_Alt_L})
            Key(sym, true);
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(peer, 1, True, CurrentTime);
            XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        }
        for (const KeySym sym : {XK_Alt_L, XK_Shift_L, XK_Control_L})
            Key(sym, false);
        XSync(peer, False);
    }
};

TEST_F(EditorConsole, TheHelpListTypedInTheConsoleIsDrawnOverTheEditorAndEnterAnswersIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    BoxAnswerer answerer("Console Commands List");
    if (ConsoleCommand::HasDeveloperTools()) {
        InlineEditTypist typist(ours, Window()->GetHostWindow()->GetNativeWindow(),
                                {XK_h, XK_e, XK_l, XK_p, XK_Return});
        Gesture(5, 5);
        // The box opens inside the edit's own loop, and ends there once answered.
        EXPECT_TRUE(PumpUntil([&] { return answerer.done.load(); }));
        EXPECT_TRUE(typist.Typed()) << "no console box took the keys";
    } else {
        // A build without the command line: the line comes as the automation bridge brings it.
        Window()->ExecuteConsoleCommand(String("help"));
        // The answerer notes it is done a moment after its key closed the box.
        EXPECT_TRUE(PumpUntil([&] { return answerer.done.load(); }));
    }
    ASSERT_TRUE(answerer.found) << "the console's reply was never shown";
    const auto [ex, ey] = OnScreen(0, 0);
    EXPECT_TRUE(answerer.left >= ex && answerer.top >= ey && answerer.left + answerer.width <= ex + kWidth &&
                answerer.top + answerer.height <= ey + kHeight)
        << "the box is not over the editor: " << answerer.left << "," << answerer.top << " " << answerer.width << "x"
        << answerer.height;
    EXPECT_GE(std::set<uint32_t>(answerer.pixels.begin(), answerer.pixels.end()).size(), 3u) << "the box is blank";
    EXPECT_FALSE(
        WriteScreenshotPng(answerer.pixels, answerer.width, answerer.height, "editor-console-help-box.png").empty());
    // Answered: the box has gone and the editor takes events again.
    EXPECT_TRUE(PumpUntil([&] { return ShownWindow(peer, "Console Commands List") == 0; }));

    // The boxes are the editor's: once it has closed, none is left behind for the host.
    CloseEditor();
    EXPECT_FALSE(UI::Native::PlatformSupportFactory::Instance().GetMessageBoxPresenter());
}

TEST_F(EditorConsole, APresenterTheHostProcessHasIsKeptAndAnswersTheConsole)
{
    std::vector<std::u16string> captions;
    UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
        [&](const UI::Native::MessageBoxRequest& request) {
            captions.push_back(request.caption);
            return true;
        });
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    Window()->ExecuteConsoleCommand(String("help"));
    EXPECT_EQ(captions, std::vector<std::u16string> {u"Console Commands List"});
    CloseEditor();
    EXPECT_TRUE(UI::Native::PlatformSupportFactory::Instance().GetMessageBoxPresenter()) << "the host's was taken";
    UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
}

} // namespace
