#pragma once

#include "ui/core/Geometry.h"

#include <ostream>

namespace UI {
// Rectangles in failure messages as (left, right, top, bottom).
inline void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.right << ", " << r.top << ", " << r.bottom << ")";
}
} // namespace UI
