/*
 * Installs console commands that read state from the console's delegate or act on the whole
 * process. The installer registers one function per command word. Those that need the delegate ask
 * the manager for it at each run and do nothing while there is none. Results leave through the
 * shared ConsoleOutput as clipboard text, a box or a web page, while the redraw and crash commands
 * act directly and report nothing.
 */
#include "devtools/console/CommandGroups.h"
#include "devtools/console/ConsoleCommands.h"

#include "plugincore/editor/ConsoleCommand.h"
#include "plugincore/preset/ParamSetImpl.h"

#include "dsp/element/DSPSet.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/text/UrlEncode.h"
#include "ui/core/RedrawFlash.h"

#include <csignal>
#include <cstdlib>
#include <map>
#include <vector>

namespace DevTools {

namespace {

using ConsoleCommand::Manager;

// Builds the page address with the report's fields as its query, or returns an empty string when
// there is no settings store or no page set. The delegate is used without a check, so the caller
// must have made sure that there is one.
String BugAddress(Manager& manager, const String& line)
{
    ConsoleCommand::Delegate* delegate = manager.GetDelegate();
    Util::ConfigFile* settings = delegate->GetSettings();
    const String page = settings ? settings->GetString(kBugPageSetting, String()) : String();
    if (page.IsEmpty())
        return String();
    std::map<String, String> fields;
    fields["os"] = "linux";
    fields["environment"] = delegate->GetVersionDescription().Replace("\r\n", "\n");
    // The summary is what follows the command word and one blank: "bug no sound" gives "no sound",
    // and a bare "bug" gives an empty field.
    fields["summary"] = line.Length() > 3 ? line.Mid(4) : String();
    delegate->GetBuildInfo(fields);
    String address = page + "?";
    bool first = true;
    // The map is walked in name order, so "environment" comes before "os" whatever the order of
    // the assignments above.
    for (const auto& [name, value] : fields) {
        if (!first)
            address += "&";
        first = false;
        // Names and values are both encoded, so an "&" or "=" typed in the summary can't start a
        // new field.
        address += Util::UrlEncode(name) + "=" + Util::UrlEncode(value);
    }
    return address;
}

void HotDraw(const String& line)
{
    std::vector<String> words;
    line.Split(' ', words);
    if (words.empty() || words[0].ToLower() != "hotdraw")
        return;
    if (words.size() == 2) {
        const String mode = words[1].ToLower();
        // The position in this list is the number given to SetMode, so "cursor" sets 2. Reordering
        // the words changes their meaning, and a word not listed leaves the mode as it is.
        const char* const modes[] = {"off", "caps", "cursor", "on"};
        for (int i = 0; i < 4; ++i)
            if (mode == modes[i])
                UI::RedrawFlash::SetMode(i);
    } else if (words.size() == 3 && words[1].ToLower() == "textonly") {
        if (words[2] == "0" || words[2] == "1")
            UI::RedrawFlash::SetTextOnly(words[2] == "1");
    }
}

// One line per parameter saved with presets and the host state, in the form of the automatable
// parameter table, so that a product's table can be started from it.
String AutomatableParamList(const DSP::DSPSetBase& set)
{
    std::vector<uint8_t> bytes;
    DSP::ParamSetImpl::ListSavedParams(bytes, set);
    return String(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()));
}

} // namespace

void InstallDiagnosticCommands(Manager& manager, std::shared_ptr<ConsoleOutput> output)
{
    manager.SetFunction("cv", [output](Manager& m, const String&) {
        if (m.GetDelegate())
            output->CopyText(m.GetDelegate()->GetVersionDescription().Replace("\r\n", "\n"));
    });
    manager.SetFunction("dumpparams", [output](Manager& m, const String&) {
        DSP::DSPSetBase* set = m.GetDelegate() ? m.GetDelegate()->GetDSPSet() : nullptr;
        // With no delegate, no set or no saved parameters the list is empty, and the command ends
        // with the clipboard untouched.
        const String list = set ? AutomatableParamList(*set) : String();
        if (list.IsEmpty())
            return;
        output->CopyText(list);
        output->ShowBox("Params Dumped!", "WooHa, it worked! Paste your params list into Excel.", BoxIcon::None);
    });
    manager.SetFunction("bug", [output](Manager& m, const String& line) {
        if (!m.GetDelegate())
            return;
        const String address = BugAddress(m, line);
        if (!address.IsEmpty())
            output->OpenPage(address);
    });
    manager.SetFunction("hotdraw", [](Manager&, const String& line) { HotDraw(line); });
    // Ending the process on purpose exercises the crash reporting; only a developer build does it.
    manager.SetFunction("crash2001", [](Manager&, const String&) {
        if (ConsoleCommand::HasDeveloperTools())
            std::raise(SIGSEGV);
    });
    manager.SetFunction("crash2002", [](Manager&, const String&) {
        if (ConsoleCommand::HasDeveloperTools())
            std::abort();
    });
}

} // namespace DevTools
