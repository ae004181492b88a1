#pragma once

#include "ui/controls/Borders.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace UI {

class ScrollBar;

// A scrolling container: an ordered list of content windows at positions of a virtual content
// area, of which the part inside the border shows, with a horizontal and a vertical bar at the
// bottom and right edges when needed. It can arrange its content as a vertical or horizontal
// list, where a splitter between two items resizes the one before it. Content outside the
// visible rectangle is hidden, so long lists cost only their visible rows. UI thread only.
class ScrollView : public Window {
public:
    void WriteAutomationClass(TestAutomation::AutomationResponse& response) override;
    enum Mode { kFree = 0, kVerticalList = 1, kHorizontalList = 2 };
    enum ScrollBarPolicy { kAsNeeded = 0, kNever = 1, kAlways = 2 };

    struct Entry {
        Window* window;
        int x;
        int y;
        std::optional<int> minimumSize; // along the list axis
        std::optional<int> maximumSize;
        bool shown;
    };

    // Bars not given come from the canvas's scroll-bar creator, or are plain bars without one.
    ScrollView(Frame* frame, Window* parent, const String& name, Mode mode, ScrollBarPolicy horizontal,
               ScrollBarPolicy vertical, ScrollBar* horizontalBar = nullptr, ScrollBar* verticalBar = nullptr,
               std::optional<uint32_t> borderColor = std::nullopt);
    ~ScrollView() override;

    boost::signals2::signal<void(Point)> WheelScrolled;
    // The pointer over the view, in the view's coordinates: on each move that reaches the view,
    // and after a wheel turn, when the content has moved under a pointer that stayed.
    boost::signals2::signal<void(Point)> PointerMoved;

    // Index past the end: nothing.
    void AddChild(size_t index, Window* window, std::optional<int> minimumSize = std::nullopt,
                  std::optional<int> maximumSize = std::nullopt);
    void InsertChild(size_t index, Window* window, const Point& position, bool shown);
    size_t SetChildPosition(Window* window, const Point& position); // the count when absent
    void SetChildShown(Window* window, bool shown);
    void RemoveChildAt(size_t index);
    void RemoveAllChildren(); // the windows stay where they are
    std::optional<size_t> IndexOfChild(const Window* window) const;
    const std::vector<Entry>& GetEntries() const { return entries_; }

    void SetContentSize(const Size& size); // Free mode only
    Size GetContentSize() const { return {contentWidth_, contentHeight_}; }
    void ScrollTo(const Point& position);
    void ScrollBy(int dx, int dy);
    Point GetScrollPosition() const { return {scrollX_, scrollY_}; }
    size_t EnsureChildVisible(Window* window); // the count when absent
    void RevealChild(Window* child) override { EnsureChildVisible(child); }
    void ScrollRectIntoView(int left, int right, int top, int bottom);
    void SetBorderColor(std::optional<uint32_t> color);
    void SetReserves(std::optional<int> right, std::optional<int> bottom);
    // Scroll positions on each axis, at least 1.
    Size GetScrollMetrics() const;
    void Relayout();
    std::pair<bool, bool> ComputeScrollBarNeeds() const; // horizontal, vertical

    ScrollBar* GetHorizontalBar() const { return hbar_; }
    ScrollBar* GetVerticalBar() const { return vbar_; }
    Borders& GetBorder() const { return *border_; }
    int GetInset() const { return inset_; }
    Mode GetMode() const { return mode_; }

    // Resizes the entry before the splitter along the list axis; requested is in view coordinates.
    void OnSplitterMoved(Window* splitter, int requested);

    // Plain settings; a relayout applies them.
    bool noOverflow = false;
    int horizontalShortening = 0;
    int verticalShortening = 0;
    int barMargin = 0;
    int extraContentWidth = 0;
    int extraContentHeight = 0;
    int itemSpacing = 0;
    bool ignoreCtrlShiftWheel = false;
    std::optional<int> minimumItemBreadth;
    bool frozen = false;

    void Draw(DrawContext& context) override;
    void OnChildRemoved(Window* child) override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    bool OnMouseWheel(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;

private:
    ScrollBar* MakeBar(ScrollBar* given, int orientation);
    void OnHorizontalBarMoved(int value);
    void OnVerticalBarMoved(int value);
    // What a relayout learnt of each content window: its size, and whether it left it shown.
    struct Known {
        int width;
        int height;
        bool visible;
    };
    // The breadth and spacing the list items were last arranged with.
    struct Arrangement {
        Mode mode;
        int breadth;
        int inset;
        int spacing;
        bool operator==(const Arrangement&) const = default;
    };
    void ComputeContentSize(bool fromKnown);
    void LayoutScrollBars();
    // False when it found nothing to do: the items already stand as the arrangement puts them.
    bool ArrangeListItems(bool fromKnown, uint64_t& expectedChanges);
    Arrangement CurrentArrangement() const;
    // Before any change to the entries; membership: windows join or leave the list.
    void EntriesChanging(bool membership);
    bool EntriesAreOwnChildren();
    // Shows or hides the windows of entries from index on; record: into known_.
    void ShowEntries(const std::vector<Entry>& entries, size_t from, const Rect& visible, uint64_t& expectedChanges,
                     bool record);
    // The same from known_, calling only the windows that change; false when something changed
    // under it, after it has finished the walk as ShowEntries does.
    bool ShowKnownEntries(const Rect& visible, uint64_t& expectedChanges);
    void ClampScrollPosition();
    int VbarWidth() const; // 0 while hidden
    int HbarHeight() const;

    Mode mode_;
    ScrollBarPolicy horizontalPolicy_;
    ScrollBarPolicy verticalPolicy_;
    ScrollBar* hbar_ = nullptr;
    ScrollBar* vbar_ = nullptr;
    std::optional<uint32_t> borderColor_;
    std::optional<int> rightReserve_;
    std::optional<int> bottomReserve_;
    int inset_ = 0;
    std::unique_ptr<Borders> border_;
    std::vector<Entry> entries_;
    int contentWidth_ = 100;
    int contentHeight_ = 100;
    int scrollX_ = 0;
    int scrollY_ = 0;
    Size lastSize_ {-1, -1};
    // A scroll of a long list moves only the rows at the edges of the visible rectangle: what the
    // last relayout learnt of the content windows is kept, beside the entries, for as long as the
    // view's child change count shows that none of them was shown, hidden or resized since, so
    // that the next one need not touch every row. Never a different outcome, only fewer calls.
    std::vector<Known> known_;
    bool knownValid_ = false;
    uint64_t knownChanges_ = 0;
    int knownSum_ = 0;
    std::optional<Arrangement> arranged_;
    // Whether every entry's window is a child of the view (so its changes are counted), none of
    // them a bar and none listed twice; worked out when first needed after the list changed.
    std::optional<bool> ownChildren_;
    uint64_t entriesVersion_ = 0;
    // The entries as the walk under way began, copied before anything changes them.
    std::optional<std::vector<Entry>>* walkCopy_ = nullptr;
};

} // namespace UI
