// Test labels: x11 jack editor slow
// The programs that come with tolvane-vesk2, found where the build puts them: a crash of the
// built program shows the crash reporter, and a due update check starts the updater, with no
// setting naming either program.
#include "VeskProgramRig.h"

#include "kvbase/util/io/ConfigFile.h"

#include <sstream>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

struct VeskProgramCompanions : VeskProgramRig::VeskProgram {
    void TearDown() override
    {
        // The companions outlive the program that started them: those of this run's hive go too.
        for (pid_t pid : CompanionsOfThisRun())
            ::kill(pid, SIGKILL);
        VeskProgram::TearDown();
    }
    std::vector<pid_t> CompanionsOfThisRun() const
    {
        std::vector<pid_t> found;
        const std::string hive = "VESK_REGISTRY=" + (scratch.path / "hive.sqlite3").string();
        std::error_code error;
        for (const auto& entry : VeskProgramRig::fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream in(entry.path() / "environ", std::ios::binary);
            const std::string environment((std::istreambuf_iterator<char>(in)), {});
            if (environment.find(hive + '\0') != std::string::npos && std::stoi(name) != ::getpid() &&
                std::find(children.begin(), children.end(), std::stoi(name)) == children.end())
                found.push_back(std::stoi(name));
        }
        return found;
    }
    // Children of pid that have ended and were not collected.
    static std::vector<pid_t> ZombiesOf(pid_t pid)
    {
        std::vector<pid_t> found;
        std::error_code error;
        for (const auto& entry : VeskProgramRig::fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream in(entry.path() / "stat");
            const std::string stat((std::istreambuf_iterator<char>(in)), {});
            // "pid (name) state ppid ...": the name may hold spaces and parentheses.
            const size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 1));
            char state = 0;
            pid_t parent = 0;
            if (rest >> state >> parent && parent == pid && state == 'Z')
                found.push_back(std::stoi(name));
        }
        return found;
    }
    Util::ConfigFile UpdaterSettings()
    {
        ::setenv("VESK_REGISTRY", (scratch.path / "hive.sqlite3").c_str(), 1);
        return Util::ConfigFile(String("SOFTWARE\\Tolvane\\Updater"));
    }
};

TEST_F(VeskProgramCompanions, ACrashShowsTheReporterBuiltBesideTheProgram)
{
    const Window window = StartShown();
    ASSERT_NE(window, 0u);
    pid_t program = children.back();
    // A fault in the main thread, as a crash of the program's own code comes.
    ASSERT_EQ(::syscall(SYS_tgkill, program, program, SIGSEGV), 0);
    EXPECT_TRUE(Ended(program).has_value()) << "the crash ends the program";
    const Window reporter = NextMappedWindow(user, "Tolvane Crash Reporter");
    EXPECT_NE(reporter, 0u) << "no crash reporter was shown";
    if (reporter != 0) {
        XWindowAttributes shown {};
        XGetWindowAttributes(user, reporter, &shown);
        EXPECT_TRUE(TestSupport::Eventually([&] {
            const std::vector<uint32_t> pixels = CaptureX11Window(user, reporter, 0, 0, shown.width, shown.height);
            return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 4;
        })) << "the reporter never painted";
        WriteScreenshotPng(CaptureX11Window(user, reporter, 0, 0, shown.width, shown.height), shown.width, shown.height,
                           "vesk-program-crash-reporter.png");
    }
}

TEST_F(VeskProgramCompanions, ADueUpdateCheckStartsTheUpdaterBuiltBesideTheProgram)
{
    {
        Util::ConfigFile updater = UpdaterSettings();
        updater.DeleteValue(String("UpdaterPath"));
        updater.SetInt(String("UpdateInterval"), 1);
        updater.SetUInt(String("LastUpdateCheckTime"), 0);
    }
    ASSERT_NE(StartShown(), 0u);
    // The updater notes the time of each check it makes.
    EXPECT_TRUE(TestSupport::Eventually([&] {
        return UpdaterSettings().GetUInt(String("LastUpdateCheckTime"), 0) > 0;
    })) << "the updater never ran";
    // With no server to ask, the silent check ends by itself (a zombie's environment reads empty);
    // the program collects it.
    EXPECT_TRUE(TestSupport::Eventually([&] { return CompanionsOfThisRun().empty(); })) << "the updater never ended";
    EXPECT_TRUE(TestSupport::Eventually([&] { return ZombiesOf(children.back()).empty(); }))
        << "the ended updater stays a zombie of the program";
}

} // namespace
