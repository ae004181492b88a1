// Test labels: x11
// tolvane-updater as the starters run it: on a private X server, over a scratch settings hive
// and a loopback web server, watched and clicked by a second X client.

#include "updater/UpdaterSettings.h"

#include "kvbase/util/io/ConfigFile.h"
#include "platform/window/PrivateXServer.h"

#include "support/Eventually.h"
#include "support/ScratchFolder.h"
#include "support/WebServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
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
        ASSERT_EQ(posix_spawn(&child, VESK_UPDATER_PROGRAM, nullptr, nullptr, argv.data(), envp.data()), 0);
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

} // namespace
