#include "devtools/console/ConsoleCommands.h"

#include "devtools/console/ConsoleTestSupport.h"
#include "devtools/console/PendingMessage.h"

#include "dsp/element/BufferProfilerTestSupport.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

namespace {

using DevTools::BoxIcon;

class ConsoleHelpTest : public ::testing::Test {
protected:
    ConsoleHelpTest() { DevTools::InstallConsoleCommands(manager, output, *registry); }

    ConsoleTest::RecordingDelegate delegate;
    ConsoleCommand::Manager manager {&delegate};
    std::shared_ptr<ConsoleTest::RecordingOutput> output = std::make_shared<ConsoleTest::RecordingOutput>();
    std::unique_ptr<DSP::BufferProfilerRegistry> registry = ProfilerTest::MakeRegistry(false);
    ProfilerTest::ManualClock clock;
};

TEST_F(ConsoleHelpTest, HelpAloneListsEveryCommandInByteOrder)
{
    manager.Execute("help");
    EXPECT_EQ(output->Last().title, "Console Commands List");
    EXPECT_EQ(output->Last().icon, BoxIcon::None);
    EXPECT_EQ(output->Last().text,
              "Type \"help <command>\" for more information on a command:\nbug\ncomptodefault\ncomptoseed\ncrash2001\n"
              "crash2002\ncv\ndefault\ndesignaid\ndisabledesign\ndumpparams\neditpalette\nenabledesign\nhelp\n"
              "hotdraw\nparampanel\nperf\npreset\npreventdesign\npreventdesignoff\nresourcedir\nscramble\n"
              "scriptconsole\nsnapshot\n");
}

TEST_F(ConsoleHelpTest, HelpForANameTakesTheRestAfterFiveCharactersAsTyped)
{
    struct Case {
        const char* line;
        const char* title;
        const char* text;
        BoxIcon icon;
    };
    const Case cases[] = {
        {"help cv", "Console Command Help for \"cv\"",
         "Copies the plugin's version, the host's version, and the platform's version string to the clipboard, "
         "suitable for pasting into bugs.",
         BoxIcon::None},
        {"help bees", "Console Command Help", "\"bees\" is not a console command.", BoxIcon::Exclamation},
        {"help ", "Console Command Help", "\"\" is not a console command.", BoxIcon::Exclamation},
        {"help  cv", "Console Command Help", "\" cv\" is not a console command.", BoxIcon::Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        manager.Execute(c.line);
        EXPECT_EQ(output->Last().title, c.title);
        EXPECT_EQ(output->Last().text, c.text);
        EXPECT_EQ(output->Last().icon, c.icon);
    }
}

// The help keeps its older wording: the options it names that the command still has reach their
// option, the four it names that the command no longer has show the usage box, as any unknown word.
TEST_F(ConsoleHelpTest, PerfHelpNamesOldWordsThatShowTheUsageBox)
{
    DSP::BufferProfiler profiler(String("Plugin"), std::nullopt, std::nullopt, std::nullopt, registry.get(), &clock);
    manager.Execute("help perf");
    const std::string help = output->Last().text;
    EXPECT_EQ(help.rfind("Sets state and accesses various options of the inline profiler. Options:\nperf status: "
                         "Show inline profiler status.\nperf enablelogging: ",
                         0),
              0u)
        << help;
    EXPECT_EQ(help.substr(help.size() - 17), "to the clipboard.") << "no line end after the last line";
    std::vector<std::string> words;
    for (size_t at = help.find("\nperf "); at != std::string::npos; at = help.find("\nperf ", at + 1)) {
        const size_t start = at + 6;
        words.push_back(help.substr(start, help.find_first_of(" :", start) - start));
    }
    EXPECT_EQ(words, (std::vector<std::string> {"status", "enablelogging", "disablelogging", "threshold",
                                                "enablealerts", "disablealerts", "list", "clearlog", "copylog"}));
    const struct {
        const char* typed;
        bool usage;
    } cases[] = {
        {"perf status", false},       {"perf enablelogging", true}, {"perf disablelogging", true},
        {"perf threshold 50", false}, {"perf enablealerts", true},  {"perf disablealerts", true},
        {"perf list", false},         {"perf clearlog", false},     {"perf copylog plugin", false},
        {"perf frobnicate", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        manager.Execute(String(c.typed));
        EXPECT_EQ(output->Last().text.rfind("Tolvane inline profiler supported commands\n\nperf status | Shows", 0) ==
                      0,
                  c.usage);
    }
}

TEST_F(ConsoleHelpTest, CapitalisedCommandGoesToTheDelegate)
{
    manager.Execute("Help");
    EXPECT_TRUE(output->boxes.empty());
    EXPECT_EQ(delegate.unmatched, std::vector<std::string> {"Help"});
}

// Only the first piece of the split line names the command: a leading blank makes it empty.
TEST_F(ConsoleHelpTest, LineStartingWithABlankGoesToTheDelegateUnchanged)
{
    for (const char* line : {"", " help", "  cv"})
        manager.Execute(line);
    EXPECT_TRUE(output->boxes.empty());
    EXPECT_EQ(delegate.unmatched, (std::vector<std::string> {"", " help", "  cv"}));
}

TEST_F(ConsoleHelpTest, AddCommandRejectsBlanksAndNamesAlreadyTaken)
{
    std::vector<std::string> ran;
    const auto record = [&](ConsoleCommand::Manager&, const String& line) { ran.push_back(line.CStr()); };
    EXPECT_FALSE(manager.AddCommand("two words", "x", record));
    EXPECT_FALSE(manager.AddCommand("help", "replaced", record));
    EXPECT_TRUE(manager.AddCommand("echo", "Echoes.", record));
    EXPECT_EQ(manager.GetCommandNames().size(), 24u);

    manager.Execute("help help");
    EXPECT_EQ(output->Last().title, "Console Command Help for \"help\"");
    EXPECT_EQ(output->Last().text.rfind("Displays help about console commands.", 0), 0u);
    manager.Execute("echo a b");
    manager.Execute("two words");
    EXPECT_EQ(ran, std::vector<std::string> {"echo a b"});
    EXPECT_EQ(delegate.unmatched, std::vector<std::string> {"two words"});
}

} // namespace

namespace {

TEST(PendingMessageTest, OneMessageWaitsAndOthersPostedMeanwhileAreLost)
{
    DevTools::PendingMessage pending;
    EXPECT_TRUE(pending.Post("Param Scramble", "first"));
    EXPECT_FALSE(pending.Post("Param Snapshot", "second"));
    const auto shown = pending.Take();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->second, String("first"));
    EXPECT_FALSE(pending.Take()) << "taken once";

    EXPECT_TRUE(pending.Post(String(), "no title"));
    EXPECT_FALSE(pending.Post("Later", "text")) << "an empty message waits too";
    EXPECT_FALSE(pending.Take()) << "and shows nothing";
    EXPECT_TRUE(pending.Post("Later", "text"));
}

} // namespace

namespace {

// The hook the plug-in library runs at start: consoles made afterwards report in the
// platform's boxes, owned by nothing while the delegate has no frame.
TEST(ConsoleHookTest, ConsolesMadeAfterRegistrationAnswerThroughThePlatformsBoxes)
{
    HeadlessWindows windows;
    auto& platform = UI::Native::PlatformSupportFactory::Instance();
    std::vector<UI::Native::MessageBoxRequest> requests;
    platform.SetMessageBoxPresenter([&](const UI::Native::MessageBoxRequest& request) {
        requests.push_back(request);
        return true;
    });
    ConsoleTest::RecordingDelegate delegate;
    ConsoleCommand::Manager before(&delegate);
    DevTools::RegisterConsoleCommands();
    ConsoleCommand::Manager after(&delegate);
    ConsoleCommand::SetBodyInstaller(nullptr);

    before.Execute("help cv");
    EXPECT_TRUE(requests.empty()) << "a console made before has no bodies";
    after.Execute("help bees");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].caption, u"Console Command Help");
    EXPECT_EQ(requests[0].text, u"\"bees\" is not a console command.");
    EXPECT_EQ(requests[0].iconKind, 2);
    platform.SetMessageBoxPresenter(nullptr);
}

} // namespace
