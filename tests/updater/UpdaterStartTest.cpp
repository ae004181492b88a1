#include "updater/UpdaterStart.h"
#include "updater/UpdaterSettings.h"

#include "support/Eventually.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Updater {
namespace {

namespace fs = std::filesystem;

struct Starter : testing::Test, TestHive::Private {
    Starter()
    {
        for (const char* name :
             {"UpdaterPath", "UpdateInterval", "LastUpdateCheckTime", "InstalledProducts/Vesk2/CurrentVersion"})
            settings->DeleteValue(String(name));
    }
    // An executable script that writes its arguments, one a line, to a file beside it.
    std::string Script(const std::string& name, bool executable = true) const
    {
        const fs::path path = scratch.path / name;
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '"
                            << (scratch.path / "args.tmp").string() << "'\nmv '" << (scratch.path / "args.tmp").string()
                            << "' '" << (scratch.path / "args").string() << "'\n";
        fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
        return path.string();
    }
    std::string Arguments() const
    {
        std::ifstream in(scratch.path / "args");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::shared_ptr<Util::ConfigFile> settings = MakeSettings();
    ScratchFolder scratch {"updater-start"};
};

TEST_F(Starter, TheIntervalDecidesWhenASilentCheckIsDue)
{
    const uint32_t now = 1000000000u;
    const struct {
        int interval;
        long long last; // -1: missing
        bool due;
    } cases[] = {
        {0, -1, false},          {1, -1, true},           {1, now - 86400, false},  {1, now - 86401, true},
        {2, now - 86401, false}, {2, now - 604801, true}, {3, now - 2678401, true}, {4, -1, false},
        {-1, -1, false},         {1, now + 5, false}, // a check time ahead of the clock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " " + std::to_string(c.last));
        settings->SetInt(String("UpdateInterval"), c.interval);
        if (c.last < 0)
            settings->DeleteValue(String("LastUpdateCheckTime"));
        else
            settings->SetUInt(String("LastUpdateCheckTime"), uint32_t(c.last));
        EXPECT_EQ(IsUpdateDue(*settings, now), c.due);
    }
}

TEST_F(Starter, OnlyAnAbsoluteRegularExecutableIsStarted)
{
    const std::string good = Script("updater");
    const std::string plain = Script("not-executable", false);
    fs::create_directories(scratch.path / "folder");
    const struct {
        std::string path;
        std::string program;
    } cases[] = {
        {good, good},
        {plain, ""},
        {(scratch.path / "folder").string(), ""},
        {(scratch.path / "missing").string(), ""},
        {"updater", ""},
        {"sh", ""},
    };
    for (const auto& c : cases) {
        settings->SetString(String("UpdaterPath"), String(c.path.c_str()));
        EXPECT_EQ(UpdaterProgram(*settings), c.program) << c.path;
    }
    // Unset: the program beside this one, which the test tree does not hold.
    settings->DeleteValue(String("UpdaterPath"));
    EXPECT_EQ(UpdaterProgram(*settings), "");
    EXPECT_FALSE(StartUpdater(*settings, true, String("Vesk2"), String("2.01")));
}

TEST_F(Starter, StartsWithTheSilentSwitchAloneAndRecordsTheProductOnce)
{
    settings->SetString(String("UpdaterPath"), String(Script("updater").c_str()));
    ASSERT_TRUE(StartUpdater(*settings, true, String("Vesk2"), String("2.01")));
    ASSERT_TRUE(TestSupport::Eventually([&] { return fs::exists(scratch.path / "args"); }));
    EXPECT_EQ(Arguments(), "-silent\n");
    EXPECT_STREQ(settings->GetString(String("InstalledProducts/Vesk2/CurrentVersion"), String("")).CStr(), "2.01");

    fs::remove(scratch.path / "args");
    ASSERT_TRUE(StartUpdater(*settings, false, String("Vesk2"), String("3.00")));
    ASSERT_TRUE(TestSupport::Eventually([&] { return fs::exists(scratch.path / "args"); }));
    EXPECT_EQ(Arguments(), "");
    // What an installer or an earlier start wrote stays.
    EXPECT_STREQ(settings->GetString(String("InstalledProducts/Vesk2/CurrentVersion"), String("")).CStr(), "2.01");
}

} // namespace
} // namespace Updater
