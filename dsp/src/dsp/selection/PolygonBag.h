#pragma once

#include "dsp/selection/FloatPoint.h"
#include "kvbase/util/ValueRange.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace Math {

// The geometry of a spectral selection: polygons with holes over closed loops
// of points (x = time in frames, y = frequency in Hz; a closed loop repeats its
// first point), each polygon one outer loop plus inner loops named by index.
// The bag keeps the bounding ranges of its outer loops; holes never widen them.
// A bag is a value; it belongs to one thread at a time (the editor's on the UI
// thread). Indexes are not checked on construction: every query skips a loop
// index past the last loop.
class PolygonBag {
public:
    using Point = FloatPoint;
    using Loop = std::vector<FloatPoint>;
    using EdgeLoop = Loop;
    struct Polygon {
        uint32_t outer = 0;
        std::vector<uint32_t> inner;
        bool operator==(const Polygon&) const = default;
    };

    // The bag is the first operand, the drawn loops (even-odd rule) the second.
    enum class SetOp : int32_t {
        Intersection = 0,
        Union = 1,
        Subtraction = 2,
        ExclusiveOr = 3,
    };

    // A selected frequency range at one column; empty as (1, 0).
    struct Span {
        double lo = 1.0;
        double hi = 0.0;
        bool operator==(const Span&) const = default;
    };
    // One query position of the column scan and the spans found there, ascending.
    struct Column {
        double x = 0.0;
        std::vector<Span> spans;
    };
    class ColumnScanner;

    PolygonBag() = default;
    // Copies both arrays; the ranges come from the outer loops by the range rule.
    PolygonBag(std::vector<Polygon> polygons, std::vector<Loop> loops);

    const std::vector<Polygon>& GetPolygons() const { return polygons_; }
    const std::vector<Loop>& GetEdgeLoops() const { return loops_; }
    uint32_t GetPolygonCount() const { return static_cast<uint32_t>(polygons_.size()); }
    bool IsEmpty() const { return polygons_.empty(); }

    // Bounding ranges of the outer loops; empty as (1.0, 0.0) when there are none.
    const value_range<double>& GetBoundsX() const { return boundsX_; }
    const value_range<double>& GetBoundsY() const { return boundsY_; }

    // Bounding ranges of one loop; empty for an empty loop or an index past the last.
    value_range<double> GetLoopBoundsX(uint32_t loop) const;
    value_range<double> GetLoopBoundsY(uint32_t loop) const;

    // Removes every polygon and loop; both ranges become empty.
    void Clear();
    // Multiplies every point's x by sx and y by sy, and the valid ranges with them.
    void Scale(double sx, double sy);
    // Exchanges everything with other in constant time.
    void Swap(PolygonBag& other) noexcept;

    // Appends the loop [first, last) followed by the reverse range without its first
    // element (so two halves of a boundary that share their last point close without
    // a doubled vertex), as the outer loop of a new polygon; widens the ranges.
    // Returns the new polygon's index.
    template <typename It, typename RevIt> uint32_t AddPolygon(It first, It last, RevIt reverseFirst, RevIt reverseLast)
    {
        return AddPolygonLoop(BuildLoop(first, last, reverseFirst, reverseLast));
    }
    uint32_t AddPolygon(const Loop& loop) { return AddPolygonLoop(Loop(loop)); }

    // The same loop rule, as a hole of polygon (a valid index); the ranges stay.
    template <typename It, typename RevIt>
    void AddInnerLoop(uint32_t polygon, It first, It last, RevIt reverseFirst, RevIt reverseLast)
    {
        AddInnerLoopTo(polygon, BuildLoop(first, last, reverseFirst, reverseLast));
    }

    // Combines the bag with drawnLoops (open ones count as closed) under op and
    // writes the simplified result into result, which may be this bag: no two
    // edges cross, outer loops run counter-clockwise and holes clockwise (y up),
    // pieces without area are dropped and every input vertex on the boundary is
    // kept. False, with result unchanged, when a coordinate is not finite or the
    // sweep finds its input inconsistent. Throws only what allocation throws.
    bool SimplifyAndApplyOperation(const std::vector<Loop>& drawnLoops, SetOp op, PolygonBag& result) const;

    // No holes and a closed outer loop of five points whose corners are
    // axis-aligned within 1e-5. False for an index past the last polygon.
    bool IsRectangle(uint32_t polygon) const;

    // The first polygon containing (x, y), holes excluded.
    std::optional<uint32_t> FindPolygonAt(double x, double y) const;

    // The x ranges of the outer loops, ordered by start and merged where one
    // starts at or before the end of the previous; replaces ranges.
    void GetMergedXRanges(std::vector<value_range<double>>& ranges) const;

    // Appends the selected spans at every column (ascending x) from one fresh scan.
    void GetSpansAtColumns(std::vector<Column>& columns) const;

    // Applies one column's spans to spectra[0 .. channels-1], each N / 2 + 1
    // interleaved complex bins: bins between spans are removed and every span edge
    // fades over widthMels on the mel scale. Spans outside [0, rate / 2] or not
    // finite are ignored; no index leaves the spectrum. Any thread; real-time safe.
    static void MaskSpectrum(const Column& column, float sampleRate, int fftSize, int channels, float* const* spectra,
                             float widthMels);

private:
    template <typename It, typename RevIt>
    static Loop BuildLoop(It first, It last, RevIt reverseFirst, RevIt reverseLast)
    {
        Loop loop(first, last);
        if (reverseFirst != reverseLast)
            loop.insert(loop.end(), std::next(reverseFirst), reverseLast);
        return loop;
    }
    uint32_t AddPolygonLoop(Loop&& loop);
    void AddInnerLoopTo(uint32_t polygon, Loop&& loop);

    std::vector<Polygon> polygons_;
    std::vector<Loop> loops_;
    value_range<double> boundsX_ {1.0, 0.0};
    value_range<double> boundsY_ {1.0, 0.0};
};

// Extent of a range: last - first, 0 when empty.
inline double Extent(const value_range<double>& range)
{
    return range.IsEmpty() ? 0.0 : range.last - range.first;
}

} // namespace Math
