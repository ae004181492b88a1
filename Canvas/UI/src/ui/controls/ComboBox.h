#pragma once

#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class ComboBox;
class Font;
class ScrollView;
class Text;
namespace Native {
class HostWindow;
}

// The drop-down list of a combo box: one row per item, as high as the combo box, in a scroll
// view of the combo box's pop-up host window. The rows follow the mouse once the press that
// opened the list has moved, the arrows move the highlight round, Enter chooses it and Escape
// closes. Owned by its host window's frame. UI thread only.
class ComboBoxPopup : public Window {
public:
    int32_t GetAccessibleRole() const override;
    boost::signals2::connection ConnectAccessibleChange(const std::function<void()>& changed) override
    {
        return HighlightChanged.connect(changed);
    }
    Native::AccessibilityServer* CreateAccessible(Native::AccessibilityServerRootImpl* root, Frame* frame,
                                                  Native::AccessibilityServer* parent) override;
    ComboBoxPopup(Native::HostWindow* host, ComboBox* comboBox);
    ~ComboBoxPopup() override;

    boost::signals2::signal<void(unsigned)> IndexChosen;
    boost::signals2::signal<void()> HighlightChanged;

    void Draw(DrawContext& context) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;
    // A control: its entries are the accessibility tree's leaves.
    bool RefusesFocus() const override { return false; }
    bool IsDropDownList() const override { return true; }

    // (−1, −1) without items.
    virtual Size GetPreferredSize() const;
    virtual Point GetPopupOffset() const;
    virtual std::optional<unsigned> GetHighlight() const { return highlight_; }
    virtual void SetHighlight(std::optional<unsigned> index);
    // Left of the scroll bar while it shows; rows as drawn.
    virtual Rect GetItemRect(unsigned index) const;
    virtual void ChooseIndex(unsigned index) { IndexChosen(index); }
    virtual int GetRowHeight() const;
    virtual std::optional<unsigned> ItemAt(const Point& point) const;
    // Scrolls the row fully into the list's view.
    virtual void EnsureVisible(unsigned index);
    virtual void OnOpened() {}
    virtual void OnClosed() {}

    // Closes the open list; the combo box takes the focus back unless it is choosing.
    void Close();
    // Chooses the row under the point, then closes the list and gives the combo box the focus.
    void ChooseAt(const Point& point);

    bool IsOpen() const { return open_; }
    void SetOpen(bool open) { open_ = open; }
    Native::HostWindow* GetHost() const { return host_; }
    ComboBox* GetComboBox() const { return comboBox_; }
    void SetFont(std::optional<unsigned> font) { font_ = font; }

protected:
    // The canvas font the rows use; null without fonts.
    Font* GetRowFont() const;

private:
    void CloseList(bool focusWhileChoosing);
    // The scroll bar's width while it shows, else 0.
    int ShownBarWidth() const;

    Native::HostWindow* host_;
    ComboBox* comboBox_;
    std::optional<unsigned> font_;
    std::optional<unsigned> highlight_;
    bool open_ = false;
};

// The plain variant the developer tools use.
class SimpleComboBoxPopup : public ComboBoxPopup {
public:
    using ComboBoxPopup::ComboBoxPopup;
};

// A drop-down selector of item labels, normally bound to an enumerated parameter whose value
// names become its items. A press opens the list below it (above when the work area ends);
// the user chooses by clicking a row, by dragging onto one from the press, or with the arrow
// keys, which go round. Each choice fires AboutToChoose, ItemChosen and Chosen, writes the
// parameter as one edit and asks for an undo step "<UndoPrefix>: <label>". A label may stand
// beside, above or below it as a sibling its parent owns. UI thread only.
class ComboBox : public Window, public ParamView<unsigned> {
public:
    // The design tools pick it whole, never one of its parts.
    bool IsPickedWhole() const override { return true; }
    String GetAccessibleName() const override;
    std::optional<String> GetAccessibleValue() const override;
    int32_t GetAccessibleRole() const override;
    bool HasAccessibleEnterShortcut() const override { return true; }
    String GetAccessibleDefaultAction() const override { return String("Expand"); }
    bool SetAccessibleValue(const String& text) override;
    boost::signals2::connection ConnectAccessibleChange(const std::function<void()>& changed) override
    {
        return AboutToChoose.connect(changed);
    }
    void WriteAutomationClass(TestAutomation::AutomationResponse& response) override;
    static constexpr uint32_t kDefaultBorderColour = 0xFF888888u;
    static constexpr int kMaxPopupHeight = 150;
    // A parameter's range fills at most this many items.
    static constexpr size_t kMaxItems = 10000;
    // How far the pointer goes from the press before the rows follow it.
    static constexpr double kDragDistance = 3.0;
    // Popup kinds: the canvas's default-widget factory makes the list, or the owner sets one.
    static constexpr int kFactoryPopup = 0;
    static constexpr int kOwnPopup = 1;

    ComboBox(Frame* frame, Window* parent, const String& name, const String& labelText, const String& keyPath,
             std::optional<uint32_t> colour = std::nullopt, int popupKind = kFactoryPopup);
    // A null parameter: the combo box shows its selection and writes no parameter.
    ComboBox(Frame* frame, Window* parent, const String& name, const String& labelText, Controller::EnumParam* param,
             std::optional<uint32_t> colour = std::nullopt, int popupKind = kFactoryPopup);
    ~ComboBox() override;

    boost::signals2::signal<void()> AboutToChoose;
    boost::signals2::signal<void(unsigned)> ItemChosen;
    boost::signals2::signal<void()> Chosen;
    boost::signals2::signal<void()> AltClicked;

    void Draw(DrawContext& context) override;
    // A control: a leaf of the accessibility tree.
    bool RefusesFocus() const override { return false; }
    void OnShow() override;
    void OnHide() override;
    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnRightMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;

    // Stores the selection and writes the parameter (first + index) as one edit; the same
    // selection or an index past the items does nothing. True when the selection changed.
    virtual bool Select(std::optional<unsigned> index);
    virtual void SetBorderColor(uint32_t colour);
    // The widest label in canvas font 0 plus the text margin on both sides; 0 without items.
    virtual int GetWidestItemWidth() const;
    virtual void OnPopupOpened() {}
    virtual void OnPopupClosing() {}
    virtual bool UpDownKeysOpen() const { return false; }
    virtual bool LeftRightKeysOpen() const { return false; }
    virtual int GetMaxPopupHeight() const { return kMaxPopupHeight; }
    virtual Rect GetEditRect() const { return {0, -1, 0, -1}; }

    // Items and selection.
    void AddItem(const String& label);
    void ClearItems();
    void SetItemLabels(const std::vector<String>& labels);
    // Kept only with one colour per item.
    void SetItemColours(const std::vector<uint32_t>& colours);
    const std::vector<uint32_t>& GetItemColours() const { return itemColours_; }
    String GetItem(unsigned index) const;
    size_t GetItemCount() const { return labels_.size(); }
    std::optional<unsigned> GetSelection() const { return selection_; }
    // The user's choice: Select, the three signals and the undo step; nothing while choosing.
    void ChooseItem(unsigned index);
    String GetDisplayedText() const;
    void SetPlaceholder(const String& text);
    // Chooses the first item whose label holds the text, ASCII case ignored; false when none does.
    bool SelectByLabel(const String& text);
    void SetHideTextWhenDisabled(bool hide);
    bool GetHideTextWhenDisabled() const { return hideTextWhenDisabled_; }
    std::optional<unsigned> GetDefaultItem() const { return defaultItem_; }
    void SetDefaultItem(std::optional<unsigned> index) { defaultItem_ = index; }
    bool IsChoosing() const { return choosing_; }
    uint32_t GetBorderColor() const { return borderColour_; }

    // The label beside, above or below.
    void SetLabel(const String& text);
    String GetLabel() const;
    Text* GetLabelWindow() const { return label_; }
    void SetLabelGap(int gap);
    int GetLabelGap() const { return labelGap_; }
    void SetLabelOffset(int x, int y);
    void SetLabelPlacement(bool above, bool below, bool centred);

    // The list.
    void SetPopup(ComboBoxPopup* popup);
    ComboBoxPopup* GetPopup() const { return popup_; }
    Native::HostWindow* GetPopupHost() const { return popupHost_.get(); }
    ScrollView* GetPopupScrollView() const { return popupScrollView_; }
    // Sizes and places the list at the combo box (screen coordinates) and opens it; only with
    // items and a list. From the mouse the combo box holds the capture until the release.
    void OpenPopup(const Point& point, bool fromMouse);
    // Once the press that opened the list has gone kDragDistance from its point.
    bool HasPressMoved();
    // A press closed the list: the combo box takes the rest of that click, so its release
    // reaches nothing under the list or beside it.
    void HoldClosingClick();
    int GetTextMargin() const { return textMargin_; }
    void SetTextMargin(int margin) { textMargin_ = margin; }

protected:
    void OnControllerChanged() override;
    void OnValueChanged(unsigned value) override;

private:
    void Setup(const String& labelText, std::optional<uint32_t> colour, int popupKind);
    void ConnectPopup();
    void AddUndoEntry();
    void ResetToDefaultItem();
    bool StoreSelection(std::optional<unsigned> index, bool writeParam);
    void OnLabelDestroyed() { label_ = nullptr; }
    // Ends a held closing click; false when none was held.
    bool EndHeldClick();
    // A point of this window as a point of the list; its screen position in screen.
    Point ToPopup(const Point& point, Point& screen) const;

    std::vector<String> labels_;
    std::optional<unsigned> selection_;
    std::optional<unsigned> defaultItem_;
    String placeholder_;
    Text* label_ = nullptr; // the parent's
    boost::signals2::scoped_connection labelConnection_;
    bool hideTextWhenDisabled_ = true;
    int textMargin_ = 4;
    int labelXOffset_ = 0;
    int labelYOffset_ = 0;
    uint32_t borderColour_ = kDefaultBorderColour;
    std::unique_ptr<Native::HostWindow> popupHost_;
    ComboBoxPopup* popup_ = nullptr;        // the host frame's
    ScrollView* popupScrollView_ = nullptr; // the host frame's
    std::vector<uint32_t> itemColours_;
    bool paramGiven_;
    Point pressPoint_;
    bool pressed_ = false;
    std::optional<Point> dragStart_;
    bool dragged_ = false;
    bool moved_ = false;
    int labelGap_ = 3;
    bool choosing_ = false;
    bool holdingClick_ = false;
    bool labelAbove_ = false;
    bool labelBelow_ = false;
    bool labelCentred_ = false;
    std::vector<boost::signals2::scoped_connection> popupConnections_;
    boost::signals2::scoped_connection ownerClosingConnection_;
};

// The plain variant the developer tools use, bound by parameter and without a colour.
class SimpleComboBox : public ComboBox {
public:
    SimpleComboBox(Frame* frame, Window* parent, const String& name, const String& labelText,
                   Controller::EnumParam* param, int popupKind = kFactoryPopup)
        : ComboBox(frame, parent, name, labelText, param, std::nullopt, popupKind)
    {
    }
};

} // namespace UI
