#include "devtools/console/ConsoleCommands.h"

#include "devtools/console/CommandGroups.h"
#include "devtools/console/PendingMessage.h"

#include "plugincore/editor/ConsoleCommand.h"

#include "dsp/element/BufferProfiler.h"
#include "kvbase/util/Clipboard.h"
#include "kvbase/util/DocumentOpener.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"
#include "ui/platform/SimpleTimer.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace DevTools {

namespace {

// Boxes and clipboard of the console's window, looked up at each use (the frame may change).
class PlatformOutput : public ConsoleOutput {
public:
    explicit PlatformOutput(ConsoleCommand::Manager& manager) : manager_(manager) {}

    void ShowBox(const String& title, const String& text, BoxIcon icon) override
    {
        UI::Native::ShowMessageBox(Owner(), title, text, false, int(icon));
    }
    bool AskYesNo(const String& title, const String& text, BoxIcon icon) override
    {
        return UI::Native::AskYesNo(Owner(), title, text, false, false, int(icon));
    }
    void CopyText(const String& text) override
    {
        Util::Clipboard::SetData(reinterpret_cast<Util::Clipboard::OwnerWindow>(Owner()), {}, {}, text);
    }
    void OpenPage(const String& address) override { Util::ShellOpen(address); }
    void PostMessage(const String& title, const String& text) override
    {
        if (!pending_.Post(title, text))
            return;
        // On the window timer: it comes once the queue is idle, so after the current command
        // has returned, and needs no worker thread for a single tick.
        timer_ = std::make_unique<UI::SimpleTimer>([this] { ShowPosted(); }, 0, false, nullptr, 0);
    }

private:
    UI::Native::NativeWindow Owner() const
    {
        ConsoleCommand::Delegate* delegate = manager_.GetDelegate();
        UI::Frame* frame = delegate ? delegate->GetFrame() : nullptr;
        return frame ? frame->GetNativeWindow() : 0;
    }

    void ShowPosted()
    {
        // One shot: the timer goes (it may, from its own tick) before the box runs its loop.
        timer_.reset();
        if (const auto message = pending_.Take())
            ShowBox(message->first, message->second, BoxIcon::None);
    }

    ConsoleCommand::Manager& manager_;
    std::unique_ptr<UI::SimpleTimer> timer_;
    PendingMessage pending_;
};

void Help(ConsoleCommand::Manager& manager, ConsoleOutput& output, const String& line)
{
    if (line.ToLower() == "help") {
        std::vector<String> names = manager.GetCommandNames();
        std::sort(names.begin(), names.end());
        String text("Type \"help <command>\" for more information on a command:\n");
        for (const String& name : names)
            text += name + "\n";
        output.ShowBox("Console Commands List", text, BoxIcon::None);
        return;
    }
    // The name is the rest after the command word and one blank, as typed.
    const String name = line.Mid(std::min(5u, line.Length()));
    if (const ConsoleCommand::Command* command = manager.Find(name)) {
        output.ShowBox(String("Console Command Help for \"%1\"").Arg(name), command->help, BoxIcon::None);
        return;
    }
    output.ShowBox("Console Command Help", String("\"%1\" is not a console command.").Arg(name), BoxIcon::Exclamation);
}

void Install(ConsoleCommand::Manager& manager)
{
    InstallConsoleCommands(manager, std::make_shared<PlatformOutput>(manager), DSP::BufferProfilerRegistry::Instance());
}

} // namespace

void InstallConsoleCommands(ConsoleCommand::Manager& manager, std::shared_ptr<ConsoleOutput> output,
                            DSP::BufferProfilerRegistry& registry)
{
    manager.SetFunction("help", [output](ConsoleCommand::Manager& m, const String& line) { Help(m, *output, line); });
    manager.SetFunction("perf", [output, &registry](ConsoleCommand::Manager&, const String& line) {
        RunPerfCommand(line, *output, registry);
    });
    manager.SetHelp("perf", PerfHelpText());
    InstallParamCommands(manager, output);
    InstallDiagnosticCommands(manager, output);
    InstallToolCommands(manager, output);
}

void RegisterConsoleCommands()
{
    ConsoleCommand::SetBodyInstaller(&Install);
}

} // namespace DevTools
