/*
 * Feeds text lines to the perf console command and compares the resulting boxes and clipboard text
 * with exact wording. A test first calls Use to build a registry and install the commands on it,
 * then makes profilers that join that registry. Buffers are timed by a shared manual clock, so the
 * times and percentages in the tables are fixed numbers. Run sends a line through the manager and
 * hands back the newest box kept by the recording output.
 */
#include "devtools/console/ConsoleCommands.h"

#include "devtools/console/ConsoleTestSupport.h"

#include "dsp/element/BufferProfilerTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using DevTools::BoxIcon;
using DSP::BufferProfiler;
using ProfilerTest::ManualClock;
using ProfilerTest::Measure;

class PerfCommandTest : public ::testing::Test {
protected:
    // Has to come before Make, because the registry pointer is null until then. A second call
    // destroys the previous registry, so profilers made on that one must be released first.
    void Use(bool logging)
    {
        registry = ProfilerTest::MakeRegistry(logging);
        DevTools::InstallConsoleCommands(manager, output, *registry);
    }
    // Without a group the profiler is listed as global, and without a rate its table has no buffer
    // time or CPU columns. The parent is given by name and need not exist yet.
    std::unique_ptr<BufferProfiler> Make(const char* name, std::optional<uint32_t> group = std::nullopt,
                                         std::optional<float> rate = std::nullopt,
                                         std::optional<String> parent = std::nullopt)
    {
        return std::make_unique<BufferProfiler>(String(name), group, rate, parent, registry.get(), &clock);
    }
    const ConsoleTest::Box& Run(const char* line)
    {
        manager.Execute(line);
        return output->Last();
    }

    // Declared ahead of the manager, which takes its address on construction, so it also outlives
    // the manager.
    ConsoleTest::RecordingDelegate delegate;
    ConsoleCommand::Manager manager {&delegate};
    std::shared_ptr<ConsoleTest::RecordingOutput> output = std::make_shared<ConsoleTest::RecordingOutput>();
    std::unique_ptr<DSP::BufferProfilerRegistry> registry;
    // Measure is given this same clock, which is why a length of 0.05 shows up as exactly 50.00 ms
    // in a table.
    ManualClock clock;
};

// An empty registry is reported even for a status request, and the count of one proves that no
// usage box comes with it.
TEST_F(PerfCommandTest, WithoutProfilersOnlyTheErrorBoxShows)
{
    Use(false);
    const auto& box = Run("perf status");
    EXPECT_EQ(box.title, "No Profilers Available");
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_EQ(output->boxes.size(), 1u);
}

TEST_F(PerfCommandTest, OptionsShowAndChangeTheSettings)
{
    Use(false);
    auto plugin = Make("Plugin");
    struct Case {
        const char* line;
        const char* title;
        const char* text;
    };
    const char* const kUsageStart = "Tolvane inline profiler supported commands\n\nperf status | Shows inline";
    // The order matters, because a row starts from the settings the one before it left: "50%" is
    // refused and leaves 85, "50" is accepted, and the alerts row then expects 50 with alerts on.
    // Pausing still reads as off, since logging was not enabled when the registry was built.
    const Case cases[] = {
        {"perf status", "Perf Usage", "Performance logging: off\nDropout threshold: 85%\nDropout alerts: off"},
        {"perf threshold 50%", "Perf Usage", "Performance logging: off\nDropout threshold: 85%\nDropout alerts: off"},
        {"perf THRESHOLD 50", "Perf Usage", "Performance logging: off\nDropout threshold: 50%\nDropout alerts: off"},
        {"perf showalerts 1", "Perf Usage", "Performance logging: off\nDropout threshold: 50%\nDropout alerts: on"},
        {"perf pause 1", "Perf Usage", "Performance logging: off\nDropout threshold: 50%\nDropout alerts: on"},
        {"perf log yes", "Reinstantiation Required",
         "You must reinstantiate for logging enable/disable to take effect."},
        {"perf clearlog", "Logs Cleared", "Logged data has been cleared."},
        {"perf copylog", "No Profiler Given", "You must give a profiler name or index to copy results"},
        {"perf copylog 7", "Profiler Not Found", "'7' is not a valid profiler name or group index."},
        {"perf enablelogging", "Perf Usage", kUsageStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto& box = Run(c.line);
        EXPECT_EQ(box.title, c.title);
        // Only the start is compared, as the usage text goes on after the expected words. A text
        // shorter than expected still fails.
        EXPECT_EQ(box.text.substr(0, std::string(c.text).size()), c.text);
    }
    EXPECT_TRUE(registry->IsPaused());
    EXPECT_TRUE(plugin->IsActive()) << "alerts keep it active while paused";
    // The fallback of -1 stands for a missing entry, so reading 0 shows that a stored value is
    // still there.
    EXPECT_EQ(Util::ConfigFile(String(ProfilerTest::kRoot)).GetInt(String("EnablePerfLogging"), -1), 0)
        << "a word that does not parse changes nothing";
    Run("perf log 1");
    EXPECT_EQ(Util::ConfigFile(String(ProfilerTest::kRoot)).GetInt(String("EnablePerfLogging"), -1), 1);
    EXPECT_TRUE(output->clipboard.empty());
}

// Pausing only shows in the status when the registry was built with logging enabled; with logging
// off the same command leaves the word "off".
TEST_F(PerfCommandTest, StatusTellsPausedFromOn)
{
    Use(true);
    auto plugin = Make("Plugin");
    EXPECT_EQ(Run("perf status").text, "Performance logging: on\nDropout threshold: 85%\nDropout alerts: off");
    EXPECT_EQ(Run("perf pause 1").text, "Performance logging: paused\nDropout threshold: 85%\nDropout alerts: off");
}

TEST_F(PerfCommandTest, ListWalksGlobalsThenGroupsAndFlagsAnInconsistentParent)
{
    Use(false);
    // Names Plugin as parent before Plugin exists, which works because the link is a name looked
    // up later. VoiceB joins the same group without a parent, and that difference causes the
    // warning.
    auto voiceA = Make("VoiceA", 1u, std::nullopt, String("Plugin"));
    auto plugin = Make("Plugin");
    auto voiceB = Make("VoiceB", 1u);
    auto engine = Make("Engine");
    // Made last but listed before group 1, so groups are ordered by index, while names within a
    // line keep the order of creation.
    auto meter = Make("Meter", 0u);
    const auto& box = Run("perf list");
    EXPECT_EQ(box.title, "Profiler List");
    EXPECT_EQ(box.text, "These are all of the registered profilers.\n\nGlobal: Plugin, Engine\nGroup 0: Meter\n"
                        "Group 1 (parent Plugin): VoiceA, VoiceB warning! inconsistent parent within group!");
}

TEST_F(PerfCommandTest, CopyingOneProfilerPutsItsTableOnTheClipboard)
{
    Use(true);
    // At 1000 Hz one sample lasts 1 ms, so 100 samples give a buffer time of 100 ms and 50 ms of
    // work is 50.0%. The same work in 200 samples is 25.0%.
    auto plugin = Make("Plugin", std::nullopt, 1000.0f);
    auto bare = Make("Bare");
    EXPECT_EQ(Run("perf copylog plugin").text,
              "Profiler Plugin has no results to report. Logging is enabled, so the DSP must not have processed any "
              "buffers yet.");
    Measure(*plugin, clock, 100, 0.05);
    Measure(*plugin, clock, 200, 0.05);
    Measure(*bare, clock, 64, 0.001);

    // The doubled space, the trailing space and the capitals must not keep the name from matching.
    const auto& box = Run("perf copylog  PLUGIN ");
    EXPECT_EQ(box.title, "Performance Logged");
    EXPECT_EQ(box.text, "Profiler Plugin results are on the clipboard.");
    // A single entry also proves that the earlier attempt without results left the clipboard
    // alone.
    ASSERT_EQ(output->clipboard.size(), 1u);
    EXPECT_EQ(output->clipboard[0], "Profiler Plugin\nSampling rate 1000 Hz\n\n"
                                    "Samples\tElapsed (ms)\tBuffer Time (ms)\t% CPU\n"
                                    "100\t50.00\t100.00\t50.0\n"
                                    "200\t50.00\t200.00\t25.0\n");
    Run("perf copylog bare");
    EXPECT_EQ(output->clipboard.back(), "Profiler Bare\n\nSamples\tElapsed (ms)\n64\t1.00\n");
}

// Rows pair up buffers by position: the first has 80, 20 and 10 ms against the parent's 100 ms. B
// measured only one buffer, so its cells in the second row stay empty. Dividing by the parent's
// elapsed time instead would turn A's 20.0% into 25.0%.
TEST_F(PerfCommandTest, CopyingAGroupDividesByTheParentsBufferTime)
{
    Use(true);
    auto plugin = Make("Plugin", std::nullopt, 1000.0f);
    auto a = Make("A", 3u, 1000.0f, String("plugin"));
    auto b = Make("B", 3u, 1000.0f, String("plugin"));
    Measure(*plugin, clock, 100, 0.08);
    Measure(*plugin, clock, 100, 0.08);
    Measure(*a, clock, 100, 0.02);
    Measure(*a, clock, 100, 0.04);
    Measure(*b, clock, 100, 0.01);

    EXPECT_EQ(Run("perf copylog 3").text, "Profiler group 3 results are on the clipboard.");
    ASSERT_EQ(output->clipboard.size(), 1u);
    EXPECT_EQ(output->clipboard[0],
              "Profiler group 3: A, B\nParent profiler: Plugin\nSampling rate 1000 Hz\n\n"
              "Plugin\t\t\t\t\tA\t\t\tB\t\n"
              "Samples\tBuffer Time (ms)\tElapsed (ms)\t% CPU\t\tElapsed (ms)\t% CPU\t\tElapsed (ms)\t% CPU\n"
              "100\t100.00\t80.00\t80.0\t\t20.00\t20.0\t\t10.00\t10.0\n"
              "100\t100.00\t80.00\t80.0\t\t40.00\t40.0\t\t\t\n");

    // One member at another rate is enough to refuse the whole group, even though it has not
    // measured anything.
    auto c = Make("C", 3u, 2000.0f, String("plugin"));
    const auto& box = Run("perf copylog 3");
    EXPECT_EQ(box.title, "Multi-rate profiling");
    EXPECT_EQ(box.icon, BoxIcon::Error);
    auto orphan = Make("Orphan", 4u, std::nullopt, String("Gone"));
    EXPECT_EQ(Run("perf copylog 4").text, "Profiler 'Orphan' gave 'Gone' as a parent, but 'Gone' cannot be found.");
}

TEST_F(PerfCommandTest, EmptyLogsExplainWhy)
{
    Use(false);
    auto plugin = Make("Plugin");
    auto member = Make("M", 0u);
    // Held by value because it is assigned again after the second registry is in place.
    auto box = Run("perf copylog Plugin");
    EXPECT_EQ(box.title, "Performance Logged");
    EXPECT_EQ(box.icon, BoxIcon::Exclamation);
    EXPECT_EQ(box.text,
              "Profiler Plugin has no results to report. You must enable logging with 'perf log 1' and reinstantiate.");
    EXPECT_EQ(Run("perf copylog 0").text, "None of the profilers in group 0 (or its parent, if any) have results to "
                                          "report. You must enable logging with 'perf log 1' and reinstantiate.");
    // Both profilers point into the registry that the next Use call replaces, so they have to go
    // first.
    plugin.reset();
    member.reset();
    Use(true);
    auto logged = Make("Logged");
    Run("perf pause 1");
    box = Run("perf copylog logged");
    EXPECT_EQ(box.title, "No Events");
    EXPECT_EQ(box.text, "Profiler Logged has no results to report. Logging is enabled but paused. You must unpause "
                        "logging with 'perf pause 0'.");
}

TEST_F(PerfCommandTest, FullLogWarnsBeforeCopying)
{
    Use(true);
    auto plugin = Make("Plugin");
    // Exactly as many buffers as the log holds: reaching the capacity already brings the warning,
    // without one buffer more.
    for (uint32_t i = 0; i < BufferProfiler::kLogCapacity; ++i)
        Measure(*plugin, clock, 1, 0.0);
    Run("perf copylog plugin");
    // Stops the test here if there are fewer boxes, since the index below would otherwise wrap
    // around.
    ASSERT_GE(output->boxes.size(), 2u);
    EXPECT_EQ(output->boxes[output->boxes.size() - 2].title, "Overflow warning");
    EXPECT_EQ(output->Last().title, "Performance Logged");
}

} // namespace
