/*
 * Checks how EditorSettings reads, corrects, writes and deletes the persisted editor state. The
 * store under test logs each value or key name passed to its overridden calls and then does the
 * real work in ConfigFile, so tests can compare both the order of access and the stored result.
 * Calls qualified with ConfigFile:: skip the logging override, which lets a test prepare or
 * inspect values without adding its own entries. SetUp removes stored values and empties the log
 * before each test.
 */
#include "vesk/controllers/EditorSettings.h"

#include "kvbase/util/io/ConfigFile.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A settings store of the test's own hive that logs the names it is asked for, in order.
class LoggingStore : public Util::ConfigFile {
public:
    LoggingStore() : Util::ConfigFile(String("SOFTWARE/Tolvane/EditorSettingsTest")) {}

    // The base read runs first, as an argument of Log, which then records the name and passes the
    // result through.
    float GetFloat(const String& name, float d) const override { return Log(name, ConfigFile::GetFloat(name, d)); }
    bool GetBool(const String& name, bool d) const override { return Log(name, ConfigFile::GetBool(name, d)); }
    int32_t GetInt(const String& name, int32_t d) const override { return Log(name, ConfigFile::GetInt(name, d)); }
    void SetFloat(const String& name, float v) override
    {
        // The base setter returns nothing to pass through Log, so the name is logged on its own
        // with a dummy value.
        Log(name, 0);
        ConfigFile::SetFloat(name, v);
    }
    // Here Log wraps an argument, so the name is recorded before the write takes place, even if
    // the write then fails.
    bool SetBool(const String& name, bool v) override { return ConfigFile::SetBool(name, Log(name, v)); }
    bool SetInt(const String& name, int32_t v) override { return ConfigFile::SetInt(name, Log(name, v)); }
    // The name doubles as the value passed through, which lets the delete be logged within a
    // single expression.
    bool DeleteValue(const String& name) override { return ConfigFile::DeleteValue(Log(name, name)); }
    bool DeleteKey(const String& name) override { return ConfigFile::DeleteKey(Log(name, name)); }

    // Mutable because the const getters also add to it.
    mutable std::vector<std::string> log;

private:
    // Returns its second argument unchanged, so it can be wrapped around a result or an argument
    // of any type.
    template <typename T> T Log(const String& name, T value) const
    {
        log.emplace_back(name.CStr());
        return value;
    }
};

class EditorSettingsTest : public ::testing::Test, protected TestHive::Private {
protected:
    void SetUp() override
    {
        for (const char* name : {"SAHostTempo", "LastSelectedPool", "LastSelectedDockedPanel", "LastMixerDocked",
                                 "LastUndockedMixerVisible", "LastToolsDocked", "LastPresetBrowserDocked",
                                 "LastUndockedPresetBrowserVisible", "LastModViewDocked", "LastUndockedModViewVisible",
                                 "LastMacroViewVisible", "PromptForUnsavedPresetChanges", "DelayPanel.TimeLink",
                                 "DelayPanel.FeedbackLink", "VennicRTInstances", "VennicRTOctaves"})
            store.ConfigFile::DeleteValue(String(name));
        // Window geometry sits in a subkey, so it is removed as a whole and not value by value.
        store.ConfigFile::DeleteKey(String("HostWindowGeometry"));
        store.log.clear();
    }

    LoggingStore store;
};

// An impossible pool or panel falls back to 0. Panel 2 is valid but needs the mixer docked, so
// there the mixer flag gives way and the panel stays. Panels 3 and -1 leave the undocked mixer as
// it was stored.
TEST_F(EditorSettingsTest, StoredLayoutIsCorrectedWhereItCannotBe)
{
    const struct {
        const char* what;
        int32_t pool, panel;
        // A stored pool of -1 reads as 4294967295 when unsigned, so it is rejected as too large,
        // just as 7 is.
        bool mixerDocked;
        uint32_t expectedPool;
        int32_t expectedPanel;
        bool expectedMixerDocked;
    } cases[] = {
        {"as stored", 3, 1, false, 3, 1, false},
        {"pool 7", 7, 0, true, 0, 0, true},
        {"negative pool read unsigned", -1, 0, true, 0, 0, true},
        {"docked mixer panel, mixer undocked", 1, 2, false, 1, 2, true},
        {"panel 3", 0, 3, false, 0, 0, false},
        {"panel -1", 0, -1, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store.SetInt(String("LastSelectedPool"), c.pool);
        store.SetInt(String("LastSelectedDockedPanel"), c.panel);
        store.SetBool(String("LastMixerDocked"), c.mixerDocked);
        // A fresh object for each case keeps the previous case's results from passing as this
        // one's.
        UI::EditorSettings settings;
        settings.ReadLayout(store);
        EXPECT_EQ(settings.selectedPool, c.expectedPool);
        EXPECT_EQ(settings.dockedPanel, c.expectedPanel);
        EXPECT_EQ(settings.mixerDocked, c.expectedMixerDocked);
    }
}

TEST_F(EditorSettingsTest, AnEmptyStoreGivesTheDefaults)
{
    UI::EditorSettings settings;
    // Set against the expected result, so the true checked below must come from ReadLayout and not
    // from the member's initial value.
    settings.toolsDocked = false;
    settings.ReadLayout(store);
    settings.ReadDelayLinks(store);
    EXPECT_FLOAT_EQ(settings.hostTempo, 120.0f);
    EXPECT_EQ(settings.selectedPool, 0u);
    EXPECT_EQ(settings.dockedPanel, 0);
    EXPECT_TRUE(settings.mixerDocked);
    EXPECT_FALSE(settings.undockedMixerVisible);
    EXPECT_TRUE(settings.toolsDocked);
    EXPECT_TRUE(settings.presetBrowserDocked);
    EXPECT_FALSE(settings.undockedPresetBrowserVisible);
    EXPECT_TRUE(settings.modViewDocked);
    EXPECT_FALSE(settings.undockedModViewVisible);
    EXPECT_FALSE(settings.macroViewVisible);
    EXPECT_TRUE(settings.promptForUnsavedPresetChanges);
    EXPECT_FALSE(settings.delayTimeLink);
    EXPECT_FALSE(settings.delayFeedbackLink);
    // With nothing stored, instances default to their lower limit of 4, but octaves default to 2,
    // which is above their lower limit of 1.
    EXPECT_EQ(UI::EditorSettings::ReadVennicRTInstances(store), 4);
    EXPECT_EQ(UI::EditorSettings::ReadVennicRTOctaves(store), 2);
    EXPECT_FALSE(UI::EditorSettings::ReadVennicRTHighQuality(store));
}

// Every member set here differs from its default, so one that is skipped in writing or reading
// shows up as a mismatch.
TEST_F(EditorSettingsTest, ReadsAndWritesInTheirOrderAndWhatIsWrittenReadsBack)
{
    UI::EditorSettings written;
    written.hostTempo = 97.5f;
    written.selectedPool = 2;
    // Panel 1 is used because panel 2 would force the mixer docked on reading, and the undocked
    // mixer could not be read back.
    written.dockedPanel = 1;
    written.mixerDocked = false;
    written.undockedMixerVisible = true;
    written.toolsDocked = false;
    written.presetBrowserDocked = false;
    written.undockedPresetBrowserVisible = true;
    written.modViewDocked = false;
    written.undockedModViewVisible = true;
    written.macroViewVisible = true;
    written.delayTimeLink = true;
    written.delayFeedbackLink = true;
    written.Write(store);
    // Writing covers LastToolsDocked but leaves out PromptForUnsavedPresetChanges; the read
    // sequence further down does the opposite.
    EXPECT_EQ(store.log, (std::vector<std::string> {
                             "SAHostTempo", "LastSelectedPool", "LastSelectedDockedPanel", "LastMixerDocked",
                             "LastUndockedMixerVisible", "LastToolsDocked", "LastPresetBrowserDocked",
                             "LastUndockedPresetBrowserVisible", "LastModViewDocked", "LastUndockedModViewVisible",
                             "LastMacroViewVisible", "DelayPanel.TimeLink", "DelayPanel.FeedbackLink"}));
    // The tools are always docked, whatever the member says.
    EXPECT_TRUE(store.ConfigFile::GetBool(String("LastToolsDocked"), false));

    // Emptied so that the second comparison sees the names from reading alone.
    store.log.clear();
    UI::EditorSettings read;
    read.ReadLayout(store);
    read.ReadDelayLinks(store);
    EXPECT_EQ(store.log, (std::vector<std::string> {
                             "SAHostTempo", "LastSelectedPool", "LastSelectedDockedPanel", "LastMixerDocked",
                             "LastUndockedMixerVisible", "LastPresetBrowserDocked", "LastUndockedPresetBrowserVisible",
                             "LastModViewDocked", "LastUndockedModViewVisible", "LastMacroViewVisible",
                             "PromptForUnsavedPresetChanges", "DelayPanel.TimeLink", "DelayPanel.FeedbackLink"}));
    EXPECT_FLOAT_EQ(read.hostTempo, 97.5f);
    EXPECT_EQ(read.selectedPool, 2u);
    EXPECT_EQ(read.dockedPanel, 1);
    EXPECT_FALSE(read.mixerDocked);
    EXPECT_TRUE(read.undockedMixerVisible);
    // True even though the written object held false, since reading never asks for
    // LastToolsDocked.
    EXPECT_TRUE(read.toolsDocked);
    EXPECT_FALSE(read.presetBrowserDocked);
    EXPECT_TRUE(read.undockedPresetBrowserVisible);
    EXPECT_FALSE(read.modViewDocked);
    EXPECT_TRUE(read.undockedModViewVisible);
    EXPECT_TRUE(read.macroViewVisible);
    EXPECT_TRUE(read.delayTimeLink);
    EXPECT_TRUE(read.delayFeedbackLink);
}

// The reset deletes the docking and visibility values and the geometry key. The tempo, selected
// pool, selected panel and delay links are not part of it and must survive.
TEST_F(EditorSettingsTest, LayoutResetRemovesThePanelValuesAndTheWindowGeometryOnly)
{
    UI::EditorSettings settings;
    settings.selectedPool = 3;
    settings.presetBrowserDocked = false;
    // Write stores its whole set of values, so the list of survivors below also shows what the
    // reset left alone.
    settings.Write(store);
    // As the host window saves its geometry.
    store.ConfigFile::SetInt(String("HostWindowGeometry/Main.Left"), 17);
    store.log.clear();

    UI::EditorSettings::DeleteLayout(store);
    EXPECT_EQ(store.log, (std::vector<std::string> {"LastMixerDocked", "LastUndockedMixerVisible", "LastToolsDocked",
                                                    "LastPresetBrowserDocked", "LastUndockedPresetBrowserVisible",
                                                    "LastModViewDocked", "LastUndockedModViewVisible",
                                                    "LastMacroViewVisible", "HostWindowGeometry"}));
    std::vector<String> values;
    store.ListValues(values, String(""));
    std::vector<std::string> left;
    for (const String& v : values)
        left.emplace_back(v.CStr());
    // Sorted so that the comparison does not depend on the order in which ListValues returns the
    // names.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> {"DelayPanel.FeedbackLink", "DelayPanel.TimeLink",
                                               "LastSelectedDockedPanel", "LastSelectedPool", "SAHostTempo"}));
    // The stored 17 is gone, so the fallback of -1 comes back.
    EXPECT_EQ(store.ConfigFile::GetInt(String("HostWindowGeometry/Main.Left"), -1), -1);
}

// The writers return the clamped value and the readers must give the same one back, so the
// caller's value and the stored value cannot drift apart.
TEST_F(EditorSettingsTest, RealTimeStretchOptionsAreClampedBeforeTheyAreStored)
{
    // The last case shows that clamping happens before narrowing: 1 shifted left by 33 has all
    // zeros in its low 32 bits, so cutting it down first would give 4 and 1 instead of 10 and 5.
    // Likewise -7 must reach the lower limits and not wrap round to a large unsigned number.
    const struct {
        int64_t given;
        uint32_t instances;
        int32_t octaves;
    } cases[] = {{0, 4, 1}, {3, 4, 3}, {5, 5, 5}, {9, 9, 5}, {12, 10, 5}, {-7, 4, 1}, {int64_t(1) << 33, 10, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(UI::EditorSettings::WriteVennicRTInstances(store, c.given), c.instances);
        // The writer returns an unsigned count and the reader a signed one, hence the cast.
        EXPECT_EQ(UI::EditorSettings::ReadVennicRTInstances(store), int32_t(c.instances));
        EXPECT_EQ(UI::EditorSettings::WriteVennicRTOctaves(store, c.given), c.octaves);
        EXPECT_EQ(UI::EditorSettings::ReadVennicRTOctaves(store), c.octaves);
    }
}

} // namespace
