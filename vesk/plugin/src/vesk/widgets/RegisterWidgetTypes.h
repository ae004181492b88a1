#pragma once

#include "ui/controls/Text.h"
#include "ui/core/WindowFactory.h"

#include <typeindex>

namespace UI {
class Canvas;
class DefaultWidgetFactory;

// The class behind the layout type "Label": a plain text, so that labels have a class of their own
// in the window factory.
class VeskLabel : public Text {
public:
    using Text::Text;
    // The layout default: empty, font 10, sized to its text, in "LabelTextColor".
    VeskLabel(Frame* frame, Window* parent, const String& name);
};

// The process-wide record of default sub-widget creators the product installs on each editor
// canvas: the focus indicator, the scroll bar and the combo-box popup.
const DefaultWidgetFactory& GetDefaultWidgetFactory();

// Copies the three product creators into the canvas's own record and gives the canvas a new
// product palette. Before the editor's first frame is built. UI thread.
void PrepareCanvas(Canvas& canvas);
// The same copy without the palette.
void CopyDefaultCreators(Canvas& canvas);
} // namespace UI

// Registers T under typeName unless the name is taken already (then true, changing nothing).
template <typename T>
bool RegisterWidgetType(WindowFactory& factory, const String& typeName, WindowFactory::Creator creator)
{
    if (factory.IsRegistered(typeName))
        return true;
    return factory.Register(typeName, std::move(creator), std::type_index(typeid(T)));
}
template <typename T> bool RegisterWidgetType(WindowFactory& factory, const String& typeName)
{
    return RegisterWidgetType<T>(factory, typeName,
                                 [](UI::Frame* frame, UI::Window* parent, const String& name) -> UI::Window* {
                                     return new T(frame, parent, name);
                                 });
}
