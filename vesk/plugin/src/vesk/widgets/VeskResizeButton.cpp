#include "vesk/widgets/VeskResizeButton.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

VeskResizeButton::VeskResizeButton(Frame* frame, Window* parent, const String& name)
    : Button(frame, parent, name, Momentary), icon_(GetImageResource(String("UI/png/resize_icon.png")))
{
    if (icon_ && !icon_->IsEmpty())
        SetSize(icon_->Width(), icon_->Height());
}

VeskResizeButton::~VeskResizeButton() = default;

void VeskResizeButton::Draw(DrawContext& context)
{
    if (icon_ && !icon_->IsEmpty())
        context.DrawImage(*icon_, icon_->Bounds(), {0, 0}, GetAlpha());
}

bool VeskResizeButton::OnMouseDown(const Point& point, unsigned flags)
{
    pressPoint_ = point;
    return Button::OnMouseDown(point, flags);
}

bool VeskResizeButton::OnMouseMove(const Point& point, unsigned flags)
{
    // Handled only while the grip holds the capture, so a pointer passing over it reports nothing.
    if (!Button::OnMouseMove(point, flags))
        return false;
    Dragged(point.x, point.y);
    return true;
}

} // namespace UI
