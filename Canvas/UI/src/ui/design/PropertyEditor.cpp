/*
 * Shows the properties shared by the windows selected in the design aid and writes edited values
 * back to them. A selection change or a loaded layout leads to RefreshRows, which collects the
 * common properties as text and fills a fixed pool of row widgets from the top. An edit, a list
 * choice, the colour picker, a file dialog or a key path menu ends in CommitRow, which writes the
 * text to the edited windows and refreshes again. GetWindowsToEdit decides throughout which
 * windows are meant, and remembered_ ties typed text to the windows it was begun for. The upper
 * part handles the layout key, loading, saving and parents, whose buttons depend on the key and on
 * the resource override folder.
 */
#include "ui/design/PropertyEditor.h"

#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/composite/ColorPicker.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/ColorText.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/Layout.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/design/Design.h"
#include "ui/design/DesignAid.h"
#include "ui/platform/NativeMenu.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace UI {

namespace {

constexpr uint32_t kInk = 0xFF000000u;

// Shared by every record whose windows disagree.
const String& Differing()
{
    // CommitRow ignores a value equal to this text, so committing an untouched mixed row leaves
    // each window's own value alone.
    static const String marker("[...]");
    return marker;
}

Text* Label(Frame* frame, Window* parent, const char* name, const String& text, int x, int y)
{
    return new Text(frame, parent, name, text, std::nullopt, 0, Point {x, y}, kInk, std::nullopt, true);
}

SimplePushButton* NewButton(Frame* frame, Window* parent, const String& name, const String& caption, const char* tip)
{
    auto* button = new SimplePushButton(frame, parent, name, caption, 0, "", false);
    if (tip != nullptr)
        button->SetToolTip(tip);
    return button;
}

// Gives 0 without a canvas or font, so callers then end up with just their fixed margins or
// minimum widths.
int TextWidth(Canvas* canvas, const String& text)
{
    if (canvas == nullptr)
        return 0;
    const std::shared_ptr<Font> font = canvas->GetDefaultFont(DefaultFont::kUnicode);
    return font ? font->GetStringWidth(text) : 0;
}

void FitToCaption(SimplePushButton* button, Canvas* canvas, int extra)
{
    button->SetSize(TextWidth(canvas, button->GetCaptionText()) + extra, 20);
}

void SetCaption(SimplePushButton* button, const String& caption)
{
    button->SetProperty<String>("Caption Text", caption);
}

// __cxa_demangle returns a buffer from malloc, which has to go back through std::free; freeing
// null does nothing. When demangling fails, the raw name is shown instead.
String Demangled(const char* name)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const String text(status == 0 && plain != nullptr ? plain : name);
    std::free(plain);
    return text;
}

bool StartsWithNoCase(const String& text, const String& prefix)
{
    return text.StartsWith(prefix, false);
}

struct SaveMode {
    const char* caption;
    const char* description;
};

// Indexed directly by Window::GetLayoutMode() in RefreshLayoutSection, which lets 0 to 4 through.
// The order and number of entries must match the modes and that range check.
constexpr SaveMode kSaveModes[] = {
    {"Save", "This window serializes the geometry of all its children to a layout file."},
    {"Save with root geometry",
     "This window serializes its own geometry and the geometry of all its children to a layout file."},
    {"Save children separately",
     "This window serializes its children's geometries to a different layout file than its own."},
    {"Save children only", "This window serializes its children's geometries, but not its own."},
    {"No save", "This window never serializes its geometry."},
};

} // namespace

// Builds the widgets once, with kRows rows that RefreshRows later fills, shows or hides; none are
// created per property. The first OnSelectionChanged call runs after they all exist, since it
// touches the rows as well as the layout section.
PropertyEditor::PropertyEditor(Frame* frame, DesignAid* aid) : Window(frame, nullptr, "PropertyEditor"), aid_(aid)
{
    Canvas* canvas = frame->GetCanvas();
    selectedText_ = Label(frame, this, "Selected Window Text", "", 14, 12);
    dynamicText_ = Label(frame, this, "Dynamic Layout Text", "", 14, 32);
    keyLabel_ = Label(frame, this, "Layout Edit Text", "Layout Key", 14, 52);

    keyEdit_ = new SimpleEdit(frame, this, "Layout Key Edit", "", false);
    keyEdit_->SetColor(kInk);
    keyEdit_->SetToolTip("Layout File name");
    keyEdit_->SetBounds(72, 50, 150, 18);
    // Starting an edit records the edited windows, and the commit compares against that record, so
    // text is not written to windows selected in the meantime.
    connections_.emplace_back(keyEdit_->EditStarted.connect([this] { RememberWindowsToEdit(); }));
    connections_.emplace_back(keyEdit_->TextEdited.connect([this] { OnLayoutKeyCommitted(); }));
    browseButton_ = NewButton(frame, this, "Layout Browse Button", "...", "Browse for Layout File");
    loadButton_ = NewButton(frame, this, "Load Layout Button", "Load Layout", "Reload this and child layouts");
    saveButton_ = NewButton(frame, this, "Save Layout Button", "Save Layout", nullptr);
    int x = keyEdit_->GetBounds().right + 10;
    for (SimplePushButton* button : {browseButton_, loadButton_, saveButton_}) {
        FitToCaption(button, canvas, 8);
        button->SetPosition(x, 50);
        x = button->GetBounds().right + 10;
    }
    connections_.emplace_back(browseButton_->Clicked.connect([this] { BrowseLayoutFile(); }));
    connections_.emplace_back(loadButton_->Clicked.connect([this] { ReloadLayout(); }));
    connections_.emplace_back(saveButton_->Clicked.connect([this] { SaveLayout(); }));
    parentButton_ = NewButton(frame, this, "Parent Text", "", "Click to select this parent window");
    parentButton_->SetBounds(14, 72, 100, 20);
    connections_.emplace_back(parentButton_->Clicked.connect([this] { SelectParent(); }));
    reparentButton_ = NewButton(frame, this, "Reparent Button", "Reparent", nullptr);
    reparentButton_->SetBounds(10, 92, 80, 20);
    connections_.emplace_back(reparentButton_->Clicked.connect([this] { Reparent(); }));

    noProperties_ = Label(frame, this, "No Editable Properties Text", "(No editable properties)", 14, 116);
    noProperties_->Hide();
    windowsCombo_ = new ComboBox(frame, this, "Selected Windows ComboBox", "", nullptr, kInk);
    windowsCombo_->SetBounds(10, 10, 180, 18);
    connections_.emplace_back(windowsCombo_->Chosen.connect([this] { RefreshRows(); }));
    scroll_ = new ScrollView(frame, this, "PropertiesScrollView", ScrollView::kFree, ScrollView::kAsNeeded,
                             ScrollView::kAsNeeded);
    scroll_->SetPosition(10, 116);

    for (size_t row = 0; row < kRows; ++row) {
        const int y = static_cast<int>(row) * kRowHeight + 10;
        const int n = static_cast<int>(row);
        // The label is a disabled edit box, used as read-only text.
        labels_[row] = new SimpleEdit(frame, scroll_, String("Property Edit Label %1").ArgInt(n), "", false);
        labels_[row]->SetEnabled(false);
        labels_[row]->SetColor(kInk);
        edits_[row] = new SimpleEdit(frame, scroll_, String("Property Edit %1").ArgInt(n), "", false);
        combos_[row] = new ComboBox(frame, scroll_, String("Property ComboBox %1").ArgInt(n), "", nullptr, kInk);
        swatches_[row] = new PushButton(frame, scroll_, String("Color Swatch %1").ArgInt(n), "", 0, "", false);
        swatches_[row]->SetSize(16, 16);
        keyPathButtons_[row] = NewButton(frame, scroll_, String("KVC Menu Button %1").ArgInt(n), ">", nullptr);
        keyPathButtons_[row]->SetSize(16, 16);
        imageButtons_[row] = NewButton(frame, scroll_, String("Resource Browse Button %1").ArgInt(n), "...", nullptr);
        imageButtons_[row]->SetSize(TextWidth(canvas, "...") + 8, 16);
        // LayoutRows finds these six in the scroll view by position, row * 6 + index, so the order
        // here and there must be the same and nothing else may be inserted between them.
        const std::array<Window*, 6> widgets {labels_[row],   edits_[row],          combos_[row],
                                              swatches_[row], keyPathButtons_[row], imageButtons_[row]};
        for (size_t i = 0; i < widgets.size(); ++i) {
            widgets[i]->SetPosition(10, i < 3 ? y : y + 2);
            scroll_->InsertChild(scroll_->GetEntries().size(), widgets[i], {10, i < 3 ? y : y + 2}, false);
            widgets[i]->Hide();
        }
        connections_.emplace_back(edits_[row]->EditStarted.connect([this] { RememberWindowsToEdit(); }));
        connections_.emplace_back(edits_[row]->TextEdited.connect([this, row] { CommitRow(row); }));
        connections_.emplace_back(combos_[row]->Chosen.connect([this, row] { CommitRow(row); }));
        connections_.emplace_back(swatches_[row]->Clicked.connect([this, row] { OnColorSwatchClicked(row); }));
        connections_.emplace_back(keyPathButtons_[row]->Clicked.connect([this, row] { ShowKeyPathMenu(row); }));
        connections_.emplace_back(imageButtons_[row]->Clicked.connect([this, row] { BrowseImage(row); }));
    }

    if (Native::HostWindow* host = frame->GetHostWindow()) {
        Native::HostWindowStyle style;
        style.resizable = true;
        const Rect client {300, 499, 300, 499};
        if (host->GetSettings())
            host->Open(0, 0, "Property Editor", client, false, false, style, false, true);
        else
            host->OpenAt(0, 0, "Property Editor", client, false, false, style, true);
        host->minClientWidth = 200;
        host->minClientHeight = 200;
        host->ApplySizeLimits();
    }
    frame->SetDesignExcluded(true);
    frame->SetPaintEnabled(true);
    frame->SetRootWindow(this);
    frame->SetBackground(kBackground, true);

    if (aid_ != nullptr) {
        connections_.emplace_back(aid_->SelectionChanged.connect([this] { OnSelectionChanged(); }));
        connections_.emplace_back(aid_->LayoutLoadedSignal.connect([this] { RefreshRows(); }));
    }
    OnSelectionChanged();
    if (aid_ != nullptr)
        connections_.emplace_back(aid_->OverrideFolderChanged.connect([this] { OnOverrideFolderChanged(); }));
    UpdateTabOrder();

    if (canvas != nullptr) {
        OpenColorPicker(canvas, {}, pickerHost_, picker_);
        connections_.emplace_back(picker_->ColorChanged.connect([this](unsigned) { OnPickerColorChanged(); }));
        connections_.emplace_back(picker_->Accepted.connect([this] { OnPickerAccepted(); }));
        connections_.emplace_back(picker_->Rejected.connect([this] { OnPickerRejected(); }));
        // Closing the picker's window counts as accepting: the colour stays and the binding ends.
        connections_.emplace_back(pickerHost_->closeRequested.connect([this] { OnPickerAccepted(); }));
    }
}

PropertyEditor::~PropertyEditor() = default;

// RefreshRows adds one name for each row it fills, from row 0 on without gaps, so the number of
// names tells which rows are in use.
bool PropertyEditor::IsRowShown(size_t row) const
{
    return row < rowNames_.size();
}

// The scroll view's entry and the widget's own visibility are changed together. CommitRow reads
// the latter to tell whether a row takes its value from the edit box or the list.
void PropertyEditor::ShowRowWidget(Window* widget, bool shown)
{
    scroll_->SetChildShown(widget, shown);
    if (shown)
        widget->Show();
    else
        widget->Hide();
}

// With two or more windows selected, entry 0 of the list stands for all of them and entry n for
// selected[n - 1]: entry 2 edits selected[1]. No choice, or one beyond the present selection,
// falls back to all. With fewer than two selected the list is not consulted.
std::vector<Window*> PropertyEditor::GetWindowsToEdit() const
{
    const std::vector<Window*> selected = aid_ != nullptr ? aid_->GetSelectedWindows() : std::vector<Window*>();
    if (selected.size() < 2)
        return selected;
    const std::optional<unsigned> index = windowsCombo_->GetSelection();
    if (!index || *index == 0 || *index > selected.size())
        return selected;
    return {selected[*index - 1]};
}

// The first window puts its properties in the map; later windows only raise the count of entries
// with the same name and type. If the first has "Color" and "Caption" and the second just
// "Caption", the counts are 1 and 2, and RefreshRows keeps only the one that equals the number of
// windows.
PropertyEditor::CommonProperties PropertyEditor::CollectCommonProperties() const
{
    CommonProperties common;
    Canvas* canvas = GetCanvas();
    const std::vector<Window*> windows = GetWindowsToEdit();
    for (size_t w = 0; w < windows.size(); ++w) {
        for (const auto& [name, entry] : windows[w]->GetProperties()) {
            String type;
            // Stays as the shown text when there is no canvas or the serializer returns neither a
            // type nor a text.
            String text("--");
            String outName, outType, outText;
            if (canvas != nullptr) {
                canvas->GetPropertySerializer().SerializeProperty(name, entry, outName, outType, outText);
                if (!outType.IsEmpty() || !outText.IsEmpty()) {
                    type = outType;
                    text = outText;
                }
            }
            const auto found = common.find(name);
            if (found != common.end()) {
                if (found->second.type == type) {
                    if (found->second.text != text)
                        found->second.text = Differing();
                    ++found->second.count;
                }
            } else if (w == 0) {
                // The label may be a friendlier type name, while type stays what the serializer
                // reported. RefreshRows tests the label for "KeyPath" and "Image"; CommitRow hands
                // type back to the serializer.
                const String label = entry.TypeName ? *entry.TypeName : type;
                common.emplace(name, CommonProperty {type, label, text, 1});
            }
        }
    }
    return common;
}

// Packs the shared properties into rows from the top and keeps rowNames_ and rowTypes_ in step, so
// that a row number is enough for CommitRow to find its property. Properties beyond kRows are not
// shown.
void PropertyEditor::RefreshRows()
{
    const CommonProperties common = CollectCommonProperties();
    rowNames_.clear();
    rowTypes_.clear();
    extras_ = false;
    const std::vector<Window*> windows = GetWindowsToEdit();
    Canvas* canvas = GetCanvas();
    size_t row = 0;
    for (const auto& [name, record] : common) {
        if (row == kRows)
            break;
        // Left out because at least one edited window lacks the property or has it with another
        // type.
        if (record.count != windows.size())
            continue;
        rowNames_.push_back(name);
        rowTypes_.push_back(record.type);
        labels_[row]->SetText(String("%1 (%2)").Arg(name).Arg(record.typeLabel));
        ShowRowWidget(labels_[row], true);
        // A type with named values gets the list, any other the edit box. Just one of the two is
        // shown in a row.
        const std::vector<String> values = canvas != nullptr
                                               ? canvas->GetPropertySerializer().GetEnumValueNames(record.type)
                                               : std::vector<String>();
        if (!values.empty()) {
            combos_[row]->SetItemLabels(values);
            // With mixed values nothing is selected and the marker stands in as placeholder, so no
            // window's value looks like the common one.
            if (record.text == Differing()) {
                combos_[row]->Select(std::nullopt);
                combos_[row]->SetPlaceholder(Differing());
            } else if (!combos_[row]->SelectByLabel(record.text)) {
                combos_[row]->Select(std::nullopt);
            }
            ShowRowWidget(combos_[row], true);
            ShowRowWidget(edits_[row], false);
        } else {
            edits_[row]->SetText(record.text);
            ShowRowWidget(edits_[row], true);
            ShowRowWidget(combos_[row], false);
        }
        edits_[row]->SetToolTip(edits_[row]->GetText());
        bool swatch = false;
        if (record.type == "Color") {
            extras_ = true;
            // A text that does not parse as a colour gets no swatch, and with it no way to open
            // the picker from that row.
            if (const checked_value<unsigned> color = ColorFromString(record.text)) {
                swatches_[row]->SetProperty<unsigned>("Fill Color", *color);
                swatch = true;
                // A visible picker bound to this row follows the value, for instance after a
                // colour has been typed into the edit box.
                if (bindingMode_ == 1 && boundRow_ == row && pickerHost_ && pickerHost_->IsVisible())
                    picker_->SetColor(*color);
            }
        }
        ShowRowWidget(swatches_[row], swatch);
        const bool keyPath = record.typeLabel == "KeyPath";
        const bool image = record.typeLabel == "Image";
        // One row with a swatch or button is enough for LayoutRows to reserve the wider right-hand
        // column for all rows.
        extras_ = extras_ || keyPath || image;
        ShowRowWidget(keyPathButtons_[row], keyPath);
        ShowRowWidget(imageButtons_[row], image);
        ++row;
    }
    scroll_->SetContentSize({scroll_->Width(), static_cast<int>(row) * kRowHeight});
    LayoutRows(common.size());
    // Rows left over from a longer list are emptied and hidden, since the widgets are reused
    // rather than destroyed.
    for (size_t i = row; i < kRows; ++i) {
        labels_[i]->SetText("");
        edits_[i]->SetText("");
        for (Window* widget : std::array<Window*, 6> {labels_[i], edits_[i], combos_[i], swatches_[i],
                                                      keyPathButtons_[i], imageButtons_[i]})
            ShowRowWidget(widget, false);
    }
    // The notice appears only when something is selected but shares no property; with nothing
    // selected the empty scroll view stays.
    const bool none = !(aid_ != nullptr ? aid_->GetSelectedWindows() : std::vector<Window*>()).empty() && row == 0;
    if (none) {
        noProperties_->Show();
        scroll_->Hide();
    } else {
        noProperties_->Hide();
        scroll_->Show();
    }
    RefreshLayoutSection();
}

// Fits the columns to the widest texts among the first rows: L for labels, V for values, both at
// least 50, and E for the swatches and buttons. All kRows rows are then placed, hidden ones too,
// so a row is already in position when it is shown.
void PropertyEditor::LayoutRows(size_t count)
{
    const size_t n = std::min(count, kRows);
    Canvas* canvas = GetCanvas();
    int L = 50;
    int V = 50;
    for (size_t i = 0; i < n; ++i) {
        V = std::max(V, TextWidth(canvas, edits_[i]->GetText()) + 5);
        if (combos_[i]->GetItemCount() != 0)
            V = std::max(V, combos_[i]->GetWidestItemWidth() + 5);
        L = std::max(L, TextWidth(canvas, labels_[i]->GetText()) + 5);
    }
    const int top = scroll_->GetBounds().top;
    scroll_->SetSize(Width() - 20, Height() - top - 10);
    const int E = extras_ ? 20 : 4;
    // Keeps the value column within the scroll view: 300 wide with E 20 and L 80 caps V at 201.
    // The extra 1 comes from the value box starting at L - 1, overlapping the label by a pixel.
    V = std::min(V, scroll_->Width() - E - L + 1);
    scroll_->SetContentSize({L + E + V, scroll_->GetContentSize().height});
    // The scroll view lays out all its children at every move: only moved widgets are told.
    const auto place = [this](size_t entry, Window* widget, const Point& at) {
        const ScrollView::Entry& placed = scroll_->GetEntries()[entry];
        if (placed.x != at.x || placed.y != at.y)
            scroll_->SetChildPosition(widget, at);
    };
    for (size_t j = 0; j < kRows; ++j) {
        const int y = static_cast<int>(j) * kRowHeight;
        labels_[j]->SetBounds(0, y, L, labels_[j]->Height());
        edits_[j]->SetBounds(L - 1, y, V, edits_[j]->Height());
        combos_[j]->SetBounds(L - 1, y, V, combos_[j]->Height());
        const std::array<Window*, 6> widgets {labels_[j],   edits_[j],          combos_[j],
                                              swatches_[j], keyPathButtons_[j], imageButtons_[j]};
        const int xs[] = {0, L - 1, L - 1, L + V + 5, L + V + 5, L + V + 5};
        for (size_t i = 0; i < widgets.size(); ++i) {
            if (i >= 3)
                widgets[i]->SetPosition(xs[i], y);
            // The entry number follows the order in which the constructor inserted the widgets.
            place(j * widgets.size() + i, widgets[i], {xs[i], y});
        }
    }
}

// Writes one value to all edited windows. A caller that passes text (colour, image or key path)
// decides the value itself; otherwise it comes from the visible edit box or from the list's
// choice. The closing refresh shows what the windows now hold, as the serializer reports it,
// rather than what was typed.
void PropertyEditor::CommitRow(size_t row, const String* text)
{
    if (aid_ == nullptr || aid_->GetSelectedWindows().empty() || row >= rowNames_.size())
        return;
    const std::vector<Window*> windows = GetWindowsToEdit();
    // Taken as copies because RefreshRows rebuilds both vectors, and a reference would not outlive
    // a refresh set off while the values are being written.
    const String name = rowNames_[row];
    const String type = rowTypes_[row];
    String value;
    if (text != nullptr) {
        value = *text;
    } else if (edits_[row]->IsVisible()) {
        // The selection changed after typing began, so the text belongs to other windows. It is
        // dropped and the row shows the present value again.
        if (windows != remembered_) {
            RefreshRows();
            return;
        }
        value = edits_[row]->GetText();
    } else if (const std::optional<unsigned> chosen = combos_[row]->GetSelection()) {
        value = combos_[row]->GetItem(*chosen);
    }
    if (value != Differing()) {
        Canvas* canvas = GetCanvas();
        Frame* designFrame = aid_->GetDesignFrame();
        for (Window* window : windows) {
            // Marked before and after the write, because a property can move or resize the window
            // and both the old and the new outline need repainting.
            if (designFrame != nullptr)
                designFrame->GetDesign().InvalidateSelectionFrame(window);
            if (canvas != nullptr)
                canvas->GetPropertySerializer().DeserializeProperty(*window, name, type, value);
            if (designFrame != nullptr)
                designFrame->GetDesign().InvalidateSelectionFrame(window);
            aid_->PropertyChanged();
        }
    }
    RefreshRows();
}

// Shows a plain text for none or one selected window and a list for several. It must set up the
// list before the refresh, because GetWindowsToEdit reads its choice.
void PropertyEditor::OnSelectionChanged()
{
    const std::vector<Window*> selected = aid_ != nullptr ? aid_->GetSelectedWindows() : std::vector<Window*>();
    if (selected.size() == 1) {
        Window* window = selected.front();
        // typeid on the dereferenced pointer gives the window's actual class rather than Window.
        selectedText_->SetText(window->GetName() + "  (Type: " + Demangled(typeid(*window).name()) + ")");
    } else if (selected.size() >= 2) {
        // The entry for all windows must come first, followed by the windows in selection order;
        // GetWindowsToEdit subtracts one from the index on that basis.
        std::vector<String> items {String("All selected windows (%1)").ArgInt(static_cast<int>(selected.size()))};
        for (Window* window : selected)
            items.push_back(window->GetName());
        windowsCombo_->SetItemLabels(items);
        // A new selection starts with all windows, so a choice made for the former selection
        // cannot point at a different window.
        windowsCombo_->Select(0u);
        windowsCombo_->SetSize(windowsCombo_->GetWidestItemWidth() + 20, windowsCombo_->Height());
    } else {
        selectedText_->SetText("No windows selected");
    }
    if (selected.size() < 2) {
        selectedText_->Show();
        windowsCombo_->Hide();
    } else {
        selectedText_->Hide();
        windowsCombo_->Show();
    }
    RefreshRows();
}

void PropertyEditor::UpdateTabOrder()
{
    std::vector<Window*> order(edits_.begin(), edits_.end());
    GetFrame()->SetTabOrder(order);
}

void PropertyEditor::OnBoundsChanged()
{
    // Bounds can change while the constructor is still building. The last row's image button is
    // the last widget it creates, so once that exists the whole pool does.
    if (scroll_ == nullptr || imageButtons_.back() == nullptr)
        return;
    LayoutRows(CollectCommonProperties().size());
}

// Passes the text to CommitRow explicitly: the picker never starts an edit in the box, so the
// check against remembered_ would not fit.
void PropertyEditor::SetRowColor(size_t row, uint32_t color)
{
    swatches_[row]->SetProperty<unsigned>("Fill Color", color);
    const String text = ColorToString(color, true);
    edits_[row]->SetText(text);
    CommitRow(row, &text);
}

// Binds the picker to the row and keeps the present colour, so that OnPickerRejected can write it
// back.
void PropertyEditor::OnColorSwatchClicked(size_t row)
{
    if (row >= kRows || picker_ == nullptr)
        return;
    savedColor_ = swatches_[row]->GetProperty<unsigned>("Fill Color").ValueOr(0);
    boundRow_ = row;
    bindingMode_ = 1;
    picker_->SetColor(savedColor_);
    pickerHost_->Show(true);
}

// Colours are applied while the user is still choosing, so each change is written to the edited
// windows at once.
void PropertyEditor::OnPickerColorChanged()
{
    if (bindingMode_ == 1 && picker_ != nullptr)
        SetRowColor(boundRow_, picker_->GetColor());
}

void PropertyEditor::OnPickerAccepted()
{
    if (bindingMode_ != 1)
        return;
    // Writes the final colour while the row is still bound; after the next line the picker no
    // longer affects any row.
    OnPickerColorChanged();
    bindingMode_ = 0;
}

void PropertyEditor::OnPickerRejected()
{
    // The binding ends first: the restored colour must not come back through the picker.
    const bool bound = bindingMode_ == 1;
    bindingMode_ = 0;
    if (bound)
        SetRowColor(boundRow_, savedColor_);
}

// Empty when no override folder is in use, which the callers test for. Slashes are unified because
// the paths from ChooseFile are compared with it as text.
String PropertyEditor::OverrideFolder() const
{
    if (!overrideFolderSet_)
        return String();
    return Util::Path::ToForwardSlashes(Util::Path::AsFolder(Util::ResourceManager::Instance().GetOverrideFolder()));
}

// An empty result means that nothing was chosen or that there is no presenter to run the dialog
// with; callers then leave everything as it was. Only the first chosen file counts.
String PropertyEditor::ChooseFile(const char* title, const char* filterName, const char* pattern)
{
    if (presenter_ == nullptr)
        return String();
    Native::FileDialogRequest request;
    request.startFolder = OverrideFolder();
    request.title = title;
    request.filterDescriptions = filterName;
    request.filterPatterns = pattern;
    request.owner = GetFrame()->GetNativeWindow();
    std::vector<String> results;
    request.results = &results;
    Native::RunFileDialog(request, *presenter_);
    return results.empty() ? String() : Util::Path::ToForwardSlashes(results.front());
}

// Turns a chosen file into a path relative to the resources. A file below the override folder
// loses that prefix and then the resource folder, if it comes next. Otherwise everything up to and
// including the resource folder and its separator goes: with "Resources",
// "C:/App/Resources/img/a.png" is cut at 7 + 9 + 1 = 17 and gives "img/a.png". A path that matches
// neither is returned unchanged.
String PropertyEditor::RelativeResourcePath(String path) const
{
    const String overrideFolder = OverrideFolder();
    // Empty in the plug-in, whose resources sit at the archive's root.
    const Canvas* canvas = GetCanvas();
    const String resourceFolder = canvas != nullptr ? canvas->GetThirdText() : String();
    if (!overrideFolder.IsEmpty() && StartsWithNoCase(path, overrideFolder)) {
        path = path.Mid(overrideFolder.Length());
        if (StartsWithNoCase(path, resourceFolder))
            path = path.Mid(resourceFolder.Length());
    } else if (!resourceFolder.IsEmpty()) {
        if (const checked_value<unsigned> at = path.IndexOfString(resourceFolder.Data(), 0, false))
            path = path.Mid(*at + resourceFolder.Length() + 1);
    }
    return path;
}

void PropertyEditor::BrowseImage(size_t row)
{
    if (row >= kRows)
        return;
    const String chosen = ChooseFile("Select an image file", "Images", "*.png");
    if (chosen.IsEmpty())
        return;
    const String path = RelativeResourcePath(chosen);
    edits_[row]->SetText(path);
    // The path is passed along because no edit was started in the box; CommitRow would otherwise
    // compare the windows with an older record.
    CommitRow(row, &path);
}

void PropertyEditor::ShowKeyPathMenu(size_t row)
{
    const std::shared_ptr<Native::PopupMenu> menu = BuildKeyPathMenu(GetCanvas(), row, String());
    if (!menu)
        return;
    // The button's position is relative to the frame, while the menu wants screen coordinates.
    // Adding the client origin and the button's height opens it just below the button.
    const Point button = keyPathButtons_[row]->GetAbsolutePosition();
    const Point origin = Native::PlatformSupportFactory::Instance().GetClientScreenOrigin(
        GetFrame()->GetNativeWindow());
    menu->Track(GetFrame()->GetNativeWindow(),
                {origin.x + button.x, origin.y + button.y + keyPathButtons_[row]->Height()});
}

// Builds a menu from the node's keys and calls itself for values that are nodes too, joining keys
// with dots: key "b" under prefix "a" gives "a.b". A null node or an unused row gives an empty
// menu. The recursion follows each child node, so it relies on the keys forming no cycle.
std::shared_ptr<Native::PopupMenu> PropertyEditor::BuildKeyPathMenu(Controller::KeyValueCoding* node, size_t row,
                                                                    const String& prefix)
{
    std::shared_ptr<Native::PopupMenu> menu = Native::PlatformSupportFactory::Instance().CreatePopupMenu();
    if (!menu || node == nullptr || row >= rowNames_.size())
        return menu;
    // The type the path must reach: that of the first edited window carrying the property.
    checked_value<String> required;
    for (Window* window : GetWindowsToEdit())
        if (const Util::PropertyEntry* entry = window->GetProperties().count(rowNames_[row]) != 0
                                                   ? &window->GetProperties().at(rowNames_[row])
                                                   : nullptr) {
            required = entry->KeyPathTargetType;
            break;
        }
    for (const String& key : node->AllKeys()) {
        const String path = prefix.IsEmpty() ? key : prefix + "." + key;
        const std::any value = node->ValueForKey(key);
        // any_cast matches the exact stored type, so a child has to be stored as a KeyValueCoding
        // pointer to be followed; a pointer to a derived class is treated as a plain value.
        if (Controller::KeyValueCoding* const* child = std::any_cast<Controller::KeyValueCoding*>(&value)) {
            std::shared_ptr<Native::PopupMenu> submenu = BuildKeyPathMenu(*child, row, path);
            // A branch with nothing to offer is left out, which also covers a null child.
            if (!submenu || submenu->GetItems().empty())
                continue;
            Native::PopupMenu::ItemInfo info;
            info.submenu = submenu;
            if (auto* activated = menu->AppendItemWithInfo(key, info))
                activated->connect([this, row, path] { CommitRow(row, &path); });
            continue;
        }
        // Values of another type than the property needs are not offered. Without a required type
        // all plain values are.
        if (required && String(value.type().name()) != *required)
            continue;
        if (auto* activated = menu->AppendItem(key))
            activated->connect([this, row, path] { CommitRow(row, &path); });
    }
    return menu;
}

// Stores the state for the save button but does not show it; UpdateSaveButton has to follow, as it
// combines this with the override folder.
void PropertyEditor::SetLayoutKeyState(bool set, const char* tip)
{
    loadButton_->SetEnabled(set);
    layoutKeySet_ = set;
    saveToolTip_ = tip;
}

// Fills the upper part from the edited windows. No window, or windows with different parents,
// disables the parent button and key box and clears the key; otherwise parent and key are those of
// the first window. The layout mode is judged separately, so windows with different parents can
// still show a common mode.
void PropertyEditor::RefreshLayoutSection()
{
    const std::vector<Window*> windows = GetWindowsToEdit();
    if (windows.empty()) {
        SetCaption(parentButton_, "");
        parentButton_->SetEnabled(false);
        dynamicText_->SetText("");
        reparentButton_->Hide();
        keyEdit_->SetText("");
        keyEdit_->SetEnabled(false);
        SetLayoutKeyState(false, "No Window selected");
        UpdateSaveButton();
        return;
    }
    Window* first = windows.front();
    const bool sameParent = std::all_of(windows.begin(), windows.end(),
                                        [first](Window* w) { return w->GetParent() == first->GetParent(); });
    if (!sameParent) {
        SetCaption(parentButton_, "Multiple parents");
        parentButton_->SetEnabled(false);
        keyEdit_->SetText("");
        keyEdit_->SetEnabled(false);
        SetLayoutKeyState(false, "Cannot Save layout with multiple windows selected");
    } else {
        Window* parent = first->GetParent();
        SetCaption(parentButton_, String("Select Parent: ") + (parent != nullptr ? parent->GetName() : String("none")));
        parentButton_->SetEnabled(true);
        keyEdit_->SetText(first->GetLayoutName());
        keyEdit_->SetEnabled(true);
        if (first->GetLayoutName().IsEmpty())
            SetLayoutKeyState(false, "Set Layout Key to save layout file");
        else
            SetLayoutKeyState(true, "Save Layout File");
    }
    UpdateSaveButton();
    // The button grows for a longer caption but never shrinks below its present width.
    parentButton_->SetSize(
        std::max(TextWidth(GetCanvas(), parentButton_->GetCaptionText()) + 10, parentButton_->Width()),
        parentButton_->Height());
    const int mode = first->GetLayoutMode();
    const bool sameMode = std::all_of(windows.begin(), windows.end(),
                                      [mode](Window* w) { return w->GetLayoutMode() == mode; });
    bool reparent = false;
    // The range check protects the lookup in kSaveModes. Differing modes give a general text and
    // leave reparenting disabled.
    if (sameMode && mode >= 0 && mode <= 4) {
        String text = String("Dynamic layout: ") + kSaveModes[mode].caption;
        if (first->IsDesignCreated())
            text += " : Created From Layout";
        dynamicText_->SetText(text);
        dynamicText_->SetToolTip(kSaveModes[mode].description);
        reparent = first->IsDesignCreated();
    } else {
        dynamicText_->SetText("Multiple dynamic layouts");
    }
    reparentButton_->SetEnabled(reparent);
    reparentButton_->Show();
    reparentButton_->SetToolTip(reparent ? "Reparent the chosen windows"
                                         : "Select one or more dynamically created windows to reparent them");
}

// Saving needs both a folder to write to and a layout key. When the folder is missing, its hint
// takes precedence over the stored one about the key.
void PropertyEditor::UpdateSaveButton()
{
    saveButton_->SetEnabled(overrideFolderSet_ && layoutKeySet_);
    saveButton_->SetToolTip(overrideFolderSet_
                                ? saveToolTip_
                                : String("Set Resource Override Folder to specify where to save layout files"));
}

void PropertyEditor::OnOverrideFolderChanged()
{
    const Util::ResourceManager& resources = Util::ResourceManager::Instance();
    // The override must be switched on and name a folder. OverrideFolder and the save button both
    // go by this flag.
    overrideFolderSet_ = resources.IsOverrideEnabled() && !resources.GetOverrideFolder().IsEmpty();
    UpdateSaveButton();
}

// Gives the single edited window a new layout key and sets its mode to match: its own file for a
// key, the full mode for an empty one. No file is written until SaveLayout. As in CommitRow, a
// selection that changed since the edit began discards the text.
void PropertyEditor::OnLayoutKeyCommitted()
{
    const std::vector<Window*> windows = GetWindowsToEdit();
    if (windows != remembered_) {
        RefreshRows();
        return;
    }
    // A key names one window's layout file, so it is not applied to several windows at once.
    if (windows.size() != 1)
        return;
    Window* window = windows.front();
    const String key = keyEdit_->GetText();
    if (!key.IsEmpty() && !Layout::IsValidName(key)) {
        // A name the layout files refuse would point outside the layout folder.
        keyEdit_->SetText(window->GetLayoutName());
        return;
    }
    window->SetLayoutName(key);
    if (!key.IsEmpty()) {
        window->SetLayoutMode(Window::kLayoutOwnFile);
        SetLayoutKeyState(true, "Save Layout File");
    } else {
        window->SetLayoutMode(Window::kLayoutFull);
        SetLayoutKeyState(false, "Set Layout Key to save layout file");
    }
    UpdateSaveButton();
}

void PropertyEditor::BrowseLayoutFile()
{
    // Browsing starts no edit in the box, so the windows are recorded here; without this
    // OnLayoutKeyCommitted would compare with an older record. A selection that differs once the
    // dialog returns makes the commit refresh instead.
    RememberWindowsToEdit();
    const String chosen = ChooseFile("Select a layout file", "Layout Files", "*.layout");
    if (chosen.IsEmpty())
        return;
    String path = RelativeResourcePath(chosen);
    const String overrideFolder = OverrideFolder();
    Canvas* canvas = GetCanvas();
    const String layoutFolder = canvas != nullptr ? canvas->GetLayoutFolder() : String();
    // Reduces the path to a bare key: with layout folder "layouts", "layouts/main.layout" loses 7
    // + 1 characters, and then the 7 of ".layout", leaving "main".
    if (!overrideFolder.IsEmpty() && StartsWithNoCase(chosen, overrideFolder) && !layoutFolder.IsEmpty() &&
        path.StartsWith(layoutFolder))
        path = path.Mid(layoutFolder.Length() + 1);
    if (path.EndsWith(".layout"))
        path = path.Left(path.Length() - 7);
    keyEdit_->SetText(path);
    OnLayoutKeyCommitted();
}

namespace {

// Deletes the descendants that design mode created and keeps the others, descending only into
// those it keeps. It walks a copy of the child list from the end, because deleting a child changes
// the parent's own list.
void DeleteCreatedDescendants(Window* window)
{
    const std::vector<Window*> children = window->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->IsDesignCreated())
            delete *it;
        else
            DeleteCreatedDescendants(*it);
    }
}

} // namespace

void PropertyEditor::ReloadLayout()
{
    const std::vector<Window*> windows = GetWindowsToEdit();
    if (windows.size() != 1 || aid_ == nullptr)
        return;
    Window* window = windows.front();
    // Created windows go first, since loading the layout creates them again and they would
    // otherwise exist twice.
    DeleteCreatedDescendants(window);
    if (!window->GetLayoutName().IsEmpty())
        window->LoadOwnLayout();
    aid_->NotifyLayoutLoaded();
}

// Looks for the file to write from the parent upwards: the nearest ancestor with a layout key is
// saved, and the window itself only if no ancestor has one. With a keyed panel inside a keyed
// dialog, the dialog's layout is the one written. Without any key nothing happens.
void PropertyEditor::SaveLayout()
{
    const std::vector<Window*> windows = GetWindowsToEdit();
    if (windows.size() != 1 || aid_ == nullptr)
        return;
    Window* target = windows.front()->GetParent();
    while (target != nullptr && target->GetLayoutName().IsEmpty())
        target = target->GetParent();
    if (target == nullptr)
        target = windows.front()->GetLayoutName().IsEmpty() ? nullptr : windows.front();
    if (target == nullptr)
        return;
    // The same words as the design mode's save, so a save that wrote nothing never goes unseen.
    const bool saved = target->SaveLayout(false);
    aid_->SetStatusText(saved ? String("Saved layout to %1.layout").Arg(target->GetLayoutName())
                              : String("SaveLayout failed"));
    aid_->NotifyLayoutLoaded();
}

// The button is enabled only while the edited windows share a parent, so the first window's parent
// stands for them all. A window without a parent leaves the selection as it is.
void PropertyEditor::SelectParent()
{
    const std::vector<Window*> windows = GetWindowsToEdit();
    if (windows.empty() || windows.front()->GetParent() == nullptr || aid_ == nullptr)
        return;
    if (Frame* frame = aid_->GetDesignFrame())
        frame->GetDesign().SelectWindow(windows.front()->GetParent());
}

// Hands the windows to the design mode of the design frame, which carries on from there; this
// editor changes no parent itself.
void PropertyEditor::Reparent()
{
    const std::vector<Window*> windows = GetWindowsToEdit();
    if (windows.empty() || aid_ == nullptr)
        return;
    if (Frame* frame = aid_->GetDesignFrame())
        frame->GetDesign().BeginReparent(windows);
}

} // namespace UI
