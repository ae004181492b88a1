/*
 * Declares a window that keeps a fixed pool of row widgets in parallel arrays, so one row index
 * reaches the label, edit, combo, swatch and two buttons of that row. Collecting yields a map
 * keyed by property name, while the names and types of the rows are held in separate vectors. The
 * value choosers and the layout section work beside the rows on the same object. Child widgets,
 * the design aid and the file presenter are held as raw pointers, whereas the colour picker's host
 * window is owned through a unique_ptr.
 */
#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Controller {
class KeyValueCoding;
}

namespace UI {

namespace Native {
class FileDialogPresenter;
class HostWindow;
class PopupMenu;
} // namespace Native

class ColorPicker;
class ComboBox;
class DesignAid;
class PushButton;
class ScrollView;
class SimpleEdit;
class SimplePushButton;
class Text;

// The design tool that shows the design properties the windows selected in the design aid have
// in common, at most 64 rows, writes edited values back through the canvas's property registry,
// and, above the rows, the edited window's place in the layout system. The root window of the
// design aid's "Property Editor Host Window". UI thread only.
class PropertyEditor : public Window {
public:
    // Sizes all six widget arrays, so valid row indexes run from 0 to 63.
    static constexpr size_t kRows = 64;
    // At this height a full set of rows takes 64 * 19 = 1216 units, which is why the rows need a
    // scroll view.
    static constexpr int kRowHeight = 19;
    static constexpr uint32_t kBackground = 0xFFDDDDDDu;

    struct CommonProperty {
        String type;
        String typeLabel;
        String text;
        unsigned count = 0;
    };
    using CommonProperties = std::map<String, CommonProperty>;

    PropertyEditor(Frame* frame, DesignAid* aid);
    // Must be defined where Native::HostWindow is a complete type, because destroying pickerHost_
    // deletes one and this header only forward declares it.
    ~PropertyEditor() override;

    std::vector<Window*> GetWindowsToEdit() const;
    CommonProperties CollectCommonProperties() const;
    void RefreshRows();
    void LayoutRows(size_t count);
    // A null text means that the caller supplies no value; a pointer to an empty String is a
    // different case, so don't merge the two.
    void CommitRow(size_t row, const String* text = nullptr);
    void OnSelectionChanged();
    // Takes a snapshot that doesn't follow later selection changes. The pointers don't keep the
    // windows alive.
    void RememberWindowsToEdit() { remembered_ = GetWindowsToEdit(); }
    void UpdateTabOrder();

    // Value choosers.
    void OnColorSwatchClicked(size_t row);
    // Unlike the swatch handler, the picker handlers receive no row, so they depend on state kept
    // in this object.
    void OnPickerColorChanged();
    void OnPickerAccepted();
    void OnPickerRejected();
    void BrowseImage(size_t row);
    void ShowKeyPathMenu(size_t row);
    std::shared_ptr<Native::PopupMenu> BuildKeyPathMenu(Controller::KeyValueCoding* node, size_t row,
                                                        const String& prefix);

    // Layout section.
    void RefreshLayoutSection();
    void OnLayoutKeyCommitted();
    void BrowseLayoutFile();
    void ReloadLayout();
    void SaveLayout();
    void SelectParent();
    void Reparent();
    void UpdateSaveButton();
    void OnOverrideFolderChanged();

    // The file dialogs; without one the browse buttons do nothing.
    void SetFilePresenter(Native::FileDialogPresenter* presenter) { presenter_ = presenter; }

    // Refers to the live vector; copy it if the names must survive a change to the rows.
    const std::vector<String>& GetRowNames() const { return rowNames_; }
    // The row accessors check neither the index nor the pointer: row must be below kRows and the
    // widget must already exist.
    SimpleEdit& GetLabel(size_t row) const { return *labels_[row]; }
    SimpleEdit& GetEdit(size_t row) const { return *edits_[row]; }
    ComboBox& GetCombo(size_t row) const { return *combos_[row]; }
    PushButton& GetSwatch(size_t row) const { return *swatches_[row]; }
    SimplePushButton& GetKeyPathButton(size_t row) const { return *keyPathButtons_[row]; }
    SimplePushButton& GetImageButton(size_t row) const { return *imageButtons_[row]; }
    bool IsRowShown(size_t row) const;
    Text& GetSelectedWindowText() const { return *selectedText_; }
    Text& GetNoPropertiesText() const { return *noProperties_; }
    ComboBox& GetSelectedWindowsCombo() const { return *windowsCombo_; }
    ScrollView& GetScrollView() const { return *scroll_; }
    Text& GetDynamicLayoutText() const { return *dynamicText_; }
    SimpleEdit& GetLayoutKeyEdit() const { return *keyEdit_; }
    SimplePushButton& GetLoadButton() const { return *loadButton_; }
    SimplePushButton& GetSaveButton() const { return *saveButton_; }
    SimplePushButton& GetParentButton() const { return *parentButton_; }
    SimplePushButton& GetReparentButton() const { return *reparentButton_; }
    const String& GetSaveToolTip() const { return saveToolTip_; }
    // Returned as a pointer, unlike the widgets above, because it's null until a picker has been
    // made.
    ColorPicker* GetColorPicker() const { return picker_; }
    Native::HostWindow* GetColorPickerHost() const { return pickerHost_.get(); }

protected:
    void OnBoundsChanged() override;

private:
    void ShowRowWidget(Window* widget, bool shown);
    void SetLayoutKeyState(bool set, const char* tip);
    String ChooseFile(const char* title, const char* filterName, const char* pattern);
    // The path below the override folder and the resource folder, as the choosers commit it.
    String RelativeResourcePath(String path) const;
    String OverrideFolder() const;
    void SetRowColor(size_t row, uint32_t color);

    DesignAid* aid_;
    Text* selectedText_ = nullptr;
    Text* dynamicText_ = nullptr;
    Text* keyLabel_ = nullptr;
    SimpleEdit* keyEdit_ = nullptr;
    SimplePushButton* browseButton_ = nullptr;
    SimplePushButton* loadButton_ = nullptr;
    SimplePushButton* saveButton_ = nullptr;
    SimplePushButton* reparentButton_ = nullptr;
    SimplePushButton* parentButton_ = nullptr;
    Text* noProperties_ = nullptr;
    ComboBox* windowsCombo_ = nullptr;
    ScrollView* scroll_ = nullptr;
    std::array<SimpleEdit*, kRows> labels_ {};
    std::array<SimpleEdit*, kRows> edits_ {};
    std::array<ComboBox*, kRows> combos_ {};
    std::array<PushButton*, kRows> swatches_ {};
    std::array<SimplePushButton*, kRows> keyPathButtons_ {};
    std::array<SimplePushButton*, kRows> imageButtons_ {};
    bool extras_ = false;
    std::vector<String> rowNames_;
    std::vector<String> rowTypes_;
    std::vector<Window*> remembered_;
    ColorPicker* picker_ = nullptr;
    std::unique_ptr<Native::HostWindow> pickerHost_;
    // Starts at 0, which is also a valid row, so its value alone can't tell that no row is bound.
    size_t boundRow_ = 0;
    uint8_t bindingMode_ = 0;
    uint32_t savedColor_ = 0;
    bool overrideFolderSet_ = false;
    bool layoutKeySet_ = false;
    String saveToolTip_ {"Save all layouts"};
    Native::FileDialogPresenter* presenter_ = nullptr;
    // Declared last and so destroyed first: each scoped_connection disconnects its slot before the
    // other members go away. Keep it at the end.
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
