#pragma once

#include "dsp/selection/PolygonBag.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Math {

// The column scan of one bag: which frequency spans are selected at given
// positions. An edge is active at column x when its left end lies before x and
// its right end at or after x (vertical edges never are); the active edges' y
// values at x, sorted and paired, are the spans. A scan of columns beyond the
// last one answered continues from there, so successive blocks cost only the
// edges between them; any other scan starts afresh. The scanner reads the bag it
// was built on, which must outlive it unchanged. One thread at a time.
class PolygonBag::ColumnScanner {
public:
    // Allocates (the events and room for every edge).
    explicit ColumnScanner(const PolygonBag& bag);

    // Appends spans to each column (ascending x). Real-time safe when every
    // column's span array has room for what it receives.
    void Scan(Column* columns, std::size_t count);
    void Scan(std::vector<Column>& columns) { Scan(columns.data(), columns.size()); }

private:
    struct Event {
        FloatPoint p;
        uint32_t loop = 0;
        uint32_t seg = 0;
        int32_t kind = 0; // 1 end, 2 start
    };
    using EdgeId = std::pair<uint32_t, uint32_t>;

    void Answer(Column& column);

    const PolygonBag& bag_;
    std::vector<Event> events_;
    std::vector<EdgeId> active_;
    std::vector<double> ys_;
    std::size_t next_ = 0;
    double lastX_ = 0.0;
    bool started_ = false;
};

} // namespace Math
