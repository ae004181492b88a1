#pragma once

#include "standalone/app/EditorView.h"
#include "ui/platform/ApplicationMainWindow.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

namespace AudioEngine {
class AudioEngine;
}
namespace Util {
class ConfigFile;
}

namespace UI {

class AppConsole;
class AudioHardwarePanel;
namespace Native::Dialog {
class Shell;
}

// The standalone program's main window: publishes the synthesizer's objects for the editor's
// views, hosts the editor's root view in the main frame and the audio hardware page in a dialog
// of its own, builds the File, Edit and Help menus, and on each 33 ms host-window tick runs the
// view's idle step and fires Tick. It opens the saved audio device once built. UI thread only.
class MainAppWindow : public ApplicationMainWindow {
public:
    enum CommandId : uint32_t { kAudioHardwareSetup = 1000, kFirstHelp = 1002, kLastHelp = 1006 };
    static constexpr uint32_t kTickMs = 33;

    boost::signals2::signal<void()> Tick;

    // editor null: the synthesizer's editor.
    MainAppWindow(Canvas* canvas, Native::HostWindow* host, AudioEngine::AudioEngine& engine, DSP::DSPSet* set,
                  std::shared_ptr<Util::ConfigFile> settings, const EditorViewFactory& editor = nullptr);
    ~MainAppWindow() override;

    void HandleMenuCommand(uint32_t id);
    void OnTick();
    void OnExitCommand();
    void ImportPatch();
    void ExportPatch();
    void OnBoundsChanged() override;

    EditorView* GetEditorView() const { return view_; }
    AudioHardwarePanel* GetAudioHardwarePanel() const { return page_; }
    Native::Dialog::Shell* GetAudioSetupShell() const { return shell_.get(); }
    AppConsole& GetConsole() const { return *console_; }

private:
    void BuildMenus();
    static void TickThunk(void* context) { static_cast<MainAppWindow*>(context)->OnTick(); }

    std::shared_ptr<Native::Dialog::Shell> shell_;
    EditorView* view_ = nullptr;
    AudioHardwarePanel* page_ = nullptr;
    std::unique_ptr<AppConsole> console_;
};

} // namespace UI
