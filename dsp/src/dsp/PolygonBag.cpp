/*
 * Measures a fixed set of polygons: extents along x and y, and a test for rectangles. The
 * constructor takes over both vectors and folds the outer loops into the bag's ranges once, while
 * the loop queries repeat that fold for one loop per call. Polygons refer to loops by index, so an
 * index is checked before its loop is read.
 */
#include "dsp/PolygonBag.h"

#include <utility>

namespace Math {

namespace {

// The first value replaces an empty range outright, so the 1.0 and 0.0 that mark it never count as
// data: -3 gives (-3, -3).
void Grow(value_range<double>& range, double value)
{
    if (range.IsEmpty()) {
        range = {value, value};
        return;
    }
    if (value < range.first)
        range.first = value;
    if (value > range.last)
        range.last = value;
}

} // namespace

PolygonBag::PolygonBag(std::vector<Polygon> polygons, std::vector<EdgeLoop> loops)
    : polygons_(std::move(polygons)), loops_(std::move(loops))
{
    for (const Polygon& polygon : polygons_) {
        if (polygon.outer >= loops_.size())
            continue;
        for (const Point& point : loops_[polygon.outer]) {
            Grow(boundsX_, point.x);
            Grow(boundsY_, point.y);
        }
    }
}

value_range<double> PolygonBag::GetLoopBoundsX(uint32_t loop) const
{
    value_range<double> range{1.0, 0.0};
    if (loop < loops_.size()) {
        for (const Point& point : loops_[loop])
            Grow(range, point.x);
    }
    return range;
}

value_range<double> PolygonBag::GetLoopBoundsY(uint32_t loop) const
{
    value_range<double> range{1.0, 0.0};
    if (loop < loops_.size()) {
        for (const Point& point : loops_[loop])
            Grow(range, point.y);
    }
    return range;
}

bool PolygonBag::IsRectangle(uint32_t polygon) const
{
    if (polygon >= polygons_.size())
        return false;
    const Polygon& p = polygons_[polygon];
    if (!p.inner.empty() || p.outer >= loops_.size())
        return false;
    const EdgeLoop& loop = loops_[p.outer];
    if (loop.size() != 5 || !(loop.front() == loop.back()))
        return false;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
        if (loop[i].x != loop[i + 1].x && loop[i].y != loop[i + 1].y)
            return false;
    }
    return true;
}

} // namespace Math
