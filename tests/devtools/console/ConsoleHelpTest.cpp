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

// The help is what a user reads before typing an option: each option it names, typed with a
// value where it shows one, must reach its option, not the usage box.
TEST_F(ConsoleHelpTest, EveryPerfOptionTheHelpNamesIsTaken)
{
    DSP::BufferProfiler profiler(String("Plugin"), std::nullopt, std::nullopt, std::nullopt, registry.get(), &clock);
    manager.Execute("help perf");
    const std::string help = output->Last().text;
    std::vector<std::string> options;
    for (size_t at = help.find("\nperf "); at != std::string::npos; at = help.find("\nperf ", at + 1)) {
        const size_t start = at + 6;
        const size_t colon = help.find(':', start);
        ASSERT_NE(colon, std::string::npos) << help;
        const std::string shown = help.substr(start, colon - start);
        const std::string word = shown.substr(0, shown.find(' '));
        options.push_back(word + (shown.find('<') != std::string::npos ? " 1" : ""));
    }
    EXPECT_EQ(options.size(), 8u) << help;
    for (const std::string& option : options) {
        SCOPED_TRACE(option);
        manager.Execute(String(("perf " + option).c_str()));
        EXPECT_EQ(output->Last().text.find("Tolvane inline profiler supported commands"), std::string::npos);
    }
    EXPECT_TRUE(registry->GetDropoutAlerts()) << "showalerts 1 reached its option";
    manager.Execute("perf frobnicate");
    EXPECT_EQ(output->Last().text.rfind("Tolvane inline profiler supported commands\n\nperf status | Shows", 0), 0u);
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
