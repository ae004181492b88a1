/*
 * Draws a button from ready-made pictures instead of shapes. Images arrive either by name through
 * the two design properties, whose change handlers load them, or directly through the setters;
 * both ways fill the same slots and ask for a repaint. Drawing then picks the slot for the current
 * pressed state and paints the overlay after it, so the overlay lies on top.
 */
#include "ui/controls/PixmapButton.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PropertyTypes.h"

namespace UI {

namespace {

bool Usable(const std::shared_ptr<DIBits>& image)
{
    return image && !image->IsEmpty();
}

} // namespace

PixmapButton::PixmapButton(Frame* frame, Window* parent, const String& name, Mode mode)
    : Button(frame, parent, name, mode)
{
    SetLayoutMode(kLayoutFull);
    AddProperty<String>("NormalImage", PropertyType::kImage, String());
    AddProperty<String>("PressedImage", PropertyType::kImage, String());
    ConnectChanged("NormalImage", [this] { ApplyNormalImageProperty(); });
    ConnectChanged("PressedImage", [this] { ApplyPressedImageProperty(); });
}

PixmapButton::~PixmapButton() = default;

uint8_t PixmapButton::GetDisabledAlpha() const
{
    // A separate flag marks the custom value as set, so that 0, fully transparent, remains a
    // usable choice.
    return hasCustomDisabledAlpha ? customDisabledAlpha : Button::GetDisabledAlpha();
}

void PixmapButton::ApplyImageProperty(const char* name, std::shared_ptr<DIBits>& slot)
{
    // The slot is replaced even when the lookup gives nothing usable. In that case the button
    // draws no image for that state but keeps its last size.
    slot = GetImageResource(GetProperty<String>(name).ValueOr(String()));
    if (Usable(slot))
        SetSize(slot->Width(), slot->Height());
    InvalidateAll();
}

void PixmapButton::ApplyNormalImageProperty()
{
    ApplyImageProperty("NormalImage", normalImage_);
}

void PixmapButton::ApplyPressedImageProperty()
{
    ApplyImageProperty("PressedImage", pressedImage_);
}

void PixmapButton::SetImages(std::shared_ptr<DIBits> normal, std::shared_ptr<DIBits> pressed)
{
    normalImage_ = std::move(normal);
    pressedImage_ = std::move(pressed);
    // Only the normal image sets the size here, while through the properties the pressed image
    // does so too. The property values are left as they were.
    if (Usable(normalImage_))
        SetSize(normalImage_->Width(), normalImage_->Height());
    InvalidateAll();
}

void PixmapButton::SetOverlayImages(std::shared_ptr<DIBits> normalOverlay, std::shared_ptr<DIBits> pressedOverlay,
                                    const Point& normalOffset, const Point& pressedOffset)
{
    normalOverlay_ = std::move(normalOverlay);
    pressedOverlay_ = std::move(pressedOverlay);
    normalOverlayOffset_ = normalOffset;
    pressedOverlayOffset_ = pressedOffset;
    InvalidateAll();
}

std::shared_ptr<DIBits> PixmapButton::CurrentImage() const
{
    // There is no fallback: with no pressed image set, the button shows no base image while held
    // down.
    return IsPressed() ? pressedImage_ : normalImage_;
}

std::shared_ptr<DIBits> PixmapButton::CurrentOverlay(Point& at) const
{
    const bool pressed = IsPressed();
    const std::shared_ptr<DIBits>& overlay = pressed ? pressedOverlay_ : normalOverlay_;
    if (!Usable(overlay))
        return nullptr;
    const Point& offset = pressed ? pressedOverlayOffset_ : normalOverlayOffset_;
    // Each half is truncated on its own. A 40 x 20 button with a 10 x 10 overlay and no offset
    // gives (15, 5), or (15, 6) while pressed. The out parameter stays untouched when null is
    // returned.
    at = {Width() / 2 + offset.x - overlay->Width() / 2,
          Height() / 2 + offset.y - overlay->Height() / 2 + (pressed ? 1 : 0)};
    return overlay;
}

void PixmapButton::Draw(DrawContext& context)
{
    if (const std::shared_ptr<DIBits> image = CurrentImage(); Usable(image))
        context.DrawImage(*image, image->Bounds(), {0, 0}, ImageAlpha());
    Point at;
    if (const std::shared_ptr<DIBits> overlay = CurrentOverlay(at); Usable(overlay))
        context.DrawImage(*overlay, overlay->Bounds(), at, OverlayAlpha());
    // The base drawing is Window's, called directly, so Button's own Draw is passed over.
    Window::Draw(context);
}

} // namespace UI
