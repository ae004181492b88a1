/*
 * Stores one replaceable function per widget kind and calls it on request. Each setter moves its
 * creator into the matching member and returns the factory, so that calls can be chained. Each
 * Create method hands its arguments on unchanged and returns the creator's result, or null when
 * none is set. The factory keeps no record of the widgets made, so their ownership is a matter
 * between the creator and the caller.
 */
#include "ui/core/DefaultWidgetFactory.h"

#include <utility>

namespace UI {

// The previous creator, with whatever it captured, is released here. Passing nullptr or an empty
// function turns this kind off again, which holds for the other setters too.
DefaultWidgetFactory& DefaultWidgetFactory::SetFocusIndicatorCreator(FocusIndicatorCreator creator)
{
    focusIndicator_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetToolTipCreator(ToolTipCreator creator)
{
    toolTip_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetPushButtonCreator(PushButtonCreator creator)
{
    pushButton_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetScrollBarCreator(ScrollBarCreator creator)
{
    scrollBar_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetComboBoxCreator(ComboBoxCreator creator)
{
    comboBox_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetComboBoxPopupCreator(ComboBoxPopupCreator creator)
{
    comboBoxPopup_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetCheckBoxCreator(CheckBoxCreator creator)
{
    checkBox_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetEditBoxCreator(EditBoxCreator creator)
{
    editBox_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetSplitterCreator(SplitterCreator creator)
{
    splitter_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetSlot9Creator(WidgetCreator creator)
{
    slot9_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetSliderGroupCreator(SliderGroupCreator creator)
{
    sliderGroup_ = std::move(creator);
    return *this;
}

// The test comes first because calling an empty std::function throws std::bad_function_call.
// Callers must therefore be ready for null, which can also be the creator's own answer.
FocusIndicator* DefaultWidgetFactory::CreateFocusIndicator(Frame* frame, Window* parent) const
{
    return focusIndicator_ ? focusIndicator_(frame, parent) : nullptr;
}

Window* DefaultWidgetFactory::CreateToolTip(Frame* frame) const
{
    return toolTip_ ? toolTip_(frame) : nullptr;
}

Window* DefaultWidgetFactory::CreatePushButton(Frame* frame, Window* parent, const String& name,
                                               const String& caption) const
{
    return pushButton_ ? pushButton_(frame, parent, name, caption) : nullptr;
}

Window* DefaultWidgetFactory::CreateScrollBar(Frame* frame, Window* parent, const String& name, bool vertical) const
{
    return scrollBar_ ? scrollBar_(frame, parent, name, vertical) : nullptr;
}

Window* DefaultWidgetFactory::CreateComboBox(Frame* frame, Window* parent, const String& name, const String& text,
                                             int option) const
{
    return comboBox_ ? comboBox_(frame, parent, name, text, option) : nullptr;
}

// Unlike the frame-based kinds, this one is given a host window and the combo box it belongs to.
Window* DefaultWidgetFactory::CreateComboBoxPopup(Native::HostWindow* host, Window* comboBox) const
{
    return comboBoxPopup_ ? comboBoxPopup_(host, comboBox) : nullptr;
}

Window* DefaultWidgetFactory::CreateCheckBox(Frame* frame, Window* parent, const String& name,
                                             const String& label) const
{
    return checkBox_ ? checkBox_(frame, parent, name, label) : nullptr;
}

Window* DefaultWidgetFactory::CreateEditBox(Frame* frame, Window* parent, const String& name) const
{
    return editBox_ ? editBox_(frame, parent, name) : nullptr;
}

Window* DefaultWidgetFactory::CreateSplitter(Frame* frame, Window* parent, const String& name, int first,
                                             int second) const
{
    return splitter_ ? splitter_(frame, parent, name, first, second) : nullptr;
}

Window* DefaultWidgetFactory::CreateSlot9() const
{
    return slot9_ ? slot9_() : nullptr;
}

// The arguments are passed by reference, so a creator that needs them after the call has to copy
// them.
Window* DefaultWidgetFactory::CreateSliderGroup(const SliderGroupArguments& arguments) const
{
    return sliderGroup_ ? sliderGroup_(arguments) : nullptr;
}

// Also run by the destructor. The factory remains usable: its Create methods return null until
// creators are set again. A newly added creator member needs its line here as well, or it would
// survive a Clear.
void DefaultWidgetFactory::Clear()
{
    focusIndicator_ = nullptr;
    toolTip_ = nullptr;
    pushButton_ = nullptr;
    scrollBar_ = nullptr;
    comboBox_ = nullptr;
    comboBoxPopup_ = nullptr;
    checkBox_ = nullptr;
    editBox_ = nullptr;
    splitter_ = nullptr;
    slot9_ = nullptr;
    sliderGroup_ = nullptr;
}

} // namespace UI
