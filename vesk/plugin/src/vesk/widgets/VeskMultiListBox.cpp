/*
 * Runs one or more columns of text rows with a selection and a keyboard cursor in each. The box
 * receives presses and keys, finds the column and row concerned, and passes the work to the
 * column, which holds the selection and cursor and reports changes through its signals. Rows hold
 * only copies of the column's style and the flags they are drawn from, so a column setting has to
 * be pushed to them again after it changes. With confirmSelection on, the cursor moves apart from
 * the selection until Return; otherwise arrow keys move both together.
 */
#include "vesk/widgets/VeskMultiListBox.h"

#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/VirtualKeys.h"

#include <algorithm>

namespace UI {

namespace {

constexpr int kReturn = 0x0D;
constexpr int kBarGap = 4;
constexpr uint32_t kColumnFill = 0xFF838383u;
constexpr unsigned kColumnFillStrength = 16; // of 255

// All four edges count as inside, so two rectangles that touch both contain the shared edge. The
// searches below settle this by taking the first match.
bool Contains(const Rect& r, const Point& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

unsigned AlphaOf(uint32_t color)
{
    return color >> 24;
}

} // namespace

MultiListBoxItem::MultiListBoxItem(Frame* frame, Window* parent, const String& name, const String& label, unsigned font,
                                   int height, int width, const Colors& given)
    : Window(frame, parent, name), fontIndex(font), colors(given), label_(label)
{
    SetTracksHover(true);
    SetBounds(0, 0, width, height);
}

MultiListBoxItem::~MultiListBoxItem() = default;

String MultiListBoxItem::GetShownText() const
{
    if (!elideWidth)
        return label_;
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(fontIndex, false) : nullptr;
    return font ? font->ElideText(label_, *elideWidth, 0) : label_;
}

void MultiListBoxItem::Draw(DrawContext& context)
{
    const bool lit = IsHighlighted();
    // The fallbacks matter only for a row made without a full set of colours; a column fills in
    // all four.
    const uint32_t fill = lit ? colors.selectedFill.value_or(0x88FFFFFFu) : colors.unselectedFill.value_or(0u);
    const uint32_t text = lit ? colors.selectedText.value_or(0xFF000000u) : colors.unselectedText.value_or(0xFFFFFFFFu);
    // The colours' own alphas, whatever the window's.
    if (AlphaOf(fill) != 0)
        context.DrawRect(LocalBounds(), 1, fill, AlphaOf(fill));
    Canvas* canvas = GetCanvas();
    if (const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(fontIndex, false) : nullptr)
        context.DrawText(font.get(), {leftMargin, (Height() - font->GetLineHeight()) / 2}, GetShownText(), text,
                         AlphaOf(text));
    Window::Draw(context);
}

void MultiListBoxItem::OnMouseEnter()
{
    hovered = true;
    // The repaint is requested before Hovered goes out, because the signal leads through
    // OnRowHovered to a selection change and to the owner's RowSelected slots.
    InvalidateAll();
    if (selectOnHover)
        Hovered();
}

void MultiListBoxItem::OnMouseLeave()
{
    hovered = false;
    InvalidateAll();
}

MultiListBoxColumn::MultiListBoxColumn(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    scrollView_ = new ScrollView(frame, this, "Scroll View", ScrollView::kVerticalList, ScrollView::kNever,
                                 ScrollView::kAsNeeded);
    scrollView_->SetReserves(kBarGap, std::nullopt);
    scrollView_->itemSpacing = 3;
    // Scrolling moves rows under a pointer that stands still, so the hover marks are worked out
    // again from the mouse position.
    if (ScrollBar* bar = scrollView_->GetVerticalBar())
        bar->PositionChanged.connect([this](int) { RemarkHover(); });

    // Ties one colour property to one field of colors_. The field gets its initial value by hand
    // because the change handler is connected only after the property is added. A property that
    // cannot be read becomes 0, fully transparent.
    const auto color = [this](const char* property, uint32_t initial,
                              std::optional<uint32_t> MultiListBoxItem::Colors::*field) {
        AddProperty<unsigned>(property, PropertyType::kColor, initial);
        colors_.*field = initial;
        ConnectChanged(property, [this, property, field] {
            colors_.*field = GetProperty<unsigned>(property).ValueOr(0u);
            ApplyToRows();
        });
    };
    using C = MultiListBoxItem::Colors;
    color("Unselected Text Color", 0xFFFFFFFFu, &C::unselectedText);
    color("Selected Text Color", 0xFFFFFFFFu, &C::selectedText);
    color("Unselected Item Color", 0x00000000u, &C::unselectedFill);
    color("Selected Item Color", 0x00000000u, &C::selectedFill);
    AddProperty<unsigned>("Cell Width", PropertyType::kUInt, 60u);
    // Each size handler passes the other dimension's current value, so setting the width leaves
    // the height alone and the reverse.
    ConnectChanged("Cell Width",
                   [this] { SetCellSize(int(GetProperty<unsigned>("Cell Width").ValueOr(60u)), cellHeight_); });
    AddProperty<unsigned>("Cell Height", PropertyType::kUInt, 12u);
    ConnectChanged("Cell Height",
                   [this] { SetCellSize(cellWidth_, int(GetProperty<unsigned>("Cell Height").ValueOr(12u))); });
    AddProperty<int>("Cell Spacing", PropertyType::kInt, 3);
    ConnectChanged("Cell Spacing", [this] {
        scrollView_->itemSpacing = GetProperty<int>("Cell Spacing").ValueOr(3);
        scrollView_->Relayout();
        InvalidateAll();
    });
    AddProperty<int>("Left Margin", PropertyType::kInt, 0);
    ConnectChanged("Left Margin", [this] { SetLeftMargin(GetProperty<int>("Left Margin").ValueOr(0)); });
    Resize({cellWidth_, Height()});
}

MultiListBoxColumn::~MultiListBoxColumn() = default;

// Null for a hidden bar as well as a missing one, so presses and moves are not sent to a bar the
// user cannot see.
Window* MultiListBoxColumn::GetShownScrollBar() const
{
    ScrollBar* bar = scrollView_->GetVerticalBar();
    return bar != nullptr && bar->IsVisible() ? bar : nullptr;
}

void MultiListBoxColumn::Draw(DrawContext& context)
{
    Window::Draw(context);
    // The strip between the rows and the bar, drawn over the rows' edge.
    const Rect view = scrollView_->GetBounds();
    const Window* bar = GetShownScrollBar();
    const int barWidth = bar != nullptr ? bar->Width() : 0;
    // A faint wash: at full strength the fill would cover the rows, and an outline would run
    // through the first row's letters.
    const unsigned alpha = AlphaOf(kColumnFill) * GetEffectiveAlpha() / 255 * kColumnFillStrength / 255;
    // The result is 16 in a fully opaque window and 8 at an effective alpha of 128. Integer
    // division brings it to 0 below an effective alpha of 16, and nothing is drawn.
    if (alpha != 0)
        context.DrawRect({view.left - 3, view.right - barWidth - 7, 1, view.Height() - 2}, 1, kColumnFill, alpha);
}

void MultiListBoxColumn::OnBoundsChanged()
{
    scrollView_->SetSize(Width(), Height());
    scrollView_->SetPosition(0, 0);
}

// Copies the column's whole style to its rows. Cell size is not part of it: SetCellSize resizes
// the rows itself.
void MultiListBoxColumn::ApplyToRows()
{
    for (MultiListBoxItem* row : rows_) {
        row->colors = colors_;
        row->fontIndex = fontIndex_;
        row->leftMargin = leftMargin_;
        row->elideWidth = elideWidth_;
        row->selectOnHover = selectOnHover_;
        row->hoverHighlightOff = hoverHighlightOff_;
        row->InvalidateAll();
    }
    InvalidateAll();
}

// Inserts before the given position, or appends when there is none or it lies past the end. The
// scroll view and rows_ get the row at the same index, which keeps a row's number equal to its
// place on screen.
void MultiListBoxColumn::AddRow(const String& label, std::optional<size_t> position)
{
    const size_t at = std::min(position.value_or(rows_.size()), rows_.size());
    const String name = String("MultiListBoxItem %2").Arg(String::NumberUnsigned(unsigned(rows_.size())));
    auto* row = new MultiListBoxItem(GetFrame(), scrollView_, name, label, fontIndex_, cellHeight_, cellWidth_,
                                     colors_);
    scrollView_->AddChild(at, row);
    scrollView_->itemSpacing = GetProperty<int>("Cell Spacing").ValueOr(3);
    row->leftMargin = leftMargin_;
    row->elideWidth = elideWidth_;
    row->SetEnabled(IsEnabled());
    row->selectOnHover = selectOnHover_;
    row->hoverHighlightOff = hoverHighlightOff_;
    rows_.insert(rows_.begin() + std::ptrdiff_t(at), row);
    // Keeps the same row selected when one is inserted at or above it: with row 2 selected,
    // inserting at 1 or 2 makes the selection 3, and inserting at 3 leaves it. No signal is sent,
    // since the chosen row has not changed.
    if (selection_ && *selection_ >= at)
        ++*selection_;
    // The row's place when it fires, not at insertion: rows inserted above move it.
    row->Hovered.connect([this, row] { OnRowHovered(row); });
    scrollView_->Relayout();
    InvalidateAll();
}

void MultiListBoxColumn::OnRowHovered(MultiListBoxItem* row)
{
    const auto found = std::find(rows_.begin(), rows_.end(), row);
    if (found != rows_.end())
        SetSelection(size_t(found - rows_.begin()), true);
}

void MultiListBoxColumn::Clear()
{
    // The view lets go of the rows before they are deleted, so it is not left holding pointers to
    // freed windows.
    scrollView_->RemoveAllChildren();
    for (MultiListBoxItem* row : rows_)
        delete row;
    rows_.clear();
    selection_.reset();
    cursorRow_ = 0;
    cursorShown_ = false;
    scrollView_->Relayout();
    InvalidateAll();
}

// Moves the selection and brings the cursor with it. A row past the end means no selection, and
// choosing the current selection again does nothing and sends nothing. The cursor fields are
// written directly, so CursorMoved is not sent from here.
void MultiListBoxColumn::SetSelection(std::optional<size_t> row, bool notify)
{
    if (row && *row >= rows_.size())
        row.reset();
    if (row == selection_)
        return;
    if (MultiListBoxItem* old = selection_ ? GetRow(*selection_) : nullptr) {
        old->selected = false;
        old->cursorMark = false;
        old->InvalidateAll();
    }
    // The cursor can stand on another row than the old selection, as it does while
    // confirmSelection is on, so its marks are cleared separately.
    if (MultiListBoxItem* under = GetRow(cursorRow_)) {
        under->hovered = false;
        under->cursorMark = false;
        under->InvalidateAll();
    }
    selection_ = row;
    if (MultiListBoxItem* now = row ? GetRow(*row) : nullptr) {
        now->selected = true;
        now->InvalidateAll();
    }
    if (row) {
        cursorRow_ = *row;
        cursorShown_ = true;
        if (MultiListBoxItem* now = GetRow(*row))
            now->cursorMark = true;
    } else {
        cursorShown_ = false;
    }
    InvalidateAll();
    // Sent last, when the selection, the cursor and the row flags already agree, so a slot that
    // reads the column sees the new state. Clearing the selection sends nothing.
    if (row && notify)
        RowSelected(*row);
}

// Moves the cursor without touching the selection. Hiding it keeps the row number and sends no
// signal; showing it sends CursorMoved even if the row is the same as before.
void MultiListBoxColumn::SetCursor(size_t row, bool shown)
{
    if (MultiListBoxItem* old = GetRow(cursorRow_)) {
        old->cursorMark = false;
        old->InvalidateAll();
    }
    cursorRow_ = row;
    cursorShown_ = shown;
    if (MultiListBoxItem* now = shown ? GetRow(row) : nullptr) {
        now->cursorMark = true;
        now->InvalidateAll();
    }
    if (shown)
        CursorMoved(row);
}

// Showing starts from row 0 unless the cursor is already shown. Hiding works only with
// confirmSelection on, since otherwise the cursor goes along with the selection.
void MultiListBoxColumn::SetCursorShown(bool shown)
{
    if (shown) {
        if (!cursorShown_)
            SetCursor(0, true);
    } else if (confirmSelection) {
        SetCursor(cursorRow_, false);
    }
}

// The column takes the cell width as its own width but keeps its height, which is independent of
// the rows.
void MultiListBoxColumn::SetCellSize(int width, int height)
{
    cellWidth_ = width;
    cellHeight_ = height;
    for (MultiListBoxItem* row : rows_)
        row->Resize({width, height});
    Resize({width, Height()});
    scrollView_->Relayout();
    InvalidateAll();
}

void MultiListBoxColumn::SetFontIndex(unsigned index)
{
    fontIndex_ = index;
    ApplyToRows();
}

void MultiListBoxColumn::SetLeftMargin(int margin)
{
    leftMargin_ = margin;
    ApplyToRows();
}

void MultiListBoxColumn::SetElideWidth(std::optional<int> width)
{
    elideWidth_ = width;
    ApplyToRows();
}

void MultiListBoxColumn::SetSelectOnHover(bool on)
{
    selectOnHover_ = on;
    ApplyToRows();
}

void MultiListBoxColumn::SetHoverHighlightOff(bool on)
{
    hoverHighlightOff_ = on;
    ApplyToRows();
}

// Marks at most one row, the first that contains the pointer, so two rows sharing an edge do not
// both light up. Hovered is not sent, so scrolling alone does not change the selection.
void MultiListBoxColumn::RemarkHover()
{
    const Point mouse = GetFrame()->GetMousePosition();
    bool found = false;
    for (MultiListBoxItem* row : rows_) {
        const bool inside = !found && row->IsVisible() && Contains(row->GetFrameRect(), mouse);
        found = found || inside;
        if (row->hovered != inside) {
            row->hovered = inside;
            row->InvalidateAll();
        }
    }
}

// Returns false for an empty column or a key it does not use, leaving the key to the caller. The
// other keys set a distance in rows, which is applied to the cursor after the switch.
bool MultiListBoxColumn::OnKeyDown(int key, unsigned, int)
{
    if (rows_.empty())
        return false;
    const int count = int(rows_.size());
    const int selected = selection_ ? int(*selection_) : 0;
    int move = 0;
    switch (key) {
    case VirtualKey::kUp:
        move = -1;
        break;
    case VirtualKey::kDown:
        move = 1;
        break;
    case VirtualKey::kHome:
        move = selection_ ? -selected : 0;
        break;
    case VirtualKey::kEnd:
        move = selection_ ? count - 1 - selected : 0;
        break;
    case kReturn:
    case VirtualKey::kKeypadEnter:
        // Return takes the cursor's row as the selection. With the cursor hidden it clears the
        // selection instead, and the code below then shows the cursor on row 0.
        if (confirmSelection)
            SetSelection(cursorShown_ ? std::optional<size_t>(cursorRow_) : std::nullopt, true);
        break;
    default:
        return false;
    }
    // The clamp stops the cursor at the ends without wrapping: in 5 rows, Down on row 4 gives 5,
    // held to 4. While the cursor is hidden the first key shows it on row 0, whatever distance was
    // set.
    const int next = std::clamp(cursorShown_ ? int(cursorRow_) + move : 0, 0, count - 1);
    SetCursor(size_t(next), true);
    scrollView_->EnsureChildVisible(rows_[size_t(next)]);
    // Without confirmSelection the selection follows at once, so the owner gets CursorMoved first
    // and RowSelected after it.
    if (!confirmSelection)
        SetSelection(size_t(next), true);
    InvalidateAll();
    return true;
}

VeskMultiListBox::VeskMultiListBox(Frame* frame, Window* parent, const String& name, size_t columnCount)
    : Window(frame, parent, name)
{
    for (size_t i = 0; i < columnCount; ++i)
        AddColumn();
    Resize({400, 250});
}

VeskMultiListBox::~VeskMultiListBox() = default;

// Without a name the column is called after its index, starting with Column0. The first column
// added becomes the active one, which receives the keys. No position is set here.
MultiListBoxColumn* VeskMultiListBox::AddColumn(std::optional<String> name)
{
    const String columnName = name ? *name : String("Column%1").Arg(String::NumberUnsigned(unsigned(columns_.size())));
    auto* column = new MultiListBoxColumn(GetFrame(), this, columnName);
    columns_.push_back(column);
    if (!activeColumn_)
        activeColumn_ = 0;
    return column;
}

size_t VeskMultiListBox::GetRowCount(size_t column) const
{
    const MultiListBoxColumn* c = GetColumn(column);
    return c != nullptr ? c->GetRowCount() : 0;
}

MultiListBoxItem* VeskMultiListBox::GetRow(size_t column, size_t row) const
{
    const MultiListBoxColumn* c = GetColumn(column);
    return c != nullptr ? c->GetRow(row) : nullptr;
}

std::optional<size_t> VeskMultiListBox::GetSelection(size_t column) const
{
    const MultiListBoxColumn* c = GetColumn(column);
    return c != nullptr ? c->GetSelection() : std::nullopt;
}

void VeskMultiListBox::AddRow(size_t column, const String& label, std::optional<size_t> position)
{
    if (MultiListBoxColumn* c = GetColumn(column)) {
        c->AddRow(label, position);
        InvalidateAll();
    }
}

void VeskMultiListBox::ClearColumn(size_t column)
{
    if (MultiListBoxColumn* c = GetColumn(column)) {
        c->Clear();
        InvalidateAll();
    }
}

void VeskMultiListBox::ClearSelection(size_t column)
{
    MultiListBoxColumn* c = GetColumn(column);
    if (c == nullptr)
        return;
    // Quietly: no signal.
    c->SetSelection(std::nullopt, false);
    // SetSelection returns early when nothing was selected, so the cursor has to be hidden here
    // for that case. SetCursor sends no signal when hiding.
    c->SetCursor(c->GetCursorRow(), false);
    InvalidateAll();
}

// Does nothing for a missing column or row, or for a row already selected. A quiet call moves the
// active column only if the current one is missing or has no rows; a notifying call always moves
// it.
void VeskMultiListBox::SelectRow(size_t column, size_t row, bool notify)
{
    MultiListBoxColumn* c = GetColumn(column);
    if (c == nullptr || row >= c->GetRowCount() || c->GetSelection() == row)
        return;
    c->SetSelection(row, notify);
    const MultiListBoxColumn* active = activeColumn_ ? GetColumn(*activeColumn_) : nullptr;
    if (active == nullptr || active->GetRowCount() == 0)
        activeColumn_ = column;
    // RowSelected has already gone out by this point, so its slots run before this move of the
    // active column.
    if (notify)
        MoveActiveTo(column);
    InvalidateAll();
}

// Hides the cursor in the column being left only if that column uses confirmSelection; elsewhere
// the mark stays with its selection. The column entered shows its cursor on row 0 if it had none,
// without selecting that row.
void VeskMultiListBox::MoveActiveTo(size_t column)
{
    if (MultiListBoxColumn* old = activeColumn_ ? GetColumn(*activeColumn_) : nullptr;
        old != nullptr && *activeColumn_ != column && old->confirmSelection)
        old->SetCursor(old->GetCursorRow(), false);
    activeColumn_ = column;
    if (MultiListBoxColumn* now = GetColumn(column); now != nullptr && !now->IsCursorShown())
        now->SetCursor(0, true);
}

std::optional<size_t> VeskMultiListBox::ColumnAt(const Point& point) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->IsVisible() && Contains(columns_[i]->GetBounds(), point))
            return i;
    return std::nullopt;
}

std::optional<size_t> VeskMultiListBox::RowAt(size_t column, const Point& point) const
{
    const MultiListBoxColumn* c = GetColumn(column);
    if (c == nullptr)
        return std::nullopt;
    // Rows' frame rectangles take the scroll position into account.
    const Point absolute {point.x + GetAbsolutePosition().x, point.y + GetAbsolutePosition().y};
    for (size_t i = 0; i < c->GetRowCount(); ++i) {
        const MultiListBoxItem* row = c->GetRow(i);
        if (row->IsVisible() && Contains(row->GetFrameRect(), absolute))
            return i;
    }
    return std::nullopt;
}

// Converts a point from the box's coordinates to another window's through their absolute
// positions. With the box at x 100 and a bar at x 180, point x 85 becomes 85 + 100 - 180 = 5.
Point VeskMultiListBox::ToWindow(const Window& window, const Point& point) const
{
    return {point.x + GetAbsolutePosition().x - window.GetAbsolutePosition().x,
            point.y + GetAbsolutePosition().y - window.GetAbsolutePosition().y};
}

// An empty result means the point is not on a visible bar and the press should go on to the rows;
// otherwise it is the bar's own answer. The column index is not checked, so it must come from
// ColumnAt.
std::optional<bool> VeskMultiListBox::RouteToScrollBar(size_t column, const MouseEvent& event, bool doubleClick)
{
    Window* bar = columns_[column]->GetShownScrollBar();
    if (bar == nullptr)
        return std::nullopt;
    const Point at = ToWindow(*bar, event.position);
    if (!Contains(bar->LocalBounds(), at))
        return std::nullopt;
    return doubleClick ? bar->OnDoubleClick(event.At(at)) : bar->OnMouseDown(event.At(at));
}

// Exactly one of the two outputs is filled: either a column and row with answer empty, or no row
// with answer set to what the handler should return. Both callers read answer without testing it,
// so each early return must leave it set.
std::optional<std::pair<size_t, size_t>> VeskMultiListBox::PressedRow(const MouseEvent& event, bool doubleClick,
                                                                      std::optional<bool>& answer)
{
    answer = false;
    if (columns_.empty())
        return std::nullopt;
    // Focus is taken before the hit test, so a press on empty space or on a scroll bar also takes
    // it.
    if (focusOnClick)
        TakeFocus();
    const std::optional<size_t> column = ColumnAt(event.position);
    if (!column)
        return std::nullopt;
    if (const std::optional<bool> barAnswer = RouteToScrollBar(*column, event, doubleClick)) {
        answer = barAnswer;
        return std::nullopt;
    }
    const std::optional<size_t> row = RowAt(*column, event.position);
    if (!row)
        return std::nullopt;
    answer.reset();
    return std::make_pair(*column, *row);
}

bool VeskMultiListBox::OnMouseDown(const MouseEvent& event)
{
    std::optional<bool> answer;
    const auto pressed = PressedRow(event, false, answer);
    if (!pressed)
        return *answer;
    const auto [column, row] = *pressed;
    MultiListBoxColumn* c = columns_[column];
    const bool last = column + 1 == columns_.size();
    if (c->GetSelection() != row) {
        // In the last column a press only announces the row; the selection stays as it is unless a
        // slot sets it. Earlier columns select the row themselves, and SelectRow sends the signal.
        // A box with one column treats that column as the last.
        if (last)
            c->RowSelected(row);
        else
            SelectRow(column, row, true);
        activeColumn_ = column;
    } else if (last) {
        SelectedRowClickedAgain(column);
    }
    InvalidateAll();
    return true;
}

bool VeskMultiListBox::OnDoubleClick(const MouseEvent& event)
{
    std::optional<bool> answer;
    const auto pressed = PressedRow(event, true, answer);
    if (!pressed)
        return *answer;
    columns_[pressed->first]->RowDoubleClicked(pressed->second);
    return true;
}

bool VeskMultiListBox::OnMouseMove(const MouseEvent& event)
{
    // Forwards the move to the first visible bar under the pointer; over the rows the move is
    // reported as unhandled.
    for (MultiListBoxColumn* column : columns_) {
        Window* bar = column->GetShownScrollBar();
        if (bar == nullptr)
            continue;
        const Point at = ToWindow(*bar, event.position);
        if (Contains(bar->LocalBounds(), at))
            return bar->OnMouseMove(event.At(at));
    }
    return false;
}

bool VeskMultiListBox::OnMouseWheel(const MouseEvent& event)
{
    for (MultiListBoxColumn* column : columns_) {
        if (!column->IsVisible() || !Contains(column->GetBounds(), event.position))
            continue;
        // The wheel works anywhere over the column, not just over the bar, so the point passed on
        // can lie outside the bar. A hidden bar gets the turn as well.
        Window* bar = column->GetScrollView()->GetVerticalBar();
        if (bar == nullptr)
            return false;
        const Point at = ToWindow(*bar, event.position);
        return bar->OnMouseWheel(event.At(at));
    }
    return false;
}

bool VeskMultiListBox::OnMouseUp(const MouseEvent& event)
{
    // Each column's bar is told of the release wherever the pointer is, because a thumb drag can
    // end away from the bar it began on.
    for (MultiListBoxColumn* column : columns_)
        if (Window* bar = column->GetScrollView()->GetVerticalBar()) {
            const Point at = ToWindow(*bar, event.position);
            bar->OnMouseUp(event.At(at));
        }
    if (GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    InvalidateAll();
    return true;
}

bool VeskMultiListBox::OnKeyDown(int key, unsigned flags, int repeat)
{
    MultiListBoxColumn* active = activeColumn_ ? GetColumn(*activeColumn_) : nullptr;
    if (active == nullptr || active->GetRowCount() == 0)
        return false;
    // Left and Right are consumed even when the move is refused at either end or by an empty
    // neighbour. An empty column is not skipped: from column 0, an empty column 1 blocks the way
    // to column 2.
    if (key == VirtualKey::kLeft || key == VirtualKey::kRight) {
        const size_t at = *activeColumn_;
        const bool left = key == VirtualKey::kLeft;
        // A neighbour without rows stops the move.
        if (left ? at > 0 : at + 1 < columns_.size()) {
            const size_t next = left ? at - 1 : at + 1;
            if (columns_[next]->GetRowCount() > 0)
                MoveActiveTo(next);
        }
        InvalidateAll();
        return true;
    }
    return active->OnKeyDown(key, flags, repeat);
}

} // namespace UI
