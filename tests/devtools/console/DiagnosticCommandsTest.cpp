#include "devtools/console/ConsoleCommands.h"

#include "devtools/console/ConsoleTestSupport.h"

#include "dsp/element/BufferProfilerTestSupport.h"

#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/RedrawFlash.h"

#include <gtest/gtest.h>

namespace {

class DiagnosticCommandsTest : public ::testing::Test {
protected:
    DiagnosticCommandsTest()
    {
        DevTools::InstallConsoleCommands(manager, output, *registry);
        delegate.settings = &settings;
        delegate.version = "Vesk 2 2.0.1\r\nHost Program 1.0\r\nLinux 6.1\r\n";
        delegate.buildInfo = {{"build", "363"}, {"format", "VST"}, {"host", "Host Program"}, {"version", "2.0.1"}};
    }

    std::unique_ptr<DSP::BufferProfilerRegistry> registry = ProfilerTest::MakeRegistry(false);
    Util::ConfigFile settings {String("SOFTWARE/Tolvane/DiagnosticCommandsTest")};
    ConsoleTest::RecordingDelegate delegate;
    ConsoleCommand::Manager manager {&delegate};
    std::shared_ptr<ConsoleTest::RecordingOutput> output = std::make_shared<ConsoleTest::RecordingOutput>();
};

TEST_F(DiagnosticCommandsTest, BugOpensTheConfiguredPageWithEveryFieldInNameOrder)
{
    settings.SetString(DevTools::kBugPageSetting, "https://tracker.test/postbug");
    manager.Execute("bug hi there");
    manager.Execute("bug");
    ASSERT_EQ(output->pages.size(), 2u);
    const std::string fields = "?build=363&environment=Vesk+2+2%2e0%2e1%0aHost+Program+1%2e0%0aLinux+6%2e1%0a"
                               "&format=VST&host=Host+Program&os=linux";
    EXPECT_EQ(output->pages[0], "https://tracker.test/postbug" + fields + "&summary=hi+there&version=2%2e0%2e1");
    EXPECT_EQ(output->pages[1], "https://tracker.test/postbug" + fields + "&summary=&version=2%2e0%2e1");
    EXPECT_TRUE(output->boxes.empty());
}

TEST_F(DiagnosticCommandsTest, BugWithoutAPageAddressOpensNothing)
{
    settings.DeleteValue(DevTools::kBugPageSetting);
    manager.Execute("bug hi");
    delegate.settings = nullptr;
    manager.Execute("bug hi");
    EXPECT_TRUE(output->pages.empty());
}

TEST_F(DiagnosticCommandsTest, CopyVersionPutsTheLinesWithLineFeedsOnTheClipboard)
{
    manager.Execute("cv");
    EXPECT_EQ(output->clipboard, std::vector<std::string> {"Vesk 2 2.0.1\nHost Program 1.0\nLinux 6.1\n"});
}

TEST_F(DiagnosticCommandsTest, HotDrawSwitchesOnlyOnWellFormedLines)
{
    struct Case {
        const char* line;
        int mode;
        bool textOnly;
    };
    UI::RedrawFlash::SetMode(0);
    UI::RedrawFlash::SetTextOnly(false);
    const Case cases[] = {
        {"hotdraw CURSOR", 2, false},      {"hotdraw", 2, false},
        {"hotdraw sometimes", 2, false},   {"hotdraw textonly 1", 2, true},
        {"hotdraw textonly yes", 2, true}, {"hotdraw on extra", 2, true},
        {"hotdraw TextOnly 0", 2, false},  {"hotdraw on", 3, false},
        {"hotdraw off", 0, false},
    };
    for (const Case& c : cases) {
        manager.Execute(c.line);
        EXPECT_EQ(UI::RedrawFlash::GetMode(), c.mode) << c.line;
        EXPECT_EQ(UI::RedrawFlash::IsTextOnly(), c.textOnly) << c.line;
    }
}

TEST_F(DiagnosticCommandsTest, CrashCommandsEndTheProcess)
{
    if (!ConsoleCommand::HasDeveloperTools())
        GTEST_SKIP() << "a build without the developer tools keeps the process alive";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(manager.Execute("crash2001"), "");
    EXPECT_DEATH(manager.Execute("crash2002"), "");
}

} // namespace
