// Two region streams (presets and the clipboard hold them): the first one's loops
// become a bag, the second one's (or the first one's again) the drawing. Every set
// operation must end without a crash, and a successful one gives closed loops,
// outer loops counter-clockwise and holes clockwise, with a union no smaller and an
// intersection no larger than either operand (for coordinates on a grid, see Moderate). The column scan of each result
// must pair its crossings into ordered spans.
#include "dsp/selection/PolygonBagColumnScanner.h"
#include "dsp/selection/Region.h"
#include "kvbase/util/io/ByteStream.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bag = Math::PolygonBag;
using Loop = Bag::Loop;

double SignedArea(const Loop& loop)
{
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        area += loop[i].x * loop[i + 1].y - loop[i + 1].x * loop[i].y;
    return area * 0.5;
}

// Checks the output form and answers the area.
double CheckForm(const Bag& bag)
{
    double total = 0.0;
    for (const Bag::Polygon& polygon : bag.GetPolygons()) {
        FUZZ_CHECK(polygon.outer < bag.GetEdgeLoops().size());
        const Loop& outer = bag.GetEdgeLoops()[polygon.outer];
        FUZZ_CHECK(outer.size() >= 4 && outer.front() == outer.back());
        const double area = SignedArea(outer);
        FUZZ_CHECK(!(area < 0.0));
        total += area;
        for (uint32_t hole : polygon.inner) {
            FUZZ_CHECK(hole < bag.GetEdgeLoops().size());
            const Loop& inner = bag.GetEdgeLoops()[hole];
            FUZZ_CHECK(inner.size() >= 4 && inner.front() == inner.back());
            const double holeArea = SignedArea(inner);
            FUZZ_CHECK(!(holeArea > 0.0));
            total += holeArea;
        }
    }
    return total;
}

// The sweep orders edges with absolute tolerances (1e-9), so vertices closer than
// that may be taken as one: areas are compared only for coordinates on a 1/1024 grid
// within a million, as the editor's frames and frequencies are in practice.
bool Moderate(const std::vector<Loop>& loops)
{
    auto onGrid = [](double v) { return std::fabs(v) <= 1e6 && std::nearbyint(v * 1024.0) == v * 1024.0; };
    for (const Loop& loop : loops) {
        for (const Math::FloatPoint& p : loop) {
            if (!onGrid(p.x) || !onGrid(p.y))
                return false;
        }
    }
    return true;
}

void Scan(const Bag& bag)
{
    std::vector<Bag::Column> columns;
    const value_range<double>& x = bag.GetBoundsX();
    if (x.IsEmpty() || !std::isfinite(x.first) || !std::isfinite(x.last))
        return;
    for (int i = 0; i <= 16; ++i)
        columns.push_back({x.first + (x.last - x.first) * i / 16.0, {}});
    bag.GetSpansAtColumns(columns);
    for (const Bag::Column& column : columns) {
        for (std::size_t i = 0; i < column.spans.size(); ++i) {
            FUZZ_CHECK(!(column.spans[i].lo > column.spans[i].hi));
            if (i > 0)
                FUZZ_CHECK(!(column.spans[i - 1].hi > column.spans[i].lo));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Util::ByteStream stream(size, data);
    std::unique_ptr<DSP::Region> first = DSP::Region::Read(stream);
    if (!first)
        return 0;
    std::unique_ptr<DSP::Region> second = DSP::Region::Read(stream);
    const std::vector<Loop>& bagLoops = first->GetEdgeLoops();
    const std::vector<Loop>& drawn = second ? second->GetEdgeLoops() : bagLoops;
    if (bagLoops.size() > 64 || drawn.size() > 64)
        return 0;

    // The stored bag as written (a degenerate drawing hands it back as it is), and
    // both operands simplified.
    const Bag& stored = first->GetPolygonBag();
    const bool degenerate = drawn.empty() || drawn.back().size() < 3;
    for (int op = 0; op < 4; ++op) {
        Bag result;
        if (stored.SimplifyAndApplyOperation(drawn, static_cast<Bag::SetOp>(op), result) && !degenerate)
            CheckForm(result);
    }
    Bag a;
    Bag b;
    if (!Bag().SimplifyAndApplyOperation(bagLoops, Bag::SetOp::Union, a) ||
        !Bag().SimplifyAndApplyOperation(drawn, Bag::SetOp::Union, b))
        return 0;
    const double areaA = CheckForm(a);
    const double areaB = CheckForm(b);
    const bool measured = Moderate(bagLoops) && Moderate(drawn);
    const double slack = 1e-6 * (1.0 + std::fabs(areaA) + std::fabs(areaB));
    for (int op = 0; op < 4; ++op) {
        Bag result;
        if (!a.SimplifyAndApplyOperation(drawn, static_cast<Bag::SetOp>(op), result))
            continue;
        const double area = CheckForm(result);
        if (measured && op == static_cast<int>(Bag::SetOp::Union))
            FUZZ_CHECK(area + slack >= areaA && area + slack >= areaB);
        if (measured && op == static_cast<int>(Bag::SetOp::Intersection))
            FUZZ_CHECK(area <= areaA + slack && area <= areaB + slack);
        Scan(result);
    }
    Scan(stored);
    return 0;
}
