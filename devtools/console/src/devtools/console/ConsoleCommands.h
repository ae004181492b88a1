#pragma once

#include "kvbase/util/text/String.h"

#include <memory>

namespace ConsoleCommand {
class Manager;
}
namespace DSP {
class BufferProfilerRegistry;
}

namespace DevTools {

// Message box icon kinds of the console.
enum class BoxIcon { None = 0, Error = 1, Exclamation = 2, Question = 3, Information = 4 };

// Where the commands report: boxes owned by the console's window and the clipboard. UI thread.
class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;
    virtual void ShowBox(const String& title, const String& text, BoxIcon icon) = 0;
    // True for Yes; Yes is the default button.
    virtual bool AskYesNo(const String& title, const String& text, BoxIcon icon) = 0;
    virtual void CopyText(const String& text) = 0;
    // Opens a web page in the user's browser.
    virtual void OpenPage(const String& address) = 0;
    // A box without icon shown once the current command has returned; dropped while another
    // is pending.
    virtual void PostMessage(const String& title, const String& text) = 0;
};

// The setting, in the console's settings store, holding the bug page's address ("…/postbug");
// while it is empty "bug" opens nothing.
inline const char* const kBugPageSetting = "BugPageAddress";

// Gives the console's commands their bodies, reporting to output (the bodies keep it) and
// profiling through registry.
void InstallConsoleCommands(ConsoleCommand::Manager& manager, std::shared_ptr<ConsoleOutput> output,
                            DSP::BufferProfilerRegistry& registry);

// The hook the plug-in library calls once at start: every console made afterwards reports
// through the platform's message boxes and clipboard.
void RegisterConsoleCommands();

// The "perf" command alone, for its own tests.
void RunPerfCommand(const String& line, ConsoleOutput& output, DSP::BufferProfilerRegistry& registry);
// The "perf" command's registered help text.
String PerfHelpText();

} // namespace DevTools
