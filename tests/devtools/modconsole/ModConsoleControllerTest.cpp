/*
 * Sends command lines to the modulation console's controller and checks the history it keeps and
 * the routing it changes. The rig supplies a routing object that the controller works on directly,
 * so a test can read a slot back without going through the console. Tables and reports for the
 * file commands live in a scratch folder that is removed after the test. History index 0 is the
 * newest line, so one command's echo sits above its reply at a higher index.
 */
#include "devtools/modconsole/ModConsoleController.h"

#include "vesk/plugin/synth/modulation/RoutingFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ModConsoleControllerTest : public ::testing::Test {
protected:
    ModConsoleControllerTest()
    {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder = fs::path(scratch ? scratch : "/tmp") / ("modconsole-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        console.changed.connect([this] { ++changes; });
    }
    ~ModConsoleControllerTest() override { fs::remove_all(folder); }

    // Counts back from the newest line, so the same text moves to a higher index as lines are
    // added.
    std::string Line(unsigned n) const { return console.GetHistoryLine(n).CStr(); }
    // Replaces an existing file. The stream is a temporary that closes at the end of its
    // statement, so the text is complete on disk before a command reads it, and binary mode keeps
    // "\r\n" as written.
    std::string Write(const char* name, const std::string& text)
    {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // A file that cannot be opened reads as an empty string, so a report that was not written
    // fails the comparison.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Run(const std::string& line) { console.ExecuteCommand(String(line.c_str())); }

    RoutingTest::Rig rig;
    // Shares an empty owner, so this pointer is not null but never deletes the routing, which
    // belongs to the rig. The rig therefore has to be declared first and outlive it.
    std::shared_ptr<DSP::Vesk::ModRoutingController> routing {std::shared_ptr<void>(), &rig.routing};
    Controller::ModConsoleController console {Controller::ModConsoleController::HistorySize, routing};
    fs::path folder;
    int changes = 0;
};

// The four help lines fill indexes 3 to 0 and the remaining three of the seven stay empty.
TEST_F(ModConsoleControllerTest, NewConsoleShowsTheHelpNewestLast)
{
    EXPECT_EQ(Line(0), "\t\tDisconnect Module Input index");
    EXPECT_EQ(Line(1), "\t\tConnect Module Source Module Destination index");
    EXPECT_EQ(Line(2), "\tCommands:");
    EXPECT_EQ(Line(3), "Modulation Console");
    EXPECT_EQ(Line(4), "");
    EXPECT_EQ(Line(6), "");
}

TEST_F(ModConsoleControllerTest, LinesEchoAndAnswerByTheirWordCount)
{
    struct Case {
        const char* line;
        const char* reply; // null: only the echo
    };
    // Indexes from 0 to 2 are valid, so 3, 9, -1 and a letter are refused. A lower-case "connect",
    // a trailing space and a doubled space each make the line malformed, while help below is
    // accepted in any case.
    const Case cases[] = {
        {"Connect LFO0 Output Filter Cutoff 3", "Invalid Connect Index"},
        {"Connect LFO0 Output Filter Cutoff x", "Invalid Connect Index"},
        {"Connect LFO0 Output Filter Cutoff", "Connect is not a well formed command"},
        {"connect LFO0 Output Filter Cutoff 1", "connect is not a well formed command"},
        {"Disconnect Filter Cutoff 9", "Invalid Disconnect Index"},
        {"Display Filter Cutoff -1", "Invalid Display Index"},
        {"Display Filter Cutoff 0", "None"},
        {"Display Master Gain 2", "Envelope 5"},
        {"Bees ", "Bees is not a well formed command"},
        {"Connect  LFO0 Output Filter Cutoff 1", "Connect is not a well formed command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int before = changes;
        Run(c.line);
        // These replies are one line long, so the echo is always found right above at index 1.
        EXPECT_EQ(Line(1), c.line) << "the echo";
        EXPECT_EQ(Line(0), c.reply);
        EXPECT_EQ(changes, before + 1);
    }
    const int beforeHelp = changes;
    Run("HeLp me please");
    // Help answers with four lines, which pushes the echo to index 4.
    EXPECT_EQ(Line(4), "HeLp me please");
    EXPECT_EQ(Line(0), "\t\tDisconnect Module Input index");
    EXPECT_EQ(changes, beforeHelp + 2) << "once by the help, once for the line";
    const int before = changes;
    // An empty line is ignored: no echo, no reply and no change signal.
    Run("");
    EXPECT_EQ(changes, before);
    EXPECT_EQ(Line(0), "\t\tDisconnect Module Input index");
}

// The command names sources from zero and the slot shows them from one, so LFO0 reads back as "LFO
// 1". A slot that was disconnected reads "None".
TEST_F(ModConsoleControllerTest, ConnectDisplayAndDisconnectReachTheRouting)
{
    Run("Connect LFO0 Output Filter Cutoff 1");
    EXPECT_EQ(Line(0), "Connect LFO0 Output Filter Cutoff 1") << "success adds nothing";
    EXPECT_EQ(*rig.routing.GetSlotSourceName("Filter", "Cutoff", 1), String("LFO 1"));
    Run("Display Filter Cutoff 1");
    EXPECT_EQ(Line(0), "LFO 1");
    Run("Disconnect Filter Cutoff 1");
    EXPECT_EQ(*rig.routing.GetSlotSourceName("Filter", "Cutoff", 1), String("None"));
}

TEST_F(ModConsoleControllerTest, HistoryKeepsTheSevenNewestLines)
{
    // Five bad lines make ten entries, an echo and a reply for each. The seven newest run from the
    // reply to bad4 at index 0 to the reply to bad1 at index 6; the echo of bad1 and the help have
    // dropped out.
    for (int i = 0; i < 5; ++i)
        Run("bad" + std::to_string(i));
    EXPECT_EQ(Line(0), "bad4 is not a well formed command");
    EXPECT_EQ(Line(5), "bad2");
    EXPECT_EQ(Line(6), "bad1 is not a well formed command");
}

TEST_F(ModConsoleControllerTest, VerifyingATableJustConnectedPasses)
{
    // A row has seven fields split by tabs: source, output, module, input, index, a note and the
    // expected source name. Index 12 is taken as 1, while 3 and "a" connect nothing. The trailing
    // tab on the LFO2 row makes an eighth field.
    const std::string table = Write("table.txt", "Routing table\r\n"
                                                 "Sources\tOutputs\tTargets\r\n"
                                                 "LFO0\tOutput\tFilter\tCutoff\t12\tnote\tLFO 1\r\n"
                                                 "LFO1\tOutput\tFilter\tCutoff\t3\tnote\tLFO 2\r\n"
                                                 "LFO1\tOutput\tFilter\tCutoff\ta\tnote\tLFO 2\r\n"
                                                 "LFO2\tOutput\tPool0\tPan\t0\tnote\tLFO 3\t\r\n"
                                                 "\r\n"
                                                 "ENV0\tOutput\tPool1\tGain\t2\t\tEnvelope 1\n");
    Run("ConnectFile " + table);
    // The two connections are neighbours in the history, so the rows skipped between them left no
    // line.
    EXPECT_EQ(Line(1), "Connect LFO0 Output Filter Cutoff 1");
    EXPECT_EQ(Line(0), "Connect ENV0 Output Pool1 Gain 2");
    EXPECT_EQ(*rig.routing.GetSlotSourceName("Pool0", "Pan", 0), String("None")) << "eight fields: skipped";

    const std::string report = (folder / "report.txt").string();
    // Longer than the new verdict, so leftover text would show if the report were not cut before
    // writing.
    Write("report.txt", "an earlier, longer verdict");
    Run("VerifyFile " + table + " " + report);
    EXPECT_EQ(Read(report), "Result: pass");
    EXPECT_EQ(Line(1), "Result: pass");
    // The last line collects the mismatches and is empty when there are none.
    EXPECT_EQ(Line(0), "");
    EXPECT_EQ(Line(2), "Mod target Pool1 Gain found in list for ENV0");
    EXPECT_EQ(Line(3), "Correct! Envelope 1 = Envelope 1");
}

TEST_F(ModConsoleControllerTest, AnotherSourceInTheSlotFailsWithTheMismatch)
{
    // The slot gets LFO0, which reads "LFO 1", while the row expects "LFO 2".
    const std::string table = Write("table.txt", "Source\nLFO0\tOutput\tFilter\tCutoff\t0\t\tLFO 2\n");
    Run("Connect LFO0 Output Filter Cutoff 0");
    const std::string report = (folder / "report.txt").string();
    Run("VerifyFile " + table + " " + report);
    EXPECT_EQ(Line(3), "Incorrect! LFO 1 != LFO 2");
    EXPECT_EQ(Line(1), "Result: fail");
    EXPECT_EQ(Line(0), "Filter Cutoff != LFO 2 ");
    EXPECT_EQ(Read(report), "Result: fail");

    // Nothing was connected from LFO3, so the target is not in its list and the verdict is fail.
    Run("VerifyFile " + Write("t2.txt", "Source\nLFO3\tOutput\tFilter\tCutoff\t2\t\tNone\n") + " " + report);
    EXPECT_EQ(Line(2), "Mod target Filter Cutoff not in list for LFO3");
    EXPECT_EQ(Read(report), "Result: fail");
}

TEST_F(ModConsoleControllerTest, UnreadableTableFailsAndWithoutAReportStillReports)
{
    const std::string report = (folder / "report.txt").string();
    Run("VerifyFile " + (folder / "missing.txt").string() + " " + report);
    EXPECT_EQ(Line(1), "Result: fail");
    EXPECT_EQ(Read(report), "Result: fail");

    // The rig starts with Envelope 5 in this slot, so the row passes without a Connect.
    const std::string table = Write("table.txt", "Source\nENV4\tOutput\tMaster\tGain\t2\t\tEnvelope 5\n");
    // The report's folder does not exist, so the verdict can only be seen in the history.
    Run("VerifyFile " + table + " " + (folder / "no-such-folder" / "r.txt").string());
    EXPECT_EQ(Line(1), "Result: pass");
    // A table that cannot be read leaves just the echo of the command.
    Run("ConnectFile " + (folder / "missing.txt").string());
    EXPECT_EQ(Line(0), "ConnectFile " + (folder / "missing.txt").string());
}

TEST_F(ModConsoleControllerTest, BeesHandsEveryLineToTheAdventureUntilItEnds)
{
    Run("Bees");
    EXPECT_EQ(Line(0), "You see a swing.");
    EXPECT_EQ(Line(2), "There are exits to the East and South.");
    // While the adventure runs even "help" belongs to it, so its own list of actions comes back
    // and not the console's commands.
    Run("help");
    EXPECT_EQ(Line(0), "Your inventory is empty.");
    EXPECT_EQ(Line(1), "Valid actions: go, use, examine, take, eat, drop, move, remove, goto.");
    Run("goto end");
    Run("no");
    EXPECT_EQ(Line(1), "no");
    EXPECT_EQ(Line(0), "") << "the empty reply is one empty line";
    Run("Display Master Gain 2");
    EXPECT_EQ(Line(0), "Envelope 5") << "the routing commands are back";
}

} // namespace
