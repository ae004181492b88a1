#include "dsp/selection/PolygonBagColumnScanner.h"

#include <algorithm>
#include <cmath>

namespace Math {

PolygonBag::ColumnScanner::ColumnScanner(const PolygonBag& bag) : bag_(bag)
{
    const std::vector<Loop>& loops = bag.GetEdgeLoops();
    for (uint32_t loop = 0; loop < loops.size(); ++loop) {
        const Loop& points = loops[loop];
        for (uint32_t k = 0; k + 1 < points.size(); ++k) {
            const FloatPoint& p = points[k];
            const FloatPoint& q = points[k + 1];
            // Entered and left at one x, with no column in between. A stored loop may
            // hold any double: a NaN has no place in the order.
            if (p.x == q.x || !std::isfinite(p.x) || !std::isfinite(q.x) || std::isnan(p.y) || std::isnan(q.y))
                continue;
            // Stored selections are outside data: a segment with a coordinate that is not
            // finite crosses no column, and a NaN x would stall the scan's event order.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y))
                continue;
            const bool pFirst = p.x < q.x;
            events_.push_back(Event {pFirst ? p : q, loop, k, 2});
            events_.push_back(Event {pFirst ? q : p, loop, k, 1});
        }
    }
    std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
        if (a.p.x != b.p.x)
            return a.p.x < b.p.x;
        if (a.p.y != b.p.y)
            return a.p.y > b.p.y;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.loop != b.loop)
            return a.loop < b.loop;
        return a.seg < b.seg;
    });
    active_.reserve(events_.size() / 2);
    ys_.reserve(events_.size() / 2);
}

void PolygonBag::ColumnScanner::Answer(Column& column)
{
    const std::vector<Loop>& loops = bag_.GetEdgeLoops();
    ys_.clear();
    for (const EdgeId& id : active_) {
        const FloatPoint& p = loops[id.first][id.second];
        const FloatPoint& q = loops[id.first][id.second + 1];
        const FloatPoint& l = p.x < q.x ? p : q;
        const FloatPoint& r = p.x < q.x ? q : p;
        ys_.push_back(l.y + (column.x - l.x) * (r.y - l.y) / (r.x - l.x));
    }
    std::sort(ys_.begin(), ys_.end());
    // Reserved at once: growing one span at a time would allocate several times for
    // every column, and a scan answers thousands of them.
    column.spans.reserve(column.spans.size() + ys_.size() / 2);
    for (std::size_t i = 0; i + 1 < ys_.size(); i += 2)
        column.spans.push_back(Span {ys_[i], ys_[i + 1]});
}

void PolygonBag::ColumnScanner::Scan(Column* columns, std::size_t count)
{
    if (count == 0)
        return;
    if (!started_ || !(columns[0].x > lastX_)) {
        active_.clear();
        next_ = 0;
    }
    std::size_t c = 0;
    while (c < count && next_ < events_.size()) {
        const double x = events_[next_].p.x;
        while (c < count && columns[c].x <= x)
            Answer(columns[c++]);
        // Events past the last column wait for the next scan, which may continue.
        if (c == count)
            break;
        for (; next_ < events_.size() && events_[next_].p.x == x; ++next_) {
            const Event& event = events_[next_];
            const EdgeId id {event.loop, event.seg};
            auto at = std::lower_bound(active_.begin(), active_.end(), id);
            if (event.kind == 2) {
                if (at == active_.end() || *at != id)
                    active_.insert(at, id);
            } else if (at != active_.end() && *at == id) {
                active_.erase(at);
            }
        }
    }
    for (; c < count; ++c)
        columns[c].spans.clear();
    lastX_ = columns[count - 1].x;
    started_ = true;
}

void PolygonBag::GetSpansAtColumns(std::vector<Column>& columns) const
{
    ColumnScanner scanner(*this);
    scanner.Scan(columns);
}

} // namespace Math
