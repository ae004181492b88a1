// Test labels: x11
// tolvane-updater as the starters run it: on a private X server, over a scratch settings hive
// and a loopback web server, watched and clicked by a second X client.

#include "updater/UpdaterSettings.h"

#include "kvbase/util/io/ConfigFile.h"
#include "platform/window/PrivateWindowManager.h"
#include "platform/window/PrivateXServer.h"
#include "program-rig/X11Capture.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "support/Eventually.h"
#include "support/PngFixture.h"
#include "support/ScratchFolder.h"
#include "support/WebServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

namespace fs = std::filesystem;

struct UpdaterProgram : testing::Test {
    void SetUp() override
    {
        if (PrivateXServer::Display().empty())
            GTEST_FAIL() << PrivateXServer::Failure();
        // The updater's windows may go while they are walked (a panel that closed): answers, not
        // faults, where Xlib's own handler would end the test program.
        previousErrors = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        user = XOpenDisplay(PrivateXServer::Display().c_str());
        ASSERT_NE(user, nullptr);
        int event, error, major, minor;
        if (!XTestQueryExtension(user, &event, &error, &major, &minor))
            GTEST_SKIP() << "the server has no XTest";
        XSelectInput(user, DefaultRootWindow(user), SubstructureNotifyMask);
        XSync(user, False);
        // A recording xdg-open first in PATH.
        fs::create_directories(scratch.path / "bin");
        const fs::path opener = scratch.path / "bin" / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\necho \"$@\" > '" << (scratch.path / "opened.tmp").string() << "'\nmv '"
                              << (scratch.path / "opened.tmp").string() << "' '" << (scratch.path / "opened").string()
                              << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        hive = (scratch.path / "hive.sqlite3").string();
        ::setenv("VESK_REGISTRY", hive.c_str(), 1);
        Util::ConfigFile settings(Updater::SettingsRoot());
        settings.SetString(String("UpdateServerURL"), String(web.Url("").c_str()));
        settings.SetString(String("InstalledProducts/Vesk2/CurrentVersion"), String("2.01"));
    }
    void TearDown() override
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (user != nullptr)
            XCloseDisplay(user);
        XSetErrorHandler(previousErrors);
    }
    void Start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> environment {"DISPLAY=" + PrivateXServer::Display(), "VESK_REGISTRY=" + hive,
                                              "PATH=" + (scratch.path / "bin").string() + ":/usr/bin:/bin",
                                              "VESK_TEST_TMP=" + scratch.path.string()};
        std::vector<std::string> args = arguments;
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // Standard error is the program's log.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (scratch.path / "stderr.log").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned = posix_spawn(&child, VESK_UPDATER_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
    }
    std::string Log() const
    {
        std::ifstream in(scratch.path / "stderr.log");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The exit code once the program has ended by itself.
    std::optional<int> Ended()
    {
        int status = 0;
        bool ended = TestSupport::Eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; });
        if (!ended)
            return std::nullopt;
        child = 0;
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::optional<int>(-1);
    }
    // The next top-level window mapped, with its size.
    std::optional<XWindowAttributes> NextMapped()
    {
        std::optional<XWindowAttributes> found;
        TestSupport::Eventually([&] {
            while (XPending(user) > 0) {
                XEvent event;
                XNextEvent(user, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect) {
                    XWindowAttributes attributes;
                    if (XGetWindowAttributes(user, event.xmap.window, &attributes)) {
                        found = attributes;
                        mapped = event.xmap.window;
                        return true;
                    }
                }
            }
            return false;
        });
        return found;
    }
    bool AnyMapped()
    {
        XSync(user, False);
        while (XPending(user) > 0) {
            XEvent event;
            XNextEvent(user, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return true;
        }
        return false;
    }
    void Click(int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window ignored;
        XTranslateCoordinates(user, mapped, DefaultRootWindow(user), x, y, &rootX, &rootY, &ignored);
        XTestFakeMotionEvent(user, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(user, 1, True, CurrentTime);
        XTestFakeButtonEvent(user, 1, False, CurrentTime);
        XSync(user, False);
    }

    // The viewable updater window under a window, at any depth.
    Window ViewableTitled(Window under)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(user, under, &root, &parent, &children, &count) == 0)
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attributes {};
            if (X11WindowTitle(user, children[i]) == "Tolvane Updater" &&
                XGetWindowAttributes(user, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
            else
                found = ViewableTitled(children[i]);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // Where the window's client area lies on the screen.
    std::pair<int, int> ScreenOrigin(Window window)
    {
        int x = 0, y = 0;
        Window ignored;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), 0, 0, &x, &y, &ignored);
        return {x, y};
    }
    // The window manager's frame widths around a window: left, right, top, bottom.
    std::vector<long> FrameExtents(Window window)
    {
        std::vector<long> extents(4, 0);
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(user, window, XInternAtom(user, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                               &type, &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32 && count == 4)
            extents.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + 4);
        if (data != nullptr)
            XFree(data);
        return extents;
    }
    Window ShownUpdaterWindow()
    {
        Window window = 0;
        TestSupport::Eventually([&] { return (window = ViewableTitled(DefaultRootWindow(user))) != 0; });
        return window;
    }
    // What the window manager's close box sends.
    void CloseBox(Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(user, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(user, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(user, window, False, NoEventMask, &event);
        XSync(user, False);
    }
    void PutBanner(int height)
    {
        const std::vector<uint8_t> png = PngFixture::Write(
            PngFixture::Rgba(446, height, std::vector<uint32_t>(size_t(446) * height, 0xFF336699u)));
        web.Put("banner.png", std::string(png.begin(), png.end()));
        // The updater asks for the site's "updater/" page: behind a query, the server serves one file.
        web.Put("site", "<html><a href=\"https://example.com/offer\"><img src=\"" + web.Url("/banner.png") +
                            "\" alt=\"An offer\" width=\"446\" height=\"" + std::to_string(height) + "\"></a></html>");
        Util::ConfigFile settings(Updater::SettingsRoot());
        settings.SetString(String("WebSiteURL"), String(web.Url("/site?at=").c_str()));
    }

    XErrorHandler previousErrors = nullptr;
    ScratchFolder scratch {"updater-program"};
    Testing::WebServer web {false};
    std::string hive;
    Display* user = nullptr;
    Window mapped = 0;
    pid_t child = 0;
};

TEST_F(UpdaterProgram, ASilentCheckWithNothingNewerShowsNothing)
{
    ASSERT_TRUE(web.IsUp());
    web.Put("products/versions/versions.txt", "Vesk2|2.01|https://example.com/dl\n");
    Start({"-silent"}); // as the starters pass it: in the program name's place
    EXPECT_EQ(Ended(), 0);
    EXPECT_FALSE(AnyMapped());
    EXPECT_EQ(web.Requests().front(), "/products/versions/versions.txt");
}

TEST_F(UpdaterProgram, AnUpdateShowsTheWindowAndItsLinkOpensTheDownloadPage)
{
    ASSERT_TRUE(web.IsUp());
    web.Put("products/versions/versions.txt", "Vesk2|2.02|https://example.com/dl\n");
    Start({"tolvane-updater", "-silent"});
    const auto window = NextMapped();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->width, 446);
    EXPECT_EQ(window->height, 358);
    // The row's "Update" link, eight pixels inside the list's right edge.
    Click(376, 186);
    ASSERT_TRUE(TestSupport::Eventually([&] { return fs::exists(scratch.path / "opened"); }));
    std::ifstream opened(scratch.path / "opened");
    std::string target;
    std::getline(opened, target);
    EXPECT_EQ(target, "https://example.com/dl");
    Click(176 + 46, 315 + 16); // "Close"
    EXPECT_EQ(Ended(), 0);
}

// The banner below the list grows the window by its height, with a window manager as without one:
// the fixed window's size hints follow its size.
TEST_F(UpdaterProgram, TheBannerGrowsTheWindowWithAndWithoutAWindowManager)
{
    ASSERT_TRUE(web.IsUp());
    web.Put("products/versions/versions.txt", "Vesk2|2.02|https://example.com/dl\n");
    const std::vector<uint8_t> png = PngFixture::Write(
        PngFixture::Rgba(446, 90, std::vector<uint32_t>(size_t(446) * 90, 0xFF336699u)));
    web.Put("banner.png", std::string(png.begin(), png.end()));
    // The updater asks for the site's "updater/" page: behind a query, the server serves one file.
    web.Put("site", "<html><a href=\"https://example.com/offer\"><img src=\"" + web.Url("/banner.png") +
                        "\" alt=\"An offer\" width=\"446\" height=\"90\"></a></html>");
    {
        Util::ConfigFile settings(Updater::SettingsRoot());
        settings.SetString(String("WebSiteURL"), String(web.Url("/site?at=").c_str()));
    }
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        std::optional<PrivateWindowManager> manager;
        if (managed) {
            manager.emplace(PrivateXServer::Display(), scratch.path.string());
            ASSERT_TRUE(manager->Ready()) << manager->Failure();
        }
        Start({"tolvane-updater", "-silent"});
        // A window manager maps the program's window inside a frame of its own: looked for by title.
        Window window = 0;
        ASSERT_TRUE(TestSupport::Eventually([&] { return (window = ViewableTitled(DefaultRootWindow(user))) != 0; }));
        XWindowAttributes shown {};
        EXPECT_TRUE(TestSupport::Eventually([&] {
            XGetWindowAttributes(user, window, &shown);
            return shown.height == 448;
        })) << shown.width
            << " x " << shown.height;
        EXPECT_EQ(shown.width, 446);
        XSizeHints hints {};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(user, window, &hints, &supplied));
        EXPECT_EQ((std::vector<int> {hints.min_height, hints.max_height}), (std::vector<int> {448, 448}));
        if (shown.height == 448) {
            const std::vector<uint32_t> pixels = CaptureX11Window(user, window, 0, 0, 446, 448);
            ASSERT_EQ(pixels.size(), size_t(446) * 448);
            EXPECT_TRUE(TestSupport::Eventually([&] {
                return (CaptureX11Window(user, window, 200, 400, 1, 1).at(0) & 0xFFFFFFu) == 0x336699u;
            })) << "the banner is drawn";
            WriteScreenshotPng(CaptureX11Window(user, window, 0, 0, 446, 448), 446, 448,
                               managed ? "updater-banner-managed.png" : "updater-banner.png");
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        child = 0;
    }
}

TEST_F(UpdaterProgram, CancelWhileTheServerHoldsTheCheckEndsTheProgram)
{
    ASSERT_TRUE(web.IsUp());
    web.Put("products/versions/versions.txt.hold", "");
    Start({"tolvane-updater"});
    const auto window = NextMapped();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->width, 240);
    EXPECT_EQ(window->height, 130);
    ASSERT_TRUE(TestSupport::Eventually([&] { return !web.Requests().empty(); }));
    Click(120, 95);
    EXPECT_EQ(Ended(), 0);
}

// Clicks as a user makes them, resting a moment or not, the banner's tool tip shown or not: each
// one opens the offer.
TEST_F(UpdaterProgram, EveryClickOnTheBannerOpensItsLink)
{
    ASSERT_TRUE(web.IsUp());
    web.Put("products/versions/versions.txt", "Vesk2|2.02|https://example.com/dl\n");
    PutBanner(90);
    std::ofstream(scratch.path / "bin" / "xdg-open")
        << "#!/bin/sh\necho \"$@\" >> '" << (scratch.path / "opens.log").string() << "'\n";
    Start({"tolvane-updater", "-silent"});
    const Window window = ShownUpdaterWindow();
    ASSERT_NE(window, 0u);
    XWindowAttributes shown {};
    ASSERT_TRUE(TestSupport::Eventually([&] {
        XGetWindowAttributes(user, window, &shown);
        return shown.height == 448;
    }));
    mapped = window;
    const auto opens = [&] {
        std::ifstream in(scratch.path / "opens.log");
        int lines = 0;
        for (std::string line; std::getline(in, line);)
            lines += line == "https://example.com/offer" ? 1 : 0;
        return lines;
    };
    const int rests[] = {0, 900, 0, 50, 1200, 0, 300};
    int clicks = 0;
    for (const int rest : rests) {
        SCOPED_TRACE("click " + std::to_string(clicks + 1) + " after a rest of " + std::to_string(rest) + " ms");
        // Near the last one: a quick second click is a double-click.
        Click(100 + 3 * (clicks % 2), 380);
        ++clicks;
        ASSERT_TRUE(TestSupport::Eventually([&] { return opens() >= clicks; })) << opens() << " opened";
        std::this_thread::sleep_for(std::chrono::milliseconds(rest));
    }
}

TEST_F(UpdaterProgram, ClosingTheCheckingWindowLetsTheCheckGoOnAndShowsItsResult)
{
    ASSERT_TRUE(web.IsUp());
    web.Put("products/versions/versions.txt", "Vesk2|2.02|https://example.com/dl\n");
    web.Put("products/versions/versions.txt.hold", "");
    Start({"tolvane-updater"});
    const auto checking = NextMapped();
    ASSERT_TRUE(checking);
    ASSERT_EQ(checking->width, 240);
    const Window panel = mapped;
    ASSERT_TRUE(TestSupport::Eventually([&] { return !web.Requests().empty(); }));
    CloseBox(panel);
    ASSERT_TRUE(TestSupport::Eventually([&] { return ViewableTitled(DefaultRootWindow(user)) == 0; }))
        << "the checking window closes";
    web.Remove("products/versions/versions.txt.hold");
    const auto window = NextMapped();
    ASSERT_TRUE(window) << "the result is shown once the check ends";
    EXPECT_EQ(window->width, 446);
    Click(176 + 46, 315 + 16); // "Close"
    EXPECT_EQ(Ended(), 0);
}

// Under a window manager, which frames the window: each start opens it where the last one left it,
// a stored place off the screen comes back onto it, and the banner's growth near the bottom keeps
// the banner and the "Close" button on the screen.
TEST_F(UpdaterProgram, TheWindowOpensWhereItWasLeftAndStaysOnTheScreen)
{
    ASSERT_TRUE(web.IsUp());
    PrivateWindowManager manager(PrivateXServer::Display(), scratch.path.string());
    ASSERT_TRUE(manager.Ready()) << manager.Failure();
    const int screenWidth = DisplayWidth(user, DefaultScreen(user));
    const int screenHeight = DisplayHeight(user, DefaultScreen(user));
    web.Put("products/versions/versions.txt.hold", "");
    std::optional<std::pair<int, int>> first;
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        Start({"tolvane-updater"});
        const Window window = ShownUpdaterWindow();
        ASSERT_NE(window, 0u);
        const std::pair<int, int> at = ScreenOrigin(window);
        if (first) {
            EXPECT_EQ(at, *first);
        }
        first = at;
        ASSERT_TRUE(TestSupport::Eventually([&] { return !web.Requests().empty(); }));
        mapped = window;
        Click(120, 95); // "Cancel" closes both windows, which remember their places
        ASSERT_EQ(Ended(), 0);
    }

    Util::ConfigFile(Updater::SettingsRoot())
        .SetString(String("HostWindowGeometry/Contacting Host Window.Geometry"),
                   String("[(3000,-900)-(3239,-771) 240x130]"));
    Start({"tolvane-updater"});
    Window window = ShownUpdaterWindow();
    ASSERT_NE(window, 0u);
    std::pair<int, int> at = ScreenOrigin(window);
    EXPECT_TRUE(at.first >= 0 && at.first + 240 <= screenWidth && at.second >= 0 && at.second + 130 <= screenHeight)
        << at.first << ", " << at.second;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    child = 0;

    web.Remove("products/versions/versions.txt.hold");
    web.Put("products/versions/versions.txt", "Vesk2|2.02|https://example.com/dl\n");
    PutBanner(90);
    const int top = screenHeight - 358 - 40;
    Util::ConfigFile(Updater::SettingsRoot())
        .SetString(
            String("HostWindowGeometry/Updater Host Window.Geometry"),
            String(("[(300," + std::to_string(top) + ")-(745," + std::to_string(top + 357) + ") 446x358]").c_str()));
    Start({"tolvane-updater", "-silent"});
    window = ShownUpdaterWindow();
    ASSERT_NE(window, 0u);
    // The manager moves the grown window in steps of its own: the place is read once it settles.
    XWindowAttributes shown {};
    std::vector<long> frame;
    ASSERT_TRUE(TestSupport::Eventually([&] {
        XGetWindowAttributes(user, window, &shown);
        at = ScreenOrigin(window);
        frame = FrameExtents(window);
        return shown.height == 448 && at.second + 448 + frame[3] <= screenHeight && at.second - frame[2] >= 0;
    })) << shown.height
        << " high at " << at.second << ", frame " << frame[2] << " above and " << frame[3] << " below" << Log();
    EXPECT_EQ(at.first, 300);
}

// The window and "LastResult" keep the check's one sentence; the log says why, without the
// address's password.
TEST_F(UpdaterProgram, AFailedCheckLogsItsReason)
{
    Testing::WebServer secure {true};
    ASSERT_TRUE(web.IsUp());
    ASSERT_TRUE(secure.IsUp());
    secure.Put("products/versions/versions.txt", "Vesk2|2.02|https://example.com/dl\n");
    const std::string plain = "http://user:s3cret@127.0.0.1:" + std::to_string(web.Port());
    const char* const unobtainable = "Unable to obtain internet file handle.";
    const struct {
        const char* what;
        std::string server;
        std::optional<std::string> list; // served as the versions list when given
        const char* reason;
        const char* result;
    } cases[] = {
        {"a certificate nobody trusts", "https://user:s3cret@127.0.0.1:" + std::to_string(secure.Port()), std::nullopt,
         "certificate", unobtainable},
        {"no versions list", plain, std::nullopt, "status 404", unobtainable},
        {"an empty versions list", plain, "", "empty versions list", "Update file empty."},
        {"a page that is no versions list", plain, "<html><body>Sign in</body></html>\n", "no line",
         "Incorrectly formatted version line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.list)
            web.Put("products/versions/versions.txt", *c.list);
        Util::ConfigFile(Updater::SettingsRoot()).SetString(String("UpdateServerURL"), String(c.server.c_str()));
        Start({"-silent"});
        EXPECT_EQ(Ended(), 0);
        const std::string log = Log();
        EXPECT_NE(log.find("Update check failed: "), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
        EXPECT_EQ(Util::ConfigFile(Updater::SettingsRoot()).GetString(String("LastResult"), String("")),
                  String(c.result));
    }
}

} // namespace
