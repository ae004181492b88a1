#include "devtools/console/ConsoleCommands.h"

#include "devtools/console/ConsoleTestSupport.h"

#include "dsp/element/BufferProfilerTestSupport.h"
#include "dsp/element/ElementDispatcherTestSupport.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using DSPTest::ParamElement;

class Set : public DSP::DSPSetImpl {
public:
    using DSPSetImpl::AddElement;
    using DSPSetImpl::DSPSetImpl;
    void Configure(float, uint32_t) override {}
};

// Two elements: saved float, bool and enum parameters, one kept in the settings store, one
// saved nowhere, and a bool whose range holds one value.
class ParamCommandTest : public ::testing::Test {
protected:
    ParamCommandTest()
    {
        DevTools::InstallConsoleCommands(manager, output, *registry);
        auto synth = std::make_shared<ParamElement>(&host, "Synth", [](ParamElement& e) {
            e.AddFloatParam(0, "Gain", {-100.0f, 6.0f}, -8.0f, &e.gain);
            e.AddBoolParam(1, "Enabled", true, &e.enabled);
            e.AddEnumParam(2, "Mode", {0u, 4u}, 1u, nullptr, &e.mode);
            e.AddFloatParam(3, "Zoom", {1.0f, 8.0f}, 2.0f, &e.amount).StoreInConfig();
            e.AddFloatParam(4, "Meter", {0.0f, 1.0f}, 0.0f, &e.pan).MakeTransient();
        });
        auto fx = std::make_shared<ParamElement>(&host, "Effects", [](ParamElement& e) {
            e.AddFloatParam(0, "Mix", {0.0f, 1.0f}, 0.5f, &e.gain);
            e.AddEnumParam(1, "Fixed", {3u, 3u}, 3u, nullptr, &e.mode);
        });
        set.AddElement(String("Synth"), synth);
        set.AddElement(String("Effects"), fx);
        delegate.dspSet = &set;
    }
    // Rows of the last report below its two header lines, as (element, param) names.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        std::istringstream in(output->clipboard.back());
        std::string line;
        for (int i = 0; std::getline(in, line); ++i)
            if (i >= 2)
                rows.push_back(line.substr(0, line.find('\t', line.find('\t', line.find('\t') + 1) + 1)));
        return rows;
    }

    std::unique_ptr<DSP::BufferProfilerRegistry> registry = ProfilerTest::MakeRegistry(false);
    DSP::ReferenceElementHost host;
    Set set {&host};
    ConsoleTest::RecordingDelegate delegate;
    ConsoleCommand::Manager manager {&delegate};
    std::shared_ptr<ConsoleTest::RecordingOutput> output = std::make_shared<ConsoleTest::RecordingOutput>();
};

TEST_F(ParamCommandTest, ScrambleWithASeedIsMatchedByTheSameSeed)
{
    manager.Execute("scramble nondefault 77");
    EXPECT_EQ(delegate.refreshes, 1);
    ASSERT_EQ(output->clipboard.size(), 2u);
    EXPECT_EQ(output->clipboard[0], "Running repetition 1 of 1 with random seed 77 (mode = 0, set = 1, set "
                                    "non-default = 1, filter = 0)");
    EXPECT_EQ(output->clipboard[1].rfind("Param snapshot\tFilter = session\tRandom seed = 77\nElement Name\t", 0), 0u);
    ASSERT_EQ(output->posted.size(), 1u);
    EXPECT_EQ(output->posted[0].title, "Param Scramble");
    EXPECT_EQ(output->posted[0].text,
              "Scrambled params to non-default values successfully. Paste into Excel for details.");

    manager.Execute("comptoseed nondefault 77");
    EXPECT_EQ(delegate.refreshes, 1) << "a comparison changes nothing";
    EXPECT_EQ(output->posted.back().text,
              "5 of 5 params match random values for the given seed (1 have a range that only allows a single value, "
              "so they'll always match). Paste into Excel for details.");
    manager.Execute("comptodefault");
    EXPECT_EQ(output->posted.back().text.substr(0, 60), "1 of 5 params match their default values (1 have a range tha");
    EXPECT_NE(output->posted.back().text.find("First mismatch: Element Effects float param Mix value "),
              std::string::npos);
}

TEST_F(ParamCommandTest, DefaultThenCompareToDefaultMatchesEverything)
{
    manager.Execute("scramble 5");
    manager.Execute("default config");
    manager.Execute("default 12");
    manager.Execute("comptodefault all");
    EXPECT_EQ(output->posted.back().text,
              "6 of 6 params match their default values (1 have a range that only allow the default value). "
              "Paste into Excel for details.");
}

TEST_F(ParamCommandTest, FilterChoosesWhatIsSavedAndNeverWhatIsNot)
{
    struct Case {
        const char* line;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"snapshot",
         {"Effects\tEnum\tFixed", "Effects\tFloat\tMix", "Synth\tBool\tEnabled", "Synth\tFloat\tGain",
          "Synth\tEnum\tMode"}},
        {"snapshot config", {"Synth\tFloat\tZoom"}},
        {"snapshot all config", {"Synth\tFloat\tZoom"}},
        {"snapshot config ALL",
         {"Effects\tEnum\tFixed", "Effects\tFloat\tMix", "Synth\tBool\tEnabled", "Synth\tFloat\tGain",
          "Synth\tEnum\tMode", "Synth\tFloat\tZoom"}},
    };
    for (const Case& c : cases) {
        manager.Execute(c.line);
        EXPECT_EQ(Rows(), c.rows) << c.line;
    }
    EXPECT_EQ(output->posted.back().title, "Param Snapshot");
}

TEST_F(ParamCommandTest, SnapshotRowsCarryRangeDefaultAndBothValuesInTheirFormats)
{
    manager.Execute("snapshot all 4");
    const std::string& report = output->clipboard.back();
    for (const char* row :
         {"\nSynth\tFloat\tGain\tparam\t-100.000000\t6.000000\t-8.000000\t-8.000000\t-8.000000\t0\t1\t",
          "\nSynth\tBool\tEnabled\tparam\t0\t1\t1\t1\t1\t0\t1\t", "\nSynth\tEnum\tMode\tparam\t0\t4\t1\t1\t1\t0\t1\t",
          "\nSynth\tFloat\tZoom\tconfig\t1.000000\t8.000000\t2.000000\t"})
        EXPECT_NE(report.find(row), std::string::npos) << row;
    EXPECT_EQ(delegate.refreshes, 0);
}

TEST_F(ParamCommandTest, BadOptionsStopBeforeAnythingChanges)
{
    struct Case {
        const char* line;
        const char* error; // null: nothing at all
    };
    const Case cases[] = {
        {"comptoseed", "When comparing to a seed, a random seed must be given. We have a seed need that you need to "
                       "feed, agreed?"},
        {"comptoseed nondefault", "When comparing to a seed, a random seed must be given. We have a seed need that "
                                  "you need to feed, agreed?"},
        {"scramble 3x 5", "When scrambling params with more than one repetition, don't provide a seed. Your seed "
                          "greed cannot proceed!"},
        {"scramble 0X", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        output->boxes.clear();
        manager.Execute(c.line);
        if (c.error) {
            ASSERT_EQ(output->boxes.size(), 1u);
            EXPECT_EQ(output->boxes[0].title, "Error");
            EXPECT_EQ(output->boxes[0].text, c.error);
        } else {
            EXPECT_TRUE(output->boxes.empty());
        }
    }
    EXPECT_TRUE(output->clipboard.empty());
    EXPECT_TRUE(output->posted.empty());
    EXPECT_EQ(delegate.refreshes, 0);
}

TEST_F(ParamCommandTest, DumpParamsListsWhatPresetsSaveInElementOrder)
{
    manager.Execute("dumpparams");
    ASSERT_EQ(output->clipboard.size(), 1u);
    EXPECT_EQ(output->clipboard[0], "Effects: Fixed\tEffects\tFixed\r\nEffects: Mix\tEffects\tMix\r\n"
                                    "Synth: Enabled\tSynth\tEnabled\r\nSynth: Gain\tSynth\tGain\r\n"
                                    "Synth: Mode\tSynth\tMode\r\n");
    EXPECT_EQ(output->Last().title, "Params Dumped!");
    EXPECT_EQ(output->Last().text, "WooHa, it worked! Paste your params list into Excel.");

    delegate.dspSet = nullptr;
    manager.Execute("dumpparams");
    EXPECT_EQ(output->clipboard.size(), 1u) << "nothing to list: nothing copied, no box";
    EXPECT_EQ(output->boxes.size(), 1u);
}

TEST_F(ParamCommandTest, RepetitionsRunEachWithTheClockSeed)
{
    manager.Execute("scramble 3x");
    ASSERT_EQ(output->clipboard.size(), 6u);
    EXPECT_EQ(output->clipboard[4].rfind("Running repetition 3 of 3 with random seed ", 0), 0u);
    EXPECT_EQ(delegate.refreshes, 3);
    ASSERT_EQ(output->posted.size(), 1u) << "one final report";
    EXPECT_EQ(output->posted[0].text, "Scrambled params 3 times successfully. Paste into Excel for details.");
}

} // namespace
