#pragma once

#include "kvbase/util/CheckedValue.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

namespace Controller {
class BoolParam;
class FloatParam;
} // namespace Controller

namespace UI {

class CheckBox;
class DIBits;
class ScrollBar;
class ScrollView;
class ScrubText;

// The colours a list hands to each of its rows. The highlight pair is carried but drawn by no
// row state.
struct ListBoxColors {
    checked_value<unsigned> text;
    checked_value<unsigned> selectedText;
    checked_value<unsigned> highlight;
    checked_value<unsigned> selection;
    checked_value<unsigned> background;
    checked_value<unsigned> highlightText;
};

// One row of a list box: a text, optionally an icon, a colour swatch with its hexadecimal value,
// a number suffix and a check box or a scrub text, drawn selected or not. UI thread only.
class ListBoxItem : public Window {
public:
    static constexpr uint32_t kDefaultText = 0xFFBCBCBCu;
    static constexpr uint32_t kDefaultSelectedText = 0xFF262626u;
    static constexpr uint8_t kDefaultSelectionAlpha = 148;

    ListBoxItem(Frame* frame, Window* parent, const String& name, const String& text, int fontIndex,
                std::shared_ptr<DIBits> icon, int height, bool selected, const ListBoxColors& colors, int margin,
                checked_value<int> elideMode);
    ~ListBoxItem() override;

    void Draw(DrawContext& context) override;
    String GetAccessibleValueText() const override { return String("ListBox"); }
    bool RefusesFocus() const override { return false; }

    void SetText(const String& text);
    const String& GetText() const { return text_; }
    // The text as drawn, suffixes included, before eliding.
    String GetDisplayText() const;
    void SetExplicitToolTip(checked_value<String> tip);
    void AttachCheckBox(std::shared_ptr<Controller::BoolParam> param);
    void AttachScrubText(std::shared_ptr<Controller::FloatParam> param);
    CheckBox* GetCheckBox() const { return checkBox_.get(); }
    ScrubText* GetScrubText() const { return scrubText_.get(); }
    int GetIconSpace() const;

    bool IsSelected() const { return selected_; }
    void SetSelected(bool selected);
    void SetColors(const ListBoxColors& colors) { colors_ = colors; }
    const ListBoxColors& GetColors() const { return colors_; }
    void SetIconOnLeft(bool on);
    void SetHighlightIcon(bool on);
    void SetDividerColor(checked_value<unsigned> color);
    void SetMargin(int margin);
    void SetSwatch(checked_value<unsigned> color);
    checked_value<unsigned> GetSwatch() const { return swatch_; }
    void SetNumberSuffix(checked_value<int> number);
    int GetIconGap() const { return iconGap_; }
    int GetTextX() const;

private:
    ListBoxColors colors_;
    checked_value<unsigned> divider_;
    String text_;
    std::shared_ptr<DIBits> icon_;
    bool iconOnLeft_ = false;
    bool highlightIcon_ = true;
    checked_value<String> explicitToolTip_;
    bool selected_;
    int fontIndex_;
    int iconGap_ = 4;
    int margin_;
    checked_value<unsigned> swatch_;
    checked_value<int> number_;
    // The row owns its control and its parameter alike; the control goes first.
    std::shared_ptr<Controller::BoolParam> boolParam_;
    std::unique_ptr<CheckBox> checkBox_;
    std::shared_ptr<Controller::FloatParam> floatParam_;
    std::unique_ptr<ScrubText> scrubText_;
    checked_value<int> elideMode_;
};

// A scrolling list of text rows with single or multiple selection by mouse and keys. It reports
// every outcome through its signals and acts only on selection and scrolling. UI thread only.
class ListBox : public Window {
public:
    // The design tools pick it whole, never one of its parts.
    bool IsPickedWhole() const override { return true; }
    String GetAccessibleName() const override;
    std::optional<String> GetAccessibleValue() const override;
    int32_t GetAccessibleRole() const override;
    boost::signals2::connection ConnectAccessibleChange(const std::function<void()>& changed) override;
    Native::AccessibilityServer* CreateAccessible(Native::AccessibilityServerRootImpl* root, Frame* frame,
                                                  Native::AccessibilityServer* parent) override;
    bool EnsureAutomationItemVisible(const String& item, TestAutomation::AutomationResponse& response) override;
    static constexpr uint8_t kDimAlpha = 125;

    ListBox(Frame* frame, Window* parent, const String& name, checked_value<unsigned> textColor = {},
            checked_value<unsigned> selectedTextColor = {}, checked_value<unsigned> highlightColor = {},
            checked_value<unsigned> selectionColor = {}, ScrollBar* horizontalBar = nullptr,
            ScrollBar* verticalBar = nullptr, checked_value<unsigned> backgroundColor = {},
            checked_value<unsigned> highlightTextColor = {}, checked_value<int> elideMode = {});
    ~ListBox() override;

    boost::signals2::signal<void(checked_value<unsigned>)> SelectionChanged;
    boost::signals2::signal<void(unsigned)> ItemDoubleClicked;
    boost::signals2::signal<void(unsigned)> IconClicked;
    boost::signals2::signal<void()> ShiftClicked;
    boost::signals2::signal<void()> AltClicked;
    boost::signals2::signal<void(unsigned, float)> ItemWheel;
    boost::signals2::signal<void(int)> KeyNavigated;
    boost::signals2::signal<void(bool)> HorizontalKey; // true for Left

    // A control: a leaf of the accessibility tree.
    bool RefusesFocus() const override { return false; }
    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;
    // A plain press and release at the row's centre.
    virtual void ClickItem(unsigned index);
    // In the list's coordinates; derived lists narrow it.
    virtual Rect GetScrollViewRect() const { return LocalBounds(); }

    void InsertItem(const String& text, std::shared_ptr<DIBits> icon, checked_value<unsigned> position = {});
    void InsertItem(const String& text, checked_value<unsigned> position = {});
    void Clear();
    size_t GetItemCount() const { return items_.size(); }
    ListBoxItem* GetItem(size_t index) const;
    String GetItemText(size_t index) const;
    std::vector<String> GetItemTexts() const;
    checked_value<unsigned> FindItemByText(const String& text) const;
    bool IsItemSelected(size_t index) const;
    void SetItemSelected(size_t index, bool selected);
    void GetSelectedIndices(std::vector<unsigned>& out) const;
    void SetItemSwatch(size_t index, checked_value<unsigned> color);
    void SetSelectedIndex(size_t index, bool scroll);
    checked_value<unsigned> GetSelection() const { return selection_; }
    unsigned GetAnchor() const { return anchor_; }
    void ScrollToItem(checked_value<unsigned> index);
    void SetColors(checked_value<unsigned> text, checked_value<unsigned> selectedText,
                   checked_value<unsigned> highlight, checked_value<unsigned> selection,
                   checked_value<unsigned> background, checked_value<unsigned> highlightText);
    void SetCellHeight(int height);
    int GetCellHeight() const { return cellHeight_; }
    void SetCellMargin(int margin);
    int GetCellMargin() const { return cellMargin_; }
    void SetWheelSignalEnabled(bool on);
    checked_value<unsigned> ItemIndexAt(const Point& point) const;
    ScrollView* GetScrollView() const { return scrollView_; }
    void SetFontIndex(int index) { fontIndex_ = index; }

    // Behaviour switches owners set after construction.
    bool ScrollOnly = false;
    bool DimAfterSelection = false;
    bool DoubleClickNotifies = true;
    bool ClickTakesFocus = true;
    bool MultipleSelection = false;
    bool ReselectNotifies = false;
    bool ShiftClickNotifies = false;
    bool AltClickNotifies = false;
    bool LeftRightNotify = false;
    bool GetWheelNotifies() const { return wheelNotifies_; }

private:
    void SelectRange(unsigned from, unsigned to);
    void OnFlagPropertyChanged();
    void OnBorderColorChanged();
    void OnDividerColorChanged();

    checked_value<unsigned> selection_;
    unsigned anchor_ = 0;
    int fontIndex_ = 0;
    bool iconOnLeft_ = false;
    bool highlightIcon_ = true;
    ListBoxColors colors_;
    checked_value<unsigned> borderColor_ {0xFF000000u};
    checked_value<unsigned> dividerColor_;
    std::vector<std::shared_ptr<ListBoxItem>> items_;
    ScrollView* scrollView_ = nullptr;
    int cellHeight_ = 18;
    int cellMargin_ = 0;
    bool wheelNotifies_ = false;
    checked_value<int> elideMode_;
};

} // namespace UI
