/*
 * Shows the windows of the designed frame as a tree list and keeps it in step with the design.
 * Rebuild walks the frame and fills the list together with two maps, row to window and window to
 * row, which the selection and destruction handlers use to translate between the two sides.
 * Selecting rows selects windows in the design, and the aid's selection signal selects rows in
 * turn. Changes of structure trigger a full rebuild, while a destroyed window just loses its rows.
 * The search, property and lineage controls do not touch the maps; they set filters on the list.
 */
#include "ui/design/WindowTree.h"

#include "kvbase/util/params/BoolParamConfigFile.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "ui/composite/Legend.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/TreeList.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/design/Design.h"
#include "ui/design/DesignAid.h"

#include <algorithm>

namespace UI {

namespace {

constexpr uint32_t kInk = 0xff000000u;

Text* Label(Frame* frame, Window* parent, const char* name, const char* text)
{
    return new Text(frame, parent, name, text, std::nullopt, 0, std::nullopt, kInk, std::nullopt, true);
}

} // namespace

// All controls are created before the host window opens and this window becomes the root, because
// OnBoundsChanged uses them without null checks. The first Rebuild comes last, when list, filters
// and connections are in place.
WindowTree::WindowTree(Frame* frame, DesignAid* aid) : Window(frame, nullptr, "WindowTree"), aid_(aid)
{
    list_ = new TreeList(frame, this, "TreeList");
    list_->SelectionChanged.connect([this](const std::vector<unsigned>& rows) { OnListSelectionChanged(rows); });
    legend_ = new Legend(frame, this, "Legend");
    // The legend uses the same constants as RowColour, so a new row colour needs an entry in both
    // places.
    legend_->AddItem(kHidden, "Hidden", kInk, true);
    legend_->AddItem(kDisabled, "Disabled", kInk, true);
    legend_->AddItem(kCreated, "Created dynamically", kInk, true);
    legend_->AddItem(kHasLayout, "Has Layout", kInk, true);
    searchLabel_ = Label(frame, this, "Search Label", "Show items containing:");
    searchEdit_ = new SimpleEdit(frame, this, "Search Edit", "", false);
    searchEdit_->TextEdited.connect([this] { list_->SetNameFilter(searchEdit_->GetText()); });
    Canvas* canvas = frame->GetCanvas();
    Util::ConfigFile* settings = canvas != nullptr ? canvas->GetSettings().get() : nullptr;
    // The tree owns the parameter and the check box gets a plain pointer to it. Without a canvas
    // the settings pointer is null.
    lineage_ = std::make_unique<Controller::BoolParamConfigFile>(false, settings, "WindowTreeShowSelectionOnly", true);
    lineageBox_ = new CheckBox(frame, this, "Show Selection Only CheckBox", "Show lineage of selected windows only",
                               lineage_.get());
    lineage_->valueChanged.connect([this](bool on) { OnLineageToggled(on); });
    // The starting value is applied by hand, since OnLineageToggled runs on later changes. The
    // search field is off while the lineage view is on.
    list_->SetShowSelectedOnly(lineage_->GetValue());
    list_->Relayout();
    searchEdit_->SetEnabled(!lineage_->GetValue());
    propertyLabel_ = Label(frame, this, "Property Label", "Show Only With Property Named:");
    propertyEdit_ = new SimpleEdit(frame, this, "Property Edit", "", false);
    propertyEdit_->TextEdited.connect([this] {
        // An edit that leaves the text as it was does not set the list's filter again.
        if (propertyEdit_->GetText() == propertyName_)
            return;
        propertyName_ = propertyEdit_->GetText();
        list_->SetPropertyName(propertyName_);
    });
    // Unlike the lineage choice this one is given no settings, so it starts as false for each new
    // tree.
    valueFilter_ = std::make_unique<Controller::BoolParamMemory>(false);
    valueBox_ = new CheckBox(frame, this, "Filter Property Value CheckBox",
                             "Filter on this property value:", valueFilter_.get());
    valueBox_->Toggled.connect([this] { OnValueFilterChanged(); });
    valueEdit_ = new SimpleEdit(frame, this, "Property Value Filter Edit", "", false);
    valueEdit_->TextEdited.connect([this] { OnValueFilterChanged(); });

    if (Native::HostWindow* host = frame->GetHostWindow()) {
        Native::HostWindowStyle style;
        style.toolWindow = true;
        style.minimizeBox = false;
        style.maximizeBox = false;
        // The canvas's default frame owns the tool window; without a canvas or such a frame the
        // owner is 0.
        const Frame* owner = canvas != nullptr ? canvas->GetDefaultFrame() : nullptr;
        const Native::NativeWindow ownerWindow = owner != nullptr ? owner->GetNativeWindow() : 0;
        const Rect client {75, 724, 200, 599}; // 650 x 400 centred on (400, 400)
        if (host->GetSettings())
            host->Open(ownerWindow, 0, "Window Tree", client, false, false, style, false, true);
        else
            host->OpenAt(ownerWindow, 0, "Window Tree", client, false, false, style, true);
        host->minClientWidth = 320;
        host->minClientHeight = 200;
        host->ApplySizeLimits();
        host->SetTitle("Window Tree", false);
    }
    frame->SetDesignExcluded(true);
    frame->SetPaintEnabled(true);
    frame->SetRootWindow(this);
    frame->SetBackground(kBackground, true);
    connections_.emplace_back(aid_->SelectionChanged.connect([this] { SyncSelectionFromDesign(); }));
    // Each of these can change which windows exist or how they nest, so the rows are built anew.
    // The four signals must share one type, or the braced list of pointers would not compile.
    for (auto* signal : {&aid_->PromptEndedSignal, &aid_->WindowsReparentedSignal, &aid_->LayoutLoadedSignal,
                         &aid_->DesignFrameChanged})
        connections_.emplace_back(signal->connect([this] { Rebuild(); }));
    connections_.emplace_back(
        aid_->WindowDestroyedSignal.connect([this](Window* window) { OnWindowDestroyed(window); }));
    connections_.emplace_back(aid_->PropertyChanged.connect([this] { RedrawSelectedRows(); }));
    OnBoundsChanged();
    Rebuild();
}

WindowTree::~WindowTree() = default;

// The first test that holds decides, so the order is a ranking. A window with a layout name gets
// the layout colour even when hidden, and one both hidden and disabled gets the hidden colour.
std::optional<uint32_t> WindowTree::RowColour(const Window& window)
{
    if (!window.GetLayoutName().IsEmpty())
        return kHasLayout;
    if (!window.IsVisible())
        return kHidden;
    if (!window.IsEnabled())
        return kDisabled;
    if (window.IsDesignCreated())
        return kCreated;
    return std::nullopt;
}

// Rows and maps are dropped together, so that no old row id leads to a window that is gone.
// Without a design frame the tree stays empty.
void WindowTree::Rebuild()
{
    list_->Clear();
    rowsToWindows_.clear();
    windowsToRows_.clear();
    Frame* frame = aid_->GetDesignFrame();
    if (frame == nullptr)
        return;
    // Depth-first pre-order: a window, its whole subtree, then its next sibling.
    std::vector<Window*> flat;
    // A lambda cannot name itself, so it receives itself as an argument to recurse. If A has the
    // children B and C, and B has the child D, the result is A, B, D, C: a parent always precedes
    // its children, and AddItem below refers to the parent by its pointer.
    const auto add = [&flat](const auto& self, Window* window) -> void {
        flat.push_back(window);
        for (Window* child : window->GetChildren())
            self(self, child);
    };
    for (Window* top : frame->GetTopLevelWindows())
        if (top != nullptr)
            add(add, top);
    for (Window* window : flat) {
        const std::optional<unsigned> row = list_->AddItem(window->GetName(), false, window->GetParent(), window);
        // A window the list gives no row is left out of both maps, so RowOf returns 0 for it.
        if (!row)
            continue;
        if (const std::optional<uint32_t> colour = RowColour(*window))
            if (TreeListItem* item = list_->GetItem(*row))
                item->SetColor(*colour);
        // The two maps are inverses of each other; whatever changes one has to change the other.
        rowsToWindows_[*row] = window;
        windowsToRows_[window] = *row;
    }
    list_->Relayout();
    // The rows are new, so the selection is taken again from the design.
    SyncSelectionFromDesign();
}

unsigned WindowTree::RowOf(Window* window) const
{
    const auto found = windowsToRows_.find(window);
    return found != windowsToRows_.end() ? found->second : 0;
}

// Null for a row that is unknown or has been removed; OnListSelectionChanged skips such rows.
Window* WindowTree::WindowOf(unsigned row) const
{
    const auto found = rowsToWindows_.find(row);
    return found != rowsToWindows_.end() ? found->second : nullptr;
}

void WindowTree::SyncSelectionFromDesign()
{
    std::vector<unsigned> rows;
    for (Window* window : aid_->GetSelectedWindows())
        rows.push_back(RowOf(window));
    list_->SelectIds(rows);
    list_->RevealSelection();
}

// The way from list to design. Rows without a window are dropped: for rows 3 and 7, with 7
// unknown, just the window of row 3 is selected. An empty list of rows passes on an empty
// selection.
void WindowTree::OnListSelectionChanged(const std::vector<unsigned>& rows)
{
    Frame* frame = aid_->GetDesignFrame();
    if (frame == nullptr)
        return;
    std::vector<Window*> windows;
    for (const unsigned row : rows)
        if (Window* window = WindowOf(row))
            windows.push_back(window);
    frame->GetDesign().SelectWindows(windows);
}

void WindowTree::SelectNextRow()
{
    list_->SelectNext();
    list_->RevealSelection();
}

void WindowTree::SelectPreviousRow()
{
    list_->SelectPrevious();
    list_->RevealSelection();
}

void WindowTree::SetSelectedRowsExpanded(bool expanded)
{
    list_->SetSelectedExpanded(expanded);
}

// The pointer serves as a map key and is not dereferenced, so the window may already be partly
// torn down. If B in row 2 has the child D in row 3, destroying B removes both rows, and a later
// call for D finds row 0 and returns.
void WindowTree::OnWindowDestroyed(Window* window)
{
    const unsigned row = RowOf(window);
    if (row == 0)
        return;
    // The row takes its subtree's rows with it.
    list_->RemoveItem(row);
    // Collected after the removal, so the ids missing here are exactly those whose map entries
    // have to go.
    std::vector<unsigned> live;
    for (const auto& node : list_->CollectAllNodes())
        live.push_back(node->id);
    for (auto it = rowsToWindows_.begin(); it != rowsToWindows_.end();) {
        if (std::find(live.begin(), live.end(), it->first) == live.end()) {
            // The reverse entry goes first, because it->second can no longer be read once the
            // iterator is erased. Erase returns the next iterator, which is why the loop advances
            // by hand.
            windowsToRows_.erase(it->second);
            it = rowsToWindows_.erase(it);
        } else {
            ++it;
        }
    }
}

void WindowTree::RedrawSelectedRows()
{
    list_->RedrawSelected();
}

// Sets the parameter and not the list; the list follows through valueChanged and OnLineageToggled.
void WindowTree::SetLineage(bool on)
{
    lineage_->SetValueWithGrab(on);
}

// The lineage view and the name search exclude each other. Turning lineage on discards the search,
// and turning it off enables an empty field without bringing the old text back.
void WindowTree::OnLineageToggled(bool on)
{
    searchEdit_->SetEnabled(!on);
    if (on) {
        searchEdit_->SetText("");
        // Cleared explicitly, so that the filter goes even if SetText does not raise TextEdited.
        list_->SetNameFilter("");
    }
    list_->SetShowSelectedOnly(on);
    list_->Relayout();
    list_->RevealSelection();
}

// Serves both the check box and the edit, so the list gets the switch and the text together
// whichever of them changed.
void WindowTree::OnValueFilterChanged()
{
    list_->SetPropertyValueFilter(valueFilter_->GetValue(), valueEdit_->GetText());
}

// The rows below the list are measured up from the bottom edge, and the list takes the rest: at a
// height of 400 it is 320 high, with the legend at 336, the edits at 356 and the check boxes at
// 376. The calls must keep their order, since later positions read the bounds just set; the search
// edit ends at 309, which puts the property label at 349.
void WindowTree::OnBoundsChanged()
{
    const int W = Width();
    const int H = Height();
    list_->SetBounds(10, 10, W - 20, H - 80);
    legend_->SetBounds(10, H - 64, W - 20, 14);
    searchLabel_->SetPosition(10, H - 42);
    searchEdit_->SetBounds(144, H - 44, 166, 18);
    propertyLabel_->SetPosition(searchEdit_->GetBounds().right + 40, H - 42);
    propertyEdit_->SetBounds(propertyLabel_->GetBounds().right + 5, H - 44, 166, 18);
    lineageBox_->SetBounds(10, H - 24, 14, 14);
    valueBox_->SetBounds(propertyLabel_->GetBounds().left, lineageBox_->GetBounds().top, 14, 14);
    valueEdit_->SetBounds(valueBox_->GetBounds().right + 160, valueBox_->GetBounds().top, 166, 18);
}

} // namespace UI
