#include "devtools/modconsole/ModConsoleController.h"

#include "devtools/modconsole/RoutingTable.h"
#include "devtools/modconsole/TextAdventure.h"

#include "vesk/synth/modulation/ModRoutingController.h"

#include <algorithm>
#include <fstream>

namespace Controller {

namespace {

// An index word of a routing command: 0, 1 or 2.
checked_value<unsigned> SlotIndex(const String& word)
{
    const checked_value<unsigned> index = word.ToUnsigned(10);
    if (!index || *index > 2)
        return {};
    return index;
}

} // namespace

ModConsoleController::ModConsoleController(unsigned historySize,
                                           std::shared_ptr<DSP::Vesk::ModRoutingController> routing)
    : history_(historySize), routing_(std::move(routing))
{
    PrintHelp();
    adventure_ = std::make_unique<UI::TextAdventure>();
}

ModConsoleController::~ModConsoleController() = default;

String ModConsoleController::GetHistoryLine(unsigned n) const
{
    return n < history_.size() ? history_[n] : String();
}

void ModConsoleController::AddHistoryLine(const String& line)
{
    if (history_.empty())
        return;
    std::move_backward(history_.begin(), history_.end() - 1, history_.end());
    history_[0] = line;
}

void ModConsoleController::AddLines(const String& text)
{
    std::vector<String> lines;
    text.Split('\n', lines);
    for (const String& line : lines)
        AddHistoryLine(line);
}

void ModConsoleController::PrintHelp()
{
    AddHistoryLine("Modulation Console");
    AddHistoryLine("\tCommands:");
    AddHistoryLine("\t\tConnect Module Source Module Destination index");
    AddHistoryLine("\t\tDisconnect Module Input index");
    changed();
}

void ModConsoleController::ExecuteCommand(const String& line)
{
    if (line.IsEmpty())
        return;
    AddHistoryLine(line);
    std::vector<String> words;
    line.Split(' ', words);
    if (adventure_->IsActive()) {
        AddLines(adventure_->Process(line));
    } else if (words[0] == "Connect" && words.size() == 6) {
        if (const auto slot = SlotIndex(words[5])) {
            if (routing_)
                routing_->Connect(words[1], words[2], words[3], words[4], *slot);
        } else {
            AddHistoryLine("Invalid Connect Index");
        }
    } else if (words[0] == "Disconnect" && words.size() == 4) {
        if (const auto slot = SlotIndex(words[3])) {
            if (routing_)
                routing_->Disconnect(words[1], words[2], *slot);
        } else {
            AddHistoryLine("Invalid Disconnect Index");
        }
    } else if (words[0] == "Display" && words.size() == 4) {
        if (const auto slot = SlotIndex(words[3])) {
            if (routing_)
                AddHistoryLine(*routing_->GetSlotSourceName(words[1], words[2], *slot));
        } else {
            AddHistoryLine("Invalid Display Index");
        }
    } else if (words[0] == "ConnectFile" && words.size() == 2) {
        ConnectFile(words[1]);
    } else if (words[0] == "VerifyFile" && words.size() == 3) {
        VerifyFile(words[1], words[2]);
    } else if (words[0].ToLower() == "help") {
        PrintHelp();
    } else if (line == "Bees") {
        AddLines(adventure_->Start());
    } else {
        AddHistoryLine(String("%1 is not a well formed command").Arg(words[0]));
    }
    changed();
}

void ModConsoleController::ConnectFile(const String& path)
{
    std::ifstream file(path.CStr());
    if (!file)
        return;
    for (const RoutingRow& row : ReadRoutingTable(file)) {
        AddHistoryLine(String("Connect %1 %2 %3 %4 %5")
                           .Arg(row.sourceModule)
                           .Arg(row.source)
                           .Arg(row.targetModule)
                           .Arg(row.targetInput)
                           .ArgUInt(row.slot));
        if (routing_)
            routing_->Connect(row.sourceModule, row.source, row.targetModule, row.targetInput, row.slot);
    }
}

void ModConsoleController::VerifyFile(const String& inputPath, const String& reportPath)
{
    std::ifstream input(inputPath.CStr());
    std::ofstream report(reportPath.CStr(), std::ios::binary | std::ios::trunc);
    // A table that cannot be read verifies nothing, so it cannot pass.
    bool failed = !input;
    String mismatches;
    for (const RoutingRow& row : input ? ReadRoutingTable(input) : std::vector<RoutingRow>()) {
        AddHistoryLine(String("Verify %1 %2 %3 %4 %5")
                           .Arg(row.sourceModule)
                           .Arg(row.source)
                           .Arg(row.targetModule)
                           .Arg(row.targetInput)
                           .ArgUInt(row.slot));
        const String actual = routing_ ? *routing_->GetSlotSourceName(row.targetModule, row.targetInput, row.slot)
                                       : String("None");
        if (actual == row.expected) {
            AddHistoryLine(String("Correct! %1 = %2").Arg(actual).Arg(row.expected));
        } else {
            failed = true;
            mismatches += String("%1 %2 != %3 ").Arg(row.targetModule).Arg(row.targetInput).Arg(row.expected);
            AddHistoryLine(String("Incorrect! %1 != %2").Arg(actual).Arg(row.expected));
        }
        const auto targets = routing_ ? routing_->ListTargetsOfSource(row.sourceModule)
                                      : std::vector<std::pair<String, String>>();
        const bool listed = std::find(targets.begin(), targets.end(),
                                      std::make_pair(row.targetModule, row.targetInput)) != targets.end();
        if (listed) {
            AddHistoryLine(String("Mod target %1 %2 found in list for %2")
                               .Arg(row.targetModule)
                               .Arg(row.targetInput)
                               .Arg(row.sourceModule));
        } else {
            failed = true;
            AddHistoryLine(String("Mod target %1 %2 not in list for %3")
                               .Arg(row.targetModule)
                               .Arg(row.targetInput)
                               .Arg(row.sourceModule));
        }
    }
    const String result = String("Result: %1").ArgCString(failed ? "fail" : "pass");
    AddHistoryLine(result);
    AddHistoryLine(mismatches);
    if (report)
        report << result.CStr();
}

} // namespace Controller
