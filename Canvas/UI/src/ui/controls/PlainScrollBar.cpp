/*
 * Lays out and paints a simple scroll bar in flat greys. The three rectangles are computed from
 * the current size on each call, and the same ones serve the drawing and the base class through
 * its overrides. Rectangles are given as left, right, top, bottom with inclusive edges, which is
 * why the code is full of - 1.
 */
#include "ui/controls/PlainScrollBar.h"

#include "ui/core/DrawContext.h"

namespace UI {

PlainScrollBar::PlainScrollBar(Frame* frame, Window* parent, const String& name, int orientation)
    : ScrollBar(frame, parent, name, orientation)
{
    if (orientation == 0)
        SetSize(100, kThickness);
    else
        SetSize(kThickness, 100);
}

Rect PlainScrollBar::GetDecrementButtonRect() const
{
    const int t = Thickness();
    return GetOrientation() == 0 ? Rect {0, t - 1, 0, Height() - 1} : Rect {0, Width() - 1, 0, t - 1};
}

Rect PlainScrollBar::GetIncrementButtonRect() const
{
    const int t = Thickness();
    return GetOrientation() == 0 ? Rect {Width() - t, Width() - 1, 0, Height() - 1}
                                 : Rect {0, Width() - 1, Height() - t, Height() - 1};
}

Rect PlainScrollBar::GetTrackRect() const
{
    // The track is what remains between the buttons: a 100 x 14 horizontal bar has buttons at
    // 0..13 and 86..99 and a track at 14..85.
    const int t = Thickness();
    return GetOrientation() == 0 ? Rect {t, Width() - 1 - t, 0, Height() - 1}
                                 : Rect {0, Width() - 1, t, Height() - 1 - t};
}

void PlainScrollBar::Draw(DrawContext& context)
{
    const unsigned alpha = GetEffectiveAlpha();
    context.DrawRect(LocalBounds(), 1, 0xFFE0E0E0u, alpha);
    context.DrawRect(GetDecrementButtonRect(), 1, 0xFFB0B0B0u, alpha);
    context.DrawRect(GetIncrementButtonRect(), 1, 0xFFB0B0B0u, alpha);
    if (HasRange() && GetCurrentThumbLength() > 0) {
        const Rect track = GetTrackRect();
        // Thumb offsets count from the start of the track, not of the bar. With the track at 14,
        // offset 10 and length 8 cover 24..31.
        const int from = GetThumbOffset(), to = GetThumbOffset() + GetCurrentThumbLength() - 1;
        const Rect thumb = GetOrientation() == 0 ? Rect {track.left + from, track.left + to, track.top, track.bottom}
                                                 : Rect {track.left, track.right, track.top + from, track.top + to};
        context.DrawRect(thumb, 1, 0xFF808080u, alpha);
    }
    Window::Draw(context);
}

} // namespace UI
