/*
 * Checks a wrapper that reads one ConfigFile entry when built, holds it in memory, and writes it
 * back when destroyed. The inner blocks in the tests exist to trigger that write, and the store
 * must outlive the wrapper. The fixture points the registry at a file of its own before a store is
 * opened.
 */
#include "kvbase/util/io/ConfigFileString.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Util {
namespace {

namespace fs = std::filesystem;

class ConfigFileStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        folder_ = fs::path(tmp ? tmp : "/tmp") /
                  ("configfilestring-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an aborted run could bear this name.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ::setenv("VESK_REGISTRY", (folder_ / "registry.sqlite3").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("VESK_REGISTRY");
        fs::remove_all(folder_);
    }

    fs::path folder_;
};

TEST_F(ConfigFileStringTest, ReadsAtStartAndWritesOnceAtTheEnd)
{
    ConfigFile store(String("SOFTWARE\\Tolvane\\Test"));
    {
        ConfigFileString path(store, String("ResourceOverridePath"), String());
        EXPECT_TRUE(path.Get().IsEmpty());
        path.Set(String("/home/u/override/"));
        EXPECT_EQ(path.Get(), String("/home/u/override/"));
        // Set changes only the copy in memory; the store has nothing until the block ends.
        EXPECT_EQ(store.GetString(String("ResourceOverridePath"), String("unset")), String("unset"));
    }
    EXPECT_EQ(store.GetString(String("ResourceOverridePath"), String("unset")), String("/home/u/override/"));

    ConfigFileString again(store, String("ResourceOverridePath"), String("default"));
    // A stored value wins over the default.
    EXPECT_EQ(again.Get(), String("/home/u/override/"));
}

TEST_F(ConfigFileStringTest, AnUntouchedValueWritesItsDefaultBack)
{
    ConfigFile store(String("SOFTWARE\\Tolvane\\Test"));
    {
        ConfigFileString value(store, String("Group/Name"), String("fallback"));
    }
    EXPECT_EQ(store.GetString(String("Group/Name"), String()), String("fallback"));
}

} // namespace
} // namespace Util
