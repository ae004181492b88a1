/*
 * Draws a frame or shadow as single lines in and around a stored rectangle whose right and bottom
 * edges belong to it. The colour comes from the constructor, a setter or the owner's palette, and
 * without one nothing is drawn. Draw reads the owner's effective alpha on each call, so fading the
 * owner fades the border without any update here.
 */
#include "ui/controls/Borders.h"

#include "ui/core/DrawContext.h"
#include "ui/core/Window.h"

#include <cmath>

namespace UI {

Borders::Borders(Window* owner, BorderStyle style, std::optional<uint32_t> color, std::optional<Rect> rect,
                 std::optional<String> paletteName)
    : owner_(owner), rect_(rect.value_or(Rect {0, 99, 0, 99})), color_(color), style_(style),
      paletteName_(std::move(paletteName))
{
    // A palette hit replaces the colour argument. Called from the constructor, this runs the
    // version in this class even when a subclass overrides it.
    if (paletteName_)
        RefreshColor();
    if (owner_ != nullptr) {
        Util::PropertySerializer& serializer = owner_->GetSerializer();
        // Names are matched to styles by position, so a new style needs its name at the same index
        // in kStyleNames and a higher count here.
        if (!serializer.HasReader(kStyleTypeName))
            serializer.RegisterEnumType<BorderStyle>(kStyleTypeName, kStyleNames, 6);
    }
}

void Borders::RefreshColor()
{
    if (!paletteName_ || owner_ == nullptr)
        return;
    // A name the palette lacks leaves the previous colour in force.
    if (const auto color = owner_->GetPaletteColor(*paletteName_))
        color_ = *color;
}

void Borders::Draw(DrawContext& context)
{
    if (!color_)
        return;
    const uint32_t c = *color_;
    const double k = (owner_ != nullptr ? owner_->GetEffectiveAlpha() : 255) / 255.0;
    const double a = c >> 24;
    const auto nearest = [](double x) { return static_cast<unsigned>(std::lround(x)); };
    const unsigned full = nearest(k * a);
    // Takes n / 255 of the colour's alpha, rounds it, then scales by the owner and rounds again.
    // With a = 128 and an owner alpha of 128, graded(128) gives 64 and then 32.
    const auto graded = [&](int n) { return nearest(k * std::round(a * n / 255.0)); };
    const int L = rect_.left, R = rect_.right, T = rect_.top, B = rect_.bottom;
    const auto line = [&](int x0, int y0, int x1, int y1, unsigned alpha, uint32_t color) {
        context.DrawLine({x0, y0}, {x1, y1}, color, false, alpha);
    };
    const auto across = [&](int y, unsigned alpha) { line(L, y, R, y, alpha, c); };
    const auto down = [&](int x, unsigned alpha) { line(x, T, x, B, alpha, c); };

    switch (style_) {
    case kOutline:
        context.DrawRect(rect_, 0, c, full);
        break;
    // The second row is the strongest, not the edge itself: the shadow fades both outwards and
    // inwards from T + 1.
    case kShadowFromTop:
        across(T, graded(220));
        across(T + 1, full);
        across(T + 2, graded(117));
        across(T + 3, graded(29));
        across(B, graded(91));
        across(B - 1, graded(26));
        down(L, graded(170));
        down(L + 1, graded(56));
        down(R, graded(170));
        down(R - 1, graded(56));
        break;
    case kShadowFromTopLeft:
        // Each row starts one pixel further right and each left column one pixel lower, so the two
        // bands meet along the top left diagonal without sharing a pixel there.
        line(L + 1, T, R, T, graded(128), c);
        line(L + 2, T + 1, R, T + 1, graded(64), c);
        line(L + 3, T + 2, R, T + 2, graded(21), c);
        line(L, B, R - 1, B, graded(21), c);
        line(L, T, L, B, graded(128), c);
        line(L + 1, T + 1, L + 1, B, graded(64), c);
        line(L + 2, T + 2, L + 2, B, graded(21), c);
        line(R, T, R, B, graded(21), c);
        break;
    case kRoundedRect:
        context.DrawRoundRectFrame(rect_, 2, 1, c, full);
        break;
    case kRoundedRectShadowBottomRight: {
        context.DrawRoundRectFrame({L, L + R - 2, T, T + B - 2}, 2, 1, c, full);
        // The shadow is a fixed black that ignores the colour's own alpha and follows only the
        // owner's: at 128 the values 12 and 39 become 6 and 20.
        const unsigned outer = nearest(k * 12), inner = nearest(k * 39);
        line(L + 4, B, R - 4, B, outer, 0x0c000000u);
        line(L + 3, B - 1, R - 3, B - 1, inner, 0x27000000u);
        line(R, T + 4, R, B - 3, outer, 0x0c000000u);
        line(R - 1, T + 3, R - 1, B - 3, inner, 0x27000000u);
        context.BlendPixel({R - 2, B - 2}, 0x27000000u, inner);
        break;
    }
    default: // None, or a value a layout made up
        break;
    }
}

} // namespace UI
