#include "ui/core/TextPlacement.h"

namespace UI {

Rect PlaceTextRect(int width, int height, const Point& point, int horizontalAlign, int verticalAlign,
                   const Rect& layout)
{
    const bool hasLayout = !layout.IsEmpty();
    int dx;
    if (horizontalAlign == 1 && hasLayout)
        dx = (layout.left + layout.right - width + 1) / 2;
    else
        dx = ((horizontalAlign == 1 ? width : horizontalAlign == 2 ? 2 * width : 0) + 1) / -2;
    int dy;
    if (verticalAlign == 1 && hasLayout)
        dy = (layout.top + layout.bottom - height + 2) / 2;
    else
        dy = (verticalAlign == 1 ? height : verticalAlign == 2 ? 2 * height : 0) / -2;
    Rect result;
    result.left = point.x + dx;
    result.right = point.x + dx + width - 1;
    result.top = point.y + dy;
    result.bottom = point.y + dy + height - 1;
    return result;
}

} // namespace UI
