/*
 * Stores polygons as indexes into one shared list of loops and answers geometric queries on them.
 * The constructor, AddPolygonLoop, Scale and Clear keep two cached bounding ranges in step with
 * the outer loops, while the bounds of a single loop are recomputed from its points on each call.
 * Point lookup counts ray crossings per loop and combines an outer loop with its holes by parity.
 */
#include "dsp/selection/PolygonBag.h"

#include <algorithm>
#include <cmath>

namespace Math {

namespace {

value_range<double> LoopBoundsX(const PolygonBag::Loop& loop)
{
    // (1, 0) marks an empty range; GetPointBounds leaves it untouched when the loop has no numeric
    // coordinate.
    value_range<double> x {1.0, 0.0};
    value_range<double> y {1.0, 0.0};
    GetPointBounds(loop.data(), loop.size(), x, y);
    return x;
}

value_range<double> LoopBoundsY(const PolygonBag::Loop& loop)
{
    value_range<double> x {1.0, 0.0};
    value_range<double> y {1.0, 0.0};
    GetPointBounds(loop.data(), loop.size(), x, y);
    return y;
}

// Crossing count of a ray from (x, y) towards larger y with the loop's edges.
int CrossingCount(const PolygonBag::Loop& loop, double x, double y)
{
    value_range<double> bx {1.0, 0.0};
    value_range<double> by {1.0, 0.0};
    GetPointBounds(loop.data(), loop.size(), bx, by);
    // An empty loop's (1, 0) bounds admit no point, and the negated form also turns away a NaN x
    // or y.
    if (!(x >= bx.first && x <= bx.last && y >= by.first && y <= by.last))
        return 0;
    int count = 0;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
        const FloatPoint& p = loop[i];
        const FloatPoint& q = loop[i + 1];
        if (y > p.y && y > q.y)
            continue;
        // Half-open in x, so a shared vertex counts for one segment and a vertical one never.
        if ((p.x < x) == (q.x < x))
            continue;
        const FloatPoint& l = p.x < q.x ? p : q;
        const FloatPoint& r = p.x < q.x ? q : p;
        // Below both ends is a sure hit; otherwise the sign of the cross product decides, negative
        // meaning the point lies under the edge. For an edge from (0, 0) to (10, 10), point (5, 2)
        // gives 20 - 50 = -30 and counts, (5, 8) gives 80 - 50 = 30 and does not. A point exactly
        // on the edge gives 0 and is not counted.
        if ((y < p.y && y < q.y) || (r.x - l.x) * (y - l.y) - (r.y - l.y) * (x - l.x) < 0.0)
            ++count;
    }
    return count;
}

bool Near(const FloatPoint& a, double x, double y)
{
    constexpr double kCornerTolerance = 1e-5;
    return std::fabs(a.x - x) <= kCornerTolerance && std::fabs(a.y - y) <= kCornerTolerance;
}

} // namespace

PolygonBag::PolygonBag(std::vector<Polygon> polygons, std::vector<Loop> loops)
    : polygons_(std::move(polygons)), loops_(std::move(loops))
{
    for (const Polygon& polygon : polygons_) {
        // Such a polygon stays in the bag and keeps its index but adds nothing to the bounds.
        if (polygon.outer >= loops_.size())
            continue;
        const Loop& loop = loops_[polygon.outer];
        MergeRange(boundsX_, LoopBoundsX(loop));
        MergeRange(boundsY_, LoopBoundsY(loop));
    }
}

value_range<double> PolygonBag::GetLoopBoundsX(uint32_t loop) const
{
    return loop < loops_.size() ? LoopBoundsX(loops_[loop]) : value_range<double> {1.0, 0.0};
}

value_range<double> PolygonBag::GetLoopBoundsY(uint32_t loop) const
{
    return loop < loops_.size() ? LoopBoundsY(loops_[loop]) : value_range<double> {1.0, 0.0};
}

void PolygonBag::Clear()
{
    polygons_.clear();
    loops_.clear();
    boundsX_ = {1.0, 0.0};
    boundsY_ = {1.0, 0.0};
}

void PolygonBag::Scale(double sx, double sy)
{
    for (Loop& loop : loops_)
        for (Point& point : loop) {
            point.x *= sx;
            point.y *= sy;
        }
    if (!boundsX_.IsEmpty())
        boundsX_ = {boundsX_.first * sx, boundsX_.last * sx};
    if (!boundsY_.IsEmpty())
        boundsY_ = {boundsY_.first * sy, boundsY_.last * sy};
}

void PolygonBag::Swap(PolygonBag& other) noexcept
{
    polygons_.swap(other.polygons_);
    loops_.swap(other.loops_);
    std::swap(boundsX_, other.boundsX_);
    std::swap(boundsY_, other.boundsY_);
}

uint32_t PolygonBag::AddPolygonLoop(Loop&& loop)
{
    const uint32_t index = static_cast<uint32_t>(polygons_.size());
    value_range<double> x {1.0, 0.0};
    value_range<double> y {1.0, 0.0};
    // Has to run before the loop is moved into loops_ below.
    GetPointBounds(loop.data(), loop.size(), x, y);
    if (polygons_.empty()) {
        boundsX_ = x;
        boundsY_ = y;
    } else {
        MergeRange(boundsX_, x);
        MergeRange(boundsY_, y);
    }
    loops_.push_back(std::move(loop));
    // Holes share loops_ with outer loops, so polygon and loop indexes drift apart: after polygon
    // 0 with one hole, polygon 1 has outer loop 2.
    polygons_.push_back(Polygon {static_cast<uint32_t>(loops_.size() - 1), {}});
    return index;
}

void PolygonBag::AddInnerLoopTo(uint32_t polygon, Loop&& loop)
{
    loops_.push_back(std::move(loop));
    polygons_[polygon].inner.push_back(static_cast<uint32_t>(loops_.size() - 1));
}

bool PolygonBag::IsRectangle(uint32_t polygon) const
{
    if (polygon >= polygons_.size())
        return false;
    const Polygon& p = polygons_[polygon];
    if (!p.inner.empty() || p.outer >= loops_.size())
        return false;
    const Loop& loop = loops_[p.outer];
    // The closing point must match exactly; only the corners get a tolerance.
    if (loop.size() != 5 || !(loop.front() == loop.back()))
        return false;
    const FloatPoint& p0 = loop[0];
    const FloatPoint& p2 = loop[2];
    // Corners 0 and 2 are opposite and fix the rectangle; the two alternatives cover a first side
    // along x or along y. (0, 0), (4, 0), (4, 2), (0, 2) matches the first.
    return (Near(loop[1], p2.x, p0.y) && Near(loop[3], p0.x, p2.y)) ||
           (Near(loop[1], p0.x, p2.y) && Near(loop[3], p2.x, p0.y));
}

std::optional<uint32_t> PolygonBag::FindPolygonAt(double x, double y) const
{
    for (uint32_t i = 0; i < polygons_.size(); ++i) {
        const Polygon& polygon = polygons_[i];
        if (polygon.outer >= loops_.size())
            continue;
        const int outer = CrossingCount(loops_[polygon.outer], x, y);
        if (outer == 0)
            continue;
        int total = outer;
        for (uint32_t hole : polygon.inner) {
            if (hole < loops_.size())
                total += CrossingCount(loops_[hole], x, y);
        }
        // Inside the outer loop and inside a hole gives 1 + 1 = 2, which is even, so the search
        // goes on and can still find another polygon lying in that hole.
        if (total % 2 == 1)
            return i;
    }
    return std::nullopt;
}

void PolygonBag::GetMergedXRanges(std::vector<value_range<double>>& ranges) const
{
    std::vector<value_range<double>> sorted;
    sorted.reserve(polygons_.size());
    for (const Polygon& polygon : polygons_)
        sorted.push_back(GetLoopBoundsX(polygon.outer));
    // Ranges of one start merge to the same range in either order, so no stable sort is needed
    // (libstdc++'s stable_sort warns under clang).
    std::sort(sorted.begin(), sorted.end(),
              [](const value_range<double>& a, const value_range<double>& b) { return a.first < b.first; });
    ranges.clear();
    for (const value_range<double>& range : sorted) {
        // An empty range (an empty outer loop) leaves a merged range alone by the range rule.
        if (range.IsEmpty())
            continue;
        // With starts ascending, comparing against the last merged range is enough. (0, 4), (2,
        // 3), (4, 6), (8, 9) becomes (0, 6), (8, 9): 4 touches the end at 4 and merges, 8 lies
        // past 6 and opens a new range.
        if (ranges.empty() || range.first > ranges.back().last)
            ranges.push_back(range);
        else
            MergeRange(ranges.back(), range);
    }
}

} // namespace Math
