/*
 * Builds the main window over a canvas, host window and engine that already exist, and takes it
 * apart again. The constructor makes the editor view and the audio page, links the page to its
 * dialog shell by signals, starts the timer and then opens the device. From then on menu items and
 * the view's own request meet in HandleMenuCommand, while the host's timer reaches OnTick through
 * a static thunk. The destructor cuts the timer callback first, because that callback holds a
 * plain pointer to this window.
 */
#include "standalone/app/MainAppWindow.h"
#include "standalone/app/VeskEditorView.h"

#include "standalone/app/AppConsole.h"
#include "standalone/app/NamedFrame.h"

#include "dsp/element/DSPSet.h"
#include "kvbase/util/io/ConfigFile.h"
#include "platform/os/Process.h"
#include "standalone/app/AudioHardwarePanel.h"
#include "standalone/bridge/AudioEngine.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandInvocation.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/Application.h"
#include "ui/platform/DialogShell.h"
#include "ui/platform/NativeMenu.h"
#include "vesk/controllers/PublishedObjects.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/synth/VeskDSPSet.h"

namespace UI {

namespace {

// Gives null both for a null set and for contents of another type, so a caller needs one test
// only.
DSP::Vesk::VeskDSPSetContents* ContentsOf(DSP::DSPSet* set)
{
    return set == nullptr ? nullptr : dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set->GetContents());
}

} // namespace

MainAppWindow::MainAppWindow(Canvas* canvas, Native::HostWindow* host, AudioEngine::AudioEngine& engine,
                             DSP::DSPSet* set, std::shared_ptr<Util::ConfigFile> settings,
                             const EditorViewFactory& editor)
    : ApplicationMainWindow(canvas, host)
{
    // Comes ahead of the view, since the editor's views use what is published here.
    PublishEngineObjects(*canvas, set);

    Frame* mainFrame = host->GetFrame();
    // An empty std::function tests false, which selects the built-in editor.
    view_ = editor ? editor(mainFrame, set, settings.get()) : new VeskEditorView(mainFrame, set);
    // Goes through the same command as the Edit menu item, so both open the one shell_.
    view_->AudioSetupRequested.connect([this] { HandleMenuCommand(kAudioHardwareSetup); });
    mainFrame->SetPaintEnabled(true);

    // The page is built in the frame before the frame is moved into the shell. page_ stays a plain
    // pointer and is good only while the shell holds that frame.
    auto pageFrame = std::make_unique<NamedFrame>(canvas, "GlobalOptionWindow Frame");
    page_ = new AudioHardwarePanel(pageFrame.get(), nullptr, engine.GetDevicePool(), engine.GetEngine(), settings);
    pageFrame->SetRootWindow(page_);
    pageFrame->SetPaintEnabled(true);
    const Size size = page_->GetPreferredSize();
    shell_ = std::make_shared<Native::Dialog::Shell>(
        std::move(pageFrame), host->GetNativeWindow(), "Audio Hardware Setup", "Audio Hardware Setup",
        Native::HostWindowStyle {}, Rect {0, size.width - 1, 0, size.height - 1}, true);
    page_->Accepted.connect([this] { shell_->Accept(); });
    page_->Cancelled.connect([this] { shell_->Cancel(); });

    BuildMenus();
    mainFrame->SetRootWindow(view_);
    console_ = std::make_unique<AppConsole>(canvas, host, set, settings.get());

    host->SetTickCallback(&MainAppWindow::TickThunk, this);
    StartHostTimer(kTickMs);

    // Remembering comes before opening, so the remembered copies hold the settings as loaded,
    // whatever the opening does to the current ones.
    page_->RememberSettings();
    page_->OpenSelectedDevice(true);

    // Skipped when the set has no contents of the expected type or no root controller.
    if (auto* contents = ContentsOf(set); contents != nullptr && contents->GetRootController())
        contents->GetRootController()->RefreshControllers();
    view_->OnBoundsChanged();
}

MainAppWindow::~MainAppWindow()
{
    if (Native::HostWindow* host = GetHostWindow()) {
        // No tick may arrive while the members below are being freed.
        host->SetTickCallback(nullptr, nullptr);
        // The root is cleared only if it is still this window's view; a root set by someone else
        // is left alone.
        if (Frame* frame = host->GetFrame(); frame != nullptr && frame->GetRootWindow() == view_)
            frame->SetRootWindow(nullptr);
    }
    console_.reset();
    // Releases the shell and with it the page, whose destructor writes the device settings. The
    // store and the engine must still exist here.
    shell_.reset();
}

void MainAppWindow::BuildMenus()
{
    Native::HostWindow* host = GetHostWindow();
    Native::Menu* bar = host != nullptr ? host->GetMenuBar() : nullptr;
    if (bar == nullptr)
        return;
    auto& factory = Native::PlatformSupportFactory::Instance();
    const auto item = [](Native::PopupMenu& menu, const char* label, std::function<void()> action) {
        // The append call hands back the item's signal, and the action is connected to it.
        menu.AppendItemWithInfo(label, {})->connect(std::move(action));
    };
    // Makes a no-argument action from an id: command(1003) yields a closure that calls
    // HandleMenuCommand(1003).
    const auto command = [this](uint32_t id) { return [this, id] { HandleMenuCommand(id); }; };

    auto file = factory.CreatePopupMenu();
    item(*file, "Import Patch", [this] { ImportPatch(); });
    item(*file, "Export Patch", [this] { ExportPatch(); });
    file->AppendSeparator();
    item(*file, "E&xit", [this] { OnExitCommand(); });

    auto edit = factory.CreatePopupMenu();
    item(*edit, "Audio &Hardware Setup...", command(kAudioHardwareSetup));

    auto help = factory.CreatePopupMenu();
    // The literals 1002 to 1006 have to stay within kFirstHelp and kLastHelp, in the order of the
    // view's help actions.
    item(*help, "Launch Help", command(1002));
    item(*help, "Show Tutorial", command(1003));
    item(*help, "View Tutorial Videos", command(1004));
    item(*help, "More Sounds", command(1005));
    help->AppendSeparator();
    item(*help, "About Tolvane Vesk", command(1006));

    bar->AddPopup("&File", file, true);
    bar->AddPopup("&Edit", edit, true);
    bar->AddPopup("&Help", help, true);
}

void MainAppWindow::HandleMenuCommand(uint32_t id)
{
    // The view counts help actions from 0: 1004 becomes 2 and 1006 becomes 4. An id outside the
    // range that is not kAudioHardwareSetup, such as 1001, does nothing.
    if (id >= kFirstHelp && id <= kLastHelp) {
        view_->OpenHelpResource(static_cast<int>(id - kFirstHelp));
    } else if (id == kAudioHardwareSetup) {
        Native::HostWindow* host = GetHostWindow();
        shell_->ShowModal(host != nullptr ? std::optional(host->GetNativeWindow()) : std::nullopt);
    }
}

void MainAppWindow::OnTick()
{
    view_->OnIdle();
    Tick();
    // The updater the editor started, once it has ended.
    Platform::Os::ReapEndedChildren();
}

// Serves the menu item and also the quit message that RunApplication registers. The program goes
// on if RequestQuit refuses.
void MainAppWindow::OnExitCommand()
{
    if (Application* application = Application::GetCurrent(); application != nullptr && application->RequestQuit())
        application->Quit();
}

void MainAppWindow::ImportPatch()
{
    // The command is named "Import Preset" although the menu says "Import Patch"; the string picks
    // the command, so it cannot simply follow the label.
    if (Canvas* canvas = GetCanvas())
        canvas->GetCommandManager().Invoke(::Command::CommandInvocation("Import Preset", this));
}

void MainAppWindow::ExportPatch()
{
    if (Canvas* canvas = GetCanvas())
        canvas->GetCommandManager().Invoke(::Command::CommandInvocation("Export Preset", this));
}

// A size change that comes before the view exists is ignored.
void MainAppWindow::OnBoundsChanged()
{
    if (view_ != nullptr)
        view_->SetBounds(0, 0, Width(), Height());
}

} // namespace UI
