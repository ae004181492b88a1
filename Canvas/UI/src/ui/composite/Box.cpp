/*
 * Draws a rectangle over its own bounds, filled or outlined, in a colour taken from the
 * constructor and replaced by a named palette entry when the lookup finds one.
 */
#include "ui/composite/Box.h"

#include "ui/core/DrawContext.h"

namespace UI {

Box::Box(Frame* frame, Window* parent, const String& name, bool outlineOnly, int layoutMode,
         checked_value<unsigned> initialColor, std::optional<Rect> bounds, checked_value<String> paletteName)
    : Window(frame, parent, name), filled_(!outlineOnly), paletteName_(std::move(paletteName))
{
    SetLayoutMode(layoutMode);
    if (initialColor)
        SetColor(*initialColor);
    OnPaletteChanged();
    SetEnabled(true);
    if (bounds)
        SetBoundsRect(*bounds);
    else
        SetSize(100, 100);
}

Box::~Box() = default;

void Box::OnPaletteChanged()
{
    if (!paletteName_)
        return;
    if (const auto color = GetPaletteColor(*paletteName_)) {
        SetColor(*color);
        // The top byte of the ARGB value is the opacity: 0x80FF0000 gives alpha 128. Without an
        // entry the opacity stays as it was.
        SetAlpha(static_cast<uint8_t>(*color >> 24));
    }
}

void Box::Draw(DrawContext& context)
{
    context.DrawRect(LocalBounds(), filled_ ? 1 : 0, GetColorProperty(), GetEffectiveAlpha());
    Window::Draw(context);
}

} // namespace UI
