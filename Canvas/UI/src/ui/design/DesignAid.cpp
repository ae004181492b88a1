#include "ui/design/DesignAid.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/BoolParamConfigFile.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/design/PixelZoom.h"
#include "ui/design/PropertyEditor.h"
#include "ui/design/WindowMaker.h"
#include "ui/design/WindowTree.h"
#include "ui/platform/NativeMenu.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace UI {

namespace {

constexpr uint32_t kTextColour = 0xFF000000u;

const char* const kGuideHelp = "Double click in your UI to add a vertical guide.\n"
                               "Alt+double click to add a horizontal guide. Click and drag to move guides.\n"
                               "Press delete or backspace to delete the highlighted guide.\n"
                               "Turn this option on to snap to guides when moving and resizing windows,\n"
                               "and to snap guides to selected windows when moving guides.\n"
                               "This will also enable snapping to the edges and centers of selected windows\n"
                               "when dragging a single selected window (cmd/ctrl+drag).";

Util::ConfigFile* SettingsOf(Frame* frame)
{
    Canvas* canvas = frame->GetCanvas();
    return canvas != nullptr ? canvas->GetSettings().get() : nullptr;
}

Text* MakeText(Frame* frame, Window* parent, const String& name, const char* text)
{
    return new Text(frame, parent, name, text, std::nullopt, 0, std::nullopt, kTextColour, std::nullopt, true);
}

std::optional<int> Parsed(const SimpleEdit& field)
{
    const checked_value<int> value = field.GetText().ToInt();
    return value ? std::optional<int>(*value) : std::nullopt;
}

int Bottom(const Window* w)
{
    return w->GetBounds().bottom;
}
int Right(const Window* w)
{
    return w->GetBounds().right;
}

} // namespace

DesignAid::DesignAid(Frame* frame) : Window(frame, nullptr, "DesignAid")
{
    status_ = MakeText(frame, this, "ObjectInfoText", "");
    nameText_ = MakeText(frame, this, "Window Name Text", "");
    pointerLabel_ = MakeText(frame, this, "Window Ptr label", "&");
    pointerField_ = new SimpleEdit(frame, this, "Window ptr Edit", "", false);
    pointerField_->SetWidth(150);
    pointerField_->UnlockWidth();
    pointerField_->TextEdited.connect([this] { RestorePointerField(); });
    zoom_ = new PixelZoom(frame, this, SettingsOf(frame));
    const char* const names[] = {"Geometry Edit X", "Geometry Edit Y", "Geometry Edit Width", "Geometry Edit Height"};
    const char* const letters[] = {"x", "y", "w", "h"};
    for (size_t i = 0; i < geometry_.size(); ++i) {
        auto* field = new SimpleEdit(frame, this, names[i], "", false);
        field->alignment = Edit::kRight;
        field->SetWidth(48);
        field->UnlockWidth();
        field->TextEdited.connect([this] { ApplyGeometryFields(); });
        MakeText(frame, field, String(names[i]) + "Text", letters[i])->SetPosition(3, 3);
        geometry_[i] = field;
    }
    Util::ConfigFile* settings = SettingsOf(frame);
    snapSetting_ = std::make_unique<Controller::BoolParamConfigFile>(true, settings, "DesignSnapToGuides", true);
    snap_ = new CheckBox(frame, this, "Snap To Guides CheckBox", "Snap to guides (G) [?]", snapSetting_.get());
    snap_->SetBounds(0, 0, 14, 14);
    snap_->SetToolTip(kGuideHelp);
    forceSetting_ = std::make_unique<Controller::BoolParamMemory>(false);
    force_ = new CheckBox(frame, this, "Force Design Enabled CheckBox", "Force design mode on (D) [?]",
                          forceSetting_.get());
    force_->SetBounds(0, 0, 14, 14);
    force_->SetToolTip("Forces live design mode to remain on while the checkbox is checked, so that caps lock can be "
                       "turned off.");
    // Stored as on, the editor opens at the next switch into design mode, never here.
    propertyEditorSetting_ = std::make_unique<Controller::BoolParamConfigFile>(false, settings,
                                                                               "DesignAidPropertyEditorVisible", true);
    if (!propertyEditorSetting_->GetValue())
        HidePropertyEditor();
    overrideLabel_ = MakeText(frame, this, "Resource Path Label", "Resource Override Path");
    overrideField_ = new SimpleEdit(frame, this, "Resource Path Edit", "", false);
    overrideField_->SetToolTip("Resource Folder");
    overrideField_->TextEdited.connect([this] { OnOverrideFolderEdited(); });
    overrideField_->TextChanged.connect([this] { OnOverrideFolderEdited(); });
    browse_ = new SimplePushButton(frame, this, "Resource Path Browse Button", "...", 0, "", false);
    browse_->SetToolTip("Browse for Resource Override folder");
    browse_->SetWidth(browse_->GetCaptionWidth() + 10);
    browse_->UnlockWidth();
    browse_->Clicked.connect([this] { BrowseOverrideFolder(); });
    clear_ = new SimplePushButton(frame, this, "Resource Path Clear Button", "Clear", 0, "", false);
    clear_->SetToolTip("Clear Resource Override folder");
    clear_->SetWidth(clear_->GetCaptionWidth() + 10);
    clear_->UnlockWidth();
    clear_->Clicked.connect([this] { ClearOverrideFolder(); });
    const char* const buttonNames[] = {"Edit Properties Button", "Save Layout Button", "Toggle Visibility Button",
                                       "More Options Button"};
    const char* const captions[] = {"Show/hide property editor (E)", "Save All layout files (shift+S)",
                                    "Show/hide design aid (H)", "More options..."};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i] = new SimplePushButton(frame, this, buttonNames[i], captions[i], 0, "", false);
        buttons_[i]->SetWidth(190);
        buttons_[i]->UnlockWidth();
        buttons_[i]->Clicked.connect([this, i] { OnCommandButton(i); });
    }
    frame->SetBackground(kBackground, true);
    frame->SetDesignExcluded(true);
    frame->SetPaintEnabled(true);
    frame->SetRootWindow(this);
    SetSelection({});
    std::vector<Window*> order = zoom_->GetControlWindows();
    order.insert(order.end(), {geometry_[0], geometry_[1], geometry_[2], geometry_[3], snap_, force_, buttons_[0],
                               buttons_[1], buttons_[2], buttons_[3]});
    frame->SetTabOrder(order);
    Canvas* canvas = frame->GetCanvas();
    if (canvas != nullptr && settings != nullptr)
        overrideField_->SetText(settings->GetString(canvas->GetOverrideSettingName(), String()));
    OnBoundsChanged();
}

DesignAid::~DesignAid()
{
    // The tree goes with its host window's frame.
    tree_ = nullptr;
    treeHost_.reset();
    maker_ = nullptr;
    makerHost_.reset();
    editorHost_.reset();
}

void DesignAid::ShowWindowMaker()
{
    if (!makerHost_) {
        Canvas* canvas = GetFrame()->GetCanvas();
        makerHost_ = Native::PlatformSupportFactory::Instance().CreateHostWindow(
            canvas, "Window Maker Host Window", nullptr, canvas != nullptr ? canvas->GetSettings() : nullptr);
        Native::HostWindow* host = makerHost_.get();
        host->closeRequested.connect([host] {
            host->VetoClose();
            host->Hide();
        });
        maker_ = new WindowMaker(host->GetFrame(), this);
    }
    makerHost_->BringToFront(true, true);
    makerHost_->Show(true);
}

void DesignAid::ShowWindowTree()
{
    if (!treeHost_) {
        Canvas* canvas = GetFrame()->GetCanvas();
        treeHost_ = Native::PlatformSupportFactory::Instance().CreateHostWindow(
            canvas, "Window Tree Host Window", nullptr, canvas != nullptr ? canvas->GetSettings() : nullptr);
        Native::HostWindow* host = treeHost_.get();
        host->closeRequested.connect([host] {
            host->VetoClose();
            host->Hide();
        });
        tree_ = new WindowTree(host->GetFrame(), this);
    }
    treeHost_->BringToFront(true, true);
    treeHost_->Show(true);
}

void DesignAid::SelectNextTreeRow()
{
    if (tree_ != nullptr)
        tree_->SelectNextRow();
}

void DesignAid::SelectPreviousTreeRow()
{
    if (tree_ != nullptr)
        tree_->SelectPreviousRow();
}

void DesignAid::SetSelectedTreeRowsExpanded(bool expanded)
{
    if (tree_ != nullptr)
        tree_->SetSelectedRowsExpanded(expanded);
}

void DesignAid::OnBoundsChanged()
{
    const int width = Width();
    const int height = Height();
    const int zoomHeight = height - 4 * buttons_[0]->Height() - status_->Height() - overrideField_->Height() -
                           force_->Height() - snap_->Height() - nameText_->Height() - geometry_[0]->Height() - 40;
    zoom_->SetBounds(0, 0, width, std::max(zoomHeight, 0));
    nameText_->SetPosition(5, Bottom(zoom_) + 4);
    LayOutPointerRow();
    geometry_[0]->SetPosition(nameText_->GetBounds().left, Bottom(nameText_) + 5);
    for (size_t i = 1; i < geometry_.size(); ++i)
        geometry_[i]->SetPosition(Right(geometry_[i - 1]) + 5, geometry_[0]->GetBounds().top);
    const int left = geometry_[0]->GetBounds().left;
    snap_->SetPosition(left, Bottom(geometry_[0]) + 5);
    force_->SetPosition(left, Bottom(snap_) + 5);
    overrideLabel_->SetPosition(left, Bottom(force_) + 5);
    const int labelTop = overrideLabel_->GetBounds().top;
    overrideField_->SetBounds(Right(overrideLabel_) + 4,
                              labelTop - (overrideField_->Height() - overrideLabel_->Height()) / 2, 200,
                              overrideField_->Height());
    const int fieldTop = overrideField_->GetBounds().top;
    browse_->SetPosition(Right(overrideField_) + 4, fieldTop - (browse_->Height() - overrideField_->Height()) / 2);
    clear_->SetPosition(Right(browse_) + 4, fieldTop - (clear_->Height() - overrideField_->Height()) / 2);
    buttons_[0]->SetPosition(left, Bottom(overrideLabel_) + 5);
    for (size_t i = 1; i < buttons_.size(); ++i)
        buttons_[i]->SetPosition(left, Bottom(buttons_[i - 1]) + 3);
    status_->SetPosition(left, Bottom(buttons_[3]) + 5);
}

void DesignAid::LayOutPointerRow()
{
    const Rect name = nameText_->GetBounds();
    pointerLabel_->SetBounds(name.right + 51, name.top, 10, name.Height());
    pointerField_->SetBounds(pointerLabel_->GetBounds().right + 3, name.top, 120, name.Height());
}

void DesignAid::SetStatusText(const String& text)
{
    status_->SetText(text);
}

void DesignAid::SetDesignFrame(Frame* frame)
{
    if (frame == designFrame_)
        return;
    designFrame_ = frame;
    selection_.clear();
    DesignFrameChanged();
    UpdateSelectionInfo();
}

void DesignAid::SetSelection(const std::vector<Window*>& selection)
{
    if (!selection.empty() && selection.front()->GetFrame() != designFrame_) {
        designFrame_ = selection.front()->GetFrame();
        selection_.clear();
        DesignFrameChanged();
        UpdateSelectionInfo();
    }
    selection_ = selection;
    UpdateSelectionInfo();
    SelectionChanged();
}

void DesignAid::WindowDestroyed(Window* window)
{
    selection_.erase(std::remove(selection_.begin(), selection_.end(), window), selection_.end());
    WindowDestroyedSignal(window);
}

Design* DesignAid::LiveDesign() const
{
    return designFrame_ != nullptr && designFrame_->GetDesign().IsActive() ? &designFrame_->GetDesign() : nullptr;
}

String DesignAid::PointerText(const Window* window)
{
    // Every digit of a 64-bit address.
    char buffer[2 * sizeof(uintptr_t) + 1];
    std::snprintf(buffer, sizeof buffer, "%0*llX", static_cast<int>(2 * sizeof(uintptr_t)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return String("0x%1").Arg(String(buffer));
}

void DesignAid::UpdateSelectionInfo()
{
    const auto enableCommands = [this](bool on) {
        snap_->SetEnabled(on);
        force_->SetEnabled(on);
        for (SimplePushButton* button : buttons_)
            button->SetEnabled(on);
        UpdateSaveAllButton();
    };
    if (!selection_.empty()) {
        const Window* first = selection_.front();
        Rect b = first->GetBounds();
        int left = b.left;
        int top = b.top;
        bool sameWidth = true;
        bool sameHeight = true;
        bool widthFixed = first->IsWidthLocked();
        bool heightFixed = first->IsHeightLocked();
        if (selection_.size() > 1) {
            nameText_->SetText(String("%1 windows selected").ArgInt(static_cast<int>(selection_.size())));
            pointerField_->SetText("");
            for (const Window* window : selection_) {
                const Rect r = window->GetBounds();
                left = std::min(left, r.left);
                top = std::min(top, r.top);
                sameWidth = sameWidth && r.Width() == b.Width();
                sameHeight = sameHeight && r.Height() == b.Height();
                widthFixed = widthFixed || window->IsWidthLocked();
                heightFixed = heightFixed || window->IsHeightLocked();
            }
        } else {
            nameText_->SetText(first->GetName());
            pointerField_->SetText(PointerText(first));
        }
        LayOutPointerRow();
        geometry_[0]->SetEnabled(true);
        geometry_[0]->SetText(String("%1").ArgInt(left));
        geometry_[1]->SetEnabled(true);
        geometry_[1]->SetText(String("%1").ArgInt(top));
        geometry_[2]->SetEnabled(!widthFixed);
        geometry_[2]->SetText(sameWidth ? String("%1").ArgInt(b.Width()) : String("[...]"));
        geometry_[3]->SetEnabled(!heightFixed);
        geometry_[3]->SetText(sameHeight ? String("%1").ArgInt(b.Height()) : String("[...]"));
        enableCommands(true);
        return;
    }
    Design* design = LiveDesign();
    enableCommands(design != nullptr);
    if (design == nullptr)
        status_->SetText("");
    nameText_->SetText(design != nullptr ? "No selection" : "No live design frame is active");
    pointerField_->SetText("");
    LayOutPointerRow();
    for (SimpleEdit* field : geometry_) {
        field->SetEnabled(false);
        field->SetText("");
    }
    if (design == nullptr)
        return;
    const std::vector<int32_t> vertical = design->GetSelectedGuidePositions(0);
    const std::vector<int32_t> horizontal = design->GetSelectedGuidePositions(1);
    const size_t n = vertical.size() + horizontal.size();
    if (n == 0)
        return;
    const char* word = vertical.empty() ? "horizontal " : horizontal.empty() ? "vertical " : "";
    nameText_->SetText(n == 1 ? String("One %1guide selected").Arg(word)
                              : String("%1 %2guides selected").ArgInt(static_cast<int>(n)).Arg(word));
    LayOutPointerRow();
    if (!vertical.empty()) {
        geometry_[0]->SetEnabled(true);
        geometry_[0]->SetText(String("%1").ArgInt(vertical.front()));
    }
    if (!horizontal.empty()) {
        geometry_[1]->SetEnabled(true);
        geometry_[1]->SetText(String("%1").ArgInt(horizontal.front()));
    }
}

void DesignAid::ApplyGeometryFields()
{
    const std::optional<int> x = Parsed(*geometry_[0]);
    const std::optional<int> y = Parsed(*geometry_[1]);
    const std::optional<int> width = Parsed(*geometry_[2]);
    const std::optional<int> height = Parsed(*geometry_[3]);
    if (!selection_.empty() && designFrame_ != nullptr) {
        Design& design = designFrame_->GetDesign();
        int left = selection_.front()->GetBounds().left;
        int top = selection_.front()->GetBounds().top;
        for (const Window* window : selection_) {
            left = std::min(left, window->GetBounds().left);
            top = std::min(top, window->GetBounds().top);
        }
        const int dx = x ? *x - left : 0;
        const int dy = y ? *y - top : 0;
        // One undo step for the whole change.
        design.PushUndoState();
        for (Window* window : std::vector<Window*>(selection_)) {
            const Rect b = window->GetBounds();
            const int newLeft = b.left + dx;
            const int newTop = b.top + dy;
            const int newWidth = width.value_or(b.Width());
            const int newHeight = height.value_or(b.Height());
            design.SetWindowRect(window, {newLeft, newTop}, {newLeft + newWidth - 1, newTop + newHeight - 1}, 0);
        }
    } else if (designFrame_ != nullptr) {
        Design& design = designFrame_->GetDesign();
        if (x)
            design.MoveSelectedGuides(*x, 0);
        if (y)
            design.MoveSelectedGuides(*y, 1);
    }
    UpdateSelectionInfo();
}

void DesignAid::RestorePointerField()
{
    pointerField_->SetText(selection_.size() == 1 ? PointerText(selection_.front()) : String());
}

bool DesignAid::IsSnapToGuides() const
{
    return snapSetting_->GetValue();
}

void DesignAid::ToggleSnapToGuides()
{
    snapSetting_->SetValueWithGrab(!snapSetting_->GetValue());
}

bool DesignAid::IsDesignForced() const
{
    return forceSetting_->GetValue();
}

void DesignAid::ToggleDesignForced()
{
    forceSetting_->SetValueWithGrab(!forceSetting_->GetValue());
}

bool DesignAid::IsShown() const
{
    const Native::HostWindow* host = GetFrame()->GetHostWindow();
    return opened_ && host != nullptr && host->IsVisible();
}

void DesignAid::Show()
{
    Native::HostWindow* host = GetFrame()->GetHostWindow();
    if (host == nullptr)
        return;
    if (!opened_) {
        Native::HostWindowStyle style;
        style.toolWindow = true;
        style.resizable = true;
        style.minimizeBox = false;
        style.maximizeBox = false;
        Canvas* canvas = GetFrame()->GetCanvas();
        const Frame* main = canvas != nullptr ? canvas->GetMainFrame() : nullptr;
        const Native::NativeWindow owner = main != nullptr ? main->GetNativeWindow() : 0;
        const Rect client {200, 449, 200, 749};
        if (host->GetSettings())
            host->Open(owner, 0, "Design Aid", client, false, false, style, false, true);
        else
            host->OpenAt(owner, 0, "Design Aid", client, false, false, style, true);
        host->closeRequested.connect([this, host] {
            host->VetoClose();
            Hide();
        });
        host->minClientWidth = 220;
        host->minClientHeight = 0;
        host->ApplySizeLimits();
        host->SetTitle("Design Aid", false);
        opened_ = true;
    }
    host->BringToFront(false, false);
    host->Show(true);
    if (Canvas* canvas = GetFrame()->GetCanvas())
        for (Frame* frame : canvas->GetFrames())
            if (frame->IsMouseInside() && !frame->IsDesignExcluded())
                zoom_->SetTargetFrame(frame);
    UpdateSelectionInfo();
}

void DesignAid::Hide()
{
    if (!opened_)
        return;
    if (Native::HostWindow* host = GetFrame()->GetHostWindow())
        host->Hide();
    forceSetting_->SetValueWithGrab(false);
}

void DesignAid::HideAll()
{
    Hide();
    // Only hidden: the stored visibility reopens the property editor at the next switch-on.
    if (editorHost_)
        editorHost_->Hide();
    if (treeHost_)
        treeHost_->Hide();
    if (makerHost_)
        makerHost_->Hide();
}

void DesignAid::ShowPropertyEditor()
{
    if (LiveDesign() == nullptr)
        return;
    if (!editorHost_) {
        Canvas* canvas = GetFrame()->GetCanvas();
        editorHost_ = Native::PlatformSupportFactory::Instance().CreateHostWindow(
            canvas, "Property Editor Host Window", nullptr, canvas != nullptr ? canvas->GetSettings() : nullptr);
        Native::HostWindow* host = editorHost_.get();
        host->closeRequested.connect([this, host] {
            host->VetoClose();
            HidePropertyEditor();
        });
        // The editor opens its host window and becomes the frame's root.
        auto* editor = new PropertyEditor(host->GetFrame(), this);
        editor->SetFilePresenter(folderPresenter_);
        OverrideFolderChanged();
    }
    editorHost_->BringToFront(true, true);
    editorHost_->Show(true);
    propertyEditorSetting_->SetValueWithGrab(true);
}

void DesignAid::HidePropertyEditor()
{
    if (editorHost_)
        editorHost_->Hide();
    propertyEditorSetting_->SetValueWithGrab(false);
}

void DesignAid::TogglePropertyEditor()
{
    const bool on = !propertyEditorSetting_->GetValue();
    propertyEditorSetting_->SetValueWithGrab(on);
    if (on)
        ShowPropertyEditor();
    else
        HidePropertyEditor();
}

void DesignAid::ApplyPropertyEditorVisibility()
{
    if (propertyEditorSetting_->GetValue())
        ShowPropertyEditor();
    else
        HidePropertyEditor();
}

void DesignAid::TogglePixelZoomFreeze()
{
    zoom_->ToggleFreeze();
}

void DesignAid::ForgetFrame(Frame* frame)
{
    zoom_->ForgetFrame(frame);
    if (designFrame_ == frame)
        SetDesignFrame(nullptr);
}

bool DesignAid::HandleKey(int type, int key, unsigned modifiers)
{
    if (!IsShown() || type != 0 || key != 70 || !MouseModifiers::FromBits(modifiers).Alt())
        return false;
    TogglePixelZoomFreeze();
    return true;
}

void DesignAid::OnOverrideFolderEdited()
{
    const String text = overrideField_->GetText();
    Util::ResourceManager::Instance().SetOverride(Util::Path::AsFolder(text));
    Canvas* canvas = GetFrame()->GetCanvas();
    if (canvas != nullptr && canvas->GetSettings())
        canvas->GetSettings()->SetString(canvas->GetOverrideSettingName(), text);
    UpdateSaveAllButton();
    OverrideFolderChanged();
}

void DesignAid::BrowseOverrideFolder()
{
    if (folderPresenter_ == nullptr)
        return;
    String chosen;
    const String start = Util::Path::AsFolder(overrideField_->GetText());
    if (Native::BrowseForFolder(chosen, start, "Select Resource Directory", GetFrame()->GetNativeWindow(),
                                *folderPresenter_)
            .IsEmpty())
        return;
    overrideField_->SetText(Util::Path::ToNativeFolder(chosen));
    OnOverrideFolderEdited();
}

void DesignAid::ClearOverrideFolder()
{
    overrideField_->SetText("");
    OnOverrideFolderEdited();
}

void DesignAid::UpdateSaveAllButton()
{
    const bool on = !overrideField_->GetText().IsEmpty();
    buttons_[1]->SetEnabled(on);
    buttons_[1]->SetToolTip(on ? kSaveAllTip : kNoFolderTip);
}

void DesignAid::OnCommandButton(size_t index)
{
    if (designFrame_ == nullptr)
        return;
    switch (index) {
    case 0:
        TogglePropertyEditor();
        break;
    case 1:
        designFrame_->GetDesign().SaveLayout();
        break;
    case 2:
        designFrame_->GetDesign().ToggleDesignAid();
        break;
    default:
        ShowOptionsMenu();
        break;
    }
}

std::vector<DesignAid::OptionItem> DesignAid::OptionItems() const
{
    std::vector<OptionItem> items;
    if (designFrame_ == nullptr)
        return items;
    Design* design = &designFrame_->GetDesign();
    DesignAid* aid = const_cast<DesignAid*>(this);
    const std::vector<Window*>& selection = design->GetSelection();
    const Window* firstSelected = selection.empty() ? nullptr : selection.front();
    const Window* parent = firstSelected != nullptr ? firstSelected->GetParent() : nullptr;
    const bool anything = !selection.empty() || !design->GetSelectedGuidePositions(0).empty() ||
                          !design->GetSelectedGuidePositions(1).empty();
    const bool siblings = parent != nullptr && parent->GetChildren().size() >= 2;
    const bool two = selection.size() >= 2;
    const bool allMade = !selection_.empty() && std::all_of(selection_.begin(), selection_.end(),
                                                            [](const Window* w) { return w->IsDesignCreated(); });
    const auto add = [&items](const String& text, bool enabled, bool ticked, std::function<void()> action,
                              bool separator = false) {
        items.push_back({text, enabled, ticked, std::move(action), separator});
    };
    const auto ctrl = [](const char* text) { return String(text).Arg("ctrl+"); };
    const auto tree = [this](auto call) {
        return [this, call] {
            if (tree_ != nullptr)
                call(*tree_);
        };
    };
    add(ctrl("Deselect (%1D)"), anything, false, [design] { design->DeselectAll(); });
    add("Select parent (P)", parent != nullptr, false, [design] { design->SelectParent(); });
    add("Select next sibling (N, tab)", siblings, false, [design] { design->SelectSibling(true); });
    add("Select previous sibling (shift+N, shift+tab)", siblings, false, [design] { design->SelectSibling(false); });
    add("Select child (C)", firstSelected != nullptr && !firstSelected->GetChildren().empty(), false,
        [design] { design->SelectFirstChild(); });
    add("Show selection frames (\\)", true, design->AreSelectionFramesShown(),
        [design] { design->ToggleSelectionFrames(); });
    add("Show guides at the centers of selected windows ([)", true, design->AreCenterLinesShown(),
        [design] { design->ToggleCenterLines(); });
    add("Show guides at the edges of selected windows (])", true, design->AreEdgeLinesShown(),
        [design] { design->ToggleEdgeLines(); });
    add("Show guides projecting from cursor (I)", true, design->IsCrosshairShown(),
        [design] { design->ToggleCrosshair(); });
    add("Toggle no-select state for selected windows (1)", !selection.empty(), false,
        [design] { design->ToggleNoSelect(); });
    add(
        "Delete selected windows and guides (delete)", anything, false,
        [design] {
            design->DeleteSelectedWindows();
            design->DeleteSelectedGuides();
        },
        true);
    add(
        "Make new window (M)", true, false, [aid] { aid->ShowWindowMaker(); }, true);
    add(
        "Reparent selected windows (R)", allMade, false,
        [design] { design->BeginReparent(std::vector<Window*>(design->GetSelection())); }, true);
    add("Find window by name (F)", true, false, [design] { design->FindWindowByName(); });
    add("Dump window tree to debug console (J)", true, false, [design] { design->DumpWindowTree(); });
    add(
        "Show window tree tool (T)", true, false, [aid] { aid->ShowWindowTree(); }, true);
    add("Align objects to min X or Y (A)", two, false, [design] { design->PromptAlign(false); });
    add("Align objects to max X or Y (shift+A)", two, false, [design] { design->PromptAlign(true); });
    add(
        "Space objects evenly (S)", two, false, [design] { design->PromptSpace(); }, true);
    add(ctrl("Undo most recent geometry change (%1Z)"), design->UndoDepth() != 0, false, [design] { design->Undo(); });
    add(ctrl("Redo most recent geometry change (shift+%1Z)"), design->RedoDepth() != 0, false,
        [design] { design->Redo(); });
    add("A/B selected windows between original and current geometries (B)", true, false,
        [design] { design->ToggleInitialGeometry(false); });
    add(ctrl("A/B all windows between original and current geometries (%1B)"), true, false,
        [design] { design->ToggleInitialGeometry(true); });
    add(
        ctrl("Reload layout from layout file (%1L)"), true, false, [design] { design->LoadLayout(); }, true);
    add("Show children of selected windows in Window Tree (+)", true, false,
        tree([](WindowTree& t) { t.SetSelectedRowsExpanded(true); }));
    add("Hide children of selected windows in Window Tree (-)", true, false,
        tree([](WindowTree& t) { t.SetSelectedRowsExpanded(false); }));
    add("Select previous window in Window Tree (9)", true, false, tree([](WindowTree& t) { t.SelectPreviousRow(); }));
    add("Select next window in Window Tree (0)", true, false, tree([](WindowTree& t) { t.SelectNextRow(); }), true);
    Frame* own = GetFrame();
    add("Show palette editor (console: 'editpalette')", true, false, [own] {
        if (Canvas* canvas = own->GetCanvas())
            canvas->ShowPaletteEditor(own);
    });
    return items;
}

void DesignAid::ShowOptionsMenu()
{
    if (designFrame_ == nullptr)
        return;
    const std::shared_ptr<Native::PopupMenu> menu = Native::PlatformSupportFactory::Instance().CreatePopupMenu();
    if (!menu)
        return;
    for (OptionItem& item : OptionItems()) {
        Native::PopupMenu::ItemInfo info;
        info.enabled = item.enabled;
        info.checked = item.ticked;
        if (Native::PopupMenu::ActivationSignal* chosen = menu->AppendItemWithInfo(item.text, info))
            chosen->connect(item.action);
        if (item.separatorAfter)
            menu->AppendSeparator();
    }
    menu->Track(GetFrame()->GetNativeWindow(), Cursor::GetCursorScreenPosition());
}

} // namespace UI
