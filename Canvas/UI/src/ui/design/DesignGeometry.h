#pragma once

#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

#include <algorithm>

// What the design's files share: per-axis readings of frame rectangles and window geometry in
// frame coordinates (axis 0 horizontal, 1 vertical; the far edge inclusive, the centre start +
// extent / 2) and the modifier keys.
namespace UI::DesignGeometry {

inline int Start(const Rect& r, int axis)
{
    return axis == 0 ? r.left : r.top;
}
inline int Extent(const Rect& r, int axis)
{
    return axis == 0 ? r.Width() : r.Height();
}
inline int Far(const Rect& r, int axis)
{
    return Start(r, axis) + Extent(r, axis) - 1;
}
inline int Centre(const Rect& r, int axis)
{
    return Start(r, axis) + Extent(r, axis) / 2;
}
inline int Coordinate(const Point& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

inline Rect Normalised(const Point& a, const Point& b)
{
    return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

// Keeps the size; no clamping.
inline void SetFramePosition(Window& window, int position, int axis)
{
    const Point at = window.GetAbsolutePosition();
    if (axis == 0)
        window.SetAbsoluteBounds(position, at.y, window.Width(), window.Height());
    else
        window.SetAbsoluteBounds(at.x, position, window.Width(), window.Height());
}

inline void SetFarEdge(Window& window, int position, int axis)
{
    SetFramePosition(window, position - Extent(window.GetFrameRect(), axis) + 1, axis);
}

// Keeps the local top-left.
inline void SetExtent(Window& window, int size, int axis)
{
    const Rect b = window.GetBounds();
    window.SetBounds(b.left, b.top, axis == 0 ? size : b.Width(), axis == 0 ? b.Height() : size);
}

inline bool HasAncestorOrSelf(const Window* window, const Window* ancestor)
{
    for (const Window* up = window; up != nullptr; up = up->GetParent())
        if (up == ancestor)
            return true;
    return false;
}

} // namespace UI::DesignGeometry
