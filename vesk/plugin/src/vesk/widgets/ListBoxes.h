#pragma once

#include "ui/composite/ListBox.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <optional>
#include <vector>

namespace UI {

class ScrollView;

// The toolkit list box in the product's colours: a style picks one of two palette colour sets,
// and an optional one-pixel outline in the window's "Color" surrounds it. Layout type "List Box".
// UI thread only.
class VeskProperListBox : public ListBox {
public:
    enum class Style { Default = 0, Alternate = 1 };
    static constexpr const char* kStyleTypeName = "List Box Style";
    static constexpr const char* kStyleNames[] = {"Default", "Alternate"};

    VeskProperListBox(Frame* frame, Window* parent, const String& name, bool drawFrame = false,
                      checked_value<unsigned> textColor = {}, checked_value<unsigned> selectedTextColor = {},
                      checked_value<unsigned> highlightColor = {}, checked_value<unsigned> selectionColor = {},
                      Style style = Style::Default);
    ~VeskProperListBox() override;

    void Draw(DrawContext& context) override;
    void OnPaletteChanged() override { ApplyPaletteColors(); }

    void ApplyPaletteColors();
    Style GetStyle() const { return style_; }
    bool GetDrawFrame() const { return drawFrame_; }

private:
    void OnStyleChanged();

    Style style_;
    bool drawFrame_;
};

// One row of a dual list box: a caption and a selected flag.
class DualListItem : public Window {
public:
    DualListItem(Frame* frame, Window* parent, const String& name, const String& caption);
    const String& GetCaption() const { return caption_; }
    bool IsSelected() const { return selected_; }
    void SetSelected(bool selected);

private:
    String caption_;
    bool selected_ = false;
};

// Two scrolling item lists side by side, each with its own selection; the keyboard works on the
// active side. Layout type "Dual List Box". UI thread only.
class DualListBox : public Window {
public:
    enum class Side { Left, Right };
    static constexpr uint32_t kPanelColor = 0xFF2C5A5Fu;
    static constexpr uint32_t kPanelLineColor = 0xFF000000u;

    DualListBox(Frame* frame, Window* parent, const String& name);
    ~DualListBox() override;

    boost::signals2::signal<void(std::optional<size_t>)> LeftSelectionChanged;
    boost::signals2::signal<void(std::optional<size_t>)> RightSelectionChanged;
    boost::signals2::signal<void()> RightItemActivated;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;

    // The owner supplies the items: a new row of the given height at the end of a side.
    DualListItem* AddItem(Side side, const String& caption, int height);

    size_t GetItemCount(Side side) const { return Items(side).size(); }
    DualListItem* GetItem(Side side, size_t index) const;
    ScrollView* GetScrollView(Side side) const { return side == Side::Left ? leftView_ : rightView_; }
    int GetCellHeight(Side side) const { return side == Side::Left ? leftCellHeight_ : rightCellHeight_; }
    std::optional<size_t> GetSelection(Side side) const
    {
        return side == Side::Left ? leftSelection_ : rightSelection_;
    }
    std::optional<size_t> FindItemByCaption(Side side, const String& text) const;
    // No signal fires.
    void Select(Side side, size_t index, bool scroll);
    void EnsureVisible(Side side, std::optional<size_t> index);
    std::optional<size_t> ItemIndexAt(Side side, const Point& point) const;
    bool IsLeftActive() const { return activeSideIsLeft_; }

    bool focusOnClick = true;
    uint32_t panelColor = kPanelColor;
    std::optional<uint32_t> panelLineColor;

private:
    const std::vector<DualListItem*>& Items(Side side) const { return side == Side::Left ? leftItems_ : rightItems_; }
    std::optional<size_t>& SelectionOf(Side side) { return side == Side::Left ? leftSelection_ : rightSelection_; }
    void Fire(Side side);
    bool Press(const Point& point, bool activate);

    ScrollView* leftView_ = nullptr;
    ScrollView* rightView_ = nullptr;
    std::vector<DualListItem*> leftItems_;
    std::vector<DualListItem*> rightItems_;
    std::optional<size_t> leftSelection_;
    std::optional<size_t> rightSelection_;
    int leftCellHeight_ = 19;
    int rightCellHeight_ = 17;
    bool activeSideIsLeft_ = true;
};

} // namespace UI
