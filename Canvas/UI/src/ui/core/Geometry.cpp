#include "ui/core/Geometry.h"

#include <algorithm>

namespace UI {

long long Rect::Area() const
{
    const long long width = static_cast<long long>(right) - left + 1;
    const long long height = static_cast<long long>(bottom) - top + 1;
    return width < 0 || height < 0 ? 0 : width * height;
}

Rect Rect::Intersect(const Rect& other) const
{
    Rect result {std::max(left, other.left), std::min(right, other.right), std::max(top, other.top),
                 std::min(bottom, other.bottom)};
    // Compared in 64 bits: left - 1 must not wrap at INT_MIN.
    if (static_cast<long long>(result.right) < static_cast<long long>(result.left) - 1)
        result.right = result.left - 1;
    if (static_cast<long long>(result.bottom) < static_cast<long long>(result.top) - 1)
        result.bottom = result.top - 1;
    return result;
}

Rect Rect::Union(const Rect& other) const
{
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    return {std::min(left, other.left), std::max(right, other.right), std::min(top, other.top),
            std::max(bottom, other.bottom)};
}

bool Rect::Contains(const Point& point) const
{
    return left <= point.x && point.x <= right && top <= point.y && point.y <= bottom;
}

} // namespace UI
