#pragma once

#include "kvbase/util/ValueRange.h"
#include "ui/composite/PopupWindow.h"
#include "ui/controls/ParamView.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <map>
#include <optional>
#include <vector>

namespace UI {

class Bitmap;
class MultiListBoxColumn;
class StretchableBitmap;
class VeskMultiListBox;
class VeskProperOnOffButton;
class VeskProperPushButton;

// The popup under a drop-down's button: three nine-slice background pieces (left, tab, right)
// behind the list box.
class VeskDropDownPopup : public PopupWindow {
public:
    VeskDropDownPopup(Frame* frame, Window* parent, const String& name);
    ~VeskDropDownPopup() override;

    void OnShow() override;
    void OnBoundsChanged() override;

    StretchableBitmap* GetLeftPiece() const { return leftPiece_; }
    StretchableBitmap* GetTabPiece() const { return tabPiece_; }
    StretchableBitmap* GetRightPiece() const { return rightPiece_; }

    int tabXOffset = 50;

private:
    StretchableBitmap* leftPiece_;
    StretchableBitmap* tabPiece_;
    StretchableBitmap* rightPiece_;
};

// The product's compact selector: a button showing the current choice, arrows stepping to the
// previous and next one, and a popup listing the choices, optionally in categories beside them.
// Bound to an unsigned parameter by a key path (a choice sets it and asks for an undo step), fed
// with labels in code (a label's value is its position in the flat list), or, with
// forwardsChoices, only signalling choices and arrow presses. Layout type "Drop Down".
// UI thread only.
class VeskDropDown : public Window, public ParamView<unsigned> {
public:
    static constexpr uint32_t kDefaultSelectionColor = 0xFF53BCD2u;

    VeskDropDown(Frame* frame, Window* parent, const String& name);
    ~VeskDropDown() override;

    boost::signals2::signal<void(const String&)> LabelChosen;
    boost::signals2::signal<void()> PreviousRequested;
    boost::signals2::signal<void()> NextRequested;
    boost::signals2::signal<void()> Changed;

    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;

    void SetControllerKeyPath(const String& keyPath) override;
    void OnControllerChanged() override;
    void OnValueChanged(unsigned value) override;

    void AddCategory(const String& name, const std::vector<String>& labels);
    void SetItems(const std::vector<String>& labels);
    // Empties both columns unless bound; categories and values stay.
    void ClearLists();
    std::optional<unsigned> GetValueForLabel(const String& label) const;
    void SelectCategoryByName(const String& name);
    // Shows the label on the button without touching lists or signals.
    void SetSelectedLabel(const String& label);
    void ShowValue(unsigned value);
    void ShowCategory(size_t index);

    void StepNext();
    void StepPrevious();
    void ClosePopup();
    bool IsOpen() const;

    size_t GetCategoryCount() const { return categories_.size(); }
    int GetCurrentCategory() const { return currentCategory_; }
    int GetCurrentIndex() const { return currentIndex_; }
    bool IsBoundToParameter() const { return boundToParameter_; }
    // The label the button shows.
    String GetShownLabel() const;

    VeskDropDownPopup* GetPopup() const { return popup_; }
    VeskMultiListBox* GetListBox() const { return listBox_; }
    MultiListBoxColumn* GetCategoryColumn() const;
    MultiListBoxColumn* GetItemColumn() const;
    Bitmap* GetCategoryArrow() const { return categoryArrow_; }
    VeskProperOnOffButton* GetButton() const { return dropDownButton_; }
    VeskProperPushButton* GetUpArrow() const { return upArrow_; }
    VeskProperPushButton* GetDownArrow() const { return downArrow_; }

    // Owners set it right after construction.
    bool forwardsChoices = false;

private:
    struct Category {
        String name;
        std::vector<String> labels;
    };

    void OnButtonToggled(bool on);
    void OnItemChosen(size_t row);
    void RebuildCategoryColumn();
    void ApplySelectionColor();
    void SetParameter(unsigned value);
    void EmitUndoLabel();
    void ShowLabelOnButton(const String& label);
    unsigned ValueOfLabel(const String& label) const;
    void Step(bool forward);
    std::optional<size_t> NeighbourCategory(bool forward) const;
    // Without categories: the values the arrows run through; none for an empty list.
    std::optional<value_range<unsigned>> StepRange() const;
    Point ToListBox(const Point& point) const;
    bool InsideListBox(const Point& local) const;
    void TakeCaptureBack();

    std::vector<Category> categories_;
    std::map<String, unsigned> valueByLabel_;
    int currentCategory_ = 0;
    int currentIndex_ = 0;
    bool boundToParameter_ = false;
    VeskDropDownPopup* popup_ = nullptr;
    VeskMultiListBox* listBox_ = nullptr;
    Bitmap* categoryArrow_ = nullptr;
    VeskProperOnOffButton* dropDownButton_ = nullptr;
    VeskProperPushButton* upArrow_ = nullptr;
    VeskProperPushButton* downArrow_ = nullptr;
    boost::signals2::scoped_connection undoConnection_;
};

} // namespace UI
