// Test labels: x11 jack editor slow
// The developer console of the program as a developer opens it: Ctrl, Shift and Alt held over a
// double-click in the editor's top-left corner, a line typed in the box that opens, its reply in a
// box drawn over the main window and answered with Enter.
#include "VeskProgramRig.h"

#include "plugincore/editor/ConsoleCommand.h"

#include <X11/keysym.h>

#include <array>
#include <fstream>
#include <sstream>

namespace {

using namespace VeskProgramRig;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

struct VeskProgramConsole : VeskProgramRig::VeskProgram {
    void SetUp() override
    {
        VeskProgram::SetUp();
        errorLog = scratch.path / "stderr.txt";
    }
    void Key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(user, XKeysymToKeycode(user, sym), down ? True : False, CurrentTime);
    }
    void Type(const std::string& text)
    {
        for (const char c : text) {
            const KeySym sym = c == ' ' ? XK_space : XStringToKeysym(std::string(1, c).c_str());
            Key(sym, true);
            Key(sym, false);
        }
        Key(XK_Return, true);
        Key(XK_Return, false);
        XSync(user, False);
    }
    // The gesture at a point of the editor (frame coordinates), the modifiers let go after it.
    void Gesture(::Window window, int x, int y)
    {
        MoveX11Pointer(user, window, x, kMenuBand + y);
        for (const KeySym sym : {XK_Control_L, XK_Shift_L, XK_Alt_L})
            Key(sym, true);
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(user, 1, True, CurrentTime);
            XTestFakeButtonEvent(user, 1, False, CurrentTime);
        }
        for (const KeySym sym : {XK_Alt_L, XK_Shift_L, XK_Control_L})
            Key(sym, false);
        XSync(user, False);
    }
    // The keyboard on a child of the main window: the console's edit box.
    bool EditHasTheKeys(::Window window)
    {
        ::Window focus = 0, root = 0, parent = 0, *children = nullptr;
        int revert = 0;
        unsigned count = 0;
        XGetInputFocus(user, &focus, &revert);
        const bool edit = focus != 0 && focus != PointerRoot && focus != window &&
                          XQueryTree(user, focus, &root, &parent, &children, &count) != 0 && parent == window;
        if (children != nullptr)
            XFree(children);
        return edit;
    }
    std::string Log()
    {
        std::stringstream text;
        text << std::ifstream(errorLog).rdbuf();
        return text.str();
    }
    // A window's place on the screen: left, top, width, height.
    std::array<int, 4> Place(::Window window)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(user, window, &attributes);
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }
};

TEST_F(VeskProgramConsole, TheGestureOpensTheConsoleAndItsRepliesAreDrawnOverTheMainWindow)
{
    if (!ConsoleCommand::HasDeveloperTools())
        GTEST_SKIP() << "a build without developer tools has no command line";
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    struct Case {
        const char* line;
        const char* title;
        const char* text; // what the box's text begins with
    };
    const Case cases[] = {
        {"help", "Console Commands List",
         "Type \"help <command>\" for more information on a command:\nbug\ncomptodefault\ncomptoseed\n"},
        {"help nosuch", "Console Command Help", "\"nosuch\" is not a console command."},
        {"help cv", "Console Command Help for \"cv\"", "Copies the plugin's version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Gesture(window, 5, 5);
        ASSERT_TRUE(TestSupport::Eventually([&] { return EditHasTheKeys(window); })) << "no console box opened";
        Type(c.line);
        ::Window box = 0;
        TestSupport::Eventually([&] { return (box = ViewableWindow(user, DefaultRootWindow(user), c.title)) != 0; });
        ASSERT_NE(box, 0u) << "no reply box was shown";
        const auto [bx, by, bw, bh] = Place(box);
        const auto [mx, my, mw, mh] = Place(window);
        EXPECT_TRUE(bx >= mx && by >= my && bx + bw <= mx + mw && by + bh <= my + mh)
            << "the box is not over the main window: " << bx << "," << by << " " << bw << "x" << bh;
        // Its first picture may come a moment after it is mapped.
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(TestSupport::Eventually([&] {
            pixels = CaptureX11Window(user, box, 0, 0, bw, bh);
            return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 2;
        })) << "the box is blank";
        const std::string png = "vesk-program-console-" + std::to_string(&c - cases) + ".png";
        EXPECT_FALSE(WriteScreenshotPng(pixels, bw, bh, png.c_str()).empty());
        const std::string shown = std::string("Message box \"") + c.title + "\": " + c.text;
        EXPECT_NE(Log().find(shown), std::string::npos) << Log();

        // Enter answers the box, and the program goes on.
        XSetInputFocus(user, box, RevertToParent, CurrentTime);
        Key(XK_Return, true);
        Key(XK_Return, false);
        XSync(user, False);
        EXPECT_TRUE(TestSupport::Eventually([&] {
            return ViewableWindow(user, DefaultRootWindow(user), c.title) == 0;
        })) << "the box stayed";
        EXPECT_TRUE(TestSupport::Eventually([&] {
            return Log().find(std::string("Message box \"") + c.title + "\" answered yes") != std::string::npos;
        })) << Log();
    }
}

} // namespace
