#include "ui/core/Canvas.h"

#include "ui/core/PropertyTypes.h"

namespace UI {

Canvas::Canvas(const String& name) : name_(name)
{
    RegisterBuiltInPropertyTypes(serializer_);
}

void Canvas::PopDrawingWindow(Window* window)
{
    if (!drawing_.empty() && drawing_.back() == window)
        drawing_.pop_back();
}

} // namespace UI
