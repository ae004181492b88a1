/*
 * Builds the palette editing window and carries edits between its list rows, the canvas palette
 * and the colour picker. BuildEntries copies the canvas palette into entries_, FillList shows the
 * entries that match the search, and later code finds a row by its entry's name. Colours are
 * written through StoreColor, while numbers and flags travel through their parameter objects to
 * OnEntryParameterChanged. Edits mark dirty_, which the timer turns into a redraw. The eyedropper
 * buttons capture the mouse, and moves then sample the screen until release. Slots and
 * dialogBackup_ hold entry indexes, so entries_ must keep its order.
 */
#include "ui/design/PaletteEditor.h"

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "ui/composite/Box.h"
#include "ui/composite/ColorPicker.h"
#include "ui/composite/ListBox.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Palette.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/ScreenCapture.h"
#include "ui/design/PalettePersistence.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace UI {

namespace {

constexpr uint32_t kInk = 0xff000000u;
constexpr uint32_t kRefreshMs = 250;

Text* Label(Frame* frame, Window* parent, const char* name, const String& text)
{
    return new Text(frame, parent, name, text, std::nullopt, 0, std::nullopt, kInk, std::nullopt, true);
}

SimplePushButton* NewButton(Frame* frame, Window* parent, const char* name, const char* caption, const char* tip)
{
    auto* button = new SimplePushButton(frame, parent, name, caption, 0, "", false);
    // Only a default: the layout gives the buttons their sizes.
    button->SetBounds(0, 0, 100, 20);
    button->SetToolTip(tip);
    return button;
}

// Uses only the low byte, so callers can pass a shifted colour without masking it: 0x12AB gives
// "AB".
String Hex2(unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    const char text[] = {digits[(value >> 4) & 15], digits[value & 15], 0};
    return String(text);
}

int Right(const Window& window)
{
    return window.GetBounds().right;
}
int Bottom(const Window& window)
{
    return window.GetBounds().bottom;
}
int Left(const Window& window)
{
    return window.GetBounds().left;
}
int Top(const Window& window)
{
    return window.GetBounds().top;
}

// Rounds half away from zero, as typed numbers are meant.
double RoundAway(double value)
{
    // 2.5 becomes 3 and -2.5 becomes -3.
    return std::round(value);
}

} // namespace

PaletteEditor::PaletteEditor(Frame* frame, Window* parent, Util::ConfigFile* settings, std::optional<String> enablePath,
                             std::optional<String> paletteKey)
    : Window(frame, parent, "PaletteEditor"), readScreenPixel(&Native::GetScreenPixelColour), settings_(settings),
      enablePath_(enablePath.value_or(String("Palette/CustomPaletteEnable"))),
      paletteKey_(paletteKey.value_or(String("Palette")))
{
    Canvas* canvas = GetCanvas();
    const Palette* current = canvas != nullptr ? canvas->GetPalette() : nullptr;
    // Taken before any edit: ResetEntries returns colours to this copy, that is, to the palette as
    // it was when the editor was built.
    snapshot_ = current != nullptr ? std::make_unique<Palette>(*current) : std::make_unique<Palette>();

    list_ = new ListBox(frame, this, "Color ListBox");
    list_->MultipleSelection = true;
    list_->SetColors(kInk, kInk, 0xffbbbbbbu, 0xffbbbbbbu, {}, {});
    list_->SetColor(0xffffffffu);
    // The slots capture this, so their connections are kept in connections_. That member is
    // declared last and therefore destroyed first, which cuts the slots before the other members
    // go away.
    connections_.emplace_back(
        list_->SelectionChanged.connect([this](checked_value<unsigned>) { OnSelectionChanged(); }));
    connections_.emplace_back(list_->ItemDoubleClicked.connect([this](unsigned) { ShowColorDialog(); }));

    search_ = new SimpleEdit(frame, this, "Search Edit", "", false);
    connections_.emplace_back(search_->TextEdited.connect([this] { OnSearchChanged(); }));
    searchLabel_ = Label(frame, this, "Search Label", "Show palette entries containing:");
    set_ = NewButton(frame, this, "Color Set PushButton", "Set color",
                     "Shows a dialog for setting selected palette entries");
    connections_.emplace_back(set_->Clicked.connect([this] { ShowColorDialog(); }));
    resetItem_ = NewButton(frame, this, "Color Reset PushButton", "Reset item",
                           "Resets selected palette entries to their default colors");
    connections_.emplace_back(resetItem_->Clicked.connect([this] { OnResetItem(); }));
    find_ = NewButton(frame, this, "Color Find PushButton", "Find color",
                      "Click on this button and drag over the screen, to select palette entries matching the color "
                      "under the cursor");
    // The drag has to start while the mouse button is still down, because OnMouseUp ends it.
    find_->SetMode(Button::ActOnPress);
    connections_.emplace_back(find_->Clicked.connect([this] { OnFindPressed(); }));
    grab_ = NewButton(frame, this, "Color Grab PushButton", "Grab color",
                      "Click on this button and drag over the screen, to set selected palette entries to the color "
                      "under the cursor");
    grab_->SetMode(Button::ActOnPress);
    connections_.emplace_back(grab_->Clicked.connect([this] { OnGrabPressed(); }));
    swatch_ = new Box(frame, this, "Eyedropper Swatch", false, 0, kInk, Rect {0, 24, 0, 24});
    swatch_->SetSize(25, 25);
    new Box(frame, swatch_, "Swatch Border", true, 0, kInk, Rect {0, 24, 0, 24});
    eyedropperText_ = Label(frame, this, "Eyedropper Color Text", "");
    count_ = Label(frame, this, "Num Colors Label", "");
    swatch_->Hide();

    resetAll_ = NewButton(frame, this, "Reset PushButton", "Reset all",
                          "Resets all colors to their default values and clears any saved palette entries");
    connections_.emplace_back(resetAll_->Clicked.connect([this] { OnResetAll(); }));
    save_ = NewButton(frame, this, "Save PushButton", "Save",
                      "Saves all palette entries, they will be automatically loaded at startup time in the future");
    // A right click leads to OnExportCode, which does nothing unless Ctrl, Shift and Alt are all
    // held.
    save_->rightClickEnabled = true;
    connections_.emplace_back(save_->Clicked.connect([this] { OnSave(); }));
    connections_.emplace_back(save_->RightClicked.connect([this] { OnExportCode(); }));
    load_ = NewButton(frame, this, "Load PushButton", "Load", "Reverts to currently saved palette entries");
    connections_.emplace_back(load_->Clicked.connect([this] { OnLoad(); }));
    // The check box gets only a raw pointer, so this member has to keep the parameter alive for
    // it.
    autoSelectParam_ = std::make_shared<Controller::BoolParamMemory>(true);
    autoSelect_ = new CheckBox(frame, this, "Auto-Select Similar CheckBox", "Automatically select identical colors",
                               autoSelectParam_.get());
    autoSelect_->SetToolTip("When checked, automatically selects palette entries with the colors matching the "
                            "current selection");
    autoSelect_->SetSize(14, 14);
    connections_.emplace_back(autoSelectParam_->valueChanged.connect([this](const bool&) { OnSelectionChanged(); }));

    // The order matters from here on: BuildEntries fills the list and reads the search box, so
    // both must exist, and BuildColorDialog counts the colours of the finished entries.
    // OnSelectionChanged then sets the buttons' enabled state for the initial selection, and
    // OnBoundsChanged does the layout that it skips while children are still being made.
    BuildEntries();
    BuildColorDialog();
    timer_ = frame->StartTimer(this, kRefreshMs, true);
    OnSelectionChanged();
    OnBoundsChanged();
}

PaletteEditor::~PaletteEditor()
{
    if (timer_ != 0)
        GetFrame()->StopTimer(timer_);
    // Gives the capture back only if this window still holds it, so that another window's capture
    // is left alone.
    if (dragMode_ != kNoDrag && GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
}

// Reads the canvas palette kind by kind. Colour entries carry only a value, while alphas and ints
// also get a float parameter and bools a bool parameter, which the list rows edit directly.
void PaletteEditor::BuildEntries()
{
    entries_.clear();
    Canvas* canvas = GetCanvas();
    if (canvas != nullptr) {
        std::vector<String> names;
        canvas->ListPaletteColorNames(names);
        for (const String& name : names)
            entries_.push_back({kColor, name, canvas->GetPaletteColor(name), {}, {}, {}, nullptr, nullptr});
        names.clear();
        canvas->ListPaletteAlphaNames(names);
        for (const String& name : names) {
            // Read once, so that the entry and its parameter start from the same number; a missing
            // alpha counts as 0.
            const uint8_t alpha = canvas->GetPaletteAlpha(name).value_or(0);
            entries_.push_back({kAlpha,
                                name,
                                {},
                                alpha,
                                {},
                                {},
                                std::make_shared<Controller::FloatParamMemory>(alpha, 0.0f, 255.0f, name),
                                nullptr});
        }
        names.clear();
        canvas->ListPaletteBoolNames(names);
        for (const String& name : names) {
            const bool value = canvas->GetPaletteBool(name).value_or(false);
            entries_.push_back(
                {kBool, name, {}, {}, value, {}, nullptr, std::make_shared<Controller::BoolParamMemory>(value)});
        }
        names.clear();
        canvas->ListPaletteIntNames(names);
        for (const String& name : names) {
            const int value = canvas->GetPaletteInt(name).value_or(0);
            // A float holds every whole number up to 16777216 exactly, so ints within kIntLimit on
            // either side of zero pass through this parameter without losing digits.
            entries_.push_back({kInt,
                                name,
                                {},
                                {},
                                {},
                                value,
                                std::make_shared<Controller::FloatParamMemory>(static_cast<float>(value),
                                                                               static_cast<float>(-kIntLimit),
                                                                               static_cast<float>(kIntLimit), name),
                                nullptr});
        }
    }
    // The first entry of a name wins, whatever its kind.
    std::set<String> seen;
    // Names must be unique because rows are looked up by text. This has to run before the sort,
    // while colours still precede alphas, bools and ints: a colour and an alpha both called "Edge"
    // leave only the colour.
    std::erase_if(entries_, [&seen](const Entry& entry) { return !seen.insert(entry.name).second; });
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Connected only after the duplicates are gone and the sort is done, since each slot remembers
    // its entry by index.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].number)
            connections_.emplace_back(
                entries_[i].number->valueChanged.connect([this, i](const float&) { OnEntryParameterChanged(i); }));
        else if (entries_[i].flag)
            connections_.emplace_back(
                entries_[i].flag->valueChanged.connect([this, i](const bool&) { OnEntryParameterChanged(i); }));
    }
    FillList();
}

// Offers the palette's own colours as swatches in the picker and connects the dialog's signals.
// Without a canvas no dialog is made and picker_ stays null, which the users of picker_ check for.
void PaletteEditor::BuildColorDialog()
{
    std::unordered_map<uint32_t, size_t> uses;
    for (const Entry& entry : entries_)
        if (entry.color)
            ++uses[*entry.color];
    std::vector<std::pair<uint32_t, size_t>> ranked(uses.begin(), uses.end());
    // The most used colour comes first: with counts of 2, 7 and 4 the swatches appear in the order
    // 7, 4, 2. Colours with equal counts come in no fixed order.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    ColorPicker::Swatches swatches;
    for (const auto& [color, count] : ranked)
        swatches.emplace_back(color, String());
    if (Canvas* canvas = GetCanvas()) {
        OpenColorPicker(canvas, swatches, dialog_, picker_);
        // Picker changes are applied to the selected entries at once, as a live preview; Rejected
        // puts the remembered colours back.
        connections_.emplace_back(picker_->ColorChanged.connect([this](unsigned color) {
            if (!feedingPicker_)
                SetSelectedColors(color);
        }));
        connections_.emplace_back(picker_->Accepted.connect([this] { KeepDialogColors(); }));
        connections_.emplace_back(picker_->Rejected.connect([this] { RestoreDialogColors(); }));
        // Closing the window counts as accepting: the colours stay as they are.
        connections_.emplace_back(dialog_->closeRequested.connect([this] { KeepDialogColors(); }));
    }
}

// Rebuilds the rows from entries_, ignoring case in the search; an empty search shows every entry.
// The rows share the entries' parameter objects, so numbers and flags keep their values when a row
// is filtered out and comes back.
void PaletteEditor::FillList()
{
    list_->Clear();
    const String search = search_->GetText().ToLower();
    for (const Entry& entry : entries_) {
        if (!search.IsEmpty() && !entry.name.ToLower().IndexOfString(search.Data()))
            continue;
        list_->InsertItem(entry.name);
        // Relies on InsertItem adding at the end: the last row is taken to be the new one.
        ListBoxItem* row = list_->GetItem(list_->GetItemCount() - 1);
        if (entry.kind == kColor)
            row->SetSwatch(entry.color ? checked_value<unsigned>(*entry.color) : checked_value<unsigned>());
        else if (entry.number)
            row->AttachScrubText(entry.number);
        else if (entry.flag)
            row->AttachCheckBox(entry.flag);
    }
}

void PaletteEditor::OnSearchChanged()
{
    FillList();
}

// An entry filtered out by the search has no row and so counts as not selected. That keeps edits
// of the selection to the rows in the list.
bool PaletteEditor::IsEntrySelected(const String& name) const
{
    const checked_value<unsigned> row = list_->FindItemByText(name);
    return row && list_->IsItemSelected(*row);
}

void PaletteEditor::SetEntryRowSelected(const String& name, bool selected)
{
    if (const checked_value<unsigned> row = list_->FindItemByText(name))
        list_->SetItemSelected(*row, selected);
}

// Also works for an entry without a row: only the swatch update is skipped. An empty colour is
// passed on to the swatch and the canvas as empty. It doesn't set dirty_, so callers do that once
// after their loop.
void PaletteEditor::StoreColor(size_t index, std::optional<uint32_t> color)
{
    Entry& entry = entries_[index];
    entry.color = color;
    if (const checked_value<unsigned> row = list_->FindItemByText(entry.name))
        list_->SetItemSwatch(*row, color ? checked_value<unsigned>(*color) : checked_value<unsigned>());
    if (Canvas* canvas = GetCanvas())
        canvas->SetPaletteColor(entry.name, color);
}

void PaletteEditor::SetSelectedColors(uint32_t color)
{
    // Entries without a colour are passed over even when selected, so a mixed selection of
    // colours, alphas and flags is fine here. dialogBackup_ is left untouched, so it still has the
    // earlier colours.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].color && IsEntrySelected(entries_[i].name))
            StoreColor(i, color);
    dirty_ = true;
}

// Runs when a row's editor or ResetEntries changes a parameter, and copies the new value into the
// entry and the canvas.
void PaletteEditor::OnEntryParameterChanged(size_t index)
{
    if (index >= entries_.size())
        return;
    Entry& entry = entries_[index];
    Canvas* canvas = GetCanvas();
    switch (entry.kind) {
    case kAlpha: {
        // Rounded first, then clamped, so the cast to a byte can't overflow: 127.5 is stored as
        // 128, and 255.6 rounds to 256 and is stored as 255.
        const double value = std::clamp(RoundAway(entry.number->GetValue()), 0.0, 255.0);
        entry.alpha = static_cast<uint8_t>(value);
        if (canvas != nullptr)
            canvas->SetPaletteAlpha(entry.name, entry.alpha);
        break;
    }
    case kBool:
        entry.boolValue = entry.flag->GetValue();
        if (canvas != nullptr)
            canvas->SetPaletteBool(entry.name, entry.boolValue);
        break;
    case kInt:
        entry.intValue = static_cast<int32_t>(RoundAway(entry.number->GetValue()));
        if (canvas != nullptr)
            canvas->SetPaletteInt(entry.name, entry.intValue);
        break;
    case kColor:
        // Colours have no parameter and are written by StoreColor; returning here leaves dirty_ as
        // it was.
        return;
    }
    dirty_ = true;
}

// Brings everything that depends on the selection up to date: the identical colours, the dialog's
// backup, the picker, the buttons and the count. It also runs when the auto-select box is
// switched.
void PaletteEditor::OnSelectionChanged()
{
    // The backup belongs to one selection; entries left over from the previous one would otherwise
    // be overwritten by RestoreDialogColors.
    dialogBackup_.clear();
    // Collects the selected colours first and then selects every listed entry that has one of
    // them. If two entries are both 0xff202020, selecting one selects the other, and deselecting
    // just one of them brings it back. Alpha is part of the comparison, so 0x80202020 doesn't
    // match.
    if (autoSelectParam_->GetValue()) {
        std::set<uint32_t> colors;
        for (const Entry& entry : entries_)
            if (entry.color && IsEntrySelected(entry.name))
                colors.insert(*entry.color);
        for (const Entry& entry : entries_)
            if (entry.color && colors.count(*entry.color) != 0)
                SetEntryRowSelected(entry.name, true);
    }
    int selected = 0;
    int colors = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (!IsEntrySelected(entry.name))
            continue;
        ++selected;
        if (!entry.color)
            continue;
        dialogBackup_[i] = *entry.color;
        // Each selected colour replaces the one before it, so the picker ends up with the last one
        // in name order.
        GivePickerColor(*entry.color);
        ++colors;
    }
    set_->SetEnabled(colors > 0);
    grab_->SetEnabled(colors > 0);
    resetItem_->SetEnabled(selected > 0);
    // Counts colours only, and stays blank for none or one: three colours and an alpha read "3
    // colors selected".
    count_->SetText(colors < 2 ? String() : String("%1 colors selected").ArgInt(colors));
}

// Opens the dialog on the first selected colour in name order and stops there. If the selection
// has no colour, as after a double click on an alpha row, nothing opens.
void PaletteEditor::ShowColorDialog()
{
    for (const Entry& entry : entries_) {
        if (!entry.color || !IsEntrySelected(entry.name))
            continue;
        if (picker_ != nullptr) {
            GivePickerColor(*entry.color);
            dialog_->Show(true);
        }
        return;
    }
}

void PaletteEditor::GivePickerColor(uint32_t color)
{
    // The picker reports colours set from here as changes too; they must not reach the entries.
    if (picker_ == nullptr)
        return;
    // Without this flag, selecting a red and a blue entry would feed red to the picker, whose
    // change signal would reach SetSelectedColors and paint both entries red. The signal must
    // arrive inside SetColor for the flag to cover it.
    feedingPicker_ = true;
    picker_->SetColor(color);
    feedingPicker_ = false;
}

// Puts back the colours remembered at the last selection change. It goes by index rather than by
// row, so entries that the search has since hidden are restored too.
void PaletteEditor::RestoreDialogColors()
{
    for (const auto& [index, color] : dialogBackup_)
        if (index < entries_.size())
            StoreColor(index, color);
    dirty_ = true;
}

// Resets either the selected entries or all of them; the latter includes those hidden by the
// search.
void PaletteEditor::ResetEntries(bool selectedOnly)
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (selectedOnly && !IsEntrySelected(entry.name))
            continue;
        if (entry.number) {
            // Only the parameter is set here. Its valueChanged signal reaches
            // OnEntryParameterChanged, which updates the entry and the canvas, so the index slots
            // must be connected for a reset to work.
            entry.number->SetValueWithGrab(entry.number->GetDefaultValue());
        } else if (entry.flag) {
            entry.flag->SetValueWithGrab(entry.flag->GetDefaultValue());
        } else {
            StoreColor(i, snapshot_->GetColor(entry.name));
        }
    }
    // An open picker would still show the colour from before the reset, so it is fed again.
    if (dialog_ && dialog_->IsVisible())
        ShowColorDialog();
    dirty_ = true;
}

// Saves what the canvas holds, not entries_; without a canvas or a settings store it does nothing.
void PaletteEditor::OnSave()
{
    if (Canvas* canvas = GetCanvas(); canvas != nullptr && settings_ != nullptr)
        SavePaletteToSettings(*canvas, *settings_, enablePath_, paletteKey_);
}

void PaletteEditor::OnLoad()
{
    if (Canvas* canvas = GetCanvas(); canvas != nullptr && settings_ != nullptr)
        LoadCustomPalette(*canvas, *settings_, enablePath_, paletteKey_);
    FillList();
    // Redraws at once instead of setting dirty_ and waiting for the timer.
    RedrawAllFrames();
}

void PaletteEditor::OnResetAll()
{
    Native::PlatformSupportFactory& platform = Native::PlatformSupportFactory::Instance();
    // Has to be read before the wait cursor is set, or there would be nothing to go back to.
    const Native::NativeCursor previous = platform.GetCurrentCursor();
    platform.SetCurrentCursor(platform.LoadStandardCursor(Native::StandardCursor::Wait));
    // Resets the live values first, then removes the saved ones and turns the custom palette off
    // in the settings.
    ResetEntries(false);
    if (settings_ != nullptr)
        ClearPaletteSettings(*settings_, enablePath_, paletteKey_);
    platform.SetCurrentCursor(previous);
}

void PaletteEditor::OnExportCode()
{
    // The right click's signal carries no keys: the frame has those of the click.
    const MouseModifiers held = GetFrame()->GetLastModifiers();
    if (!held.Control() || !held.Shift() || !held.Alt())
        return;
    const Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    // The generated text has bare line feeds, while Windows text uses CR LF pairs.
    const String text = MakePaletteSourceText(*canvas).Replace("\n", "\r\n");
    Util::Clipboard::SetData(reinterpret_cast<Util::Clipboard::OwnerWindow>(GetFrame()->GetNativeWindow()), {}, {},
                             text);
}

void PaletteEditor::OnTimer(int id)
{
    // Ticks that belong to another timer id are ignored.
    if (static_cast<uint32_t>(id) == timer_)
        OnRefreshTimer();
}

void PaletteEditor::OnRefreshTimer()
{
    if (!dirty_)
        return;
    RedrawAllFrames();
    dirty_ = false;
}

// The palette belongs to the canvas, so a change can show in any of its frames, not just in the
// editor's own.
void PaletteEditor::RedrawAllFrames()
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    for (Frame* frame : canvas->GetFrames())
        for (Window* window : frame->GetTopLevelWindows())
            window->Invalidate();
}

void PaletteEditor::Draw(DrawContext& context)
{
    // The background goes down first, so that whatever the base class draws lands on top of it.
    context.DrawRect(LocalBounds(), 1, kBackground, GetEffectiveAlpha());
    Window::Draw(context);
}

void PaletteEditor::OnBoundsChanged()
{
    // Can be called while the constructor is still making children. The check box is the last
    // child made, so once it is set the others exist as well.
    if (load_ == nullptr || autoSelect_ == nullptr)
        return;
    const int W = Width();
    const int H = Height();
    // The controls are placed in a chain, each from the bounds of one placed before it, so the
    // order of these calls matters. The list takes the spare height and leaves 110 pixels below it
    // for the controls.
    list_->SetBounds(10, 10, W - 20, H - 120);
    searchLabel_->SetBounds(Left(*list_), Bottom(*list_) + 8, searchLabel_->Width(), searchLabel_->Height());
    search_->SetBounds(Right(*searchLabel_) + 5, Top(*searchLabel_) - 3, 108, 20);
    set_->SetBounds(Left(*list_), Bottom(*search_) + 6, 70, 20);
    SimplePushButton* row[] = {set_, resetItem_, find_, grab_};
    // Each button copies the size of its left neighbour, so the 70 by 20 given to set_ carries
    // through the row.
    for (size_t i = 1; i < 4; ++i)
        row[i]->SetBounds(Right(*row[i - 1]) + 6, Top(*row[i - 1]), row[i - 1]->Width(), row[i - 1]->Height());
    // Centred on the grab button by height: with a 20 pixel button and a 25 pixel swatch, the top
    // is 10 - 12, or 2 pixels above the button's.
    swatch_->SetBounds(Right(*grab_) + 6, Top(*grab_) + grab_->Height() / 2 - swatch_->Height() / 2, grab_->Width(),
                       swatch_->Height());
    eyedropperText_->SetBounds(Right(*swatch_) + 6,
                               Top(*swatch_) + swatch_->Height() / 2 - eyedropperText_->Height() / 2, swatch_->Width(),
                               eyedropperText_->Height());
    autoSelect_->SetBounds(Left(*list_), Bottom(*set_) + 11, autoSelect_->Width(), autoSelect_->Height());
    count_->SetBounds(Left(*autoSelect_), Bottom(*autoSelect_) + 16, autoSelect_->Width(), autoSelect_->Height());
    // The bottom row is built from right to left: 75 pixel steps with 70 pixel buttons leave gaps
    // of 5.
    load_->SetBounds(W - 80, H - 25, 70, 20);
    save_->SetBounds(Left(*load_) - 75, Top(*load_), 70, 20);
    resetAll_->SetBounds(Left(*save_) - 75, Top(*save_), 70, 20);
}

// Begins an eyedropper drag, unless one is running or some window already has the mouse.
void PaletteEditor::StartDrag(DragMode mode)
{
    if (dragMode_ != kNoDrag || GetFrame()->GetCaptureWindow() != nullptr)
        return;
    dragMode_ = mode;
    (mode == kFindDrag ? find_ : grab_)->SetPressed(true);
    // With the capture, moves and the release come to this window even when the cursor is over
    // other parts of the screen.
    GetFrame()->SetCaptureWindow(this);
    SetCursorWithOverride(Cursor::FromKind(static_cast<unsigned>(CursorKind::Cross)), true);
}

// Tries the pixel under the cursor first and then its eight neighbours, which helps with thin
// lines. Say the centre matches no entry but the pixel up and left is 0xff202020 and "Border" has
// that colour: "Border" is selected and shown becomes 0xff202020. Without a match, shown stays the
// centre pixel, the listed rows are deselected and the list scrolls to the top.
void PaletteEditor::FindColorAt(uint32_t& shown)
{
    static constexpr Point kOffsets[] = {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    // The cursor is read again for every sample.
    uint32_t samples[9];
    for (size_t i = 0; i < 9; ++i) {
        const Point at = Cursor::GetCursorScreenPosition();
        samples[i] = readScreenPixel({at.x + kOffsets[i].x, at.y + kOffsets[i].y}) | 0xff000000u;
    }
    checked_value<unsigned> remembered;
    shown = samples[0];
    for (uint32_t sample : samples) {
        bool matched = false;
        for (const Entry& entry : entries_) {
            // Compared as opaque colours, because the samples had their alpha forced to 0xff: an
            // entry of 0x80102030 matches a pixel of 0xff102030.
            if (entry.color && (*entry.color | 0xff000000u) == sample) {
                SetEntryRowSelected(entry.name, true);
                // Keeps the row of the first match in name order, so that the list scrolls to the
                // top of the matches.
                if (!matched)
                    remembered = list_->FindItemByText(entry.name);
                matched = true;
            } else if (const checked_value<unsigned> row = list_->FindItemByText(entry.name)) {
                list_->SetItemSelected(*row, false);
            }
        }
        if (matched) {
            shown = sample;
            break;
        }
    }
    list_->ScrollToItem(remembered ? remembered : checked_value<unsigned>(0u));
}

bool PaletteEditor::OnMouseMove(const MouseEvent&)
{
    // Without a drag the swatch and its text are cleared and the move is reported as not handled.
    if (dragMode_ == kNoDrag) {
        swatch_->Hide();
        eyedropperText_->SetText("");
        return false;
    }
    const Point cursor = Cursor::GetCursorScreenPosition();
    uint32_t shown = readScreenPixel(cursor) | 0xff000000u;
    if (dragMode_ == kFindDrag) {
        FindColorAt(shown);
    } else {
        // A grab writes the pixel to the selected entries on every move, not just at release. The
        // colour is opaque, so an entry's own alpha is replaced by 0xff.
        SetSelectedColors(shown);
        if (dialog_ && dialog_->IsVisible())
            GivePickerColor(shown);
    }
    swatch_->SetColor(shown);
    // Leaves out the alpha byte: 0xff12ab34 reads "0x12AB34".
    eyedropperText_->SetText(String("0x%1%2%3").Arg(Hex2(shown >> 16)).Arg(Hex2(shown >> 8)).Arg(Hex2(shown)));
    swatch_->Show();
    return true;
}

// Ends the drag and keeps its result: the rows selected or the colours written by the last move
// stay.
bool PaletteEditor::OnMouseUp(const MouseEvent&)
{
    if (dragMode_ == kNoDrag)
        return false;
    dragMode_ = kNoDrag;
    // Only one of the two was pressed by StartDrag; releasing both saves asking which.
    find_->SetPressed(false);
    grab_->SetPressed(false);
    swatch_->Hide();
    eyedropperText_->SetText("");
    GetFrame()->ReleaseCapture();
    Cursor::ApplyArrow();
    return true;
}

} // namespace UI
