/*
 * Turns the polygons of a selection, given in sample positions and frequencies, into pixel
 * outlines for each frequency lane. Rectangles go through BuildRectangleOutline, which cuts them
 * to the view and marks the edges to leave out; other polygons become closed rings of pixel
 * centres, with separate rings for their holes. Nothing is cached here, so a result holds only for
 * the state the scales had at the call.
 */
#include "vesk/sampleeditor/SelectionOutline.h"

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"

#include "dsp/selection/Region.h"

#include <algorithm>

namespace UI {

namespace {

// Pixel centres, limited so that far-away points stay finite for the rasteriser.
float ToColumn(const TimeScale& time, double position, int width)
{
    // With a width of 800 a column stays between -80000 and 80000.
    const double limit = 100.0 * width;
    return float(std::clamp(time.PositionToPixelF(position, false).value + 0.5, -limit, limit));
}

float ToRow(const FreqScale& freq, int lane, double frequency, int height)
{
    const double limit = 100.0 * height;
    return float(std::clamp(freq.ValueToPixel(lane, frequency) + 0.5, -limit, limit));
}

// The closing point is dropped if the loop repeats its first one, and then added again, so a
// triangle gives four points whether or not its loop came closed. An empty loop gives an empty
// ring.
SelectionOutline::Ring ToRing(const TimeScale& time, const FreqScale& freq, const Math::PolygonBag::Loop& loop,
                              int lane, int width, int height)
{
    SelectionOutline::Ring ring;
    const size_t count = loop.size() > 1 && loop.front() == loop.back() ? loop.size() - 1 : loop.size();
    for (size_t i = 0; i < count; ++i) {
        ring.first.push_back(ToColumn(time, loop[i].x, width));
        ring.second.push_back(ToRow(freq, lane, loop[i].y, height));
    }
    if (count > 0) {
        ring.first.push_back(ring.first.front());
        ring.second.push_back(ring.second.front());
    }
    return ring;
}

} // namespace

SelectionOutline BuildRectangleOutline(EditorSelectionMouseHandlerDelegate& pool, double t0, double t1, double f0,
                                       double f1, int lane, int width)
{
    SelectionOutline outline;
    outline.rectangle = true;
    outline.lane = lane;
    const TimeScale& time = pool.GetTimeScale();
    const FreqScale& freq = pool.GetFreqScale();
    const auto view = time.GetVisibleRange();
    const auto band = freq.GetRange();
    const double p0 = double(view.first), p1 = double(view.last);
    const double g0 = band.first, g1 = band.last;
    // Touching the border still counts as visible; only a rectangle wholly outside, or a view
    // without extent, takes this exit.
    if (view.IsEmpty() || band.IsEmpty() || t1 < p0 || t0 > p1 || f1 < g0 || f0 > g1) {
        outline.hiddenTop = outline.hiddenBottom = outline.hiddenLeft = outline.hiddenRight = true;
        return outline;
    }
    if (p0 >= t0) {
        outline.bounds.left = 0;
        // The left edge is hidden only when the rectangle begins before the view; one that begins
        // exactly at the first visible position keeps its edge, in column 0.
        outline.hiddenLeft = p0 > t0;
    } else {
        // The rectangle is widened by half a position on each side: 10 to 20 is converted as 9.5
        // to 20.5.
        outline.bounds.left = int(time.PositionToPixel(t0 - 0.5, true).value);
    }
    if (p1 <= t1) {
        outline.bounds.right = width - 1;
        outline.hiddenRight = p1 < t1;
    } else {
        outline.bounds.right = int(time.PositionToPixel(t1 + 0.5, false).value);
    }
    // A rectangle over the whole length has no side edges to draw or grab, even where they would
    // be on screen.
    if (t0 == 0.0 && t1 >= double(time.GetLength()))
        outline.hiddenLeft = outline.hiddenRight = true;
    if (f1 > g1) {
        outline.bounds.top = freq.ValueToPixelRounded(lane, g1, true).value;
        outline.hiddenTop = true;
    } else {
        outline.bounds.top = freq.ValueToPixelRounded(lane, f1, true).value;
    }
    if (f0 < g0) {
        outline.bounds.bottom = freq.ValueToPixelRounded(lane, g0, true).value;
        outline.hiddenBottom = true;
    } else {
        outline.bounds.bottom = freq.ValueToPixelRounded(lane, f0, true).value;
    }
    if (f0 <= 0.0 && f1 >= freq.GetLimits().last)
        outline.hiddenTop = outline.hiddenBottom = true;
    return outline;
}

std::vector<SelectionOutline> BuildSelectionOutlines(EditorSelectionMouseHandlerDelegate& pool,
                                                     const DSP::Region* selection, int width, int height)
{
    std::vector<SelectionOutline> outlines;
    if (!selection || selection->IsEmpty())
        return outlines;
    const TimeScale& time = pool.GetTimeScale();
    const FreqScale& freq = pool.GetFreqScale();
    if (selection->GetTimeBounds().IsEmpty() || freq.GetRange().IsEmpty())
        return outlines;
    const Math::PolygonBag& bag = selection->GetPolygonBag();
    const auto& loops = bag.GetEdgeLoops();
    for (int lane = 0; lane < freq.laneCount; ++lane) {
        const value_range<int> rows = freq.ChannelLane(lane);
        for (uint32_t j = 0; j < bag.GetPolygonCount(); ++j) {
            const Math::PolygonBag::Polygon& polygon = bag.GetPolygons()[j];
            const auto xs = bag.GetLoopBoundsX(polygon.outer), ys = bag.GetLoopBoundsY(polygon.outer);
            if (bag.IsRectangle(j)) {
                outlines.push_back(BuildRectangleOutline(pool, xs.first, xs.last, ys.first, ys.last, lane, width));
                continue;
            }
            SelectionOutline outline;
            outline.lane = lane;
            // The record is added even when the loop index is out of range, because a polygon is
            // found by its place in the list: with 3 polygons, lane 1 and polygon 2 are record 5.
            if (polygon.outer < loops.size()) {
                auto ring = ToRing(time, freq, loops[polygon.outer], lane, width, height);
                outline.xs = std::move(ring.first);
                outline.ys = std::move(ring.second);
            }
            const auto left = time.PositionToPixel(xs.first, false), right = time.PositionToPixel(xs.last, false);
            const double top = freq.ValueToPixel(lane, ys.last), bottom = freq.ValueToPixel(lane, ys.first);
            // The limits are applied in 64 bits before narrowing to int, since columns can lie far
            // outside the view. One pixel is added on each side: columns 10 to 20 become 9 to 21
            // before the cut to the lane.
            const Rect grown {int(std::max<int64_t>(left.value - 1, -1)),
                              int(std::min<int64_t>(right.value + 1, width)), int(std::min(top, bottom)) - 1,
                              int(std::max(top, bottom)) + 1};
            outline.bounds = grown.Intersect({0, width - 1, rows.first, rows.last});
            for (uint32_t hole : polygon.inner)
                if (hole < loops.size())
                    outline.holes.push_back(ToRing(time, freq, loops[hole], lane, width, height));
            outlines.push_back(std::move(outline));
        }
    }
    return outlines;
}

} // namespace UI
