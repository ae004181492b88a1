/*
 * Creates the host windows for the mixer, patch browser, modulation view and macro controls, and
 * moves the first three panels between the editor and their windows. BuildFloatingWindows prepares
 * everything once without opening a window. The docking updates then compare the controller's
 * flags with a panel's present parent or frame, and move it only when the two disagree, so they
 * can run as often as needed. Closing a window by its own means or by the drawn close box leads to
 * the same handler, which changes controller state and leaves the move to the next update. Mixer
 * and modulation frames are registered with the drag controller while they hold their panel.
 */
#include "vesk/views/VeskView.h"

#include "vesk/controllers/ModDragController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/ModView.h"
#include "vesk/panels/MacroView.h"
#include "vesk/panels/PresetDialog.h"
#include "vesk/panels/PresetView.h"
#include "vesk/panels/UndockedPresetWindow.h"
#include "vesk/views/GlobalView.h"
#include "vesk/views/MixerView.h"
#include "vesk/views/PianoView.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/PixmapButton.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/PlatformSupportFactoryNative.h"

#include "kvbase/util/io/ConfigFile.h"

namespace UI {

namespace {

// Distance from the editor's top-left corner on screen at which a window without saved geometry
// opens.
constexpr Point kFloatingOffset {20, 20};
constexpr Point kModViewClientSize {996, 190};
constexpr Point kBrowserOffset {7, 11};

// Mixer and modulation view: a small caption, a fixed size, no boxes. The floating panels are
// palettes of the editor: owned by its window, they stay above it while the user works in it.
constexpr Native::HostWindowStyle kFixedToolStyle {
    .toolWindow = true, .resizable = false, .minimizeBox = false, .maximizeBox = false, .palette = true};
// The patch browser may grow.
constexpr Native::HostWindowStyle kBrowserStyle {
    .toolWindow = true, .resizable = true, .minimizeBox = false, .maximizeBox = true, .palette = true};

// The cast gives null for a null window and for one of another type, so callers need a single
// test.
PresetDialog* PatchBrowserPopup(Window* global)
{
    auto* view = dynamic_cast<GlobalView*>(global);
    return view != nullptr ? view->GetPatchBrowser() : nullptr;
}

PresetView* BrowserOf(Window* global)
{
    PresetDialog* popup = PatchBrowserPopup(global);
    return popup != nullptr ? popup->GetView() : nullptr;
}

// The host object exists from BuildFloatingWindows on, but it counts as open only while it has a
// native window.
bool IsOpen(const Native::HostWindow* host)
{
    return host != nullptr && host->GetNativeWindow() != 0;
}

// The window of the editor's host window, which owns the floating panels; none while no host
// window shows the editor's frame.
Native::NativeWindow PanelOwner(const Frame* editor)
{
    const Native::HostWindow* host = editor != nullptr ? editor->GetHostWindow() : nullptr;
    return host != nullptr ? host->GetNativeWindow() : Native::NativeWindow(0);
}

} // namespace

// This is the window of the frame itself, whereas PanelOwner gives the window of the host around
// the frame.
Native::NativeWindow VeskView::GetOwnerWindow() const
{
    return GetFrame() != nullptr ? GetFrame()->GetNativeWindow() : Native::NativeWindow(0);
}

// The drawn box is for floating panels on a system without a window manager, where no caption
// offers a way to close the window. In the other cases it is hidden.
void VeskView::ShowCloseBox(Window* box, const Window& panel, const Native::HostWindow& host, bool floating)
{
    if (box == nullptr)
        return;
    if (!floating || host.HasWindowManager()) {
        box->Hide();
        return;
    }
    // Leaves two pixels free at the right edge: in a panel 300 wide, a box 14 wide starts at 284
    // and ends at 297.
    box->SetPosition(panel.Width() - box->Width() - 2, 2);
    box->Show();
    box->BringToFront(nullptr);
}

namespace {

// Gives the panel back to its docked parent; the floating frame lets go of it as its root first,
// or it would refuse the next root and delete this one with itself.
void MoveHome(Window& panel, Window& home, Frame* floatingFrame)
{
    if (floatingFrame != nullptr && floatingFrame->GetRootWindow() == &panel)
        floatingFrame->SetRootWindow(nullptr);
    panel.SetParent(&home, nullptr);
}

// The counterpart of MoveHome in reverse order: the panel joins the frame first and then becomes
// its root.
void MoveToFloatingFrame(Window& panel, Frame& floatingFrame)
{
    panel.SetParent(nullptr, &floatingFrame);
    floatingFrame.SetRootWindow(&panel);
}

} // namespace

// Defined here, where HostWindow is a complete type, because the unique_ptr members need that to
// delete their windows.
VeskView::FloatingWindows::FloatingWindows() = default;

VeskView::FloatingWindows::~FloatingWindows() = default;

void VeskView::BuildFloatingWindows()
{
    // Once per view: the panels they take are looked up when they float, not here.
    if (floating_.mixer != nullptr)
        return;
    Canvas* canvas = GetCanvas();
    Util::ConfigFile* store = controller_ != nullptr ? controller_->GetSettings() : nullptr;
    // The controller's store outlives the view; the host windows only borrow it.
    const std::shared_ptr<Util::ConfigFile> settings(store, [](Util::ConfigFile*) {});
    auto& platform = Native::PlatformSupportFactory::Instance();
    // Creates one host and ties its closing signal to a member function of this view. The
    // connection is stored in floating_, since it has to last beyond this function.
    const auto make = [&](const char* name, void (VeskView::*closed)()) {
        std::unique_ptr<Native::HostWindow> host = platform.CreateHostWindow(canvas, String(name), nullptr, settings);
        floating_.connections.emplace_back(
            host->closing.connect([this, closed](Native::HostWindow*) { (this->*closed)(); }));
        return host;
    };

    floating_.mixer = make("Floating Mixer Host Window", &VeskView::OnMixerHostClosed);
    floating_.mixer->AcceptFileDrops();
    floating_.connections.emplace_back(
        floating_.mixer->filesDropped.connect([this](const std::vector<String>& paths, const Point&) {
            if (panels_.mixer != nullptr)
                panels_.mixer->OnFilesDropped(paths);
        }));

    floating_.presets = make("Floating Preset Browser Host Window", &VeskView::OnPresetBrowserHostClosed);
    Frame* presetFrame = floating_.presets->GetFrame();
    // The browser window has a permanent root of its own, and the browser becomes a child of it.
    // Docking therefore changes just the browser's parent, whereas the mixer and the modulation
    // view become the root of their frame themselves.
    floating_.presetRoot = new UndockedPresetWindow(presetFrame, nullptr, String("Undocked Preset Window"));
    presetFrame->SetRootWindow(floating_.presetRoot);
    floating_.presets->AcceptFileDrops();
    // The browser is looked up at each drop, so one that is created or replaced after this point
    // is still found.
    floating_.connections.emplace_back(
        floating_.presets->filesDropped.connect([this](const std::vector<String>& paths, const Point& at) {
            if (PresetView* browser = BrowserOf(panels_.global))
                browser->OnFilesDropped(paths, at);
        }));

    floating_.modView = make("Floating ModView Host Window", &VeskView::OnModViewHostClosed);

    floating_.macro = make("Floating MacroView Host Window", &VeskView::OnMacroHostClosed);
    Frame* macroFrame = floating_.macro->GetFrame();
    MacroController* macros = controller_ != nullptr ? controller_->GetMacroController().get() : nullptr;
    floating_.macroView = new MacroView(macroFrame, nullptr, String("Undocked Macro View"), macros);
    auto* caption = new Bitmap(macroFrame, floating_.macroView, String("Macro Caption Background"),
                               String("UI/png/Skin/Backgrounds/macro_back.png"), {0, 0}, Window::kLayoutNameOnly);
    // The background picture sets the size of the macro view, and UpdateMacroWindow later takes
    // the window's client size from the view.
    floating_.macroView->Resize({caption->Width(), caption->Height()});
    // Sent behind the controls, which the picture would otherwise cover.
    caption->SendToBack(nullptr);

    // A close box is a child of its panel, so the panel must exist by now. One that is missing
    // gets no box, and ShowCloseBox then ignores the null pointer.
    if (panels_.mixer != nullptr)
        floating_.mixerClose = MakeCloseBox(*panels_.mixer, &VeskView::OnMixerHostClosed);
    if (panels_.mod != nullptr)
        floating_.modViewClose = MakeCloseBox(*panels_.mod, &VeskView::OnModViewHostClosed);
    floating_.macroClose = MakeCloseBox(*floating_.macroView, &VeskView::OnMacroHostClosed);

    // In a plug-in host, keys pressed in the browser, modulation and macro windows go to the
    // editor's keyboard handling first and then, sent, to the window the host gave the editor.
    // The mixer's window keeps its own.
    Native::HostWindow* editorHost = GetFrame() != nullptr ? GetFrame()->GetHostWindow() : nullptr;
    // Without a first key hook on the editor's host, the floating windows keep their own key
    // handling.
    if (editorHost != nullptr && editorHost->GetFirstKeyHook() != nullptr)
        for (Native::HostWindow* host : {floating_.presets.get(), floating_.modView.get(), floating_.macro.get()}) {
            host->SetKeyHooks(editorHost->GetFirstKeyHook(), editorHost->GetSecondKeyHook());
            host->SetKeyForwardWindow(editorHost->GetParentNativeWindow(), false);
        }
}

// A click runs the same handler as the closing of the host window, so both ways end in the same
// state. The box starts hidden, and ShowCloseBox decides when it appears.
Window* VeskView::MakeCloseBox(Window& panel, void (VeskView::*closed)())
{
    auto* box = new PixmapButton(panel.GetFrame(), &panel, String("Floating Close Button"));
    box->SetImages(GetImageResource(String("UI/png/Skin/Buttons/Button_MIDIMapClose.png")),
                   GetImageResource(String("UI/png/Skin/Buttons/Button_MIDIMapClose_Pressed.png")));
    box->SetLayoutMode(kLayoutHidden);
    box->Hide();
    floating_.connections.emplace_back(box->Clicked.connect([this, closed] { (this->*closed)(); }));
    return box;
}

void VeskView::OpenFloatingWindow(Native::HostWindow& host, const String& title, const Point& clientSize,
                                  const Native::HostWindowStyle& style, Native::NativeWindow owner)
{
    const Point origin = GetFrame() != nullptr ? GetFrame()->GetScreenOrigin() : Point {};
    // Rect takes left, right, top and bottom with the edges included, so a client size of 996 by
    // 190 becomes 0 to 995 and 0 to 189. The platform then adds the border and caption the style
    // calls for.
    const Rect client {0, clientSize.x - 1, 0, clientSize.y - 1};
    const Rect window = Native::PlatformSupportFactoryNative::Instance().ClientRectToWindowRect(
        client, host.HasMenuBar(), style, title);
    const int x = origin.x + kFloatingOffset.x, y = origin.y + kFloatingOffset.y;
    // Open takes the geometry saved under the window's name over this one.
    host.Open(owner, 0, title, {x, x + window.Width() - 1, y, y + window.Height() - 1}, false, true, style, false,
              false);
    if (Frame* frame = host.GetFrame())
        frame->SetPaintEnabled(true);
}

void VeskView::UpdateMixerDocking()
{
    Native::HostWindow* host = floating_.mixer.get();
    MixerView* mixer = panels_.mixer;
    if (host == nullptr || mixer == nullptr || controller_ == nullptr)
        return;
    Frame* floatingFrame = host->GetFrame();
    if (!controller_->IsUndockedMixerVisible()) {
        host->Close();
        // The frame stops being a target for modulation drags before the mixer leaves it.
        if (modDrag_ != nullptr)
            modDrag_->RemoveDropTarget(floatingFrame);
        ShowCloseBox(floating_.mixerClose, *mixer, *host, false);
        // Only a mixer that is really away is moved, so the passes that find it at home do not
        // rebuild the Tab order.
        if (mixer->GetParent() != this) {
            MoveHome(*mixer, *this, floatingFrame);
            UpdateTabOrder();
        }
        return;
    }
    if (!IsOpen(host))
        OpenFloatingWindow(*host, String("Vesk Mix Window"), {mixer->Width(), mixer->Height()}, kFixedToolStyle,
                           PanelOwner(GetFrame()));
    // The frame is compared, not the window's open state: the window may have been opened just
    // above while the mixer is still in the editor.
    if (mixer->GetFrame() != floatingFrame) {
        MoveToFloatingFrame(*mixer, *floatingFrame);
        if (modDrag_ != nullptr)
            modDrag_->AddDropTarget(floatingFrame);
    }
    ShowCloseBox(floating_.mixerClose, *mixer, *host, true);
}

void VeskView::UpdateModViewDocking()
{
    Native::HostWindow* host = floating_.modView.get();
    Window* mod = panels_.mod;
    if (host == nullptr || mod == nullptr || controller_ == nullptr)
        return;
    Frame* floatingFrame = host->GetFrame();
    auto* modView = dynamic_cast<ModView*>(mod);
    // Floating needs both flags. A view that is undocked but not visible takes the closing branch
    // and becomes a child of the editor again, just like a docked one.
    const bool floating = !controller_->IsModViewDocked() && controller_->IsUndockedModViewVisible();
    ShowCloseBox(floating_.modViewClose, *mod, *host, floating);
    if (!floating) {
        host->Close();
        if (mod->GetParent() != this) {
            // Inside the test for the parent, so the frame is removed once for each time it was
            // added below.
            if (modDrag_ != nullptr)
                modDrag_->RemoveDropTarget(floatingFrame);
            MoveHome(*mod, *this, floatingFrame);
            if (panels_.piano != nullptr)
                mod->SendToBack(panels_.piano);
            // The view comes back with the bounds it had in the floating window, so the layout
            // must place it anew.
            ApplyLayout();
            UpdateTabOrder();
        }
    } else {
        if (!IsOpen(host))
            OpenFloatingWindow(*host, String("Vesk Modulation"), kModViewClientSize, kFixedToolStyle,
                               PanelOwner(GetFrame()));
        if (mod->GetFrame() != floatingFrame) {
            MoveToFloatingFrame(*mod, *floatingFrame);
            // The floating frame has a Tab order of its own, made up of the modulation view's
            // selector buttons.
            std::vector<Window*> order;
            if (modView != nullptr)
                modView->AppendSelectorButtons(order);
            floatingFrame->SetTabOrder(order);
            if (modDrag_ != nullptr)
                modDrag_->AddDropTarget(floatingFrame);
        }
    }
    if (modView != nullptr)
        modView->UpdateModView(true);
}

// Makes the root as large as the browser's current mode asks for, then fits the window around it.
// The window must be open and the root must exist; both callers see to that.
void VeskView::FitFloatingBrowser(PresetView& browser)
{
    Native::HostWindow& host = *floating_.presets;
    UndockedPresetWindow& root = *floating_.presetRoot;
    const Size stored = browser.GetModeSize();
    // Hidden during the resize, so the browser is not drawn at sizes in between.
    browser.Hide();
    root.Resize(stored);
    const Rect at = host.GetWindowRect();
    const Rect window = Native::PlatformSupportFactoryNative::Instance().ClientRectToWindowRect(
        {0, root.Width() - 1, 0, root.Height() - 1}, host.HasMenuBar(), host.GetStyle(), host.GetTitle());
    // The top-left corner stays where the user put it, and only the width and height change.
    host.SetWindowRect(at.left, at.top, window.Width(), window.Height());
    browser.Show();
}

void VeskView::UpdatePresetBrowserDocking()
{
    Native::HostWindow* host = floating_.presets.get();
    UndockedPresetWindow* root = floating_.presetRoot;
    PresetDialog* popup = PatchBrowserPopup(panels_.global);
    PresetView* browser = popup != nullptr ? popup->GetView() : nullptr;
    if (host == nullptr || root == nullptr || browser == nullptr || controller_ == nullptr)
        return;
    if (!controller_->IsPresetBrowserDocked() && controller_->IsUndockedPresetBrowserVisible()) {
        const Size stored = browser->GetModeSize();
        if (!IsOpen(host)) {
            // A browser that never had a size has nothing to show yet.
            if (stored.width <= 0 || stored.height <= 0)
                return;
            OpenFloatingWindow(*host, String("Vesk Patch Browser"), {stored.width, stored.height}, kBrowserStyle,
                               PanelOwner(GetFrame()));
        }
        if (browser->GetParent() != root) {
            browser->SetParent(root, nullptr);
            const Rect b = browser->GetBounds();
            browser->SetBounds(b.left, b.top, root->Width(), root->Height());
            browser->SetPosition(kBrowserOffset.x, kBrowserOffset.y);
            // Both connections last only while the browser floats; the docking branch below cuts
            // them.
            floating_.browserSized = browser->ModeChanged.connect([this](bool) { OnFloatingPresetBrowserSized(); });
            // Passes the root's visibility on through the browser's own signal, so that its
            // listeners notice when the window around it is shown or hidden.
            floating_.browserVisibility = root->visibilityChanged.connect(
                [browser](bool visible) { browser->visibilityChanged(visible); });
            // The smallest client size is that of the current mode, so the user cannot make the
            // window too small for the browser.
            host->minClientWidth = stored.width;
            host->minClientHeight = stored.height;
            FitFloatingBrowser(*browser);
            std::vector<Window*> order;
            browser->AppendTabOrder(order);
            host->GetFrame()->SetTabOrder(order);
        }
    } else {
        host->Close();
        if (browser->GetParent() != popup) {
            // Cut before the move, so that changes on the way home do not resize the floating
            // window or report its visibility.
            floating_.browserSized.disconnect();
            floating_.browserVisibility.disconnect();
            browser->SetParent(popup, nullptr);
            browser->SetPosition(0, 0);
            // Called by hand because the popup itself has not changed size, yet it has to fit the
            // returning browser.
            popup->OnBoundsChanged();
            UpdateTabOrder();
        }
    }
    browser->UpdateButtons();
}

void VeskView::OnFloatingPresetBrowserSized()
{
    PresetView* browser = BrowserOf(panels_.global);
    UndockedPresetWindow* root = floating_.presetRoot;
    if (browser == nullptr || root == nullptr || browser->GetParent() != root)
        return;
    const Size stored = browser->GetModeSize();
    floating_.presets->minClientWidth = stored.width;
    floating_.presets->minClientHeight = stored.height;
    // A root that is large enough on both sides keeps its size. At 800 by 600, a mode of 700 by
    // 500 just lowers the minimum, while one of 900 by 500 resizes the window to exactly 900 by
    // 500.
    if (root->Width() >= stored.width && root->Height() >= stored.height)
        return;
    FitFloatingBrowser(*browser);
}

void VeskView::CloseFloatingPresetBrowser()
{
    if (floating_.presets != nullptr)
        floating_.presets->Close();
    if (controller_ != nullptr)
        controller_->SetUndockedPresetBrowserVisible(false);
}

// Changes the flag only; UpdateMixerDocking moves the mixer home when it next runs.
void VeskView::OnMixerHostClosed()
{
    if (controller_ != nullptr)
        controller_->SetUndockedMixerVisible(false);
}

// Closing this window docks the modulation view, whereas the mixer and browser handlers clear a
// visibility flag.
void VeskView::OnModViewHostClosed()
{
    if (controller_ != nullptr)
        controller_->SetModViewDocked(true);
}

void VeskView::OnPresetBrowserHostClosed()
{
    if (controller_ != nullptr)
        controller_->SetUndockedPresetBrowserVisible(false);
}

// The modulation view, if there is one, is told about the closing and handles it; without it the
// flag is cleared here directly.
void VeskView::OnMacroHostClosed()
{
    if (auto* modView = dynamic_cast<ModView*>(panels_.mod))
        modView->OnMacroViewClosed();
    else if (controller_ != nullptr)
        controller_->SetMacroViewVisible(false);
}

} // namespace UI
