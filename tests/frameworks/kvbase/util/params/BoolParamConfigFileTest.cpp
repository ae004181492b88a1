/*
 * Checks a bool parameter that loads its value from a settings store and, if asked to, writes
 * changes back. Most tests use a store in memory whose write log shows exactly when the parameter
 * saves. The last one goes through the real store to show that a saved value survives into a new
 * parameter. The constructor takes the default, the store, the setting's name and the write-back
 * flag, in that order.
 */
#include "kvbase/util/params/BoolParamConfigFile.h"

#include "kvbase/util/io/ConfigFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A settings store in memory with a record of every bool write.
class FakeStore : public Util::ConfigFile {
public:
    FakeStore() : ConfigFile(String("SOFTWARE/Test")) {}

    bool GetBool(const String& name, bool defaultValue) const override
    {
        auto found = bools.find(name.CStr());
        return found == bools.end() ? defaultValue : found->second;
    }
    bool SetBool(const String& name, bool value) override
    {
        // Logged before the map is updated and without comparing, so a redundant write by the
        // parameter shows up in the log.
        writes.emplace_back(name.CStr(), value);
        bools[name.CStr()] = value;
        return true;
    }

    std::map<std::string, bool> bools;
    std::vector<std::pair<std::string, bool>> writes;
};

using Writes = std::vector<std::pair<std::string, bool>>;

TEST(BoolParamConfigFileTest, StoredValueDifferingFromTheDefaultIsWrittenBackOnce)
{
    FakeStore store;
    store.bools["Option/Metronome"] = true;
    Controller::BoolParamConfigFile param(false, &store, String("Option/Metronome"), true);
    EXPECT_TRUE(param.GetValue());
    EXPECT_FALSE(param.GetDefaultValue());
    // Loading moves the value from the default false to the stored true, and that change is itself
    // written back: one write, of the value already there.
    EXPECT_EQ(store.writes, (Writes {{"Option/Metronome", true}}));
}

TEST(BoolParamConfigFileTest, WritesEveryChangeWithWriteBack)
{
    FakeStore store;
    Controller::BoolParamConfigFile param(true, &store, String("Option/Metronome"), true);
    EXPECT_TRUE(param.GetValue()); // missing: the default
    EXPECT_TRUE(store.writes.empty());
    param.SetValueWithGrab(false);
    param.SetValueWithGrab(false);
    param.SetValueWithGrab(true);
    // Three sets give two writes, since the second false changes nothing.
    EXPECT_EQ(store.writes, (Writes {{"Option/Metronome", false}, {"Option/Metronome", true}}));
}

TEST(BoolParamConfigFileTest, WithoutWriteBackOnlyLoads)
{
    FakeStore store;
    store.bools["Option/Metronome"] = true;
    Controller::BoolParamConfigFile param(false, &store, String("Option/Metronome"), false);
    EXPECT_TRUE(param.GetValue());
    param.SetValueWithGrab(false);
    // Neither the load, which changed the value, nor the later set reaches the store.
    EXPECT_TRUE(store.writes.empty());
}

TEST(BoolParamConfigFileTest, WithoutStoreKeepsItsValue)
{
    // A null store is allowed: the value starts at the default and lives in memory only.
    Controller::BoolParamConfigFile param(true, nullptr, String("Option/Metronome"), true);
    EXPECT_TRUE(param.GetValue());
    param.SetValueWithGrab(false);
    EXPECT_FALSE(param.GetValue());
}

// Through the real settings store, in a registry file of the test's own.
TEST(BoolParamConfigFileTest, RoundTripThroughTheSettingsStore)
{
    const char* tmp = std::getenv("VESK_TEST_TMP");
    const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "BoolParamConfigFileTest";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ::setenv("VESK_REGISTRY", (folder / "registry.sqlite3").c_str(), 1);

    Util::ConfigFile store(String("SOFTWARE/Tolvane/ParamTest"));
    {
        Controller::BoolParamConfigFile param(false, &store, String("Option/Metronome"), true);
        EXPECT_FALSE(param.GetValue());
        param.SetValueWithGrab(true);
    }
    EXPECT_TRUE(store.GetBool(String("Option/Metronome"), false));
    // The bool can be read back as the number 1; the fallback 7 would show that the setting was
    // missing or not readable as a number.
    EXPECT_EQ(store.GetUInt(String("Option/Metronome"), 7u), 1u);
    // The default is false here, so true can only have come from the store.
    Controller::BoolParamConfigFile reloaded(false, &store, String("Option/Metronome"), false);
    EXPECT_TRUE(reloaded.GetValue());

    ::unsetenv("VESK_REGISTRY");
}

} // namespace
