#pragma once

#include "ui/core/Geometry.h"

namespace UI {

// The rectangle of a text w wide and h high anchored at the point. Horizontal 0 left, 1 centre,
// 2 right; vertical 0 top, 1 middle, 2 bottom. A centred axis is placed inside a non-empty
// layout rectangle with the point as an offset.
Rect PlaceTextRect(int width, int height, const Point& point, int horizontalAlign, int verticalAlign,
                   const Rect& layout);

} // namespace UI
