/*
 * Builds the preset browser and switches it between a narrow patch list and a wide view with three
 * tabs, using one set of child windows that are shown, hidden and shifted. The constructor creates
 * the children, loads the layout and records their positions; OnBoundsChanged later places them
 * from those records, so the recording has to come first. A tab click runs through OnTabSelected
 * to ShowPage, a mode change through SetFullMode to ApplyMode. The import and export buttons post
 * canvas commands whose handlers call the patch browser. Dropped files are matched against the
 * pool strips and loaded through the controller.
 */
#include "vesk/panels/PresetView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/MacroView.h"
#include "vesk/panels/PatchBrowser.h"
#include "vesk/panels/PopupManagerBase.h"
#include "vesk/panels/SampleBrowser.h"
#include "vesk/panels/SamplePoolView.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"
#include "vesk/widgets/VeskProperTab.h"
#include "vesk/widgets/VeskProperTabGroup.h"

#include "ui/composite/WindowStack.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PushButton.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Frame.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"

#include <algorithm>
#include <filesystem>

#include "ui/core/DragDrop.h"

namespace UI {

namespace {

// Has to equal PresetDialog::kIndex, or ToggleDocked would open and close a different popup.
constexpr uint32_t kPresetDialogIndex = 12;
constexpr uint32_t kOptionsIndex = 0;

// The buttons that only full mode shows. Each name must match an id created in the constructor,
// because ApplyMode uses what GetButton returns directly.
const char* const kManagementButtons[] = {"Remove Button", "Import App Presets Button", "Export Preset Button",
                                          "Manage Library Folder Button"};

bool IsLocalRegularFile(const String& path)
{
    // With an error_code, a missing or unreadable path gives false instead of throwing into the
    // drop handler.
    std::error_code error;
    return !path.IsEmpty() && path.CStr()[0] == '/' &&
           std::filesystem::is_regular_file(std::filesystem::path(path.CStr()), error);
}

void MoveBy(Window* window, int dx, int dy)
{
    const Rect b = window->GetBounds();
    window->SetBounds(b.left + dx, b.top + dy, b.Width(), b.Height());
}

} // namespace

PresetView::PresetView(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : Window(frame, parent, name), controller_(controller)
{
    // Should this trigger OnBoundsChanged, the children do not exist yet; baseRecorded_ is still
    // false and makes it return.
    SetBounds(0, 0, kFullWidth, kHeight);
    const struct {
        const char* name;
        const char* label;
        int style;
    } tabs[] = {{"Presets Tab", "Patches", VeskProperTab::Patch},
                {"Samples Tab", "Samples", VeskProperTab::Samples},
                {"OSC WAV Tab", "OSC WAV", VeskProperTab::OscillatorWave}};
    for (unsigned i = 0; i < 3; ++i) {
        tabs_[i] = new VeskProperTab(frame, this, String(tabs[i].name), String(tabs[i].label), tabs[i].style);
        // Tabs are 98 wide but 91 apart, so neighbours overlap by 7 pixels: the first spans 19 to
        // 117, the second starts at 110. ShowPage therefore brings the chosen tab to the front.
        tabs_[i]->SetBounds(19 + 91 * int(i), 6, 98, 21);
        // Keys 200 to 202 fix the order, since AppendTabOrder walks the map by ascending key.
        tabOrder_[200 + int(i)] = tabs_[i];
    }
    tabGroup_ = new VeskProperTabGroup(frame, this, String("Tab Group"), {tabs_[0], tabs_[1], tabs_[2]});
    tabGroup_->selectionChanged.connect([this](unsigned index) { OnTabSelected(index); });

    stack_ = new WindowStack(frame, this, String("Window Stack"));
    stack_->SetBounds(9, 25, 303, 176);
    patchBrowser_ = new PatchBrowser(frame, stack_, String("Patch Browser"), controller);
    sampleBrowser_ = new SampleBrowser(frame, stack_, String("Sample Browser"), controller);
    oscBrowser_ = new SampleBrowser(frame, stack_, String("OSC Browser"), controller, SampleBrowser::Kind::Oscillators);
    // Each page joined the stack as it was made, numbered 0, 1, 2 in that order; adding it again
    // would renumber it and leave no page 0 to show.
    for (Window* page :
         {static_cast<Window*>(patchBrowser_), static_cast<Window*>(sampleBrowser_), static_cast<Window*>(oscBrowser_)})
        page->SetBounds(0, 0, 303, 176);
    if (Canvas* canvas = GetCanvas()) {
        // One preset view per editor: the first handler to see a command runs it.
        const auto handle = [](auto run) {
            return [run](const Command::CommandInvocation&, bool& handled) {
                if (!handled) {
                    run();
                    handled = true;
                }
            };
        };
        Command::CommandManager& commands = canvas->GetCommandManager();
        // The handlers capture this view; the scoped connections disconnect them when it is
        // destroyed.
        commandConnections_[0] = commands.Register(String(kImportCommand), String("Importing Preset"), true)
                                     .connect(handle([this] { patchBrowser_->ImportPatch(); }));
        commandConnections_[1] = commands.Register(String(kExportCommand), String("Exporting Preset"), true)
                                     .connect(handle([this] { patchBrowser_->ExportPatch(); }));
    }

    macroView_ = new MacroView(frame, this, String("Macro View"), controller->GetMacroController().get());
    macroView_->SetBounds(534, -5, 217, 250);

    miscButtons_ = new Window(frame, this, String("Misc Buttons"));
    miscButtons_->SetBounds(0, 0, kFullWidth, kHeight);
    // The column holder sits inside the misc holder. OnBoundsChanged moves the outer one down and
    // the inner one right, so its buttons follow both edges while those placed directly in the
    // misc holder only move down.
    columnButtons_ = new Window(frame, miscButtons_, String("Column Buttons"));
    columnButtons_->SetBounds(0, 0, kFullWidth, kHeight);
    const auto button = [&](const char* id, Window* holder, int x, int width) {
        auto* b = new VeskProperPushButton(frame, holder, String(id));
        b->SetBounds(x, 204, width, 25);
        // The id doubles as the key for GetButton, so renaming a button means changing its lookups
        // too.
        buttons_[String(id)] = b;
        return b;
    };
    button("Close Button", columnButtons_, 781, 60)->Clicked.connect([this] { CloseRequested(); });
    button("Remove Button", miscButtons_, 19, 70)->Clicked.connect([this] { patchBrowser_->RemoveSelectedPatch(); });
    button("Import App Presets Button", miscButtons_, 95, 70)->Clicked.connect([this] { PostImportCommand(); });
    button("Export Preset Button", miscButtons_, 171, 70)->Clicked.connect([this] { PostExportCommand(); });
    button("Mode Button", miscButtons_, 317, 110)->Clicked.connect([this] { ToggleMode(); });
    button("Manage Library Folder Button", columnButtons_, 560, 110)->Clicked.connect([this] {
        if (controller_->GetView() && controller_->GetView()->GetPopupManager())
            controller_->GetView()->GetPopupManager()->ShowPopup(kOptionsIndex);
    });

    previewButton_ = new VeskProperOnOffButton(frame, this, String("Preview Sample Button"), String(),
                                               VeskProperOnOffButton::Checkbox,
                                               static_cast<Controller::BoolParam*>(nullptr));
    previewButton_->SetBounds(240, 6, 60, 19);
    // The checkbox is given a null parameter, so this handler is what carries its state, and it
    // keeps both sample pages in step.
    previewButton_->Changed.connect([this] {
        sampleBrowser_->SetPreviewEnabled(previewButton_->IsOn());
        oscBrowser_->SetPreviewEnabled(previewButton_->IsOn());
    });
    dockButton_ = new VeskProperOnOffButton(frame, columnButtons_, String("Dock Button"), String(),
                                            VeskProperOnOffButton::Undock,
                                            static_cast<Controller::BoolParam*>(nullptr));
    dockButton_->SetBounds(745, 208, 16, 16);
    // Docking moves this view to another window: the focus stays where the user had it.
    dockButton_->focusOnClick = false;
    dockButton_->Clicked.connect([this] { ToggleDocked(); });

    // Counts from 3 down to 0; comparing before the decrement ends the loop although the counter
    // is unsigned. The strips are 100 tall but 48 apart, so their bounds overlap: pool 0 spans 8
    // to 108 and pool 1 starts at 56.
    for (uint32_t pool = 4; pool-- > 0;) {
        pools_[pool] = new SamplePoolView(frame, this, String("Sample%1 Pool View").ArgUInt(pool), controller, pool);
        pools_[pool]->SetBounds(317, 8 + 48 * int(pool), 220, 100);
    }
    // The controllers outlive the editor: a reopened editor must not reach this view through them.
    for (uint32_t pool = 0; pool < 4; ++pool)
        if (const std::shared_ptr<PoolController> poolController = controller->GetPoolController(pool)) {
            controllerConnections_.emplace_back(poolController->ClipChanged.connect([this] { RefreshPoolViews(); }));
            controllerConnections_.emplace_back(poolController->SampleChanged.connect([this] { RefreshPoolViews(); }));
        }
    if (const std::shared_ptr<PresetController> presets = controller->GetPresetController()) {
        controllerConnections_.emplace_back(presets->LibraryChanged.connect([this] {
            patchBrowser_->OnLibraryChanged();
            sampleBrowser_->RefreshRoots();
        }));
        controllerConnections_.emplace_back(presets->PresetChanged.connect([this] {
            patchBrowser_->SyncSelection();
            UpdateButtons();
        }));
    }

    // Loaded only now, when the children it may move have been created.
    SetLayoutName(String("Layout_PresetView"));
    LoadOwnLayout();

    // Read after the layout and before ApplyMode shifts anything, so these are full-mode
    // positions. With the bounds set above, the simple list is 196 high instead of 176, taking up
    // the room of the hidden tabs, and the macro view's left edge goes from 534 to 306.
    browserBaseFull_ = {patchBrowser_->Width(), patchBrowser_->Height()};
    browserBaseSimple_ = {patchBrowser_->Width(), patchBrowser_->Height() + 20};
    macroLeftFull_ = macroView_->GetBounds().left;
    macroLeftSimple_ = macroLeftFull_ - kButtonShift;
    poolLeft_ = pools_[0]->GetBounds().left;
    previewLeft_ = previewButton_->GetBounds().left;
    columnLeft_ = columnButtons_->GetBounds().left;
    baseRecorded_ = true;

    ShowPage(0);
    OnTabSelected(0);
    // fullMode_ and tabsHidden_ both start false, so this first call hides the tabs and applies
    // the simple-mode shift once.
    ApplyMode();
    SetAcceptedDragTypes({String("FilePaths")});
    // Hands the view's own visibility to both sample pages, whose handlers stop a playing preview
    // when they are told of hiding.
    visibilityChanged.connect([this](bool visible) {
        sampleBrowser_->visibilityChanged(visible);
        oscBrowser_->visibilityChanged(visible);
    });
}

PresetView::~PresetView() = default;

void PresetView::PostImportCommand()
{
    // Without a canvas the click does nothing; the constructor registers no handler in that case
    // either.
    if (Canvas* canvas = GetCanvas())
        canvas->HandleCommand(Command::CommandInvocation(String(kImportCommand), this));
}

void PresetView::PostExportCommand()
{
    if (Canvas* canvas = GetCanvas())
        canvas->HandleCommand(Command::CommandInvocation(String(kExportCommand), this));
}

std::optional<unsigned> PresetView::GetSelectedTab() const
{
    return tabGroup_->GetSelectedIndex();
}

PushButton* PresetView::GetButton(const char* name) const
{
    // An unknown name gives null rather than adding an entry, as the map's index operator would.
    const auto found = buttons_.find(String(name));
    return found == buttons_.end() ? nullptr : found->second;
}

// Expects an index from 0 to 2, which selects both the page and the tab; callers filter it
// beforehand.
void PresetView::ShowPage(unsigned index)
{
    stack_->ShowId(index);
    tabs_[index]->BringToFront(nullptr);
}

// Setting the current mode again emits nothing and writes no setting. ApplyMode runs before
// ModeChanged, so a listener that resizes the window finds the children already arranged for the
// new mode.
void PresetView::SetFullMode(bool full)
{
    if (full == fullMode_)
        return;
    fullMode_ = full;
    ApplyMode();
    ModeChanged(full);
    if (Util::ConfigFile* settings = controller_->GetSettings())
        settings->SetBool(String("PresetViewFullMode"), full);
}

// Can be called again in the same mode: showing and hiding are repeatable, and tabsHidden_ guards
// the relative moves.
void PresetView::ApplyMode()
{
    patchBrowser_->SetSimpleMode(!fullMode_);
    Window* close = GetButton("Close Button");
    const int tabHeight = tabs_[GetSelectedTab().value_or(0)]->Height();
    if (fullMode_) {
        for (const char* name : kManagementButtons)
            GetButton(name)->Show();
        tabGroup_->ShowTabs();
        for (SamplePoolView* pool : pools_)
            pool->Show();
        // These moves are relative and must happen once per change of mode; a second pass would
        // push the close button another 228 pixels right. The stack moves by the tab height less
        // 2, which is 19 for tabs 21 high.
        if (tabsHidden_) {
            MoveBy(stack_, 0, tabHeight - 2);
            MoveBy(close, kButtonShift, 0);
            MoveBy(dockButton_, kButtonShift, 0);
            tabsHidden_ = false;
        }
        GetButton("Mode Button")->SetProperty<String>("Caption Text", String("Simple Browser"));
    } else {
        for (const char* name : kManagementButtons)
            GetButton(name)->Hide();
        tabGroup_->HideTabs();
        // The simple browser has only the patch page, so a sample page left open in full mode is
        // replaced before the tabs disappear from use.
        tabGroup_->SetSelectedIndex(0);
        ShowPage(0);
        for (SamplePoolView* pool : pools_)
            pool->Hide();
        if (!tabsHidden_) {
            MoveBy(stack_, 0, -(tabHeight - 2));
            MoveBy(close, -kButtonShift, 0);
            MoveBy(dockButton_, -kButtonShift, 0);
            tabsHidden_ = true;
        }
        GetButton("Mode Button")->SetProperty<String>("Caption Text", String("Full Browser"));
    }
    // Previewing belongs to the two sample pages, so the checkbox needs full mode and a tab other
    // than 0. OnTabSelected makes the same test, because a tab change does not pass through here.
    if (fullMode_ && GetSelectedTab().value_or(0) != 0)
        previewButton_->Show();
    else
        previewButton_->Hide();
    UpdateButtons();
    // Comes last since it picks its base sizes by fullMode_ and works from the stack position just
    // moved; a mode change by itself leaves the view's bounds as they were.
    OnBoundsChanged();
}

void PresetView::SelectTab(unsigned index)
{
    // Simple mode has no tabs to choose from, so the request is dropped, not remembered for full
    // mode.
    if (!fullMode_ || index > 2)
        return;
    tabGroup_->SetSelectedIndex(index);
    // Called directly so that the page changes whether or not the group signals a selection made
    // from code. Running twice does no harm, as it sets the same state.
    OnTabSelected(index);
}

void PresetView::OnTabSelected(unsigned index)
{
    if (index > 2)
        return;
    ShowPage(index);
    if (fullMode_ && index != 0)
        previewButton_->Show();
    else
        previewButton_->Hide();
    UpdateButtons();
    if (Util::ConfigFile* settings = controller_->GetSettings())
        settings->SetInt(String("PresetViewTab"), int32_t(index));
}

void PresetView::UpdateButtons()
{
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    const checked_value<uint32_t> selected = presets ? presets->GetSelectedPresetIndex() : checked_value<uint32_t>();
    // An index past the end of the list counts as no selection: index 5 among 5 presets disables
    // both buttons.
    const bool hasPreset = selected && *selected < presets->GetPresets().size();
    GetButton("Remove Button")->SetEnabled(hasPreset);
    GetButton("Export Preset Button")->SetEnabled(hasPreset);
    // The button is on while undocked, the reverse of the controller's flag.
    dockButton_->SetOn(!controller_->IsPresetBrowserDocked());
}

// The popup and the undocked window share this one view, so the old home is closed before the new
// one is shown. Without a popup manager the docked flag still changes, and the button is then set
// from that flag.
void PresetView::ToggleDocked()
{
    PopupManagerBase* manager = controller_->GetView() ? controller_->GetView()->GetPopupManager() : nullptr;
    if (controller_->IsPresetBrowserDocked()) {
        if (manager)
            manager->ClosePopup(kPresetDialogIndex);
        controller_->SetPresetBrowserDocked(false);
        controller_->SetUndockedPresetBrowserVisible(true);
    } else {
        controller_->SetPresetBrowserDocked(true);
        if (manager)
            manager->ShowPopup(kPresetDialogIndex);
    }
    UpdateButtons();
}

void PresetView::RefreshPoolViews()
{
    for (SamplePoolView* pool : pools_)
        pool->Refresh();
}

void PresetView::AppendTabOrder(std::vector<Window*>& list) const
{
    for (const auto& entry : tabOrder_)
        list.push_back(entry.second);
}

// Redraws from what the controllers already hold; RescanAndRefresh has the library read again
// first.
void PresetView::Refresh()
{
    patchBrowser_->Refresh();
    UpdateButtons();
    RefreshPoolViews();
}

void PresetView::RescanAndRefresh()
{
    if (const std::shared_ptr<PresetController> presets = controller_->GetPresetController())
        presets->RescanLibrary();
    Refresh();
}

// Places the children from the recorded positions plus the growth beyond the mode's base size, so
// repeated calls do not add up. At 900 by 300 in full mode the growth is 44 and 50: a browser of
// 303 by 176 becomes 347 by 226, and the macro view moves from 534 to 578.
void PresetView::OnBoundsChanged()
{
    if (!baseRecorded_)
        return;
    const Size base = GetModeSize();
    const Size browser = fullMode_ ? browserBaseFull_ : browserBaseSimple_;
    // Growth is clamped at zero: below the base size the children keep their base places instead
    // of shrinking.
    const int extraW = std::max(0, Width() - base.width);
    const int extraH = std::max(0, Height() - base.height);
    const Rect s = stack_->GetBounds();
    stack_->SetBounds(s.left, s.top, browser.width + extraW, browser.height + extraH);
    // Hidden pages are sized as well, so ShowPage can switch to one without a new layout pass.
    for (unsigned id = 0; id < 3; ++id)
        if (Window* page = stack_->GetWindow(id)) {
            const Rect p = page->GetBounds();
            page->SetBounds(p.left, p.top, browser.width + extraW, browser.height + extraH);
        }
    const Rect m = macroView_->GetBounds();
    macroView_->SetBounds((fullMode_ ? macroLeftFull_ : macroLeftSimple_) + extraW, m.top, m.Width(), m.Height());
    for (SamplePoolView* pool : pools_) {
        const Rect p = pool->GetBounds();
        pool->SetBounds(poolLeft_ + extraW, p.top, p.Width(), p.Height());
    }
    const Rect v = previewButton_->GetBounds();
    previewButton_->SetBounds(previewLeft_ + extraW, v.top, v.Width(), v.Height());
    miscButtons_->SetBounds(0, extraH, Width(), miscButtons_->Height());
    const Rect c = columnButtons_->GetBounds();
    columnButtons_->SetBounds(columnLeft_ + extraW, c.top, c.Width(), c.Height());
}

void PresetView::HighlightPoolUnder(const Point& point)
{
    for (SamplePoolView* pool : pools_) {
        const Rect r = pool->GetDropRect();
        // Both edges count as inside, and in simple mode nothing matches, which also clears any
        // strip still lit.
        const bool over = fullMode_ && point.x >= r.left && point.x <= r.right && point.y >= r.top &&
                          point.y <= r.bottom;
        pool->ShowDragHighlight(over);
    }
}

unsigned PresetView::OnDragEnter(int x, int y, const Native::DragInfo& info)
{
    // Forwarded so that a strip lights on entry, before the pointer moves again.
    return OnDragOver(x, y, info);
}

unsigned PresetView::OnDragOver(int x, int y, const Native::DragInfo& info)
{
    if (info.GetFormats().count(String("FilePaths")) != 0) {
        // Subtracting the view's corner turns the frame point into view coordinates, which the
        // drop rectangles use. With the view at 100, 50 the point 430, 90 becomes 330, 40.
        const Rect view = GetFrameRect();
        HighlightPoolUnder({x - view.left, y - view.top});
    }
    return Window::OnDragEnter(x, y, info);
}

void PresetView::OnDragLeave()
{
    for (SamplePoolView* pool : pools_)
        pool->ShowDragHighlight(false);
}

void PresetView::DropFileOnPool(const Point& point, const String& path)
{
    // The pool strips are hidden in simple mode, so a drop there must not load anything into them.
    if (!fullMode_)
        return;
    for (uint32_t pool = 0; pool < 4; ++pool) {
        const Rect r = pools_[pool]->GetDropRect();
        if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) {
            controller_->LoadPoolSampleFile(Util::Path::Normalize(path), pool);
            // The highlight is cleared here because a drop need not be followed by a drag-leave
            // call.
            pools_[pool]->ShowDragHighlight(false);
        }
    }
}

void PresetView::OnFilesDropped(const std::vector<String>& paths)
{
    OnFilesDropped(paths, GetFrame()->GetMousePosition());
}

void PresetView::OnFilesDropped(const std::vector<String>& paths, const Point& mouse)
{
    // Only what names a file on this machine: another program's list may hold anything.
    const auto file = std::find_if(paths.begin(), paths.end(), IsLocalRegularFile);
    if (paths.empty() || file != paths.begin())
        return;
    // Brings the frame point into view coordinates, as DropFileOnPool expects.
    const Point at = GetAbsolutePosition();
    DropFileOnPool({mouse.x - at.x, mouse.y - at.y}, *file);
}

} // namespace UI
