// Test labels: x11 slow
// tolvane-crash-reporter as the crash helper starts it, under openbox: a configuration and a dump
// in the user's crash reports folder, a scratch settings hive, a loopback web server, and a
// second X client that clicks Send and the results window's Quit.

#include "kvbase/util/io/ConfigFile.h"
#include "platform/window/PrivateWindowManager.h"
#include "platform/window/PrivateXServer.h"
#include "program-rig/X11Capture.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "support/Eventually.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "support/WebServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

[[maybe_unused]] auto* const xServer = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

namespace fs = std::filesystem;

// Centres of the buttons in the client areas, from the two windows' layouts.
constexpr int kSendX = 378, kSendY = 499;
constexpr int kQuitX = 323, kQuitY = 246;

std::string Record(const std::string& key, const std::string& value)
{
    return key + "\n" + std::to_string(value.size()) + "\n" + value + "\n";
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// True once some of the window's pixels differ: the program has drawn it.
bool Drawn(Display* display, ::Window window, int x, int y, int width, int height)
{
    const std::vector<uint32_t> pixels = CaptureX11Window(display, window, x, y, width, height);
    return !pixels.empty() && std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != pixels[0]; });
}

struct CrashReporterProgram : testing::Test, private TestHive::Private {
    void SetUp() override
    {
        if (PrivateXServer::Display().empty())
            GTEST_FAIL() << PrivateXServer::Failure();
        ASSERT_TRUE(web.IsUp()) << "no local web server";
        user = XOpenDisplay(PrivateXServer::Display().c_str());
        ASSERT_NE(user, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(user, &event, &error, &major, &minor))
            GTEST_SKIP() << "the server has no XTest";
        manager.emplace(PrivateXServer::Display(), scratch.path.string());
        ASSERT_TRUE(manager->Ready()) << manager->Failure();
        fs::create_directories(dumps);
        std::ofstream(dumps / "dump-1.dmp", std::ios::binary) << std::string("MDMP\0\x02", 6) << std::string(500, 'm');
        Util::ConfigFile(String("SOFTWARE\\Tolvane\\CrashReporter")).SetUInt(String("ShowServerReportID"), 1);
        web.Put("submit", "CrashID=bp-77\n");
    }
    void TearDown() override
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        manager.reset();
        if (user != nullptr)
            XCloseDisplay(user);
    }

    // A configuration as the crash helper writes it, sending to url.
    fs::path WriteConfig(const std::string& url, const std::string& product = "Vesk 2") const
    {
        const fs::path path = dumps / "Config-a1B2c3";
        std::ofstream(path, std::ios::binary)
            << Record("BreakpadProduct", "Vesk2") << Record("BreakpadVersion", "2.01b363") << Record("BreakpadURL", url)
            << Record("MinidumpDir", dumps.string()) << Record("MinidumpID", "dump-1")
            << Record("BreakpadProductDisplay", product);
        return path;
    }
    // The program on the configuration, its standard error kept in a file.
    void Start(const fs::path& config)
    {
        std::vector<std::string> environment {"DISPLAY=" + PrivateXServer::Display(),
                                              "VESK_REGISTRY=" + TestHive::Path(), "HOME=" + scratch.path.string(),
                                              "XDG_STATE_HOME=" + (scratch.path / "state").string(),
                                              "PATH=/usr/bin:/bin"};
        std::string program = VESK_CRASH_REPORTER_PROGRAM, argument = config.string();
        std::vector<char*> argv {program.data(), argument.data(), nullptr}, envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (scratch.path / "stderr.log").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
    }
    // The exit code once the program has ended by itself.
    std::optional<int> Ended()
    {
        int status = 0;
        if (!TestSupport::Eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; }))
            return std::nullopt;
        child = 0;
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::optional<int>(-1);
    }
    bool Running() { return child > 0 && ::waitpid(child, nullptr, WNOHANG) == 0; }
    std::string Log() const { return ReadAll(scratch.path / "stderr.log"); }

    // The crash window, its Send clicked once drawn; then the results window, its Quit clicked once
    // drawn. False where a window never came.
    bool SendAndQuit(const std::string& screenshot = "")
    {
        const ::Window question = ViewableX11Window(user, "Tolvane Crash Reporter");
        EXPECT_NE(question, 0u) << "the crash window was never shown";
        if (question == 0)
            return false;
        EXPECT_TRUE(TestSupport::Eventually([&] { return Drawn(user, question, kSendX - 40, kSendY - 10, 80, 20); }))
            << "the Send button was never drawn";
        ClickX11Window(user, question, kSendX, kSendY);
        const ::Window results = ViewableX11Window(user, "Crash Submission Results");
        EXPECT_NE(results, 0u) << "the results window was never shown";
        if (results == 0)
            return false;
        EXPECT_TRUE(TestSupport::Eventually([&] { return Drawn(user, results, kQuitX - 40, kQuitY - 10, 80, 20); }))
            << "the Quit button was never drawn";
        if (!screenshot.empty())
            WriteScreenshotPng(CaptureX11Window(user, results, 0, 0, 446, 271), 446, 271, screenshot.c_str());
        EXPECT_TRUE(Running()) << "the results window ended the reporter";
        ClickX11Window(user, results, kQuitX, kQuitY);
        return true;
    }

    ScratchFolder scratch {"crash-reporter-program"};
    fs::path dumps = scratch.path / "state" / "Tolvane" / "CrashReports";
    Testing::WebServer web {false};
    fs::path root = fs::path(web.CaFile()).parent_path() / "root";
    std::optional<PrivateWindowManager> manager;
    Display* user = nullptr;
    pid_t child = 0;
};

// The results window takes the focus under a window manager: the reporter survives it every time.
TEST_F(CrashReporterProgram, BothWindowsOpenUnderAWindowManagerAgainAndAgain)
{
    for (int opening = 1; opening <= 10; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        const fs::path config = WriteConfig(web.Url("/submit"));
        Start(config);
        ASSERT_TRUE(SendAndQuit(opening == 1 ? "crash-reporter-results-managed.png" : ""));
        EXPECT_EQ(Ended(), 0) << Log();
        EXPECT_FALSE(fs::exists(config)) << "a sent report's configuration stays";
        EXPECT_TRUE(fs::exists(root / ("post-" + std::to_string(opening) + ".body")));
        EXPECT_EQ(Log().find("X Error"), std::string::npos) << Log();
    }
}

// A failed send shows one sentence, logs why, and the report is not offered again.
TEST_F(CrashReporterProgram, AFailedSendLogsItsReason)
{
    Testing::WebServer secure {true};
    ASSERT_TRUE(secure.IsUp());
    secure.Put("submit", "CrashID=bp-77\n");
    web.Put("large", std::string(70 * 1024, 'r'));
    const struct {
        const char* what;
        std::string url;
        const char* reason;
    } cases[] = {
        {"a certificate nobody trusts", secure.Url("/submit?token=s3cret"), "certificate"},
        {"no such page", web.Url("/missing?token=s3cret"), "status 404"},
        {"an answer too large", web.Url("/large?token=s3cret"), "over the limit of 65536"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path config = WriteConfig(c.url);
        Start(config);
        ASSERT_TRUE(SendAndQuit());
        EXPECT_EQ(Ended(), 0);
        const std::string log = Log();
        EXPECT_NE(log.find("Crash report not sent: "), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(config));
    }
}

// A product name as long as a configuration value may be still opens the window.
TEST_F(CrashReporterProgram, AVeryLongProductNameOpensTheWindow)
{
    const fs::path config = WriteConfig(web.Url("/submit"), std::string(60 * 1024, 'W'));
    Start(config);
    const ::Window question = ViewableX11Window(user, "Tolvane Crash Reporter");
    ASSERT_NE(question, 0u) << "the crash window was never shown";
    EXPECT_TRUE(TestSupport::Eventually([&] { return Drawn(user, question, kSendX - 40, kSendY - 10, 80, 20); }));
    WriteScreenshotPng(CaptureX11Window(user, question, 0, 0, 446, 535), 446, 535, "crash-reporter-long-name.png");
    EXPECT_TRUE(Running());
}

} // namespace
