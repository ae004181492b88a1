#include "ui/core/DefaultWidgetFactory.h"

#include <utility>

namespace UI {

DefaultWidgetFactory& DefaultWidgetFactory::SetFocusIndicatorCreator(FocusIndicatorCreator creator)
{
    focusIndicator_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetPushButtonCreator(WidgetCreator creator)
{
    pushButton_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetScrollBarCreator(ScrollBarCreator creator)
{
    scrollBar_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetComboBoxCreator(WidgetCreator creator)
{
    comboBox_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetComboBoxPopupCreator(ComboBoxPopupCreator creator)
{
    comboBoxPopup_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetCheckBoxCreator(WidgetCreator creator)
{
    checkBox_ = std::move(creator);
    return *this;
}

DefaultWidgetFactory& DefaultWidgetFactory::SetEditBoxCreator(WidgetCreator creator)
{
    editBox_ = std::move(creator);
    return *this;
}

FocusIndicator* DefaultWidgetFactory::CreateFocusIndicator(Frame* frame, Window* parent) const
{
    return focusIndicator_ ? focusIndicator_(frame, parent) : nullptr;
}

Window* DefaultWidgetFactory::CreateScrollBar(Frame* frame, Window* parent, const String& name, bool vertical) const
{
    return scrollBar_ ? scrollBar_(frame, parent, name, vertical) : nullptr;
}

Window* DefaultWidgetFactory::CreateComboBoxPopup(Native::HostWindow* host, Window* comboBox) const
{
    return comboBoxPopup_ ? comboBoxPopup_(host, comboBox) : nullptr;
}

void DefaultWidgetFactory::Clear()
{
    focusIndicator_ = nullptr;
    pushButton_ = nullptr;
    scrollBar_ = nullptr;
    comboBox_ = nullptr;
    comboBoxPopup_ = nullptr;
    checkBox_ = nullptr;
    editBox_ = nullptr;
}

} // namespace UI
