#include "ui/controls/ScrollView.h"

#include "ui/controls/PlainScrollBar.h"
#include "ui/controls/ScrollBar.h"
#include "ui/core/AutomationRequests.h"
#include "ui/core/Canvas.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"

#include <algorithm>

namespace UI {

namespace {

// Whether the two rectangles share a pixel: Intersect(...) not empty, without building it, since
// a scroll asks it of every entry.
bool Meet(const Rect& a, const Rect& b)
{
    return std::min(a.right, b.right) >= std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) >= std::max(a.top, b.top);
}

} // namespace

ScrollView::ScrollView(Frame* frame, Window* parent, const String& name, Mode mode, ScrollBarPolicy horizontal,
                       ScrollBarPolicy vertical, ScrollBar* horizontalBar, ScrollBar* verticalBar,
                       std::optional<uint32_t> borderColor)
    : Window(frame, parent, name), mode_(mode), horizontalPolicy_(horizontal), verticalPolicy_(vertical),
      borderColor_(borderColor)
{
    border_ = std::make_unique<Borders>(this, Borders::kOutline, borderColor_, LocalBounds());
    hbar_ = MakeBar(horizontalBar, 0);
    vbar_ = MakeBar(verticalBar, 1);
    hbar_->PositionChanged.connect([this](int value) { OnHorizontalBarMoved(value); });
    vbar_->PositionChanged.connect([this](int value) { OnVerticalBarMoved(value); });
    LayoutScrollBars();
    SetLayoutMode(0);
    // Sized, not locked: its owner lays it out.
    SetBounds(GetBounds().left, GetBounds().top, 100, 100);
}

ScrollView::~ScrollView()
{
    // The window tree deletes the bars; nothing of the list is needed while it does.
    EntriesChanging(true);
    entries_.clear();
    frozen = true;
}

ScrollBar* ScrollView::MakeBar(ScrollBar* given, int orientation)
{
    if (given != nullptr) {
        given->SetParent(this, nullptr);
        return given;
    }
    const String barName =
        String(orientation == 0 ? "%1 Horizontal ScrollBar" : "%1 Vertical ScrollBar").Arg(GetName());
    Canvas* canvas = GetCanvas();
    if (canvas != nullptr) {
        Window* made = canvas->GetDefaultWidgetFactory().CreateScrollBar(GetFrame(), this, barName, orientation == 1);
        if (auto* bar = dynamic_cast<ScrollBar*>(made)) {
            if (bar->GetParent() != this)
                bar->SetParent(this, nullptr);
            return bar;
        }
        delete made; // a creator that makes no scroll bar leaves the view as if there were none
    }
    return new PlainScrollBar(GetFrame(), this, barName, orientation);
}

int ScrollView::VbarWidth() const
{
    return vbar_ != nullptr && vbar_->IsVisible() ? vbar_->Width() : 0;
}

int ScrollView::HbarHeight() const
{
    return hbar_ != nullptr && hbar_->IsVisible() ? hbar_->Height() : 0;
}

std::pair<bool, bool> ScrollView::ComputeScrollBarNeeds() const
{
    const int w = Width() - 2 * inset_, h = Height() - 2 * inset_;
    const int vbarWidth = vbar_ != nullptr ? vbar_->Width() : 0;
    const int hbarHeight = hbar_ != nullptr ? hbar_->Height() : 0;
    if (horizontalPolicy_ == kAsNeeded && verticalPolicy_ == kAsNeeded) {
        const bool h1 = contentWidth_ > w, v1 = contentHeight_ > h;
        // A bar of one axis takes room from the other: decide again with the first answers.
        return {contentWidth_ > w - (v1 ? vbarWidth : 0), contentHeight_ > h - (h1 ? hbarHeight : 0)};
    }
    if (horizontalPolicy_ == kAsNeeded) {
        const bool v = verticalPolicy_ == kAlways;
        return {contentWidth_ > w - (v ? vbarWidth : 0), v};
    }
    if (verticalPolicy_ == kAsNeeded) {
        const bool hNeeded = horizontalPolicy_ == kAlways;
        return {hNeeded, contentHeight_ > h - (hNeeded ? hbarHeight : 0)};
    }
    return {horizontalPolicy_ == kAlways, verticalPolicy_ == kAlways};
}

void ScrollView::LayoutScrollBars()
{
    if (hbar_ == nullptr || vbar_ == nullptr)
        return;
    const auto [hNeeded, vNeeded] = ComputeScrollBarNeeds();
    const int W = Width(), H = Height();
    const int aw = W - 2 * inset_ - (vNeeded ? vbar_->Width() : 0);
    const int ah = H - 2 * inset_ - (hNeeded ? hbar_->Height() : 0);
    if (hNeeded) {
        hbar_->Show();
        hbar_->BringToFront(nullptr);
        // SetSize: a bar that sized itself with it keeps that size against SetBounds.
        hbar_->SetPosition(inset_ + barMargin, H - hbar_->Height() - inset_ - barMargin);
        hbar_->SetSize(aw - 2 * barMargin - horizontalShortening, hbar_->Height());
        hbar_->SetRange(0, contentWidth_ - aw, scrollX_, aw - inset_ - horizontalShortening);
    } else {
        hbar_->Hide();
    }
    if (vNeeded) {
        vbar_->Show();
        vbar_->BringToFront(nullptr);
        vbar_->SetPosition(W - vbar_->Width() - inset_ - barMargin, inset_ + barMargin);
        vbar_->SetSize(vbar_->Width(), ah - 2 * barMargin - verticalShortening);
        vbar_->SetRange(0, contentHeight_ - ah, scrollY_, ah - verticalShortening - inset_);
    } else {
        vbar_->Hide();
    }
}

Size ScrollView::GetScrollMetrics() const
{
    return {std::max(1, contentWidth_ + 2 * inset_ + VbarWidth() - Width()),
            std::max(1, contentHeight_ + 2 * inset_ + HbarHeight() - Height())};
}

void ScrollView::ClampScrollPosition()
{
    const Size positions = GetScrollMetrics();
    scrollX_ = std::clamp(scrollX_, 0, positions.width - 1);
    scrollY_ = std::clamp(scrollY_, 0, positions.height - 1);
}

void ScrollView::ComputeContentSize(bool fromKnown)
{
    if (frozen || mode_ == kFree)
        return;
    const int vbarWidth = vbar_ != nullptr ? vbar_->Width() : 0;
    const int hbarHeight = hbar_ != nullptr ? hbar_->Height() : 0;
    if (mode_ == kVerticalList) {
        int height = extraContentHeight;
        if (fromKnown) {
            height += knownSum_;
        } else {
            for (const Entry& entry : entries_)
                height += entry.window->Height();
        }
        if (!entries_.empty())
            height += itemSpacing * static_cast<int>(entries_.size() - 1);
        contentHeight_ = height;
        contentWidth_ = Width() - 2 * inset_ - (contentHeight_ > Height() ? vbarWidth : 0) - rightReserve_.value_or(0);
        if (minimumItemBreadth)
            contentWidth_ = std::max(contentWidth_, *minimumItemBreadth);
    } else {
        int width = extraContentWidth;
        if (fromKnown) {
            width += knownSum_;
        } else {
            for (const Entry& entry : entries_)
                width += entry.window->Width();
        }
        contentWidth_ = width;
        contentHeight_ = Height() - 2 * inset_ - (contentWidth_ > Width() ? hbarHeight : 0) -
                         bottomReserve_.value_or(0);
        if (minimumItemBreadth)
            contentHeight_ = std::max(contentHeight_, *minimumItemBreadth);
    }
    ClampScrollPosition();
}

ScrollView::Arrangement ScrollView::CurrentArrangement() const
{
    int breadth = mode_ == kVerticalList ? Width() - 2 * inset_ - VbarWidth() - rightReserve_.value_or(0)
                                         : Height() - 2 * inset_ - HbarHeight() - bottomReserve_.value_or(0);
    if (minimumItemBreadth)
        breadth = std::max(breadth, *minimumItemBreadth);
    return {mode_, breadth, inset_, itemSpacing};
}

bool ScrollView::ArrangeListItems(bool fromKnown, uint64_t& expectedChanges)
{
    if (frozen || mode_ == kFree)
        return false;
    const Arrangement arrangement = CurrentArrangement();
    // Nothing of the items changed since they were arranged so: each already has the breadth
    // (locked) and the position this would give it.
    if (fromKnown && arranged_ == arrangement)
        return false;
    EntriesChanging(false);
    arranged_ = arrangement;
    if (mode_ == kVerticalList) {
        const int width = arrangement.breadth;
        int y = inset_;
        for (Entry& entry : entries_) {
            if (entry.window->Width() != width)
                ++expectedChanges;
            entry.window->SetWidth(width);
            entry.x = inset_;
            entry.y = y;
            y += entry.window->Height() + itemSpacing;
        }
    } else {
        const int height = arrangement.breadth;
        int x = 0;
        for (Entry& entry : entries_) {
            if (entry.window->Height() != height)
                ++expectedChanges;
            entry.window->SetHeight(height);
            entry.x = x;
            entry.y = inset_;
            x += entry.window->Width();
        }
    }
    return true;
}

void ScrollView::EntriesChanging(bool membership)
{
    if (walkCopy_ != nullptr && !*walkCopy_)
        *walkCopy_ = entries_;
    ++entriesVersion_;
    knownValid_ = false;
    if (membership)
        ownChildren_.reset();
}

bool ScrollView::EntriesAreOwnChildren()
{
    if (!ownChildren_) {
        std::vector<const Window*> windows;
        windows.reserve(entries_.size());
        bool own = true;
        for (const Entry& entry : entries_) {
            own = own && entry.window->GetParent() == this && entry.window != hbar_ && entry.window != vbar_;
            windows.push_back(entry.window);
        }
        std::sort(windows.begin(), windows.end());
        ownChildren_ = own && std::adjacent_find(windows.begin(), windows.end()) == windows.end();
    }
    return *ownChildren_;
}

void ScrollView::ShowEntries(const std::vector<Entry>& entries, size_t from, const Rect& visible,
                             uint64_t& expectedChanges, bool record)
{
    for (size_t i = from; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        Window* window = entry.window;
        const int width = window->Width(), height = window->Height();
        const bool was = window->IsVisible();
        const Rect content {entry.x, entry.x + width - 1, entry.y, entry.y + height - 1};
        const bool show = entry.shown && Meet(content, visible);
        if (show) {
            window->SetPosition(entry.x - scrollX_, entry.y - scrollY_);
            window->Show();
        } else {
            window->Hide();
        }
        if (show != was)
            ++expectedChanges;
        if (record && i < known_.size())
            known_[i] = {width, height, show};
    }
}

bool ScrollView::ShowKnownEntries(const Rect& visible, uint64_t& expectedChanges)
{
    const uint64_t version = entriesVersion_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        Known& known = known_[i];
        const Rect content {entry.x, entry.x + known.width - 1, entry.y, entry.y + known.height - 1};
        const bool show = entry.shown && Meet(content, visible);
        // Hiding a hidden window does nothing.
        if (!show && !known.visible)
            continue;
        if (show != known.visible)
            ++expectedChanges;
        known.visible = show;
        if (show) {
            entry.window->SetPosition(entry.x - scrollX_, entry.y - scrollY_);
            entry.window->Show();
        } else {
            entry.window->Hide();
        }
        if (entriesVersion_ != version || GetChildChangeCount() != expectedChanges) {
            // A call changed the list or another window: what is known no longer holds. The rest
            // goes as the plain walk, over the entries as they were when it began.
            if (!*walkCopy_)
                *walkCopy_ = entries_;
            ShowEntries(**walkCopy_, i + 1, visible, expectedChanges, false);
            return false;
        }
    }
    return true;
}

void ScrollView::Relayout()
{
    if (frozen)
        return;
    const bool fromKnown = knownValid_ && GetChildChangeCount() == knownChanges_ && EntriesAreOwnChildren();
    ComputeContentSize(fromKnown);
    const uint64_t beforeBars = GetChildChangeCount();
    LayoutScrollBars();
    uint64_t expected = GetChildChangeCount();
    // A bar shown, hidden or resized may have called out; then everything is asked again.
    const bool stillKnown = fromKnown && expected == beforeBars;
    // Relayouts called back from the walk below learn nothing from this one.
    knownValid_ = false;
    const bool arranged = ArrangeListItems(stillKnown, expected);
    const Rect visible {scrollX_, scrollX_ + Width() - 1 - 2 * inset_ - VbarWidth() - rightReserve_.value_or(0),
                        scrollY_, scrollY_ + Height() - 1 - 2 * inset_ - HbarHeight()};
    const uint64_t version = entriesVersion_;
    // Moving and showing may call back into the list (a child leaving): the walk goes over the
    // entries as they were when it began.
    std::optional<std::vector<Entry>> copy;
    std::optional<std::vector<Entry>>* const outer = walkCopy_;
    walkCopy_ = &copy;
    bool clean;
    if (stillKnown && !arranged) {
        clean = ShowKnownEntries(visible, expected);
    } else {
        copy = entries_;
        // Grown as the list grows, not to the exact count each time: a list filled a row at a
        // time would otherwise have it moved on every row.
        known_.resize(entries_.size());
        ShowEntries(*copy, 0, visible, expected, true);
        clean = true;
        knownSum_ = 0;
        for (const Known& known : known_)
            knownSum_ += mode_ == kHorizontalList ? known.width : known.height;
    }
    walkCopy_ = outer;
    knownValid_ = clean && entriesVersion_ == version && GetChildChangeCount() == expected;
    knownChanges_ = GetChildChangeCount();
}

void ScrollView::AddChild(size_t index, Window* window, std::optional<int> minimumSize, std::optional<int> maximumSize)
{
    if (index > entries_.size() || window == nullptr)
        return;
    EntriesChanging(true);
    entries_.insert(entries_.begin() + static_cast<long>(index), Entry {window, 0, 0, minimumSize, maximumSize, true});
    Relayout();
}

void ScrollView::InsertChild(size_t index, Window* window, const Point& position, bool shown)
{
    if (index > entries_.size() || window == nullptr)
        return;
    EntriesChanging(true);
    entries_.insert(entries_.begin() + static_cast<long>(index),
                    Entry {window, position.x, position.y, std::nullopt, std::nullopt, shown});
    Relayout();
}

std::optional<size_t> ScrollView::IndexOfChild(const Window* window) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].window == window)
            return i;
    return std::nullopt;
}

size_t ScrollView::SetChildPosition(Window* window, const Point& position)
{
    const auto index = IndexOfChild(window);
    if (!index)
        return entries_.size();
    EntriesChanging(false);
    entries_[*index].x = position.x;
    entries_[*index].y = position.y;
    Relayout();
    return *index;
}

void ScrollView::SetChildShown(Window* window, bool shown)
{
    const auto index = IndexOfChild(window);
    if (!index || entries_[*index].shown == shown)
        return;
    EntriesChanging(false);
    entries_[*index].shown = shown;
    Relayout();
}

void ScrollView::RemoveChildAt(size_t index)
{
    if (index >= entries_.size())
        return;
    EntriesChanging(true);
    entries_.erase(entries_.begin() + static_cast<long>(index));
    Relayout();
}

void ScrollView::RemoveAllChildren()
{
    EntriesChanging(true);
    entries_.clear();
    Relayout();
}

void ScrollView::SetContentSize(const Size& size)
{
    if (mode_ != kFree || size == Size {contentWidth_, contentHeight_})
        return;
    contentWidth_ = size.width;
    contentHeight_ = size.height;
    ClampScrollPosition();
    Relayout();
}

void ScrollView::ScrollTo(const Point& position)
{
    const int oldX = scrollX_, oldY = scrollY_;
    scrollX_ = position.x;
    scrollY_ = position.y;
    ClampScrollPosition();
    if (scrollX_ != oldX || scrollY_ != oldY)
        Relayout();
}

void ScrollView::ScrollBy(int dx, int dy)
{
    ScrollTo({scrollX_ + dx, scrollY_ + dy});
}

namespace {
// One axis of ScrollRectIntoView: s the scroll position, v the visible extent.
int BringIntoView(int s, int v, int a, int n)
{
    if ((a >= s && a + n <= s + v) || a == s)
        return s;
    if (a > s)
        return n < v ? a + n - v : a;
    if (a + n < s + v)
        return n < v ? a : a + n - v;
    return s; // it covers the view
}
} // namespace

void ScrollView::ScrollRectIntoView(int left, int right, int top, int bottom)
{
    const int oldX = scrollX_, oldY = scrollY_;
    scrollX_ = BringIntoView(scrollX_, Width() - 2 * inset_ - VbarWidth(), left, right - left + 1);
    scrollY_ = BringIntoView(scrollY_, Height() - 2 * inset_ - HbarHeight(), top, bottom - top + 1);
    ClampScrollPosition();
    if (scrollX_ != oldX || scrollY_ != oldY)
        Relayout();
}

size_t ScrollView::EnsureChildVisible(Window* window)
{
    const auto index = IndexOfChild(window);
    if (!index)
        return entries_.size();
    const Entry& entry = entries_[*index];
    ScrollRectIntoView(entry.x, entry.x + window->Width() - 1, entry.y, entry.y + window->Height() - 1);
    return *index;
}

void ScrollView::SetBorderColor(std::optional<uint32_t> color)
{
    borderColor_ = color;
    border_->SetColor(color);
    inset_ = color && border_->GetStyle() == Borders::kShadowFromTop ? 2 : 0;
    Invalidate();
}

void ScrollView::SetReserves(std::optional<int> right, std::optional<int> bottom)
{
    rightReserve_ = right;
    bottomReserve_ = bottom;
    Relayout();
}

void ScrollView::OnHorizontalBarMoved(int value)
{
    const int oldX = scrollX_, oldY = scrollY_;
    scrollX_ = value;
    ClampScrollPosition();
    if (scrollX_ != oldX || scrollY_ != oldY)
        Relayout();
}

void ScrollView::OnVerticalBarMoved(int value)
{
    const int oldX = scrollX_, oldY = scrollY_;
    scrollY_ = value;
    ClampScrollPosition();
    if (scrollX_ != oldX || scrollY_ != oldY)
        Relayout();
}

void ScrollView::OnSplitterMoved(Window* splitter, int requested)
{
    if (mode_ == kFree)
        return;
    const auto index = IndexOfChild(splitter);
    if (!index || *index == 0)
        return;
    const bool vertical = mode_ == kVerticalList;
    const Entry& splitterEntry = entries_[*index];
    Entry& item = entries_[*index - 1];
    const int k = vertical ? item.window->Height() : item.window->Width();
    const int p = vertical ? splitterEntry.y - scrollY_ : splitterEntry.x - scrollX_;
    int growth = requested - p;
    if (noOverflow) {
        int total = 0;
        for (const Entry& entry : entries_)
            total += vertical ? entry.window->Height() : entry.window->Width();
        const int free = (vertical ? Height() : Width()) - total;
        if (free < growth)
            growth = free;
    }
    int size = std::max(k + growth, item.minimumSize.value_or(1));
    if (item.maximumSize)
        size = std::min(size, *item.maximumSize);
    if (size == k)
        return;
    if (vertical)
        item.window->SetHeight(size);
    else
        item.window->SetWidth(size);
    Relayout();
}

void ScrollView::OnChildRemoved(Window* child)
{
    if (child == hbar_)
        hbar_ = nullptr;
    if (child == vbar_)
        vbar_ = nullptr;
    const auto index = IndexOfChild(child);
    if (!index)
        return;
    EntriesChanging(true);
    entries_.erase(entries_.begin() + static_cast<long>(*index));
    if (!GetFrame()->IsDestroying())
        Relayout();
}

void ScrollView::OnEnabledChanged()
{
    if (hbar_ != nullptr)
        hbar_->SetEnabled(IsEnabled());
    if (vbar_ != nullptr)
        vbar_->SetEnabled(IsEnabled());
}

void ScrollView::OnBoundsChanged()
{
    const Size size {Width(), Height()};
    if (size == lastSize_)
        return;
    lastSize_ = size;
    ClampScrollPosition();
    Relayout();
    if (border_)
        border_->SetRect(LocalBounds());
}

bool ScrollView::OnMouseWheel(const MouseEvent& event)
{
    const unsigned both = MouseFlag::kCtrl | MouseFlag::kShift;
    if ((ignoreCtrlShiftWheel && (event.modifiers.Bits() & both) == both) || vbar_ == nullptr ||
        verticalPolicy_ == kNever)
        return false;
    const Rect bar = vbar_->GetBounds();
    const bool handled = vbar_->OnMouseWheel(event.At({event.position.x - bar.left, event.position.y - bar.top}));
    WheelScrolled(Point {scrollX_, scrollY_});
    PointerMoved(event.position);
    return handled;
}

bool ScrollView::OnMouseMove(const MouseEvent& event)
{
    PointerMoved(event.position);
    return false;
}

void ScrollView::Draw(DrawContext& context)
{
    if (!borderColor_ || border_->GetStyle() == Borders::kNone) {
        Window::Draw(context);
        return;
    }
    const Rect saved = context.GetClipRect();
    const Point origin = context.GetOrigin();
    const Rect inner {origin.x + inset_, origin.x + Width() - 1 - inset_, origin.y + inset_,
                      origin.y + Height() - 1 - inset_};
    context.SetClipRect(inner.Intersect(saved));
    Window::Draw(context);
    context.SetClipRect(saved);
    border_->Draw(context);
}

void ScrollView::WriteAutomationClass(TestAutomation::AutomationResponse& response)
{
    response.SetString("ScrollView", "classname");
    TestAutomation::Dispatch("GetInfo", this, response);
}

} // namespace UI
