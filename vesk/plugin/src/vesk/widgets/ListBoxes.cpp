/*
 * Provides a list box coloured from the palette and a two-column list with an independent
 * selection per side. In the dual list, mouse and key handlers turn input into an item index,
 * Select stores it and updates the items' highlight, and Fire then tells listeners; Select alone
 * sends no signal. Each side keeps an item vector parallel to the entries of its scroll view, and
 * hit testing depends on the two having the same order. A flag remembers which side the keyboard
 * acts on.
 */
#include "vesk/widgets/ListBoxes.h"

#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/VirtualKeys.h"

#include <algorithm>

namespace UI {

namespace {

// ApplyPaletteColors reads both tables by position: border, text, selected text, highlighted fill,
// selected fill. A change of order in one must be made in the other and in that method.
constexpr const char* kNormalNames[] = {"ListBoxNormalBorderColor", "ListBoxNormalItemTextColor",
                                        "ListBoxNormalItemSelectedTextColor", "ListBoxNormalItemHighlightedFillColor",
                                        "ListBoxNormalItemSelectedFillColor"};
constexpr const char* kAlternateNames[] = {
    "ListBoxAlternateBorderColor", "ListBoxAlternateItemTextColor", "ListBoxAlternateItemSelectedTextColor",
    "ListBoxAlternateItemHighlightedFillColor", "ListBoxAlternateItemSelectedFillColor"};

constexpr int kRightBarGap = 10;
constexpr int kPanelGap = 7;

} // namespace

VeskProperListBox::VeskProperListBox(Frame* frame, Window* parent, const String& name, bool drawFrame,
                                     checked_value<unsigned> textColor, checked_value<unsigned> selectedTextColor,
                                     checked_value<unsigned> highlightColor, checked_value<unsigned> selectionColor,
                                     Style style)
    : ListBox(frame, parent, name, textColor, selectedTextColor, highlightColor, selectionColor), style_(style),
      drawFrame_(drawFrame)
{
    AddEnumProperty<Style>(kStyleTypeName, kStyleNames, 2, kStyleTypeName, style, [] {});
    ConnectChanged(kStyleTypeName, [this] { OnStyleChanged(); });
    // Uses style_, which the initialiser list has already set, to choose the name table.
    ApplyPaletteColors();
}

VeskProperListBox::~VeskProperListBox() = default;

void VeskProperListBox::OnStyleChanged()
{
    // The colours follow at the next palette refresh.
    style_ = GetProperty<Style>(kStyleTypeName).ValueOr(style_);
    InvalidateAll();
}

void VeskProperListBox::ApplyPaletteColors()
{
    const char* const* names = style_ == Style::Alternate ? kAlternateNames : kNormalNames;
    const auto read = [this](const char* name) {
        const std::optional<uint32_t> color = GetPaletteColor(name);
        return color ? checked_value<unsigned>(*color) : checked_value<unsigned>();
    };
    // A border colour missing from the palette leaves the current property alone, while the other
    // four are handed on as empty values.
    if (const checked_value<unsigned> border = read(names[0]))
        SetProperty<unsigned>("Border Color", *border);
    SetColors(read(names[1]), read(names[2]), read(names[3]), read(names[4]), {}, {});
}

void VeskProperListBox::Draw(DrawContext& context)
{
    // The list paints first, so the frame on the outermost pixels stays visible over the rows.
    ListBox::Draw(context);
    if (drawFrame_)
        context.DrawRect({0, Width() - 1, 0, Height() - 1}, 0, GetColorProperty(), GetEffectiveAlpha());
}

DualListItem::DualListItem(Frame* frame, Window* parent, const String& name, const String& caption)
    : Window(frame, parent, name), caption_(caption)
{
}

void DualListItem::SetSelected(bool selected)
{
    // Select calls this on every item of a side, so the early return limits item redraws to those
    // whose state really changes.
    if (selected == selected_)
        return;
    selected_ = selected;
    InvalidateAll();
}

DualListBox::DualListBox(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    leftView_ = new ScrollView(frame, this, "Left Scroll View", ScrollView::kVerticalList, ScrollView::kNever,
                               ScrollView::kAsNeeded);
    rightView_ = new ScrollView(frame, this, "Right Scroll View", ScrollView::kVerticalList, ScrollView::kNever,
                                ScrollView::kAsNeeded);
    rightView_->SetReserves(kRightBarGap, std::nullopt);
    // Comes last because OnBoundsChanged dereferences both scroll views.
    Resize({400, 250});
}

DualListBox::~DualListBox() = default;

DualListItem* DualListBox::AddItem(Side side, const String& caption, int height)
{
    ScrollView* view = GetScrollView(side);
    auto& items = side == Side::Left ? leftItems_ : rightItems_;
    auto* item = new DualListItem(GetFrame(), view, caption, caption);
    item->SetBounds(0, 0, view->Width(), height);
    // Appending to the end of both the view and the vector keeps entry i and item i the same row.
    // ItemIndexAt returns a view index that Press uses as an item index, so any other insertion
    // must preserve this.
    view->AddChild(view->GetEntries().size(), item);
    items.push_back(item);
    return item;
}

DualListItem* DualListBox::GetItem(Side side, size_t index) const
{
    const auto& items = Items(side);
    return index < items.size() ? items[index] : nullptr;
}

// With duplicate captions the first match wins.
std::optional<size_t> DualListBox::FindItemByCaption(Side side, const String& text) const
{
    const auto& items = Items(side);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->GetCaption() == text)
            return i;
    return std::nullopt;
}

// An index past the end is ignored and the old selection stays. The other side's selection is not
// touched, and callers that want listeners informed must call Fire afterwards.
void DualListBox::Select(Side side, size_t index, bool scroll)
{
    const auto& items = Items(side);
    if (index >= items.size())
        return;
    SelectionOf(side) = index;
    if (scroll)
        EnsureVisible(side, index);
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->SetSelected(i == index);
    InvalidateAll();
}

void DualListBox::EnsureVisible(Side side, std::optional<size_t> index)
{
    const auto& items = Items(side);
    if (items.empty())
        return;
    // Without an index the side's current selection is the target; if there is none either,
    // nothing scrolls.
    const std::optional<size_t> target = index ? index : SelectionOf(side);
    if (target && *target < items.size())
        GetScrollView(side)->EnsureChildVisible(items[*target]);
    InvalidateAll();
}

std::optional<size_t> DualListBox::ItemIndexAt(Side side, const Point& point) const
{
    const ScrollView* view = GetScrollView(side);
    const Rect at = view->GetBounds();
    const auto& entries = view->GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Window* window = entries[i].window;
        // Hidden entries are skipped but still counted, so the result remains valid as an item
        // index.
        if (!entries[i].shown || !window->IsVisible())
            continue;
        const Rect r = window->GetBounds();
        // Item bounds are relative to the view, so the view's position is added before comparing:
        // an item from 0 to 99 in a view at 187 is hit from 187 to 286, both ends included.
        const Rect moved {r.left + at.left, r.right + at.left, r.top + at.top, r.bottom + at.top};
        if (point.x >= moved.left && point.x <= moved.right && point.y >= moved.top && point.y <= moved.bottom)
            return i;
    }
    return std::nullopt;
}

void DualListBox::OnBoundsChanged()
{
    const float w = float(Width());
    // At a width of 400 the left view gets 180, the gap 7 and the right view 213 starting at 187.
    // Each value is truncated on its own, so at 401 the sizes stay the same and one column is left
    // over.
    const float leftWidth = w * 0.45f;
    const float rightX = leftWidth + float(kPanelGap);
    const float rightWidth = w - leftWidth - float(kPanelGap);
    const int h = Height();
    // The views lock their sizes; the dual list box sets them explicitly.
    leftView_->SetSize(int(leftWidth), h);
    leftView_->SetPosition(0, 0);
    rightView_->SetSize(int(rightWidth), h);
    rightView_->SetPosition(int(rightX), 0);
}

void DualListBox::Draw(DrawContext& context)
{
    const Rect R = rightView_->GetBounds();
    const ScrollBar* bar = rightView_->GetVerticalBar();
    const int b = bar != nullptr && bar->IsVisible() ? bar->Width() : 0;
    // The panel starts 4 pixels left of the right view and ends 6 pixels short of its scroll bar,
    // if one is visible. With R.right at 399 and a bar of 12, x1 is 381. A panel alpha of 128
    // under a window alpha of 128 gives 128 * 128 / 255 = 64.
    const int x0 = R.left - 4, x1 = R.right - b - 6, h = R.Height();
    const unsigned alpha = GetEffectiveAlpha();
    // The panel colour's own alpha scaled by the window's.
    context.DrawRect({x0 + 1, x1 - 1, 1, h - 2}, 1, panelColor, (panelColor >> 24) * alpha / 255);
    // Children go over the panel fill but under the outline drawn next.
    Window::Draw(context);
    const uint32_t line = panelLineColor.value_or(kPanelLineColor);
    if ((line >> 24) != 0) {
        // The four lines stop one pixel short of each corner, which leaves the corner pixels
        // unpainted. A line colour with zero alpha turns the outline off.
        context.DrawLine({x0 + 1, 0}, {x1 - 1, 0}, line, false, alpha);
        context.DrawLine({x0 + 1, h - 1}, {x1 - 1, h - 1}, line, false, alpha);
        context.DrawLine({x0, 1}, {x0, h - 2}, line, false, alpha);
        context.DrawLine({x1, 1}, {x1, h - 2}, line, false, alpha);
    }
}

void DualListBox::Fire(Side side)
{
    if (side == Side::Left)
        LeftSelectionChanged(leftSelection_);
    else
        RightSelectionChanged(rightSelection_);
}

bool DualListBox::Press(const Point& point, bool activate)
{
    if (leftItems_.empty() && rightItems_.empty())
        return false;
    // A left item reacts only when it differs from the selection. A right item also reacts to a
    // double click on the selected row, in which case the selection signal goes out again before
    // RightItemActivated, so listeners of the latter have already been told the row.
    if (const auto left = ItemIndexAt(Side::Left, point); left && leftSelection_ != left) {
        Select(Side::Left, *left, true);
        activeSideIsLeft_ = true;
        Fire(Side::Left);
    } else if (const auto right = ItemIndexAt(Side::Right, point); right && (activate || rightSelection_ != right)) {
        Select(Side::Right, *right, true);
        activeSideIsLeft_ = false;
        Fire(Side::Right);
        if (activate)
            RightItemActivated();
    }
    InvalidateAll();
    return true;
}

bool DualListBox::OnMouseDown(const MouseEvent& event)
{
    // Tested before TakeFocus, so a click on a box with no items does not move the focus.
    if (leftItems_.empty() && rightItems_.empty())
        return false;
    if (focusOnClick)
        TakeFocus();
    return Press(event.position, false);
}

bool DualListBox::OnDoubleClick(const MouseEvent& event)
{
    return Press(event.position, true);
}

bool DualListBox::OnMouseUp(const MouseEvent&)
{
    if (GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    InvalidateAll();
    return true;
}

bool DualListBox::OnKeyDown(int key, unsigned, int)
{
    // The side active at the press, whichever side the key makes active.
    const Side side = activeSideIsLeft_ ? Side::Left : Side::Right;
    const auto& items = Items(side);
    if (items.empty())
        return false;
    // Whole rows only: a height of 250 with cells of 20 gives a page of 12.
    const int page = Height() / GetCellHeight(side);
    const int count = int(items.size());
    // A copy, since Select overwrites the stored selection and the comparison below needs the old
    // one.
    const std::optional<size_t> was = SelectionOf(side);
    const int current = was ? int(*was) : 0;
    int move = 0;
    switch (key) {
    case VirtualKey::kPageUp:
        move = -page;
        break;
    case VirtualKey::kPageDown:
        move = page;
        break;
    case VirtualKey::kEnd:
        move = count - 1 - current;
        break;
    case VirtualKey::kHome:
        move = -current;
        break;
    case VirtualKey::kLeft:
        // Left and right only switch the side for the next key; move stays 0, so the current side
        // keeps its selection.
        activeSideIsLeft_ = true;
        break;
    case VirtualKey::kRight:
        activeSideIsLeft_ = false;
        break;
    case VirtualKey::kUp:
        move = -1;
        break;
    case VirtualKey::kDown:
        move = 1;
        break;
    default:
        return false;
    }
    // With 10 items and row 8 selected, a page of 12 leads to 20, clamped to 9. Without a
    // selection any handled key picks row 0.
    const int index = was ? std::clamp(current + move, 0, count - 1) : 0;
    Select(side, size_t(index), true);
    // Keys that end on the same row, such as up on row 0, send no signal.
    if (SelectionOf(side) != was)
        Fire(side);
    InvalidateAll();
    return true;
}

} // namespace UI
