/*
 * Connects the developer console to the standalone program's window, settings and synthesizer. A
 * mouse gesture on the main frame runs the callback that AppConsole installs there; this opens an
 * inline command line, and the text entered goes to the command manager. The manager is given the
 * console as its delegate, through which commands can reach the frame, palette editor, resource
 * folder and version texts.
 */
#include "standalone/app/AppConsole.h"
#include "standalone/app/Startup.h"

#include "plugincore/editor/DSPFrame.h"
#include "plugincore/editor/MainPluginWindow.h"

#include "dsp/element/DSPSet.h"
#include "kvbase/util/ProgramFacts.h"
#include "kvbase/util/SystemInfo.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"

namespace UI {

bool AppConsoleFrame::PreviewMouseEvent(const MouseEvent& event)
{
    // The order matters: other events never reach the callback, and an empty std::function would
    // throw if called.
    return DSPFrame::IsConsoleGesture(event) && onConsoleGesture && onConsoleGesture();
}

AppConsole::AppConsole(Canvas* canvas, Native::HostWindow* host, DSP::DSPSet* set, Util::ConfigFile* settings)
    : canvas_(canvas), host_(host), set_(set), settings_(settings),
      manager_(std::make_unique<ConsoleCommand::Manager>(this))
{
    // A host whose frame is of another type, or no host at all, simply gets no gesture; Execute
    // still works.
    if (auto* frame = dynamic_cast<AppConsoleFrame*>(GetFrame()))
        frame->onConsoleGesture = [this] { return OpenCommandLine(); };
}

AppConsole::~AppConsole()
{
    // The callback holds this console's address, so it must go before the console does. The host
    // is asked for its frame again here and therefore has to outlive the console.
    if (auto* frame = dynamic_cast<AppConsoleFrame*>(GetFrame()))
        frame->onConsoleGesture = nullptr;
}

bool AppConsole::OpenCommandLine()
{
    Frame* frame = GetFrame();
    if (!ConsoleCommand::HasDeveloperTools() || frame == nullptr)
        return false;
    String text;
    if (Native::PlatformSupportFactory::Instance().RunInlineTextEdit(
            *frame, {MainPluginWindow::kCommandLineX, MainPluginWindow::kCommandLineY}, text,
            MainPluginWindow::kCommandLineWidth, {}, 0, 0))
        Execute(text);
    // Also true when the edit ended without a text to run, since the command line was shown and
    // the gesture is used up.
    return true;
}

void AppConsole::Execute(const String& line)
{
    manager_->Execute(line);
}

Frame* AppConsole::GetFrame()
{
    return host_ != nullptr ? host_->GetFrame() : nullptr;
}

void AppConsole::ShowPaletteEditor()
{
    if (canvas_ != nullptr)
        canvas_->ShowPaletteEditor(GetFrame());
}

// Stores the folder and applies it at once. No path, or one that converts to an empty folder,
// stores an empty string and removes the override.
void AppConsole::SetResourceDirectory(const std::optional<String>& path)
{
    const String folder = path ? Util::Path::ToNativeFolder(*path) : String();
    if (settings_ != nullptr)
        settings_->SetString(String("ResourceOverridePath"), folder);
    Util::ResourceManager& resources = Util::ResourceManager::Instance();
    if (!folder.IsEmpty())
        resources.SetOverride(Util::Path::AsFolder(folder));
    else
        resources.SetOverride(checked_value<String>());
}

namespace {

// The program carries no version record of its own: its version is the product's.
String ProgramVersion()
{
    const String recorded = Util::GetModuleVersion();
    return recorded.IsEmpty() ? String(Standalone::Identity::kVersion) : recorded;
}

} // namespace

String AppConsole::GetVersionDescription()
{
    String text = String("%1 %2\n").Arg(Standalone::Identity::kDisplayName).Arg(Standalone::Identity::kVersion);
    text += String("%1 %2\n").Arg(Util::GetProcessDescription()).Arg(ProgramVersion());
    text += String("%1\n").Arg(Util::GetOSVersionString());
    // Line ends are converted once for the whole text, so the lines above must be built with a
    // bare \n.
    return text.Replace(String("\n"), String("\r\n"));
}

DSP::DSPSetBase* AppConsole::GetDSPSet()
{
    return set_;
}

// Sets these four keys, replacing earlier values under them, and leaves other entries in the map
// as they are.
void AppConsole::GetBuildInfo(std::map<String, String>& info)
{
    info[String("build")] = String(Standalone::Identity::kBuild);
    info[String("format")] = String("standalone");
    info[String("host")] = Util::GetProcessDescription();
    info[String("version")] = String(Standalone::Identity::kVersion);
}

} // namespace UI
