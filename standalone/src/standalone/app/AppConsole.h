#pragma once

#include "plugincore/editor/ConsoleCommand.h"
#include "ui/core/Frame.h"

#include <functional>
#include <memory>

namespace DSP {
class DSPSet;
}

namespace UI {

class Canvas;
namespace Native {
class HostWindow;
}

// The program's main frame: the plug-in editor's hidden gesture opens the console here too.
class AppConsoleFrame : public Frame {
public:
    explicit AppConsoleFrame(Canvas* canvas) : Frame(canvas) {}
    // True when a command line was shown; the gesture then goes no further.
    std::function<bool()> onConsoleGesture;
    bool PreviewMouseEvent(const MouseEvent& event) override;
};

// The developer console of the standalone program: the same commands as the plug-in editor's,
// on the program's main window, its settings and its synthesizer. UI thread only.
class AppConsole : public ConsoleCommand::Delegate {
public:
    AppConsole(Canvas* canvas, Native::HostWindow* host, DSP::DSPSet* set, Util::ConfigFile* settings);
    ~AppConsole() override;

    // The command line at the plug-in editor's place; false without developer tools.
    bool OpenCommandLine();
    void Execute(const String& line);
    void SetParamSet(DSP::ParamSetImpl* params) { params_ = params; }
    ConsoleCommand::Manager& GetManager() { return *manager_; }

    // ConsoleCommand::Delegate.
    Frame* GetFrame() override;
    Util::ConfigFile* GetSettings() override { return settings_; }
    void OnUnmatchedCommand(const String&) override {}
    void ShowPaletteEditor() override;
    void SetResourceDirectory(const std::optional<String>& path) override;
    String GetVersionDescription() override;
    DSP::DSPSetBase* GetDSPSet() override;
    DSP::ParamSetImpl* GetParamSet() override { return params_; }
    void RefreshEditor() override {}
    void EmitConsoleValue(const std::pair<String, String>&) override {}
    void ShowScriptConsole() override {}
    void GetBuildInfo(std::map<String, String>& info) override;

private:
    Canvas* canvas_;
    Native::HostWindow* host_;
    DSP::DSPSet* set_;
    Util::ConfigFile* settings_;
    DSP::ParamSetImpl* params_ = nullptr;
    std::unique_ptr<ConsoleCommand::Manager> manager_;
};

} // namespace UI
