/*
 * Draws the grip icon and turns mouse moves into Dragged reports, with the press point kept as the
 * reference for a drag.
 */
#include "vesk/widgets/VeskResizeButton.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

VeskResizeButton::VeskResizeButton(Frame* frame, Window* parent, const String& name)
    : Button(frame, parent, name, Momentary), icon_(GetImageResource(String("UI/png/resize_icon.png")))
{
    // Without an icon the size stays as the base class left it, and Draw paints nothing.
    if (icon_ && !icon_->IsEmpty())
        SetSize(icon_->Width(), icon_->Height());
}

VeskResizeButton::~VeskResizeButton() = default;

void VeskResizeButton::Draw(DrawContext& context)
{
    if (icon_ && !icon_->IsEmpty())
        context.DrawImage(*icon_, icon_->Bounds(), {0, 0}, GetAlpha());
}

bool VeskResizeButton::OnMouseDown(const MouseEvent& event)
{
    // Set before the base handler runs, so the point is already right for whatever that handler
    // sets off.
    pressPoint_ = event.position;
    return Button::OnMouseDown(event);
}

bool VeskResizeButton::OnMouseMove(const MouseEvent& event)
{
    // Handled only while the grip holds the capture, so a pointer passing over it reports nothing.
    if (!Button::OnMouseMove(event))
        return false;
    Dragged(event.position.x, event.position.y);
    return true;
}

} // namespace UI
