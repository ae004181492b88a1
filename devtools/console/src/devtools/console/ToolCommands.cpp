#include "devtools/console/CommandGroups.h"
#include "devtools/console/ConsoleCommands.h"

#include "devtools/ParamPanel.h"
#include "plugincore/editor/ConsoleCommand.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/design/DesignAid.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace DevTools {

namespace {

using ConsoleCommand::Manager;

// The console's parameter panel: made on first use, kept until the console goes. Closing its
// window closes only the native window; the next opening shows the same panel.
class ParamPanelTool {
public:
    static constexpr const char* kHostName = "ParamPanel HostWindow";

    void Show(Manager& manager)
    {
        ConsoleCommand::Delegate* delegate = manager.GetDelegate();
        if (!delegate)
            return;
        UI::Frame* console = delegate->GetFrame();
        if (!panel_ && !Make(*delegate, console))
            return;
        if (host_->GetNativeWindow() != 0) {
            host_->BringToFront(true, true);
            return;
        }
        const UI::Native::NativeWindow owner = console ? console->GetNativeWindow() : 0;
        const UI::Rect rect {100, 949, 100, 699};
        // A saved geometry takes precedence; without a settings store there is none to read.
        if (host_->GetSettings())
            host_->Open(owner, 0, "Param Panel", rect, false, true, style_, false, true);
        else
            host_->OpenAt(owner, 0, "Param Panel", rect, false, true, style_, true);
    }

private:
    bool Make(ConsoleCommand::Delegate& delegate, UI::Frame* console)
    {
        UI::Canvas* canvas = console ? console->GetCanvas() : nullptr;
        if (!canvas)
            return false;
        // A resizable tool window with a maximise box and no minimise box. The record's sixth
        // flag asks for the caption and system menu every window that is no popup has here.
        style_.popup = false;
        style_.toolWindow = true;
        style_.resizable = true;
        style_.minimizeBox = false;
        style_.maximizeBox = true;
        style_.topmost = false;
        Util::ConfigFile* settings = delegate.GetSettings();
        // The instance's store outlives the console: the host window only borrows it.
        std::shared_ptr<Util::ConfigFile> borrowed = settings ? std::shared_ptr<Util::ConfigFile>(
                                                                    std::shared_ptr<void>(), settings)
                                                              : nullptr;
        host_ = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(canvas, kHostName, nullptr,
                                                                                std::move(borrowed));
        UI::Frame* frame = host_->GetFrame();
        // The frame owns its root window.
        panel_ = new UI::ParamPanel(frame, nullptr, delegate.GetDSPSet(), delegate.GetParamSet(), settings);
        frame->SetRootWindow(panel_);
        host_->minClientWidth = 680;
        host_->minClientHeight = 400;
        frame->SetPaintEnabled(true);
        return true;
    }

    std::unique_ptr<UI::Native::HostWindow> host_;
    UI::Native::HostWindowStyle style_;
    UI::ParamPanel* panel_ = nullptr;
};

void WriteDesignSetting(Manager& manager, const char* name, int value)
{
    Util::ConfigFile(String("SOFTWARE/Tolvane")).SetInt(name, value);
    ConsoleCommand::Delegate* delegate = manager.GetDelegate();
    UI::Frame* frame = delegate ? delegate->GetFrame() : nullptr;
    if (frame && frame->GetCanvas())
        frame->GetCanvas()->ReloadDesignSettings();
}

// Every embedded entry the manager finds, each written beside its place and then renamed, so a
// failure leaves no cut file and an entry that cannot be found leaves none to shadow the archive.
void DumpResources(const String& folder)
{
    Util::ResourceManager& resources = Util::ResourceManager::Instance();
    for (const auto& [name, entry] : resources.ListEmbedded()) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (!resources.FindEmbedded(name, data, size))
            continue;
        const String path = Util::Path::Combine(folder, name);
        const String parent = Util::Path::GetParentFolder(path);
        if (!Util::Dir::Exists(parent))
            Util::Dir::Create(parent, true);
        const String partial = path + ".partial";
        FILE* file = std::fopen(partial.CStr(), "wb");
        if (!file)
            KV_THROW(Util::Exception::FileIO(String("Cannot open a resource file"), partial,
                                             Util::Exception::FileIO::OpenError, errno));
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        const bool closed = std::fclose(file) == 0;
        if (!written || !closed) {
            const int error = errno;
            std::remove(partial.CStr());
            KV_THROW(Util::Exception::FileIO(String("Cannot write a resource file"), partial,
                                             Util::Exception::FileIO::WriteError, error));
        }
        if (std::rename(partial.CStr(), path.CStr()) != 0) {
            const int error = errno;
            std::remove(partial.CStr());
            KV_THROW(Util::Exception::FileIO(String("Cannot rename a resource file"), path,
                                             Util::Exception::FileIO::RenameError, error));
        }
    }
}

void ResourceDir(Manager& manager, ConsoleOutput& output, const String& line)
{
    ConsoleCommand::Delegate* delegate = manager.GetDelegate();
    if (!delegate)
        return;
    const String word("resourcedir");
    if (line.Length() <= word.Length()) {
        delegate->SetResourceDirectory(std::nullopt);
        return;
    }
    const String folder = Util::Path::AsFolder(line.Mid(word.Length() + 1));
    const String shown = Util::Path::ToNativeFolder(folder);
    if (!Util::Dir::Exists(folder)) {
        if (output.AskYesNo("Resource Directory",
                            String("The resource directory \"%1\" does not exist. Create it and dump all resource "
                                   "files to it?")
                                .Arg(shown),
                            BoxIcon::Question)) {
            try {
                Util::Dir::Create(folder, true);
                DumpResources(folder);
            } catch (const Util::Exception::FileIO& e) {
                output.ShowBox("Error!",
                               String("Could not create resource directory \"%1\". As a result, the resources will "
                                      "not be overridden. Exception: \"%2\"")
                                   .Arg(shown)
                                   .Arg(e.Message()),
                               BoxIcon::Error);
            }
        } else {
            output.ShowBox("Resource Directory",
                           String("Because the directory \"%1\" was not created, the resources will not be "
                                  "overridden.")
                               .Arg(shown),
                           BoxIcon::Information);
        }
    }
    if (Util::Dir::Exists(folder))
        delegate->SetResourceDirectory(folder);
}

// The preset side takes ("preset", the option words lower-cased: "status", "saveall",
// "verbose on" or "verbose off").
void Preset(Manager& manager, const String& line)
{
    std::vector<String> words;
    line.ToLower().Split(' ', words);
    String option;
    if (words.size() == 2 && (words[1] == "status" || words[1] == "saveall"))
        option = words[1];
    else if (words.size() == 3 && words[1] == "verbose" && (words[2] == "on" || words[2] == "off"))
        option = words[1] + " " + words[2];
    if (!option.IsEmpty() && words[0] == "preset" && manager.GetDelegate())
        manager.GetDelegate()->EmitConsoleValue({String("preset"), option});
}

} // namespace

void InstallToolCommands(Manager& manager, std::shared_ptr<ConsoleOutput> output)
{
    const struct {
        const char* command;
        const char* setting;
        int value;
    } design[] = {{"enabledesign", "RuntimeDesignEnable", 1},
                  {"disabledesign", "RuntimeDesignEnable", 0},
                  {"preventdesign", "PreventRuntimeDesign", 1},
                  {"preventdesignoff", "PreventRuntimeDesign", 0}};
    auto panel = std::make_shared<ParamPanelTool>();
    manager.SetFunction("parampanel", [panel](Manager& m, const String&) { panel->Show(m); });
    for (const auto& d : design) {
        const char* setting = d.setting;
        const int value = d.value;
        manager.SetFunction(d.command,
                            [setting, value](Manager& m, const String&) { WriteDesignSetting(m, setting, value); });
    }
    manager.SetFunction("designaid", [](Manager& m, const String&) {
        UI::Frame* frame = m.GetDelegate() ? m.GetDelegate()->GetFrame() : nullptr;
        if (!frame || !frame->GetCanvas())
            return;
        frame->GetCanvas()->EnsureDesignAid();
        if (UI::DesignAid* aid = frame->GetCanvas()->GetDesignAid())
            aid->Show();
    });
    manager.SetFunction("resourcedir", [output](Manager& m, const String& line) { ResourceDir(m, *output, line); });
    manager.SetFunction("preset", [](Manager& m, const String& line) { Preset(m, line); });
}

} // namespace DevTools
