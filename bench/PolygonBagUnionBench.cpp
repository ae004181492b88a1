// One brush stamp (an 18-point capsule, as the brush tool draws it) united into a
// selection of 1,000 or 10,000 vertices, beside Clipper's union of the same shapes.
#include "dsp/selection/PolygonBag.h"

#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>

namespace {

using Bag = Math::PolygonBag;

// A wavy closed outline of n vertices around the origin.
Bag::Loop Outline(int n)
{
    Bag::Loop loop;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        // The radius swings between 960 and 1040 in 37 waves, so the outline is not convex.
        const double r = 1000.0 + 40.0 * std::sin(a * 37.0);
        loop.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // Repeating the first point closes the loop: n = 1000 gives 1001 points.
    loop.push_back(loop.front());
    return loop;
}

// Nine points around the current centre and nine around the previous one.
Bag::Loop Capsule(double x, double y, double dx, double dy, double r)
{
    Bag::Loop loop;
    // The start angle is at right angles to the movement. For (6, 3) it points along (3, -6), and
    // the half turn from there passes through the direction of travel, so the first nine points
    // form the leading cap.
    const double b = std::atan2(-dx, dy);
    for (int k = 0; k <= 8; ++k)
        loop.push_back({x + r * std::cos(b + k * M_PI / 8), y + r * std::sin(b + k * M_PI / 8)});
    // The trailing cap starts half a turn on, around the previous centre (x - dx, y - dy). The
    // first point is not repeated at the end, so the loop stays at 18 points.
    for (int k = 0; k <= 8; ++k)
        loop.push_back(
            {x - dx + r * std::cos(b + M_PI + k * M_PI / 8), y - dy + r * std::sin(b + M_PI + k * M_PI / 8)});
    return loop;
}

ClipperLib::Path ToPath(const Bag::Loop& loop)
{
    ClipperLib::Path path;
    // Clipper closes a path itself, so a repeated last point is dropped, as for the outline, while
    // an open loop such as the capsule keeps its last point. Clipper's coordinates are integers,
    // so the scale keeps steps of 1/1024: 1000.0 becomes 1024000.
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        path.push_back({std::llround(loop[i].x * 1024.0), std::llround(loop[i].y * 1024.0)});
    if (!(loop.back() == loop.front()))
        path.push_back({std::llround(loop.back().x * 1024.0), std::llround(loop.back().y * 1024.0)});
    return path;
}

void BM_SweepUnion(benchmark::State& state)
{
    Bag bag;
    bag.AddPolygon(Outline(static_cast<int>(state.range(0))));
    // The outline passes through (1000, 0), so the stamp straddles its edge and the union has real
    // crossings to resolve.
    const std::vector<Bag::Loop> stamp {Capsule(1000.0, 0.0, 6.0, 3.0, 25.0)};
    Bag result;
    for (auto _ : state) {
        if (!bag.SimplifyAndApplyOperation(stamp, Bag::SetOp::Union, result))
            state.SkipWithError("the sweep failed");
        benchmark::DoNotOptimize(result.GetEdgeLoops().data());
    }
}
BENCHMARK(BM_SweepUnion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ClipperUnion(benchmark::State& state)
{
    const ClipperLib::Path subject = ToPath(Outline(static_cast<int>(state.range(0))));
    const ClipperLib::Path clip = ToPath(Capsule(1000.0, 0.0, 6.0, 3.0, 25.0));
    ClipperLib::Paths out;
    for (auto _ : state) {
        // Paths added to a Clipper object stay in it, so each pass builds a new one and the time
        // includes adding both shapes.
        ClipperLib::Clipper clipper;
        clipper.AddPath(subject, ClipperLib::ptSubject, true);
        clipper.AddPath(clip, ClipperLib::ptClip, true);
        clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ClipperUnion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
