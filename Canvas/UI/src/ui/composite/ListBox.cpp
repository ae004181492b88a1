#include "ui/composite/ListBox.h"

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/FloatParam.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/ScrubText.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/AutomationRequests.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/VirtualKeys.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace UI {

namespace {

String Hex2(unsigned byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02x", byte & 0xFFu);
    return String(text);
}

Font* FontAt(const Window& window, int index)
{
    Canvas* canvas = window.GetCanvas();
    if (canvas == nullptr)
        return nullptr;
    return canvas->GetFont(static_cast<unsigned>(index), false).get();
}

} // namespace

// Rows.

ListBoxItem::ListBoxItem(Frame* frame, Window* parent, const String& name, const String& text, int fontIndex,
                         std::shared_ptr<DIBits> icon, int height, bool selected, const ListBoxColors& colors,
                         int margin, checked_value<int> elideMode)
    : Window(frame, parent, name), colors_(colors), icon_(std::move(icon)), selected_(selected), fontIndex_(fontIndex),
      margin_(margin), elideMode_(elideMode)
{
    SetBounds(0, 0, 100, height);
    SetText(text);
}

ListBoxItem::~ListBoxItem() = default;

void ListBoxItem::SetText(const String& text)
{
    text_ = text;
    if (explicitToolTip_) {
        SetToolTip(*explicitToolTip_);
        return;
    }
    Font* font = FontAt(*this, fontIndex_);
    const Window* parent = GetParent();
    const bool fits = font == nullptr || parent == nullptr || font->GetStringWidth(text_) <= parent->Width();
    SetToolTip(fits ? String() : text_);
}

void ListBoxItem::SetExplicitToolTip(checked_value<String> tip)
{
    explicitToolTip_ = std::move(tip);
    SetText(text_);
}

int ListBoxItem::GetIconSpace() const
{
    return icon_ ? icon_->Width() + 2 * iconGap_ : 0;
}

void ListBoxItem::SetSelected(bool selected)
{
    selected_ = selected;
    InvalidateAll();
}

void ListBoxItem::SetIconOnLeft(bool on)
{
    iconOnLeft_ = on;
    InvalidateAll();
}

void ListBoxItem::SetHighlightIcon(bool on)
{
    highlightIcon_ = on;
    InvalidateAll();
}

void ListBoxItem::SetDividerColor(checked_value<unsigned> color)
{
    divider_ = color;
    InvalidateAll();
}

void ListBoxItem::SetMargin(int margin)
{
    margin_ = margin;
    InvalidateAll();
}

void ListBoxItem::SetSwatch(checked_value<unsigned> color)
{
    swatch_ = color;
    InvalidateAll();
}

void ListBoxItem::SetNumberSuffix(checked_value<int> number)
{
    number_ = number;
    InvalidateAll();
}

void ListBoxItem::AttachCheckBox(std::shared_ptr<Controller::BoolParam> param)
{
    if (checkBox_ || boolParam_)
        return;
    boolParam_ = std::move(param);
    checkBox_ = std::make_unique<CheckBox>(GetFrame(), this, String("Checkbox"), String(), boolParam_.get());
    checkBox_->SetDeleteWithParent(false);
    checkBox_->SetBounds(iconGap_, (Height() - 1 - 13) / 2, 14, 14);
}

void ListBoxItem::AttachScrubText(std::shared_ptr<Controller::FloatParam> param)
{
    if (scrubText_ || floatParam_)
        return;
    floatParam_ = std::move(param);
    scrubText_ = std::make_unique<ScrubText>(GetFrame(), this, String("Scrub Text"), floatParam_.get());
    scrubText_->SetDeleteWithParent(false);
    // The scrub text locks its own width: size it explicitly.
    scrubText_->SetSize(25, 14);
    scrubText_->SetPosition(iconGap_, (Height() - 1 - 13) / 2);
    scrubText_->SetDecimals(0);
    scrubText_->dottedUnderline = true;
    scrubText_->InvalidateAll();
}

int ListBoxItem::GetTextX() const
{
    int x = iconGap_;
    if (swatch_ || checkBox_ || scrubText_)
        x = 35;
    if (iconOnLeft_ && icon_)
        x = icon_->Width() + 2 * iconGap_;
    return x;
}

String ListBoxItem::GetDisplayText() const
{
    String text = text_;
    if (number_)
        text += String(": %1").ArgInt(*number_);
    if (swatch_) {
        const unsigned c = *swatch_;
        text += String(": 0x%1%2%3").Arg(Hex2(c >> 16)).Arg(Hex2(c >> 8)).Arg(Hex2(c));
        if ((c >> 24) != 0xFFu)
            text += String(" (alpha: 0x%1)").Arg(Hex2(c >> 24));
    }
    return text;
}

void ListBoxItem::Draw(DrawContext& context)
{
    const int w = Width();
    const int h = Height();
    const int m = margin_;
    const int g = iconGap_;
    const uint8_t alpha = GetEffectiveAlpha();
    Rect back {m, w - 1 - m, m, h - 1 - m};
    if (!highlightIcon_ && icon_) {
        if (iconOnLeft_)
            back.left = g + m + icon_->Width();
        else
            back.right -= g + icon_->Width();
    }
    if (selected_) {
        if (colors_.selection)
            context.DrawRect(back, 1, *colors_.selection, *colors_.selection >> 24);
        else
            context.DrawRect(back, 1, 0xFFFFFFFFu, kDefaultSelectionAlpha);
    } else if (colors_.background) {
        context.DrawRect(back, 1, *colors_.background, *colors_.background >> 24);
    }
    const int textX = GetTextX();
    if (swatch_) {
        const int side = h - 4;
        const Rect square {g, g + side - 1, 2, 2 + side - 1};
        context.DrawRect(square, 1, *swatch_, alpha);
        context.DrawRect(square, 0, 0xFF000000u, alpha);
    }
    if (Font* font = FontAt(*this, fontIndex_)) {
        String text = GetDisplayText();
        const uint32_t color = selected_ ? colors_.selectedText.ValueOr(kDefaultSelectedText)
                                         : colors_.text.ValueOr(kDefaultText);
        if (elideMode_)
            text = font->ElideText(text, w - 2 * (m + textX), *elideMode_);
        context.DrawText(font, {textX, (h - font->GetLineHeight()) / 2}, text, color, alpha);
    }
    if (icon_ && !icon_->IsEmpty()) {
        const int y = m + (h - 2 * m - icon_->Height()) / 2;
        const int x = iconOnLeft_ ? g : w - 2 * m - icon_->Width() - g;
        context.DrawImage(*icon_, {0, icon_->Width() - 1, 0, icon_->Height() - 1}, {x, y}, alpha);
    }
    if (divider_)
        context.DrawLine({0, h - 1}, {w - 1, h - 1}, *divider_, false, alpha);
    Window::Draw(context);
}

// The list.

ListBox::ListBox(Frame* frame, Window* parent, const String& name, checked_value<unsigned> textColor,
                 checked_value<unsigned> selectedTextColor, checked_value<unsigned> highlightColor,
                 checked_value<unsigned> selectionColor, ScrollBar* horizontalBar, ScrollBar* verticalBar,
                 checked_value<unsigned> backgroundColor, checked_value<unsigned> highlightTextColor,
                 checked_value<int> elideMode)
    : Window(frame, parent, name), colors_ {textColor,      selectedTextColor, highlightColor,
                                            selectionColor, backgroundColor,   highlightTextColor},
      elideMode_(elideMode)
{
    SetLayoutMode(kLayoutFull);
    scrollView_ = new ScrollView(frame, this, String("Scroll View"), ScrollView::kVerticalList, ScrollView::kNever,
                                 ScrollView::kAsNeeded, horizontalBar, verticalBar, std::nullopt);
    SetBounds(GetBounds().left, GetBounds().top, 200, 250);
    OnBoundsChanged();
    AddProperty<bool>("Icon On Left", PropertyType::kBool, false);
    AddProperty<bool>("Highlight Icon", PropertyType::kBool, true);
    AddProperty<int>("Cell Height", PropertyType::kInt, cellHeight_);
    AddProperty<int>("Cell Margin", PropertyType::kInt, cellMargin_);
    AddProperty<unsigned>("Border Color", PropertyType::kColor, borderColor_.ValueOr(GetColorProperty()));
    AddProperty<unsigned>("Divider Color", PropertyType::kColor, dividerColor_.ValueOr(GetColorProperty()));
    ConnectChanged("Icon On Left", [this] { OnFlagPropertyChanged(); });
    ConnectChanged("Highlight Icon", [this] { OnFlagPropertyChanged(); });
    ConnectChanged("Cell Height", [this] { SetCellHeight(GetProperty<int>("Cell Height").ValueOr(cellHeight_)); });
    ConnectChanged("Cell Margin", [this] { SetCellMargin(GetProperty<int>("Cell Margin").ValueOr(cellMargin_)); });
    ConnectChanged("Border Color", [this] { OnBorderColorChanged(); });
    ConnectChanged("Divider Color", [this] { OnDividerColorChanged(); });
}

ListBox::~ListBox()
{
    // Rows leave the scroll view as they go; signals before the window base takes the rest.
    items_.clear();
    SelectionChanged.disconnect_all_slots();
    ItemDoubleClicked.disconnect_all_slots();
    IconClicked.disconnect_all_slots();
    ShiftClicked.disconnect_all_slots();
    AltClicked.disconnect_all_slots();
    ItemWheel.disconnect_all_slots();
    KeyNavigated.disconnect_all_slots();
    HorizontalKey.disconnect_all_slots();
}

void ListBox::OnFlagPropertyChanged()
{
    iconOnLeft_ = GetProperty<bool>("Icon On Left").ValueOr(iconOnLeft_);
    highlightIcon_ = GetProperty<bool>("Highlight Icon").ValueOr(highlightIcon_);
    for (const auto& item : items_) {
        item->SetIconOnLeft(iconOnLeft_);
        item->SetHighlightIcon(highlightIcon_);
    }
}

void ListBox::OnBorderColorChanged()
{
    borderColor_ = GetProperty<unsigned>("Border Color");
    InvalidateAll();
}

void ListBox::OnDividerColorChanged()
{
    dividerColor_ = GetProperty<unsigned>("Divider Color");
    for (const auto& item : items_)
        item->SetDividerColor(dividerColor_);
}

void ListBox::Draw(DrawContext& context)
{
    const uint8_t alpha = GetEffectiveAlpha();
    context.DrawRect(LocalBounds(), 1, GetColorProperty(), alpha);
    Window::Draw(context);
    // An emptied border colour reads 0 and outlines in black.
    context.DrawRect(LocalBounds(), 0, borderColor_.ValueOr(0), alpha);
}

void ListBox::OnBoundsChanged()
{
    if (scrollView_ == nullptr)
        return;
    // The view's size is locked by its own constructor: set it explicitly.
    const Rect rect = GetScrollViewRect();
    scrollView_->SetSize(rect.Width(), rect.Height());
    scrollView_->SetPosition(rect.left, rect.top);
}

// Rows.

void ListBox::InsertItem(const String& text, std::shared_ptr<DIBits> icon, checked_value<unsigned> position)
{
    const size_t count = items_.size();
    const size_t i = std::min<size_t>(position.ValueOr(static_cast<unsigned>(count)), count);
    if (selection_ && *selection_ >= i)
        selection_ = *selection_ + 1;
    auto item = std::make_shared<ListBoxItem>(
        GetFrame(), scrollView_, String("ListBoxItem %1").ArgUInt(static_cast<unsigned>(count)), text, fontIndex_,
        std::move(icon), cellHeight_, false, colors_, cellMargin_, elideMode_);
    item->SetDeleteWithParent(false);
    item->SetIconOnLeft(iconOnLeft_);
    item->SetHighlightIcon(highlightIcon_);
    item->SetDividerColor(dividerColor_);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), item);
    item->SetEnabled(IsEnabled());
    item->SetSubtreeAlpha(IsEnabled() ? 255 : kDimAlpha);
    scrollView_->AddChild(i, item.get());
    InvalidateAll();
}

void ListBox::InsertItem(const String& text, checked_value<unsigned> position)
{
    InsertItem(text, nullptr, position);
}

void ListBox::Clear()
{
    items_.clear();
    selection_ = {};
    InvalidateAll();
}

ListBoxItem* ListBox::GetItem(size_t index) const
{
    return index < items_.size() ? items_[index].get() : nullptr;
}

String ListBox::GetItemText(size_t index) const
{
    return index < items_.size() ? items_[index]->GetText() : String();
}

std::vector<String> ListBox::GetItemTexts() const
{
    std::vector<String> texts;
    texts.reserve(items_.size());
    for (const auto& item : items_)
        texts.push_back(item->GetText());
    return texts;
}

checked_value<unsigned> ListBox::FindItemByText(const String& text) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->GetText() == text)
            return static_cast<unsigned>(i);
    return {};
}

bool ListBox::IsItemSelected(size_t index) const
{
    return index < items_.size() && items_[index]->IsSelected();
}

void ListBox::SetItemSelected(size_t index, bool selected)
{
    if (index >= items_.size())
        return;
    items_[index]->SetSelected(selected);
    InvalidateAll();
}

void ListBox::GetSelectedIndices(std::vector<unsigned>& out) const
{
    if (MultipleSelection) {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i]->IsSelected())
                out.push_back(static_cast<unsigned>(i));
    } else if (selection_) {
        out.push_back(*selection_);
    }
}

void ListBox::SetItemSwatch(size_t index, checked_value<unsigned> color)
{
    if (index >= items_.size())
        return;
    items_[index]->SetSwatch(color);
    InvalidateAll();
}

void ListBox::SetSelectedIndex(size_t index, bool scroll)
{
    if (index >= items_.size())
        return;
    selection_ = static_cast<unsigned>(index);
    if (scroll)
        ScrollToItem({});
    for (size_t i = 0; i < items_.size(); ++i) {
        items_[i]->SetSelected(i == index);
        if (DimAfterSelection)
            items_[i]->SetSubtreeAlpha(i > index ? kDimAlpha : 255);
    }
    InvalidateAll();
}

void ListBox::ScrollToItem(checked_value<unsigned> index)
{
    if (items_.empty())
        return;
    const checked_value<unsigned> used = index ? index : selection_;
    if (!used || *used >= items_.size())
        return;
    scrollView_->EnsureChildVisible(items_[*used].get());
    InvalidateAll();
}

void ListBox::SetColors(checked_value<unsigned> text, checked_value<unsigned> selectedText,
                        checked_value<unsigned> highlight, checked_value<unsigned> selection,
                        checked_value<unsigned> background, checked_value<unsigned> highlightText)
{
    colors_ = {text, selectedText, highlight, selection, background, highlightText};
    for (const auto& item : items_)
        item->SetColors(colors_);
}

void ListBox::SetCellHeight(int height)
{
    cellHeight_ = height;
    for (const auto& item : items_) {
        const Rect bounds = item->GetBounds();
        item->SetBounds(bounds.left, bounds.top, bounds.Width(), height);
    }
    scrollView_->Relayout();
}

void ListBox::SetCellMargin(int margin)
{
    cellMargin_ = margin;
    for (const auto& item : items_)
        item->SetMargin(margin);
}

void ListBox::SetWheelSignalEnabled(bool on)
{
    wheelNotifies_ = on;
    scrollView_->ignoreCtrlShiftWheel = on;
}

checked_value<unsigned> ListBox::ItemIndexAt(const Point& point) const
{
    const Point at = GetAbsolutePosition();
    const Point p {point.x + at.x, point.y + at.y};
    for (size_t i = 0; i < items_.size(); ++i) {
        const ListBoxItem& item = *items_[i];
        if (!item.IsVisible())
            continue;
        const Rect r = item.GetFrameRect();
        if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
            return static_cast<unsigned>(i);
    }
    return {};
}

void ListBox::SelectRange(unsigned from, unsigned to)
{
    const unsigned lo = std::min(from, to);
    const unsigned hi = std::max(from, to);
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->SetSelected(i >= lo && i <= hi);
}

// Input.

bool ListBox::OnMouseDown(const MouseEvent& event)
{
    if (items_.empty())
        return false;
    if (ClickTakesFocus)
        TakeFocus();
    if (ShiftClickNotifies && event.modifiers.Shift()) {
        ShiftClicked();
        return true;
    }
    if (AltClickNotifies && event.modifiers.Alt()) {
        AltClicked();
        return true;
    }
    if (ScrollOnly)
        return true;
    const checked_value<unsigned> hit = ItemIndexAt(event.position);
    if (hit && iconOnLeft_ && event.position.x - scrollView_->GetBounds().left < items_[*hit]->GetIconSpace()) {
        IconClicked(*hit);
        return true;
    }
    bool notify = false;
    if (MultipleSelection && event.modifiers.Control()) {
        if (hit) {
            ListBoxItem& item = *items_[*hit];
            item.SetSelected(!item.IsSelected());
            selection_ = hit;
            anchor_ = *hit;
            notify = true;
        }
    } else if (MultipleSelection && event.modifiers.Shift()) {
        if (hit) {
            SelectRange(anchor_, *hit);
            selection_ = hit;
            notify = true;
        }
    } else if (hit && !(selection_ && !ReselectNotifies && *hit == *selection_)) {
        if (!(selection_ && *hit == *selection_)) {
            SetSelectedIndex(*hit, true);
            anchor_ = *hit;
        }
        notify = true;
    }
    if (notify) {
        ScrollToItem({});
        SelectionChanged(selection_);
    }
    InvalidateAll();
    return true;
}

bool ListBox::OnMouseUp(const MouseEvent&)
{
    Frame* frame = GetFrame();
    if (frame != nullptr && frame->GetCaptureWindow() == this)
        frame->ReleaseCapture();
    InvalidateAll();
    return true;
}

bool ListBox::OnDoubleClick(const MouseEvent& event)
{
    if (ScrollOnly)
        return true;
    const checked_value<unsigned> hit = ItemIndexAt(event.position);
    if ((MultipleSelection && (event.modifiers.Control() || event.modifiers.Shift() || event.modifiers.Alt())) ||
        !DoubleClickNotifies || !hit)
        return OnMouseDown(event);
    ItemDoubleClicked(*hit);
    InvalidateAll();
    return true;
}

bool ListBox::OnMouseWheel(const MouseEvent& event)
{
    const unsigned both = MouseFlag::kCtrl | MouseFlag::kShift;
    if (!wheelNotifies_ || (event.modifiers.Bits() & both) != both)
        return false;
    if (const checked_value<unsigned> hit = ItemIndexAt(event.position))
        ItemWheel(*hit, static_cast<float>(event.wheelDelta) / 120.0f);
    return true;
}

bool ListBox::OnKeyDown(int key, unsigned flags, int)
{
    namespace Key = VirtualKey;
    if (items_.empty())
        return false;
    const int count = static_cast<int>(items_.size());
    const int cell = std::max(cellHeight_, 1);
    int d = 0;
    switch (key) {
    case Key::kPageUp:
        d = -(Height() / cell);
        break;
    case Key::kPageDown:
        d = Height() / cell;
        break;
    case Key::kEnd:
        d = selection_ ? count - static_cast<int>(*selection_) - 1
                       : (scrollView_->GetContentSize().height - scrollView_->GetScrollPosition().y) / cell;
        break;
    case Key::kHome:
        d = selection_ ? -static_cast<int>(*selection_) : -(scrollView_->GetScrollPosition().y / cell);
        break;
    case Key::kLeft:
    case Key::kRight:
        if (LeftRightNotify) {
            HorizontalKey(key == Key::kLeft);
            return true;
        }
        d = key == Key::kLeft ? -1 : 1;
        break;
    case Key::kUp:
        d = -1;
        break;
    case Key::kDown:
        d = 1;
        break;
    default:
        return false;
    }
    if (ScrollOnly) {
        scrollView_->ScrollBy(0, d * cellHeight_);
        InvalidateAll();
        return true;
    }
    const checked_value<unsigned> before = selection_;
    if (!selection_) {
        SetSelectedIndex(0, true);
    } else {
        const unsigned target = static_cast<unsigned>(std::clamp(static_cast<int>(*selection_) + d, 0, count - 1));
        if (MultipleSelection && (flags & MouseFlag::kShift) != 0) {
            SelectRange(anchor_, target);
            selection_ = target;
        } else {
            SetSelectedIndex(target, true);
            anchor_ = *selection_;
        }
    }
    ScrollToItem({});
    if (!(selection_ == before)) {
        SelectionChanged(selection_);
        KeyNavigated(d);
    }
    InvalidateAll();
    return true;
}

void ListBox::ClickItem(unsigned index)
{
    const ListBoxItem* item = GetItem(index);
    if (item == nullptr)
        return;
    const Rect bounds = item->GetBounds();
    const Point centre {bounds.left + item->Width() / 2, bounds.top + item->Height() / 2};
    OnMouseDown(MouseEvent(MouseEventKind::LeftDown, centre));
    OnMouseUp(MouseEvent(MouseEventKind::LeftUp, centre));
}

String ListBox::GetAccessibleName() const
{
    return Native::CutSuffix(GetName(), " ListBox");
}

std::optional<String> ListBox::GetAccessibleValue() const
{
    const checked_value<unsigned> selected = GetSelection();
    return selected ? GetItemText(*selected) : String("No selection");
}

int32_t ListBox::GetAccessibleRole() const
{
    return Native::Role::kList;
}

boost::signals2::connection ListBox::ConnectAccessibleChange(const std::function<void()>& changed)
{
    return SelectionChanged.connect([changed](checked_value<unsigned>) { changed(); });
}

Native::AccessibilityServer* ListBox::CreateAccessible(Native::AccessibilityServerRootImpl* root, Frame* frame,
                                                       Native::AccessibilityServer* parent)
{
    return new Native::AccessibilityServerListBox(root, frame, this, parent);
}

bool ListBox::EnsureAutomationItemVisible(const String& item, TestAutomation::AutomationResponse& response)
{
    std::vector<size_t> found;
    for (size_t i = 0; i < GetItemCount(); ++i) {
        if (GetItemText(i) != item)
            continue;
        SetItemSelected(i, true);
        found.push_back(i);
    }
    // The row answered last is the one scrolled to, so the point given is on the list.
    if (!found.empty())
        ScrollToItem(static_cast<unsigned>(found.back()));
    for (const size_t i : found) {
        if (ListBoxItem* row = GetItem(i)) {
            const Point at = TestAutomation::ScreenPosition(*row);
            response.SetInt(at.x + row->Width() / 2, "x");
            response.SetInt(at.y + 2, "y");
        }
    }
    Invalidate();
    if (found.empty())
        response.SetError(String("ListBox could not find ListItem '%1'").Arg(item).CStr());
    return true;
}

namespace Native {

namespace {

const ListBox* AsList(const Window* window)
{
    return dynamic_cast<const ListBox*>(window);
}

} // namespace

size_t AccessibilityServerListBox::EntryCount() const
{
    const auto* list = AsList(window_);
    return list != nullptr ? list->GetItemCount() : 0;
}

String AccessibilityServerListBox::EntryLabel(size_t index) const
{
    return AsList(window_)->GetItemText(index);
}

bool AccessibilityServerListBox::IsEntrySelected(size_t index) const
{
    return AsList(window_)->IsItemSelected(index);
}

std::optional<Rect> AccessibilityServerListBox::EntryScreenRect(size_t index) const
{
    const ListBoxItem* item = AsList(window_)->GetItem(index);
    if (item == nullptr || !item->IsVisibleUpTo(nullptr))
        return std::nullopt;
    return AccessibleScreenRect(*item);
}

HResult AccessibilityServerListBox::get_accSelection(Variant* selection)
{
    if (selection == nullptr)
        return Result::kInvalidArgument;
    *selection = Variant();
    if (frame_ == nullptr || window_ == nullptr)
        return Result::kFail;
    std::optional<size_t> only;
    for (size_t i = 0; i < EntryCount(); ++i) {
        if (!IsEntrySelected(i))
            continue;
        if (only)
            return Result::kMemberNotFound;
        only = i;
    }
    if (only)
        *selection = Variant::I4(static_cast<int32_t>(*only + 1));
    return Result::kOk;
}

HResult AccessibilityServerListBox::get_accDefaultAction(const Variant& child, String* action)
{
    return get_accKeyboardShortcut(child, action);
}

HResult AccessibilityServerListBox::accDoDefaultAction(const Variant& child)
{
    if (child.type != Variant::kI4)
        return Result::kInvalidArgument;
    return frame_ != nullptr ? Result::kMemberNotFound : Result::kFail;
}

} // namespace Native

} // namespace UI
