// Test labels: x11
// A crash end to end on a private X server: a process of the test's with the standalone's crash
// client faults; its handler writes the dump and the configuration into the crash reports folder
// and starts tolvane-crash-reporter, whose Send a second X client clicks; the report reaches a
// plain http server on this machine. Scratch settings hive and per-user folders.

#include "standalone/crash/CrashReporterClient.h"

#include "kvbase/util/io/ConfigFile.h"
#include "platform/window/PrivateXServer.h"
#include "program-rig/X11Capture.h"
#include "support/Eventually.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "support/WebServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] auto* const xServer = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A real fault: a store to a page that allows none.
[[gnu::noinline]] void CrashHere()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// The Send button's centre in the crash window's client area, from its layout.
constexpr int kSendX = 378, kSendY = 499;

struct CrashEndToEnd : testing::Test, private TestHive::Private {
    void SetUp() override
    {
        if (PrivateXServer::Display().empty())
            GTEST_FAIL() << PrivateXServer::Failure();
        ASSERT_TRUE(server.IsUp()) << "no local web server";
        user = XOpenDisplay(PrivateXServer::Display().c_str());
        ASSERT_NE(user, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(user, &event, &error, &major, &minor))
            GTEST_SKIP() << "the server has no XTest";
        XSelectInput(user, DefaultRootWindow(user), SubstructureNotifyMask);
        XSync(user, False);
        // The reporter is the crashed process's grandchild: once the helper has gone, it is ours.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        fs::create_directories(dumps);
        ::setenv("DISPLAY", PrivateXServer::Display().c_str(), 1);
        ::setenv("XDG_STATE_HOME", (scratch.path / "state").c_str(), 1);
        ::setenv("HOME", scratch.path.c_str(), 1);
        // The system library keeps its fonts and locale for the process's life.
        std::ofstream(scratch.path / "lsan.supp") << "leak:libfontconfig\nleak:libX11\n";
        ::setenv("LSAN_OPTIONS", ("suppressions=" + (scratch.path / "lsan.supp").string()).c_str(), 1);
        Util::ConfigFile(String("SOFTWARE/Tolvane")).SetUInt(String("CrashReporterEnabled"), 1);
        server.Put("submit", "CrashID=bp-77\n");
    }
    void TearDown() override
    {
        for (pid_t child : children)
            if (child > 0) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
            }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        if (user != nullptr)
            XCloseDisplay(user);
    }

    // The crashing process: its handler starts the real helper, which starts the real reporter.
    int CrashAChild()
    {
        CrashReporterClient::Locations locations;
        locations.dumpFolder = dumps.string() + "/";
        locations.helper = CRASH_DUMP_PROGRAM;
        locations.reporter = VESK_CRASH_REPORTER_PROGRAM;
        locations.recoveryKeys = (scratch.path / "keys").string();
        locations.uploadUrl = server.Url("/submit");
        const pid_t child = ::fork();
        if (child == 0) {
            CrashReporterClient client(String("Vesk2"), String("2.01"), String("363"), false, locations);
            client.SetDisplayName(String("Tolvane Vesk 2"));
            client.RegisterThread();
            CrashHere();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The reporter, adopted once the helper has ended.
    pid_t FindReporter() const
    {
        pid_t found = 0;
        TestSupport::Eventually([&] {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator("/proc", error)) {
                const std::string pid = entry.path().filename().string();
                if (pid.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                // "pid (name) state parent ...", the name in brackets possibly holding spaces.
                const std::string stat = ReadAll(entry.path() / "stat");
                const size_t named = stat.rfind(')');
                if (named == std::string::npos)
                    continue;
                std::istringstream fields(stat.substr(named + 1));
                std::string state;
                pid_t parent = 0;
                fields >> state >> parent;
                if (parent == ::getpid() &&
                    ReadAll(entry.path() / "cmdline").find("tolvane-crash-reporter") != std::string::npos)
                    found = std::stoi(pid);
            }
            return found != 0;
        });
        return found;
    }
    // The exit code once the process has ended by itself.
    static std::optional<int> Ended(pid_t child)
    {
        int status = 0;
        if (!TestSupport::Eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; }))
            return std::nullopt;
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::optional<int>(-1);
    }
    // Runs the reporter program by itself with one argument.
    pid_t StartReporter(const fs::path& config)
    {
        std::string program = VESK_CRASH_REPORTER_PROGRAM, argument = config.string();
        std::vector<char*> argv {program.data(), argument.data(), nullptr};
        pid_t child = 0;
        EXPECT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        children.push_back(child);
        return child;
    }
    std::vector<fs::path> Files(const std::string& prefix) const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dumps))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(entry.path());
        return found;
    }

    ScratchFolder scratch {"crash-end-to-end"};
    fs::path dumps = scratch.path / "state" / "Tolvane" / "CrashReports";
    Testing::WebServer server {false};
    Display* user = nullptr;
    std::vector<pid_t> children;
};

TEST_F(CrashEndToEnd, ACrashedProgramsReportIsSentByClickingSend)
{
    EXPECT_EQ(CrashAChild(), 128 + SIGSEGV);
    const pid_t reporter = FindReporter();
    ASSERT_NE(reporter, 0) << "the reporter was never started";
    children.push_back(reporter);
    const std::vector<fs::path> configs = Files("Config-"), written = Files("");
    ASSERT_EQ(configs.size(), 1u);
    const auto dump = std::find_if(written.begin(), written.end(),
                                   [](const fs::path& p) { return p.extension() == ".dmp"; });
    ASSERT_NE(dump, written.end());

    const Window window = NextMappedWindow(user, "Tolvane Crash Reporter");
    ASSERT_NE(window, 0u) << "the crash window was never mapped";
    // Clicked once the button is drawn.
    EXPECT_TRUE(TestSupport::Eventually([&] {
        const std::vector<uint32_t> button = CaptureX11Window(user, window, kSendX - 40, kSendY - 10, 80, 20);
        return !button.empty() && std::any_of(button.begin(), button.end(), [&](uint32_t p) { return p != button[0]; });
    })) << "the Send button was never drawn";
    ClickX11Window(user, window, kSendX, kSendY);

    EXPECT_EQ(Ended(reporter), 0);
    children.pop_back();
    const fs::path root = fs::path(server.CaFile()).parent_path() / "root";
    ASSERT_TRUE(fs::exists(root / "post-1.body")) << "nothing was posted";
    EXPECT_NE(ReadAll(root / "post-1.body").find(ReadAll(*dump)), std::string::npos) << "the dump was not sent whole";
    EXPECT_FALSE(fs::exists(configs[0]));
    EXPECT_TRUE(fs::exists(*dump));

    // The same argument again, or a configuration outside the folder: nothing is shown or deleted.
    const fs::path elsewhere = scratch.path / configs[0].filename();
    std::ofstream(elsewhere) << "BreakpadURL\n"
                             << server.Url("/submit").size() << "\n"
                             << server.Url("/submit") << "\n";
    for (const fs::path& config : {configs[0], elsewhere}) {
        SCOPED_TRACE(config.string());
        EXPECT_EQ(Ended(StartReporter(config)), 1);
        children.pop_back();
    }
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_TRUE(fs::exists(*dump));
    EXPECT_EQ(server.Requests().size(), 1u);
}

} // namespace
