/*
 * Lets the user pick one label from a popup list, optionally grouped by category, or step through
 * the labels with two arrows. The values come from a bound parameter or from labels the owner
 * sets, with valueByLabel_ linking label to value in both cases. When bound, a choice is written
 * to the parameter and the display follows through OnValueChanged and ShowValue; otherwise
 * ShowValue is called directly. With forwardsChoices set, choices and steps are only signalled to
 * the owner. While the popup is open this window holds the mouse capture and passes events on to
 * the list.
 */
#include "vesk/widgets/VeskDropDown.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/VeskMultiListBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/core/Frame.h"
#include "ui/core/PropertyTypes.h"

#include <algorithm>

namespace UI {

namespace {

// Column numbers in listBox_, fixed by the order of the AddColumn calls in the constructor.
constexpr size_t kCategories = 0;
constexpr size_t kItems = 1;
constexpr uint8_t kPieceAlpha = 242;
constexpr uint32_t kUnselectedText = 0xFF838383u;

} // namespace

VeskDropDownPopup::VeskDropDownPopup(Frame* frame, Window* parent, const String& name)
    : PopupWindow(frame, parent, name)
{
    leftPiece_ = new StretchableBitmap(frame, this, "Popup Background Left Bitmap",
                                       "UI/png/Skin/Backgrounds/dropdown-left.png", 8, 0, 25, 25, kLayoutFull);
    rightPiece_ = new StretchableBitmap(frame, this, "Popup Background Right Bitmap",
                                        "UI/png/Skin/Backgrounds/dropdown-right.png", 0, 12, 25, 25, kLayoutFull);
    tabPiece_ = new StretchableBitmap(frame, this, "Popup Background Tab Bitmap",
                                      "UI/png/Skin/Backgrounds/dropdown-tab.png", 0, 10, 25, 25, kLayoutFull);
    for (StretchableBitmap* piece : {leftPiece_, tabPiece_, rightPiece_})
        piece->SetAlpha(kPieceAlpha);
    Hide();
}

VeskDropDownPopup::~VeskDropDownPopup() = default;

void VeskDropDownPopup::OnShow()
{
    BringToFront(nullptr);
}

// The left piece keeps its left edge and is sized to end at tabXOffset, the tab piece keeps its
// width, and the right piece gets the remaining width. With a left edge of 0, an offset of 50, a
// tab 30 wide and a popup 200 wide, the left piece covers 0 to 49, the tab starts at 49, and the
// right piece starts at 78 with width 120.
void VeskDropDownPopup::OnBoundsChanged()
{
    const int h = Height();
    const Rect left = leftPiece_->GetBounds();
    leftPiece_->SetBounds(left.left, 0, tabXOffset - left.left, h);
    const int tabWidth = tabPiece_->Width();
    // Each piece starts on the last column of the one before it.
    tabPiece_->SetBounds(leftPiece_->GetBounds().right, 0, tabWidth, h);
    rightPiece_->SetBounds(tabPiece_->GetBounds().right, 0, Width() - tabWidth - leftPiece_->Width(), h);
}

VeskDropDown::VeskDropDown(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name), ParamView<unsigned>(this, true)
{
    // The default of 50 is repeated as the fallback in the change handler below; keep the two
    // equal.
    AddProperty<int>("TabXOffset", PropertyType::kInt, 50);
    AddProperty<unsigned>("Selection Color", PropertyType::kColor, kDefaultSelectionColor);

    popup_ = new VeskDropDownPopup(frame, this, "Drop Down Popup");
    listBox_ = new VeskMultiListBox(frame, popup_, "Drop Down List Box");

    MultiListBoxColumn* categories = listBox_->AddColumn(String("Drop Down Categories"));
    categories->SetFontIndex(10);
    categories->confirmSelection = false;
    categories->SetProperty<unsigned>("Unselected Text Color", kUnselectedText);
    // The alpha byte is zero, so the selected category gets no filled bar; its text color and the
    // arrow beside it mark it instead.
    categories->SetProperty<unsigned>("Selected Item Color", 0x00000000u);
    categories->SetProperty<unsigned>("Selected Text Color", kDefaultSelectionColor);
    categories->SetProperty<int>("Left Margin", 3);

    categoryArrow_ = new Bitmap(frame, listBox_, "Drop Down Category Selector Arrow",
                                "UI/png/Skin/ModAssignControl/category_selector_arrow.png", {0, 0}, kLayoutNameOnly);
    // Only the horizontal place is fixed here; ShowCategory moves the arrow vertically to the row
    // it marks.
    categoryArrow_->SetPosition(60, categoryArrow_->GetBounds().top);
    categoryArrow_->Hide();

    MultiListBoxColumn* items = listBox_->AddColumn(String("Drop Down Items"));
    items->SetFontIndex(10);
    items->confirmSelection = true;
    items->SetProperty<unsigned>("Unselected Text Color", kUnselectedText);
    items->SetProperty<unsigned>("Selected Text Color", 0xFF000000u);
    items->SetProperty<unsigned>("Selected Item Color", kDefaultSelectionColor);
    items->SetProperty<int>("Left Margin", 3);
    items->SetCursorShown(true);

    // The typed null says that no parameter stands behind the button. Its on state just means that
    // the popup is open.
    dropDownButton_ = new VeskProperOnOffButton(frame, this, "Drop Down Button", String(),
                                                VeskProperOnOffButton::DropDown,
                                                static_cast<Controller::BoolParam*>(nullptr));
    dropDownButton_->SetFontIndex(10);
    upArrow_ = new VeskProperPushButton(frame, this, "Up Arrow", String(), VeskProperPushButton::DropDownArrowUp);
    upArrow_->doubleClickPresses = true;
    downArrow_ = new VeskProperPushButton(frame, this, "Down Arrow", String(), VeskProperPushButton::DropDownArrowDown);
    downArrow_->doubleClickPresses = true;

    // Stays hidden until RebuildCategoryColumn finds a category to list, so a plain list shows the
    // items column alone.
    categories->Hide();
    categories->SetSelectOnHover(true);
    categories->SetCursorShown(false);

    // A new offset leaves the popup's own bounds unchanged, so its layout has to be run by hand.
    ConnectChanged("TabXOffset", [this] {
        popup_->tabXOffset = GetProperty<int>("TabXOffset").ValueOr(50);
        popup_->OnBoundsChanged();
    });
    ConnectChanged("Selection Color", [this] { ApplySelectionColor(); });

    // Selecting a category only changes which items are listed. currentCategory_ stays on the
    // category in force until an item is chosen, so browsing and then closing the popup changes
    // nothing.
    categories->RowSelected.connect([this](size_t row) { ShowCategory(row); });
    items->RowSelected.connect([this](size_t row) {
        OnItemChosen(row);
        ClosePopup();
    });
    // Clicking the row that is already selected is no new choice, so the popup closes without
    // going through OnItemChosen.
    listBox_->SelectedRowClickedAgain.connect([this](size_t) { ClosePopup(); });
    dropDownButton_->Changed.connect([this] { OnButtonToggled(dropDownButton_->IsOn()); });
    upArrow_->Clicked.connect([this] { StepPrevious(); });
    downArrow_->Clicked.connect([this] { StepNext(); });
    // Comes last because the parameter callbacks, OnControllerChanged and OnValueChanged, work on
    // the list and the button, which must exist by then.
    ParamView<unsigned>::Refresh();
}

VeskDropDown::~VeskDropDown() = default;

MultiListBoxColumn* VeskDropDown::GetCategoryColumn() const
{
    return listBox_->GetColumn(kCategories);
}
MultiListBoxColumn* VeskDropDown::GetItemColumn() const
{
    return listBox_->GetColumn(kItems);
}

bool VeskDropDown::IsOpen() const
{
    return popup_->IsVisible();
}

String VeskDropDown::GetShownLabel() const
{
    return dropDownButton_->GetLabel();
}

// The same color plays two parts: text color of the selected category, but background bar of the
// selected item, whose text is black.
void VeskDropDown::ApplySelectionColor()
{
    const unsigned color = GetProperty<unsigned>("Selection Color").ValueOr(kDefaultSelectionColor);
    GetCategoryColumn()->SetProperty<unsigned>("Selected Text Color", color);
    GetItemColumn()->SetProperty<unsigned>("Selected Item Color", color);
}

void VeskDropDown::OnEnabledChanged()
{
    // The element type is spelled out because the three pointers have different classes, from
    // which a plain braced list could not deduce a common type.
    for (Window* child : std::initializer_list<Window*> {dropDownButton_, upArrow_, downArrow_})
        child->SetEnabled(IsEnabled());
}

// The popup is a child laid out inside this window, so the window must be tall enough for the
// button and the open list together. With a height of 200 and a button bottom of 24, the popup
// starts at 24 and is 176 high.
void VeskDropDown::OnBoundsChanged()
{
    const Rect button = dropDownButton_->GetBounds();
    upArrow_->SetPosition(button.right + 1, upArrow_->GetBounds().top);
    downArrow_->SetPosition(upArrow_->GetBounds().left, upArrow_->GetBounds().bottom + 2);
    const int popupY = button.bottom;
    popup_->SetBounds(popup_->GetBounds().left, popupY, Width(), Height() - popupY);
    listBox_->Resize({popup_->Width(), popup_->Height()});
    // The columns run the list's height unless a layout fixed theirs.
    for (size_t i = 0; i < listBox_->GetColumnCount(); ++i)
        if (MultiListBoxColumn* column = listBox_->GetColumn(i); !column->IsHeightLocked())
            column->Resize({column->Width(), listBox_->Height()});
    if (!categories_.empty())
        GetItemColumn()->SetPosition(GetCategoryColumn()->GetBounds().right + 10, GetItemColumn()->GetBounds().top);
}

// The labels given here only decide grouping and order. Their values come from valueByLabel_,
// which SetItems or OnControllerChanged fills.
void VeskDropDown::AddCategory(const String& name, const std::vector<String>& labels)
{
    categories_.push_back({name, labels});
    RebuildCategoryColumn();
}

// Refills the whole column so that row i is always categories_[i]; ShowCategory and OnItemChosen
// rely on that match. The closing layout call moves the items column to the right of the
// categories.
void VeskDropDown::RebuildCategoryColumn()
{
    if (categories_.empty())
        return;
    GetCategoryColumn()->Show();
    categoryArrow_->Show();
    listBox_->ClearColumn(kCategories);
    for (const Category& category : categories_)
        listBox_->AddRow(kCategories, category.name);
    OnBoundsChanged();
}

// A label's value is its position. With a repeated label the last position wins: A, B, A gives A
// the value 2. Nothing is cleared first, so without categories a second call appends its rows to
// the earlier ones. With categories no rows are added, since ShowCategory fills the column.
void VeskDropDown::SetItems(const std::vector<String>& labels)
{
    for (size_t i = 0; i < labels.size(); ++i) {
        valueByLabel_[labels[i]] = unsigned(i);
        if (categories_.empty())
            listBox_->AddRow(kItems, labels[i]);
    }
}

// For a bound control the rows mirror the parameter's range and are left to OnControllerChanged.
// Otherwise only the rows go; categories_ and valueByLabel_ are kept.
void VeskDropDown::ClearLists()
{
    if (boundToParameter_)
        return;
    listBox_->ClearColumn(kCategories);
    listBox_->ClearColumn(kItems);
}

std::optional<unsigned> VeskDropDown::GetValueForLabel(const String& label) const
{
    const auto found = valueByLabel_.find(label);
    return found != valueByLabel_.end() ? std::optional<unsigned>(found->second) : std::nullopt;
}

// An unknown label gives 0, which looks the same as a label whose value is 0. Use GetValueForLabel
// where the difference matters.
unsigned VeskDropDown::ValueOfLabel(const String& label) const
{
    return GetValueForLabel(label).value_or(0u);
}

// Makes the first category of that name current and lists its items, but leaves currentIndex_ and
// the button's label alone. An unknown name changes nothing.
void VeskDropDown::SelectCategoryByName(const String& name)
{
    for (size_t i = 0; i < categories_.size(); ++i)
        if (categories_[i].name == name) {
            currentCategory_ = int(i);
            ShowCategory(i);
            return;
        }
}

void VeskDropDown::ShowLabelOnButton(const String& label)
{
    dropDownButton_->SetProperty<String>("Label", label);
    dropDownButton_->InvalidateAll();
}

// Changes the shown label and the current position only: no parameter is written and no signal is
// raised here. Unknown labels are ignored. With categories only the current one is searched, so
// call SelectCategoryByName first for a label that lies elsewhere.
void VeskDropDown::SetSelectedLabel(const String& label)
{
    if (forwardsChoices || !GetValueForLabel(label))
        return;
    if (categories_.empty()) {
        const int value = int(*GetValueForLabel(label));
        if (value == currentIndex_)
            return;
        currentIndex_ = value;
    } else {
        const auto& labels = categories_[size_t(currentCategory_)].labels;
        const auto found = std::find(labels.begin(), labels.end(), label);
        if (found == labels.end())
            return;
        currentIndex_ = int(found - labels.begin());
    }
    ShowLabelOnButton(label);
}

// Brings the button, the list and the current position in line with a value. This is where a bound
// parameter's notifications and an unbound control's own choices both end.
void VeskDropDown::ShowValue(unsigned value)
{
    String label;
    if (boundToParameter_) {
        label = GetController()->GetValueName(value);
    } else {
        // The map runs from label to value, so the reverse lookup is a scan. The first label in
        // map order wins when several share the value, and the label stays empty when none has it.
        for (const auto& [text, v] : valueByLabel_)
            if (v == value) {
                label = text;
                break;
            }
    }
    if (!forwardsChoices)
        ShowLabelOnButton(label);
    if (categories_.empty()) {
        currentIndex_ = int(value);
        // Rows stand for the range's values from its first on.
        const unsigned first = boundToParameter_ ? GetController()->GetRange().first : 0u;
        // With a range of 1 to 4, value 3 selects row 2. The test keeps the unsigned subtraction
        // from wrapping for a value below the range.
        if (value >= first)
            listBox_->SelectRow(kItems, value - first, false);
        if (!boundToParameter_)
            LabelChosen(label);
        return;
    }
    // The first category holding the label wins. If none does, the position and the list stay as
    // they were and LabelChosen is not raised.
    for (size_t c = 0; c < categories_.size(); ++c) {
        const auto& labels = categories_[c].labels;
        const auto found = std::find(labels.begin(), labels.end(), label);
        if (found == labels.end())
            continue;
        currentCategory_ = int(c);
        currentIndex_ = int(found - labels.begin());
        // Must come before the row is selected, because it clears and refills the items column.
        ShowCategory(c);
        listBox_->SelectRow(kItems, size_t(currentIndex_), false);
        if (!boundToParameter_)
            LabelChosen(label);
        return;
    }
}

void VeskDropDown::ShowCategory(size_t index)
{
    if (index >= categories_.size())
        return;
    listBox_->ClearColumn(kItems);
    for (const String& label : categories_[index].labels)
        listBox_->AddRow(kItems, label);
    // Centers the arrow on the category's row. The row's frame is converted to list box
    // coordinates, in which the arrow is placed: a row from 40 to 59 and an arrow spanning 9 give
    // 40 + (19 - 9) / 2 = 45.
    if (const MultiListBoxItem* row = listBox_->GetRow(kCategories, index)) {
        const Rect r = row->GetFrameRect();
        const Rect arrow = categoryArrow_->GetBounds();
        const int top = r.top - listBox_->GetAbsolutePosition().y;
        const int bottom = r.bottom - listBox_->GetAbsolutePosition().y;
        categoryArrow_->SetPosition(arrow.left, top + (bottom - top - (arrow.bottom - arrow.top)) / 2);
    }
}

void VeskDropDown::OnButtonToggled(bool on)
{
    if (!on) {
        popup_->Hide();
        return;
    }
    BringToFront(nullptr);
    popup_->Show();
    // Capture brings presses outside the popup to this window as well, where OnMouseDown closes
    // the popup.
    GetFrame()->SetCaptureWindow(this);
    listBox_->TakeFocus();
    if (!categories_.empty()) {
        listBox_->SelectRow(kCategories, size_t(currentCategory_), true);
    } else {
        listBox_->ClearSelection(kItems);
        // The keyboard cursor starts on the current item, lit, so the open list shows which one
        // is in force (with no row lit it showed none).
        if (currentIndex_ >= 0 && size_t(currentIndex_) < GetItemColumn()->GetRowCount())
            GetItemColumn()->SetCursor(size_t(currentIndex_), true);
    }
}

// Also called when the popup is already closed. Capture is released only if this window holds it,
// so another window's capture is left alone.
void VeskDropDown::ClosePopup()
{
    dropDownButton_->SetOn(false);
    popup_->Hide();
    if (GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
}

void VeskDropDown::SetParameter(unsigned value)
{
    GetController()->SetValueWithGrab(value);
}

void VeskDropDown::OnItemChosen(size_t row)
{
    currentIndex_ = int(row);
    // Browsing has not touched currentCategory_, so the category whose items are on show is
    // adopted now, together with the chosen row. Without a selected category the old one stays.
    if (!categories_.empty())
        currentCategory_ = int(listBox_->GetSelection(kCategories).value_or(size_t(currentCategory_)));
    const MultiListBoxItem* item = listBox_->GetRow(kItems, row);
    const String label = item != nullptr ? item->GetLabel() : String();
    if (forwardsChoices) {
        LabelChosen(label);
        return;
    }
    // In a category the row number says nothing about the value, so it is looked up by label. In a
    // plain list rows count from the range's first value: row 2 of a range 1 to 4 is value 3.
    unsigned value = 0;
    if (!categories_.empty())
        value = ValueOfLabel(label);
    else
        value = unsigned(row) + (boundToParameter_ ? GetController()->GetRange().first : 0u);
    if (boundToParameter_) {
        // The parameter must be written first, because EmitUndoLabel reads the value back from the
        // controller.
        SetParameter(value);
        EmitUndoLabel();
    } else {
        ShowValue(value);
    }
    Changed();
}

std::optional<size_t> VeskDropDown::NeighbourCategory(bool forward) const
{
    // Categories without labels are passed over; with none holding any nothing moves.
    const size_t count = categories_.size();
    // The search wraps at both ends; adding count before subtracting 1 keeps the unsigned index
    // from underflowing, so from 0 of 3 backwards it tries 2. The last of the count tries is the
    // starting category itself, so a single category with labels is its own neighbour.
    size_t at = size_t(currentCategory_);
    for (size_t tried = 0; tried < count; ++tried) {
        at = forward ? (at + 1) % count : (at + count - 1) % count;
        if (!categories_[at].labels.empty())
            return at;
    }
    return std::nullopt;
}

// The inclusive range the arrows step through when there are no categories: three unbound rows
// give 0 to 2. No rows give none, since rows - 1 would wrap.
std::optional<value_range<unsigned>> VeskDropDown::StepRange() const
{
    if (boundToParameter_)
        return GetController()->GetRange();
    const size_t rows = listBox_->GetRowCount(kItems);
    return rows > 0 ? std::optional<value_range<unsigned>>({0u, unsigned(rows) - 1u}) : std::nullopt;
}

void VeskDropDown::Step(bool forward)
{
    if (forwardsChoices) {
        forward ? NextRequested() : PreviousRequested();
        return;
    }
    unsigned value = boundToParameter_ ? GetController()->GetValue() : unsigned(currentIndex_);
    if (!categories_.empty()) {
        const size_t inCategory = categories_[size_t(currentCategory_)].labels.size();
        if (forward && currentIndex_ + 1 < int(inCategory)) {
            ++currentIndex_;
        } else if (!forward && currentIndex_ > 0 && currentIndex_ <= int(inCategory)) {
            // currentIndex_ can lie past the end of this category, for instance after
            // SelectCategoryByName. With 4 labels, index 4 steps back to 3, while 5 is too far and
            // falls through to the neighbouring category.
            --currentIndex_;
        } else {
            const std::optional<size_t> next = NeighbourCategory(forward);
            if (!next)
                return;
            currentCategory_ = int(*next);
            // Moving forward enters the next category at its first label, moving back enters at
            // the last, so the arrows run through all categories as one ring.
            currentIndex_ = forward ? 0 : int(categories_[*next].labels.size()) - 1;
        }
        value = ValueOfLabel(categories_[size_t(currentCategory_)].labels[size_t(currentIndex_)]);
    } else {
        const std::optional<value_range<unsigned>> range = StepRange();
        if (!range || range->IsEmpty())
            return;
        if (forward) {
            // Wraps at the end of the range: in 1 to 4, stepping on from 4 gives 1, and below,
            // stepping back from 1 gives 4.
            value = value < range->last ? value + 1 : range->first;
            currentIndex_ = int(value);
        } else {
            // currentIndex follows through ShowValue, directly or by the parameter's notification.
            value = value > range->first ? value - 1 : range->last;
        }
    }
    if (boundToParameter_)
        SetParameter(value);
    else
        ShowValue(value);
    Changed();
}

void VeskDropDown::StepNext()
{
    Step(true);
}

void VeskDropDown::StepPrevious()
{
    Step(false);
}

// Needs a bound controller, whose current value it reads. An empty prefix means no label is sent.
// Prefix Voices, value 8 and empty units give "Voices: 8".
void VeskDropDown::EmitUndoLabel()
{
    const String prefix = GetUndoPrefix();
    if (prefix.IsEmpty())
        return;
    UndoLabelSignal(
        String("%1: %2%3").Arg(prefix).Arg(String::NumberUnsigned(GetController()->GetValue())).Arg(GetUndoUnits()));
}

void VeskDropDown::SetControllerKeyPath(const String& keyPath)
{
    // Connected once only; another connection on a later key path would send every label twice.
    if (!undoConnection_.connected()) {
        SetUndoLabels(keyPath, String());
        undoConnection_ = UndoLabelSignal.connect([this](const String& label) { SendAddToUndoStack(this, label); });
    }
    // Set before the base call, because OnControllerChanged and OnValueChanged leave the list and
    // button alone while it is false.
    boundToParameter_ = true;
    ParamView<unsigned>::SetControllerKeyPath(keyPath);
}

void VeskDropDown::OnControllerChanged()
{
    // Drops every label of the former parameter. This happens before the bound check, so an
    // unbound control loses its labels here too.
    valueByLabel_.clear();
    if (!boundToParameter_)
        return;
    listBox_->ClearColumn(kItems);
    const value_range<unsigned> range = GetController()->GetRange();
    if (range.IsEmpty())
        return;
    // The loop ends by comparing with the last value inside the body. A test of v <= range.last
    // would never fail for a range ending at the largest unsigned value, as v would wrap to 0.
    for (unsigned v = range.first;; ++v) {
        const String name = GetController()->GetValueName(v);
        valueByLabel_[name] = v;
        if (categories_.empty())
            listBox_->AddRow(kItems, name);
        if (v == range.last)
            break;
    }
}

void VeskDropDown::OnValueChanged(unsigned value)
{
    if (boundToParameter_)
        ShowValue(value);
}

// Events arrive relative to this window; the list wants them relative to itself. With this window
// at (100, 50) and the list at (110, 80), the point (20, 40) becomes (10, 10).
Point VeskDropDown::ToListBox(const Point& point) const
{
    const Point own = GetAbsolutePosition(), list = listBox_->GetAbsolutePosition();
    return {point.x + own.x - list.x, point.y + own.y - list.y};
}

bool VeskDropDown::InsideListBox(const Point& local) const
{
    return local.x >= 0 && local.x <= listBox_->Width() - 1 && local.y >= 0 && local.y <= listBox_->Height() - 1;
}

// The mouse handlers give up capture while the list handles an event, then call this so that the
// next event comes here again.
void VeskDropDown::TakeCaptureBack()
{
    GetFrame()->SetCaptureWindow(this);
}

bool VeskDropDown::OnMouseDown(const MouseEvent& event)
{
    const Point at = ToListBox(event.position);
    if (!popup_->IsVisible() || !InsideListBox(at)) {
        ClosePopup();
        return false;
    }
    GetFrame()->ReleaseCapture();
    const bool handled = listBox_->OnMouseDown(event.At(at));
    // The press may have chosen an item and closed the popup through ClosePopup. Taking capture
    // then would hold the mouse for a hidden list.
    if (popup_->IsVisible())
        TakeCaptureBack();
    return handled;
}

bool VeskDropDown::OnMouseWheel(const MouseEvent& event)
{
    const Point at = ToListBox(event.position);
    if (!popup_->IsVisible() || !InsideListBox(at)) {
        ClosePopup();
        return false;
    }
    GetFrame()->ReleaseCapture();
    const bool handled = listBox_->OnMouseWheel(event.At(at));
    TakeCaptureBack();
    return handled;
}

// Unlike a press or a wheel turn, moving outside the list leaves the popup open.
bool VeskDropDown::OnMouseMove(const MouseEvent& event)
{
    const Point at = ToListBox(event.position);
    if (!popup_->IsVisible() || !InsideListBox(at))
        return false;
    GetFrame()->ReleaseCapture();
    const bool handled = listBox_->OnMouseMove(event.At(at));
    TakeCaptureBack();
    return handled;
}

// There is no inside test here, so the list also hears of a button released outside it, for
// instance at the end of a drag that began within.
bool VeskDropDown::OnMouseUp(const MouseEvent& event)
{
    if (!popup_->IsVisible())
        return false;
    GetFrame()->ReleaseCapture();
    const bool handled = listBox_->OnMouseUp(event.At(ToListBox(event.position)));
    TakeCaptureBack();
    return handled;
}

} // namespace UI
