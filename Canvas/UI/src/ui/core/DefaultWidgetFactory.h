#pragma once

#include "kvbase/util/String.h"

#include <functional>

namespace UI {

class FocusIndicator;
class Frame;
class Window;
namespace Native {
class HostWindow;
}

// How toolkit code makes the standard sub-widgets the product supplies: the focus indicator,
// scroll bars, the combo box popup and a few more. An empty creator makes nothing. The product
// fills one record for the process; each canvas gets a copy of the creators it uses.
// UI thread only.
class DefaultWidgetFactory {
public:
    using FocusIndicatorCreator = std::function<FocusIndicator*(Frame* frame, Window* parent)>;
    using WidgetCreator = std::function<Window*()>;
    using ScrollBarCreator = std::function<Window*(Frame* frame, Window* parent, const String& name, bool vertical)>;
    using ComboBoxPopupCreator = std::function<Window*(Native::HostWindow* host, Window* comboBox)>;

    DefaultWidgetFactory() = default;
    DefaultWidgetFactory(const DefaultWidgetFactory&) = default;
    DefaultWidgetFactory& operator=(const DefaultWidgetFactory&) = default;
    ~DefaultWidgetFactory() { Clear(); }

    DefaultWidgetFactory& SetFocusIndicatorCreator(FocusIndicatorCreator creator);
    DefaultWidgetFactory& SetPushButtonCreator(WidgetCreator creator);
    DefaultWidgetFactory& SetScrollBarCreator(ScrollBarCreator creator);
    DefaultWidgetFactory& SetComboBoxCreator(WidgetCreator creator);
    DefaultWidgetFactory& SetComboBoxPopupCreator(ComboBoxPopupCreator creator);
    DefaultWidgetFactory& SetCheckBoxCreator(WidgetCreator creator);
    DefaultWidgetFactory& SetEditBoxCreator(WidgetCreator creator);

    // Null when the creator is empty.
    FocusIndicator* CreateFocusIndicator(Frame* frame, Window* parent) const;
    Window* CreateScrollBar(Frame* frame, Window* parent, const String& name, bool vertical) const;
    Window* CreateComboBoxPopup(Native::HostWindow* host, Window* comboBox) const;

    void CopyFocusIndicatorCreator(const DefaultWidgetFactory& from) { focusIndicator_ = from.focusIndicator_; }
    void CopyScrollBarCreator(const DefaultWidgetFactory& from) { scrollBar_ = from.scrollBar_; }
    void CopyComboBoxPopupCreator(const DefaultWidgetFactory& from) { comboBoxPopup_ = from.comboBoxPopup_; }

    // Empties every creator.
    void Clear();

    const WidgetCreator& GetPushButtonCreator() const { return pushButton_; }
    const WidgetCreator& GetComboBoxCreator() const { return comboBox_; }
    const WidgetCreator& GetCheckBoxCreator() const { return checkBox_; }
    const WidgetCreator& GetEditBoxCreator() const { return editBox_; }

private:
    FocusIndicatorCreator focusIndicator_;
    WidgetCreator pushButton_;
    ScrollBarCreator scrollBar_;
    WidgetCreator comboBox_;
    ComboBoxPopupCreator comboBoxPopup_;
    WidgetCreator checkBox_;
    WidgetCreator editBox_;
};

} // namespace UI
