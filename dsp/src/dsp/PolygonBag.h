#pragma once

#include "kvbase/util/ValueRange.h"

#include <cstdint>
#include <vector>

namespace Math {

// A set of polygons in the time-frequency plane: edge loops (point sequences,
// x = time then y = frequency; a closed loop repeats its first point) and
// polygons, each an outer loop plus holes, named by loop index. The bag also
// keeps the bounding ranges of all outer loops. Indexes are not checked on
// construction: the measures skip an index past the last loop.
class PolygonBag {
public:
    struct Point {
        double x = 0.0;
        double y = 0.0;
        bool operator==(const Point&) const = default;
    };
    using EdgeLoop = std::vector<Point>;
    struct Polygon {
        uint32_t outer = 0;
        std::vector<uint32_t> inner;
        bool operator==(const Polygon&) const = default;
    };

    PolygonBag() = default;
    PolygonBag(std::vector<Polygon> polygons, std::vector<EdgeLoop> loops);

    const std::vector<Polygon>& GetPolygons() const { return polygons_; }
    const std::vector<EdgeLoop>& GetEdgeLoops() const { return loops_; }
    uint32_t GetPolygonCount() const { return static_cast<uint32_t>(polygons_.size()); }
    bool IsEmpty() const { return polygons_.empty(); }

    // Bounding ranges of the outer loops; empty as (1.0, 0.0) when there are none.
    const value_range<double>& GetBoundsX() const { return boundsX_; }
    const value_range<double>& GetBoundsY() const { return boundsY_; }

    // Bounding ranges of one loop; empty for an empty loop or an index past the last.
    value_range<double> GetLoopBoundsX(uint32_t loop) const;
    value_range<double> GetLoopBoundsY(uint32_t loop) const;

    // No holes and a closed axis-aligned outer rectangle: exactly five points,
    // the last equal to the first, each edge keeping x or y constant. False for
    // an index past the last polygon.
    bool IsRectangle(uint32_t polygon) const;

private:
    std::vector<Polygon> polygons_;
    std::vector<EdgeLoop> loops_;
    value_range<double> boundsX_{1.0, 0.0};
    value_range<double> boundsY_{1.0, 0.0};
};

// Extent of a range: last - first, 0 when empty.
inline double Extent(const value_range<double>& range)
{
    return range.IsEmpty() ? 0.0 : range.last - range.first;
}

} // namespace Math
