#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace UI {

class ScrollView;

// One text row of a list box column: a label in the column's font and colours, highlighted when
// selected, under the cursor or hovered.
class MultiListBoxItem : public Window {
public:
    struct Colors {
        std::optional<uint32_t> unselectedText, selectedText, unselectedFill, selectedFill;
    };

    MultiListBoxItem(Frame* frame, Window* parent, const String& name, const String& label, unsigned fontIndex,
                     int height, int width, const Colors& colors);
    ~MultiListBoxItem() override;

    // Fired on mouse entry while selectOnHover is set.
    boost::signals2::signal<void()> Hovered;

    void Draw(DrawContext& context) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    const String& GetLabel() const { return label_; }
    bool IsHighlighted() const { return selected || cursorMark || (hovered && !hoverHighlightOff); }
    // The text drawn: the label, elided to elideWidth when set.
    String GetShownText() const;

    unsigned fontIndex;
    Colors colors;
    std::optional<int> elideWidth;
    int leftMargin = 0;
    bool selected = false;
    bool hovered = false;
    bool cursorMark = false;
    bool selectOnHover = false;
    bool hoverHighlightOff = false;

private:
    String label_;
};

// One column of a multi-column list box: its rows in a vertical scroll view, its own selection and
// keyboard cursor.
class MultiListBoxColumn : public Window {
public:
    MultiListBoxColumn(Frame* frame, Window* parent, const String& name);
    ~MultiListBoxColumn() override;

    boost::signals2::signal<void(size_t)> RowSelected;
    boost::signals2::signal<void(size_t)> CursorMoved;
    boost::signals2::signal<void(size_t)> RowDoubleClicked;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;

    // Position past the end (or none): appended.
    void AddRow(const String& label, std::optional<size_t> position = std::nullopt);
    void Clear();
    void SetSelection(std::optional<size_t> row, bool notify);
    void SetCursor(size_t row, bool shown);
    void SetCursorShown(bool shown);
    void SetCellSize(int width, int height);
    void SetFontIndex(unsigned index);
    void SetLeftMargin(int margin);
    void SetElideWidth(std::optional<int> width);
    void SetSelectOnHover(bool on);
    void SetHoverHighlightOff(bool on);

    size_t GetRowCount() const { return rows_.size(); }
    MultiListBoxItem* GetRow(size_t row) const { return row < rows_.size() ? rows_[row] : nullptr; }
    std::optional<size_t> GetSelection() const { return selection_; }
    size_t GetCursorRow() const { return cursorRow_; }
    bool IsCursorShown() const { return cursorShown_; }
    ScrollView* GetScrollView() const { return scrollView_; }
    // The vertical bar while it is shown, else none.
    Window* GetShownScrollBar() const;
    int GetCellWidth() const { return cellWidth_; }
    int GetCellHeight() const { return cellHeight_; }

    bool confirmSelection = false;

private:
    void ApplyToRows();
    void RemarkHover();
    void OnRowHovered(MultiListBoxItem* row);

    ScrollView* scrollView_ = nullptr;
    std::vector<MultiListBoxItem*> rows_;
    std::optional<size_t> selection_;
    size_t cursorRow_ = 0;
    bool cursorShown_ = true;
    unsigned fontIndex_ = 0;
    int cellWidth_ = 60;
    int cellHeight_ = 12;
    int leftMargin_ = 0;
    std::optional<int> elideWidth_;
    bool selectOnHover_ = false;
    bool hoverHighlightOff_ = false;
    MultiListBoxItem::Colors colors_;
};

// Columns of text rows side by side (categories beside their entries): each column scrolls and
// selects on its own; the list box routes the mouse, moves between columns with Left and Right
// and treats the last column as the choosing one: a click there signals the row without storing
// a selection. Built in code only. UI thread only.
class VeskMultiListBox : public Window {
public:
    VeskMultiListBox(Frame* frame, Window* parent, const String& name, size_t columnCount = 0);
    ~VeskMultiListBox() override;

    // A click on the stored selection of the last column: its index.
    boost::signals2::signal<void(size_t)> SelectedRowClickedAgain;

    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;
    bool RefusesFocus() const override { return false; }

    // Without a name "Column<count>".
    MultiListBoxColumn* AddColumn(std::optional<String> name = std::nullopt);
    size_t GetColumnCount() const { return columns_.size(); }
    // Bad column indices: none, 0 or nothing done.
    MultiListBoxColumn* GetColumn(size_t column) const { return column < columns_.size() ? columns_[column] : nullptr; }
    size_t GetRowCount(size_t column) const;
    MultiListBoxItem* GetRow(size_t column, size_t row) const;
    std::optional<size_t> GetSelection(size_t column) const;
    void AddRow(size_t column, const String& label, std::optional<size_t> position = std::nullopt);
    void ClearColumn(size_t column);
    void ClearSelection(size_t column);
    void SelectRow(size_t column, size_t row, bool notify);
    std::optional<size_t> ColumnAt(const Point& point) const;
    std::optional<size_t> RowAt(size_t column, const Point& point) const;
    std::optional<size_t> GetActiveColumn() const { return activeColumn_; }

    bool focusOnClick = true;

private:
    // Hides the cursor of a confirming column being left, gives the new one a cursor.
    void MoveActiveTo(size_t column);
    // A list-box point in the window's coordinates.
    Point ToWindow(const Window& window, const Point& point) const;
    std::optional<bool> RouteToScrollBar(size_t column, const MouseEvent& event, bool doubleClick);
    std::optional<std::pair<size_t, size_t>> PressedRow(const MouseEvent& event, bool doubleClick,
                                                        std::optional<bool>& answer);

    std::vector<MultiListBoxColumn*> columns_;
    std::optional<size_t> activeColumn_;
};

} // namespace UI
