/*
 * Declares a table of widget creators and the argument record for slider groups. Code that knows
 * the concrete widgets fills the table through the chained setters, and toolkit code asks for
 * widgets through the Create methods without knowing their classes. A table can be copied whole,
 * or one creator at a time through the Copy methods. Copies are independent afterwards: setting or
 * clearing a creator in one table leaves the others as they were.
 */
#pragma once

#include "kvbase/util/text/String.h"

#include <functional>

namespace Controller {
class FloatParam;
}

namespace UI {

// Forward declarations are enough here, since the signatures use these types only through
// pointers.
class FocusIndicator;
class Frame;
class Window;
namespace Native {
class HostWindow;
}

// What a slider-group creator is given.
struct SliderGroupArguments {
    // The pointers start as null and the factory passes them on unchecked, so a creator sees null
    // for whatever the caller did not fill in.
    Frame* frame = nullptr;
    Window* parent = nullptr;
    String name;
    String label;
    // Handed to the creator as a plain number; the factory gives it no meaning and checks no
    // range.
    int orientation = 0;
    Controller::FloatParam* param = nullptr;
};

// How toolkit code makes the standard sub-widgets the product supplies: the focus indicator,
// scroll bars, the combo box popup and a few more, one creator for each of eleven kinds. An
// empty creator makes nothing. The product fills one record for the process; each canvas gets a
// copy of the creators it uses. UI thread only.
class DefaultWidgetFactory {
public:
    using FocusIndicatorCreator = std::function<FocusIndicator*(Frame* frame, Window* parent)>;
    using ToolTipCreator = std::function<Window*(Frame* frame)>;
    using PushButtonCreator =
        std::function<Window*(Frame* frame, Window* parent, const String& name, const String& caption)>;
    using ScrollBarCreator = std::function<Window*(Frame* frame, Window* parent, const String& name, bool vertical)>;
    using ComboBoxCreator =
        std::function<Window*(Frame* frame, Window* parent, const String& name, const String& text, int option)>;
    using ComboBoxPopupCreator = std::function<Window*(Native::HostWindow* host, Window* comboBox)>;
    using CheckBoxCreator =
        std::function<Window*(Frame* frame, Window* parent, const String& name, const String& label)>;
    using EditBoxCreator = std::function<Window*(Frame* frame, Window* parent, const String& name)>;
    using SplitterCreator =
        std::function<Window*(Frame* frame, Window* parent, const String& name, int first, int second)>;
    using WidgetCreator = std::function<Window*()>;
    using SliderGroupCreator = std::function<Window*(const SliderGroupArguments& arguments)>;

    DefaultWidgetFactory() = default;
    // Declaring the copy operations and the destructor leaves the class without move operations,
    // so std::move on a factory still copies every creator and the source keeps its own.
    DefaultWidgetFactory(const DefaultWidgetFactory&) = default;
    DefaultWidgetFactory& operator=(const DefaultWidgetFactory&) = default;
    // Clear empties the creators in the order they are declared, while plain member destruction
    // would release them in reverse. This matters if destroying one creator's captured state
    // depends on another's.
    ~DefaultWidgetFactory() { Clear(); }

    // Setters return the factory itself, so a table can be filled in one chained expression.
    // Setting a kind twice keeps the later creator.
    DefaultWidgetFactory& SetFocusIndicatorCreator(FocusIndicatorCreator creator);
    DefaultWidgetFactory& SetToolTipCreator(ToolTipCreator creator);
    DefaultWidgetFactory& SetPushButtonCreator(PushButtonCreator creator);
    DefaultWidgetFactory& SetScrollBarCreator(ScrollBarCreator creator);
    DefaultWidgetFactory& SetComboBoxCreator(ComboBoxCreator creator);
    DefaultWidgetFactory& SetComboBoxPopupCreator(ComboBoxPopupCreator creator);
    DefaultWidgetFactory& SetCheckBoxCreator(CheckBoxCreator creator);
    DefaultWidgetFactory& SetEditBoxCreator(EditBoxCreator creator);
    DefaultWidgetFactory& SetSplitterCreator(SplitterCreator creator);
    DefaultWidgetFactory& SetSlot9Creator(WidgetCreator creator);
    DefaultWidgetFactory& SetSliderGroupCreator(SliderGroupCreator creator);

    // Null when the creator is empty.
    FocusIndicator* CreateFocusIndicator(Frame* frame, Window* parent) const;
    // The other Create methods follow the same rule: null when their creator is empty, else
    // whatever the creator returns.
    Window* CreateToolTip(Frame* frame) const;
    Window* CreatePushButton(Frame* frame, Window* parent, const String& name, const String& caption) const;
    Window* CreateScrollBar(Frame* frame, Window* parent, const String& name, bool vertical) const;
    Window* CreateComboBox(Frame* frame, Window* parent, const String& name, const String& text, int option) const;
    Window* CreateComboBoxPopup(Native::HostWindow* host, Window* comboBox) const;
    Window* CreateCheckBox(Frame* frame, Window* parent, const String& name, const String& label) const;
    Window* CreateEditBox(Frame* frame, Window* parent, const String& name) const;
    Window* CreateSplitter(Frame* frame, Window* parent, const String& name, int first, int second) const;
    Window* CreateSlot9() const;
    Window* CreateSliderGroup(const SliderGroupArguments& arguments) const;

    // Each of these replaces one creator with a copy of the other table's, and an empty one there
    // empties it here. State a creator holds by pointer or shared handle is then shared by both
    // tables. The edit box and slot 9 creators have no such method; they are copied only with the
    // whole table.
    void CopyFocusIndicatorCreator(const DefaultWidgetFactory& from) { focusIndicator_ = from.focusIndicator_; }
    void CopyToolTipCreator(const DefaultWidgetFactory& from) { toolTip_ = from.toolTip_; }
    void CopyPushButtonCreator(const DefaultWidgetFactory& from) { pushButton_ = from.pushButton_; }
    void CopyScrollBarCreator(const DefaultWidgetFactory& from) { scrollBar_ = from.scrollBar_; }
    void CopyComboBoxCreator(const DefaultWidgetFactory& from) { comboBox_ = from.comboBox_; }
    void CopyComboBoxPopupCreator(const DefaultWidgetFactory& from) { comboBoxPopup_ = from.comboBoxPopup_; }
    void CopyCheckBoxCreator(const DefaultWidgetFactory& from) { checkBox_ = from.checkBox_; }
    void CopySplitterCreator(const DefaultWidgetFactory& from) { splitter_ = from.splitter_; }
    void CopySliderGroupCreator(const DefaultWidgetFactory& from) { sliderGroup_ = from.sliderGroup_; }

    // Empties every creator.
    void Clear();

private:
    // A default-constructed std::function is empty, so a new factory makes nothing until its
    // setters or Copy methods have run.
    FocusIndicatorCreator focusIndicator_;
    ToolTipCreator toolTip_;
    PushButtonCreator pushButton_;
    ScrollBarCreator scrollBar_;
    ComboBoxCreator comboBox_;
    ComboBoxPopupCreator comboBoxPopup_;
    CheckBoxCreator checkBox_;
    EditBoxCreator editBox_;
    SplitterCreator splitter_;
    WidgetCreator slot9_;
    SliderGroupCreator sliderGroup_;
};

} // namespace UI
