/*
 * Tests the boolean operations between a stored polygon bag and freshly drawn loops, first with
 * fixtures whose output loops are known vertex by vertex, then with seeded random input. LoopsOf
 * and Area reduce a result to something comparable, and Validity asks Boost.Geometry whether its
 * polygons are well formed and disjoint. For random input, Generator makes the loops, a bag is
 * grown by repeated unions, and Check runs one operation and compares area, orientation and
 * sampled points with Clipper. Loops are read by the even-odd rule throughout, and results carry
 * counter-clockwise outer loops and clockwise holes.
 */
#include "dsp/selection/PolygonBag.h"
#include "support/BoostConversionEnums.h" // before the Boost headers

#include <boost/geometry.hpp>
#include <clipper.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>

namespace {

using Bag = Math::PolygonBag;
using Loop = Bag::Loop;
using Op = Bag::SetOp;
using P = Math::FloatPoint;

// Counter-clockwise with y pointing up, and closed by repeating the first point. With ordered
// arguments, index 0 is the lowest corner and index 2 the highest, which the nested rectangle of
// the random test relies on.
Loop Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// Shoelace sum: positive for a counter-clockwise loop, negative for a clockwise one. It does not
// add a closing edge, so the loop must repeat its first point. Rect(0, 0, 2, 2) sums to 4 + 4 = 8
// and gives 4. Writing i + 1 < size keeps an empty loop from wrapping the unsigned bound.
double SignedArea(const Loop& loop)
{
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        area += loop[i].x * loop[i + 1].y - loop[i + 1].x * loop[i].y;
    return area * 0.5;
}

// Holes run clockwise and so have negative areas; adding them takes them out of the outer loop.
double Area(const Bag& bag)
{
    double area = 0.0;
    for (const Bag::Polygon& polygon : bag.GetPolygons()) {
        area += SignedArea(bag.GetEdgeLoops()[polygon.outer]);
        for (uint32_t hole : polygon.inner)
            area += SignedArea(bag.GetEdgeLoops()[hole]);
    }
    return area;
}

// A failed operation is reported but does not stop the test, which then carries on with whatever
// the result holds.
Bag Apply(const Bag& bag, const std::vector<Loop>& drawn, Op op)
{
    Bag result;
    EXPECT_TRUE(bag.SimplifyAndApplyOperation(drawn, op, result));
    return result;
}

// The loops of a bag as written, outer loop first, then its holes.
std::vector<Loop> LoopsOf(const Bag& bag)
{
    std::vector<Loop> loops;
    for (const Bag::Polygon& polygon : bag.GetPolygons()) {
        loops.push_back(bag.GetEdgeLoops()[polygon.outer]);
        for (uint32_t hole : polygon.inner)
            loops.push_back(bag.GetEdgeLoops()[hole]);
    }
    return loops;
}

TEST(PolygonBagSweepTest, DegenerateDrawingCopiesOrClears)
{
    const Bag bag({{0, {}}}, {Rect(0, 0, 2, 2)});
    // One loop with too few points makes the whole drawing count as degenerate: the valid
    // rectangle beside it is not added by the union either.
    const std::vector<std::vector<Loop>> drawings {{}, {Rect(5, 5, 6, 6), {{0, 0}, {1, 1}}}};
    for (const auto& drawn : drawings) {
        // The bag's loop starts at (0, 0), while a swept square starts at its top left corner, so
        // equal loops show that the bag was copied as it stood.
        for (Op op : {Op::Union, Op::Subtraction})
            EXPECT_EQ(LoopsOf(Apply(bag, drawn, op)), LoopsOf(bag));
        for (Op op : {Op::Intersection, Op::ExclusiveOr})
            EXPECT_TRUE(Apply(bag, drawn, op).IsEmpty());
    }
}

TEST(PolygonBagSweepTest, UnitSquareStartsTopLeftAndRunsDownTheLeftSide)
{
    const Loop expected {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Loop ccw = Rect(0, 0, 1, 1);
    const Loop cw(ccw.rbegin(), ccw.rend());
    const Loop open(ccw.begin(), ccw.end() - 1);
    // Direction and closing point of the input must not show in the output: a reversed loop and
    // one without its last point give the same five vertices.
    for (const Loop& drawn : {ccw, cw, open}) {
        std::vector<Loop> drawnLoops {drawn};
        const Bag result = Apply(Bag(), drawnLoops, Op::Union);
        EXPECT_EQ(LoopsOf(result), std::vector<Loop> {expected});
        EXPECT_EQ(drawnLoops.front(), drawn) << "the caller's loop is left as it was";
        EXPECT_EQ(result.GetBoundsX(), (value_range<double> {0.0, 1.0}));
    }
}

TEST(PolygonBagSweepTest, PartFixturesHoldExactly)
{
    struct Case {
        const char* what;
        Bag bag;
        std::vector<Loop> drawn;
        Op op;
        // Compared exactly, so the starting vertex, the direction, the order of the loops and each
        // coordinate are all part of the expectation.
        std::vector<Loop> expected;
    };
    const Bag square({{0, {}}}, {Rect(0, 0, 1, 1)});
    // Coordinates are small integers, so the crossings are exact in floating point and can be
    // compared with ==. In the bow-tie, for example, the two diagonals meet at (1, 1), which
    // becomes a vertex of both triangles. A hole such as (1, 2), (2, 2), (2, 1), (1, 1) has signed
    // area -1, against +16 for the square around it.
    const Case cases[] = {
        {"two disjoint squares",
         square,
         {Rect(2, 0, 3, 1)},
         Op::Union,
         {{{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{2, 1}, {2, 0}, {3, 0}, {3, 1}, {2, 1}}}},
        // The chain opened at the crossing (2, 1) absorbs the one opened at the top.
        {"two overlapping squares give eight vertices",
         Bag({{0, {}}}, {Rect(0, 0, 2, 2)}),
         {Rect(1, 1, 3, 3)},
         Op::Union,
         {{{2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}}}},
        {"a hole runs clockwise",
         Bag({{0, {}}}, {Rect(0, 0, 4, 4)}),
         {Rect(1, 1, 2, 2)},
         Op::Subtraction,
         {{{0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}}}},
        {"a square intersected with itself",
         square,
         {Rect(0, 0, 1, 1)},
         Op::Intersection,
         {{{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"a square minus itself", square, {Rect(0, 0, 1, 1)}, Op::Subtraction, {}},
        {"a square xor itself", square, {Rect(0, 0, 1, 1)}, Op::ExclusiveOr, {}},
        {"a vertex in the middle of the bottom edge is kept",
         Bag(),
         {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}},
         Op::Union,
         {{{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}}},
        {"squares sharing an edge keep its endpoints",
         square,
         {Rect(1, 0, 2, 1)},
         Op::Union,
         {{{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}}},
        {"squares sharing a corner stay apart",
         square,
         {Rect(1, 1, 2, 2)},
         Op::Union,
         {{{1, 2}, {1, 1}, {2, 1}, {2, 2}, {1, 2}}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"a bow-tie gives two triangles meeting at the crossing",
         Bag(),
         {{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}},
         Op::Union,
         {{{0, 2}, {0, 0}, {1, 1}, {0, 2}}, {{2, 2}, {1, 1}, {2, 0}, {2, 2}}}},
        {"nested drawn squares give a hole",
         Bag(),
         {Rect(0, 0, 4, 4), Rect(1, 1, 3, 3)},
         Op::Union,
         {{{0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 3}, {3, 3}, {3, 1}, {1, 1}, {1, 3}}}},
        {"xor with a covering rectangle turns the bag into holes",
         Bag({{0, {}}}, {Rect(1, 1, 2, 2)}),
         {Rect(0, 0, 3, 3)},
         Op::ExclusiveOr,
         {{{0, 3}, {0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{1, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}}}},
        {"a sliver between coincident edges is dropped",
         Bag(),
         {{{0, 0}, {1, 0}, {0, 0}}, Rect(5, 5, 6, 6)},
         Op::Union,
         {{{5, 6}, {5, 5}, {6, 5}, {6, 6}, {5, 6}}}},
    };
    for (const Case& c : cases) {
        Bag result;
        ASSERT_TRUE(c.bag.SimplifyAndApplyOperation(c.drawn, c.op, result)) << c.what;
        EXPECT_EQ(LoopsOf(result), c.expected) << c.what;
    }
}

// An edge far shorter than the tolerances (a spike left by an unclosed stored loop)
// once looked parallel to everything at its vertex and turned the region inside out.
TEST(PolygonBagSweepTest, AnEdgeShorterThanTheTolerancesKeepsItsDirection)
{
    const Loop square = Rect(0, 0, 1, 1);
    // The loop is not closed: the edge back from (1, -1e-200) to (1, 0) is the tiny one. Apart
    // from it this is the unit square from x = 1 to x = 2.
    const Loop spiked {{1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, -1e-200}};
    EXPECT_NEAR(Area(Apply(Bag(), {spiked}, Op::Union)), 1.0, 1e-12);
    // The two squares share only the edge at x = 1, so the union is 1 + 1 and the intersection
    // further down is empty. A region turned inside out would miss these areas by far more than
    // the tolerance.
    EXPECT_NEAR(Area(Apply(Bag(), {square, spiked}, Op::Union)), 2.0, 1e-12);
    const Bag bag({{0, {}}}, {square});
    EXPECT_NEAR(Area(Apply(bag, {spiked}, Op::Union)), 2.0, 1e-12);
    EXPECT_NEAR(Area(Apply(bag, {spiked}, Op::Intersection)), 0.0, 1e-12);
}

// The events are sorted from the runs a loop's monotone chains give: where the
// loop starts, and so where its runs break, changes nothing in the result.
TEST(PolygonBagSweepTest, TheResultDoesNotDependOnWhereALoopStarts)
{
    constexpr int kPoints = 600;
    Loop wavy;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2.0 * M_PI * i / kPoints;
        // The radius swings between 960 and 1040 in 37 waves, so the outline changes direction
        // often and breaks into many monotone runs.
        const double r = 1000.0 + 40.0 * std::sin(a * 37.0);
        wavy.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // Straddles the outline near angle 0, so the union has to compute crossings and not just copy
    // the loop.
    const std::vector<Loop> stamp {{{990.0, -20.0}, {1060.0, -20.0}, {1060.0, 30.0}, {990.0, 30.0}, {990.0, -20.0}}};
    auto closed = [](Loop loop) {
        loop.push_back(loop.front());
        return loop;
    };
    Bag first;
    first.AddPolygon(closed(wavy));
    const std::vector<Loop> expected = LoopsOf(Apply(first, stamp, Op::Union));
    // Two empty results would compare equal, so an empty reference has to fail here.
    ASSERT_FALSE(expected.empty());
    for (int start : {1, 37, 150, 299, 451, 599}) {
        SCOPED_TRACE(start);
        // The same 600 points in the same cyclic order, only cut elsewhere: with start 599 the
        // last point comes first. The coordinates are copied, not computed again, so the results
        // can be compared exactly.
        Loop rotated(wavy.begin() + start, wavy.end());
        rotated.insert(rotated.end(), wavy.begin(), wavy.begin() + start);
        Bag bag;
        bag.AddPolygon(closed(rotated));
        EXPECT_EQ(LoopsOf(Apply(bag, stamp, Op::Union)), expected);
    }
}

TEST(PolygonBagSweepTest, ResultMayBeTheBagItself)
{
    Bag bag({{0, {}}}, {Rect(0, 0, 2, 2)});
    // The bag is operand and destination at once, so its old loops must not be overwritten while
    // they are still being read. The squares of area 4 overlap in a unit square: 4 + 4 - 1 = 7.
    ASSERT_TRUE(bag.SimplifyAndApplyOperation({Rect(1, 1, 3, 3)}, Op::Union, bag));
    EXPECT_DOUBLE_EQ(Area(bag), 7.0);
    // The bounds have to follow the new loops; the bag spanned 0 to 2 before the union.
    EXPECT_EQ(bag.GetBoundsX(), (value_range<double> {0.0, 3.0}));
    // The rectangle covers the whole bag, so the area stays at 7.
    ASSERT_TRUE(bag.SimplifyAndApplyOperation({Rect(0, 0, 3, 3)}, Op::Intersection, bag));
    EXPECT_DOUBLE_EQ(Area(bag), 7.0);
}

TEST(PolygonBagSweepTest, NonFiniteCoordinatesFailAndLeaveTheResult)
{
    const double nan = std::nan("");
    const double inf = INFINITY;
    const Bag good({{0, {}}}, {Rect(0, 0, 1, 1)});
    const Bag bad({{0, {}}}, {{{0, 0}, {nan, 0}, {1, 1}, {0, 0}}});
    struct Case {
        const char* what;
        // A reference to one of the bags above, which must therefore outlive the cases.
        const Bag& bag;
        std::vector<Loop> drawn;
    };
    const Case cases[] = {
        {"NaN in the drawing", good, {{{0, 0}, {2, nan}, {2, 2}, {0, 0}}}},
        {"infinity in the drawing", good, {{{0, 0}, {inf, 0}, {2, 2}, {0, 0}}}},
        {"NaN in the bag", bad, {Rect(0, 0, 1, 1)}},
    };
    for (const Case& c : cases) {
        // Filled with a square that none of the inputs contain, and shared by all four operations,
        // so a write made before the failure is noticed would show up in the comparison below.
        Bag result({{0, {}}}, {Rect(7, 7, 8, 8)});
        for (Op op : {Op::Intersection, Op::Union, Op::Subtraction, Op::ExclusiveOr}) {
            EXPECT_FALSE(c.bag.SimplifyAndApplyOperation(c.drawn, op, result)) << c.what;
            EXPECT_EQ(LoopsOf(result), std::vector<Loop> {Rect(7, 7, 8, 8)}) << c.what;
        }
    }
}

// Oracles: Clipper for areas and insideness, Boost.Geometry for validity.

constexpr double kScale = 1 << 20;

ClipperLib::Paths ToPaths(const std::vector<Loop>& loops)
{
    ClipperLib::Paths paths;
    for (const Loop& loop : loops) {
        ClipperLib::Path path;
        // Clipper closes its paths itself, so the repeated last point is dropped. The size check
        // keeps a loop of one point, which always equals its own end, from becoming empty.
        const std::size_t n = loop.size() > 1 && loop.back() == loop.front() ? loop.size() - 1 : loop.size();
        // Clipper works on integers: 0.5 becomes 524288 and 8 becomes 8388608, with rounding to
        // the nearest step of 2^-20.
        for (std::size_t i = 0; i < n; ++i)
            path.push_back({static_cast<ClipperLib::cInt>(std::llround(loop[i].x * kScale)),
                            static_cast<ClipperLib::cInt>(std::llround(loop[i].y * kScale))});
        paths.push_back(path);
    }
    return paths;
}

ClipperLib::Paths ClipperResult(const Bag& bag, const std::vector<Loop>& drawn, Op op)
{
    // Indexed by the numeric value of the operation, so the order must match that of SetOp:
    // intersection, union, subtraction, exclusive-or, counted from 0.
    static const ClipperLib::ClipType types[] = {ClipperLib::ctIntersection, ClipperLib::ctUnion,
                                                 ClipperLib::ctDifference, ClipperLib::ctXor};
    ClipperLib::Clipper clipper;
    clipper.AddPaths(ToPaths(LoopsOf(bag)), ClipperLib::ptSubject, true);
    clipper.AddPaths(ToPaths(drawn), ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    // Even-odd on both sides lets holes of the bag and nested or self-crossing drawn loops count
    // the same way as in the sweep, whatever their direction.
    clipper.Execute(types[static_cast<int>(op)], out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return out;
}

double ClipperArea(const ClipperLib::Paths& paths)
{
    double area = 0.0;
    for (const ClipperLib::Path& path : paths)
        area += ClipperLib::Area(path);
    // Clipper gives holes a negative area, so the sum is already net. Both axes were scaled, hence
    // the division by kScale twice.
    return area / (kScale * kScale);
}

bool InsideBag(const Bag& bag, double x, double y)
{
    int crossings = 0;
    for (const Loop& loop : bag.GetEdgeLoops()) {
        for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
            const P& a = loop[i];
            const P& b = loop[i + 1];
            // Counts edges crossed by a ray running from the point towards larger x. The strict
            // comparison on one side only makes a vertex shared by two edges count consistently,
            // and it rejects level edges, so the division never sees b.y equal to a.y. For (0.5,
            // 0.5) in the unit square only the right edge counts, and one crossing means inside.
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
                ++crossings;
        }
    }
    return crossings % 2 == 1;
}

bool InsideClipper(const ClipperLib::Paths& paths, double x, double y)
{
    const ClipperLib::IntPoint p {static_cast<ClipperLib::cInt>(std::llround(x * kScale)),
                                  static_cast<ClipperLib::cInt>(std::llround(y * kScale))};
    int inside = 0;
    for (const ClipperLib::Path& path : paths)
        inside += ClipperLib::PointInPolygon(p, path) != 0;
    return inside % 2 == 1;
}

// Distance from (x, y) to the nearest edge of any loop.
double EdgeDistance(const std::vector<Loop>& loops, double x, double y)
{
    // Stays infinite when there are no edges, so no sample is then rejected as too close.
    double best = INFINITY;
    for (const Loop& loop : loops) {
        for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
            const P& a = loop[i];
            const P& b = loop[i + 1];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double len = dx * dx + dy * dy;
            // The nearest point is the projection onto the edge, held between its ends. A
            // zero-length edge has no direction to project on, so t = 0 measures the distance to
            // its point.
            const double t = len > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
        }
    }
    return best;
}

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, true>;
using BMulti = bg::model::multi_polygon<BPolygon>;

// Each polygon must be valid on its own and no two may overlap. Boost's check of a
// whole multi-polygon also refuses two polygons whose collinear edges meet end to
// end at a shared vertex, which is a legal touch.
std::string Validity(const Bag& bag)
{
    // BPolygon is declared counter-clockwise and closed, and the points are copied in stored order
    // without correction. A result with a reversed outer loop, a hole in the wrong direction or a
    // missing closing point is therefore refused by is_valid.
    auto ring = [](const Loop& loop) {
        BPolygon::ring_type r;
        for (const P& p : loop)
            r.push_back(BPoint(p.x, p.y));
        return r;
    };
    std::vector<BPolygon> polygons;
    for (const Bag::Polygon& polygon : bag.GetPolygons()) {
        BPolygon b;
        b.outer() = ring(bag.GetEdgeLoops()[polygon.outer]);
        for (uint32_t hole : polygon.inner)
            b.inners().push_back(ring(bag.GetEdgeLoops()[hole]));
        std::string message;
        if (!bg::is_valid(b, message))
            return "polygon " + std::to_string(polygons.size()) + ": " + message;
        polygons.push_back(b);
    }
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        for (std::size_t j = i + 1; j < polygons.size(); ++j) {
            BMulti common;
            bg::intersection(polygons[i], polygons[j], common);
            // Polygons may share corners or stretches of an edge, which have no area; the small
            // threshold absorbs rounding in the computed intersection.
            if (bg::area(common) > 1e-9)
                return "polygons " + std::to_string(i) + " and " + std::to_string(j) + " overlap";
        }
    }
    // An empty string means valid, which is what the callers compare with.
    return {};
}

// Source of the random input. The loops depend on the seed and on the order of the draws, so
// adding, removing or reordering a draw changes what each seed stands for, including the replay of
// seed 214 in the last test.
struct Generator {
    std::mt19937 rng;
    explicit Generator(uint32_t seed) : rng(seed) {}

    double Coordinate(bool integer)
    {
        // Whole numbers from 0 to 8 make shared vertices, coincident edges and touching corners
        // frequent; real coordinates almost never meet that way.
        if (integer)
            return static_cast<double>(std::uniform_int_distribution<int>(0, 8)(rng));
        return std::uniform_real_distribution<double>(0.0, 8.0)(rng);
    }
    // Random loops: axis-aligned rectangles and free (often self-crossing) strokes.
    Loop Make(int kind, bool integer)
    {
        if (kind == 0) {
            double x0 = Coordinate(integer), x1 = Coordinate(integer), y0 = Coordinate(integer),
                   y1 = Coordinate(integer);
            // Equal coordinates would give a rectangle without area, so the second one is moved: 8
            // and 8 become 8 and 9, which makes 9 the largest coordinate possible.
            if (x0 == x1)
                x1 += 1;
            if (y0 == y1)
                y1 += 1;
            return Rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
        }
        Loop loop;
        // Kind 1 gives short strokes of 3 to 5 points and kind 2 longer ones of up to 12. They are
        // left open, so the sweep also has to close loops.
        const int n = std::uniform_int_distribution<int>(3, kind == 1 ? 5 : 12)(rng);
        for (int i = 0; i < n; ++i)
            loop.push_back({Coordinate(integer), Coordinate(integer)});
        return loop;
    }
};

// Counts the operations tried and the ones that returned false. A wrong area or an invalid polygon
// is not counted here; it fails its own expectation.
struct Stats {
    int cases = 0;
    int failures = 0;
};

std::string Describe(const std::vector<Loop>& loops)
{
    std::string text;
    for (const Loop& loop : loops) {
        text += "{";
        for (const P& p : loop)
            text.append("{").append(std::to_string(p.x)).append(", ").append(std::to_string(p.y)).append("}, ");
        text += "}\n";
    }
    return text;
}

// One operation checked against the oracles; result aliasing the bag on odd cases.
void Check(const Bag& bag, const std::vector<Loop>& drawn, Op op, bool alias, const std::string& what, Stats& stats,
           std::mt19937& rng)
{
    ++stats.cases;
    Bag result;
    bool ok;
    if (alias) {
        // Works on a copy, since the untouched bag is still needed for the oracles.
        result = bag;
        ok = result.SimplifyAndApplyOperation(drawn, op, result);
    } else {
        ok = bag.SimplifyAndApplyOperation(drawn, op, result);
    }
    if (!ok) {
        // The rest compares a result that does not exist after a failure, so the check ends here.
        ++stats.failures;
        ADD_FAILURE() << what << ": the sweep failed";
        return;
    }
    // Clipper's own exclusive-or is off on some self-crossing drawings with repeated
    // vertices; union minus intersection is not.
    const bool xorOp = op == Op::ExclusiveOr;
    const ClipperLib::Paths expected = ClipperResult(bag, drawn, xorOp ? Op::Union : op);
    // For exclusive-or the expected region is the union less the intersection. For the other
    // operations this stays empty and changes nothing in the area or in the sampled points.
    const ClipperLib::Paths common = xorOp ? ClipperResult(bag, drawn, Op::Intersection) : ClipperLib::Paths();
    const double area = Area(result);
    // The intersection lies inside the union, so the areas can simply be subtracted.
    EXPECT_NEAR(area, ClipperArea(expected) - ClipperArea(common), 1e-4) // Clipper rounds to 2^-20
        << what << "\nbag:\n"
        << Describe(LoopsOf(bag)) << "drawn:\n"
        << Describe(drawn) << "result:\n"
        << Describe(LoopsOf(result));
    EXPECT_EQ(Validity(result), "") << what << "\nbag:\n"
                                    << Describe(LoopsOf(bag)) << "drawn:\n"
                                    << Describe(drawn) << "result:\n"
                                    << Describe(LoopsOf(result));
    // Validity already depends on the directions, but Area and LoopsOf users rely on the signs
    // too, so they are checked on their own.
    for (const Bag::Polygon& polygon : result.GetPolygons()) {
        EXPECT_GT(SignedArea(result.GetEdgeLoops()[polygon.outer]), 0.0) << what;
        for (uint32_t hole : polygon.inner)
            EXPECT_LT(SignedArea(result.GetEdgeLoops()[hole]), 0.0) << what;
    }
    // The outline of a result is made of pieces of the input outlines, so the distance to the
    // input edges tells which samples lie close to a boundary.
    std::vector<Loop> edges = LoopsOf(bag);
    edges.insert(edges.end(), drawn.begin(), drawn.end());
    // Reaches half a unit beyond the range 0 to 8, so that points outside the shapes are tried as
    // well.
    std::uniform_real_distribution<double> coordinate(-0.5, 8.5);
    for (int i = 0; i < 40; ++i) {
        const double x = coordinate(rng);
        const double y = coordinate(rng);
        // Clipper's rounded outline may pass on the other side of a point this close to an edge,
        // so the two answers could differ without either operation being wrong.
        if (EdgeDistance(edges, x, y) < 1e-4)
            continue;
        const bool inside = InsideClipper(expected, x, y) && !InsideClipper(common, x, y);
        EXPECT_EQ(InsideBag(result, x, y), inside) << what << " at " << x << ", " << y;
    }
}

TEST(PolygonBagSweepTest, AgreesWithClipperOnRandomBagsAndDrawings)
{
    Stats stats;
    // Remainders of the seed pick the variant, which spreads the combinations without using up
    // random draws: even seeds use whole coordinates, and the bag grows in 1 to 4 steps. With four
    // operations per seed this gives 300 * 4 = 1200 checks.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        Generator gen(seed);
        const bool integer = seed % 2 == 0;
        // A bag grown by unions of random loops, then each operation with one more drawing.
        Bag bag;
        const int steps = 1 + static_cast<int>(seed % 4);
        for (int i = 0; i < steps; ++i) {
            std::vector<Loop> drawn {gen.Make(static_cast<int>((seed + i) % 3), integer)};
            if (seed % 5 == 0)
                drawn.push_back(gen.Make(0, integer));
            Bag next;
            if (!bag.SimplifyAndApplyOperation(drawn, Op::Union, next)) {
                ++stats.failures;
                ADD_FAILURE() << "seed " << seed << " growing step " << i;
                // The remaining operations still run, on the bag as far as it was grown.
                break;
            }
            // Looks for one kind of message only; other complaints pass at this stage, while Check
            // later demands an entirely empty answer.
            EXPECT_EQ(Validity(next).find("self-intersection"), std::string::npos) << "seed " << seed << " step " << i;
            bag.Swap(next);
        }
        std::vector<Loop> drawn {gen.Make(static_cast<int>(seed % 3), integer)};
        if (seed % 3 == 0)
            drawn.push_back(gen.Make(2, integer));
        if (seed % 7 == 0) {
            // A rectangle nested in the first one: a hole by the even-odd rule.
            const Loop outer = gen.Make(0, integer);
            // Opposite corners, lowest first. Insetting by a quarter on each side turns a
            // rectangle from 0 to 8 into one from 2 to 6.
            const double x0 = outer[0].x, y0 = outer[0].y, x1 = outer[2].x, y1 = outer[2].y;
            drawn.push_back(outer);
            drawn.push_back(Rect(x0 + (x1 - x0) / 4, y0 + (y1 - y0) / 4, x1 - (x1 - x0) / 4, y1 - (y1 - y0) / 4));
        }
        for (Op op : {Op::Intersection, Op::Union, Op::Subtraction, Op::ExclusiveOr}) {
            // Odd seeds run with the result aliasing the bag, even seeds with a separate one.
            Check(bag, drawn, op, seed % 2 == 1,
                  "seed " + std::to_string(seed) + " op " + std::to_string(static_cast<int>(op)), stats, gen.rng);
        }
    }
    EXPECT_EQ(stats.failures, 0) << "of " << stats.cases;
}

// An edge through a vertex whose coordinates were computed (thirds and elevenths
// here) crosses the other edges there in rounding only a unit in the last place
// away: the crossing is the vertex, so pieces touching there stay apart instead
// of gaining a second vertex beside the first.
TEST(PolygonBagSweepTest, ACrossingBesideAVertexIsTheVertex)
{
    // The first edge has slope -2 and passes (2, 4), the rectangle's corner: 48/11 - 2 * 2/11 = 4.
    // The stored decimals are rounded, so a computed crossing can land just beside that corner.
    const Loop triangle {{1.8181818181818181, 4.3636363636363633},
                         {2.333333333333333, 3.333333333333333},
                         {3, 5},
                         {1.8181818181818181, 4.3636363636363633}};
    const Loop rectangle {{0, 3}, {2, 3}, {2, 4}, {0, 4}, {0, 3}};
    for (Op op : {Op::Union, Op::ExclusiveOr}) {
        SCOPED_TRACE(static_cast<int>(op));
        const Bag result = Apply(Bag({{0, {}}}, {triangle}), {rectangle}, op);
        EXPECT_EQ(Validity(result), "") << Describe(LoopsOf(result));
        for (const Loop& loop : LoopsOf(result)) {
            for (const P& p : loop) {
                if (std::fabs(p.x - 2) < 1e-9 && std::fabs(p.y - 4) < 1e-9) {
                    // Near the corner only the exact corner is accepted. Seventeen digits are
                    // printed because fewer could show two neighbouring doubles as the same
                    // number.
                    EXPECT_TRUE(p.x == 2 && p.y == 4) << std::setprecision(17) << p.x << ", " << p.y;
                }
            }
        }
    }
}

// Holes that touch each other (and the outer loop) at corners in a ring cut the
// region apart: what they enclose is a polygon of its own, never a second
// stretch of interior of the polygon around them.
TEST(PolygonBagSweepTest, HolesTouchingInARingSplitThePolygon)
{
    // Four unit squares, each touching the next at a corner, around the square
    // (1, 2)-(2, 3); with the last one cut into the bag's edge the ring runs
    // through the outer loop.
    const std::vector<Loop> squares {Rect(1, 1, 2, 2), Rect(2, 2, 3, 3), Rect(1, 3, 2, 4), Rect(0, 2, 1, 3)};
    struct Case {
        const char* what;
        Loop bag;
        std::vector<Loop> drawn;
        std::vector<double> areas; // of each polygon, outer loop less holes, largest first
        std::vector<std::size_t> holes;
    };
    // The pieces must add up to what is left. In the first case 25 - 4 = 21 splits into the
    // enclosed unit square and 20 around it, whose four touching holes form a single hole loop. In
    // the second, 20 - 4 = 16 splits into 15 and 1 with no holes, since the ring opens into the
    // outer loop. For the two notches, 36 - 4 less the diamond's 1 leaves 31, or 15.5 on either
    // side.
    const Case cases[] = {
        {"holes touching each other", Rect(-1, 0, 4, 5), squares, {20, 1}, {1, 0}},
        {"holes touching each other and the outer loop", Rect(0, 0, 4, 5), squares, {15, 1}, {0, 0}},
        {"a triangle touching two sides", Rect(0, 0, 4, 4), {{{0, 2}, {4, 2}, {2, 3}}}, {8, 6}, {0, 0}},
        {"a diamond touching two sides", Rect(0, 0, 4, 4), {{{0, 2}, {2, 1}, {4, 2}, {2, 3}}}, {6, 6}, {0, 0}},
        {"a triangle touching a corner and a side", Rect(0, 0, 4, 4), {{{0, 4}, {4, 2}, {1, 2}}}, {9, 4}, {0, 0}},
        {"a diamond touching the tips of two notches",
         {{0, 0}, {2, 0}, {3, 2}, {4, 0}, {6, 0}, {6, 6}, {4, 6}, {3, 4}, {2, 6}, {0, 6}, {0, 0}},
         {{{3, 4}, {3.5, 3}, {3, 2}, {2.5, 3}}},
         {15.5, 15.5},
         {0, 0}},
        {"a diamond touching the tip of a notch and a side",
         {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {3, 4}, {2, 6}, {0, 6}, {0, 0}},
         {{{3, 4}, {3.5, 2}, {3, 0}, {2.5, 2}}},
         {16, 16},
         {0, 0}},
        {"a triangle with a level base touching the tips of two notches",
         {{0, 0}, {2, 0}, {3, 2}, {4, 0}, {6, 0}, {6, 6}, {4, 6}, {3, 4}, {2, 6}, {0, 6}, {0, 0}},
         {{{3, 4}, {2, 2}, {3, 2}}},
         {16, 15},
         {0, 0}},
        {"a triangle with a level top touching the tips of two notches",
         {{0, 0}, {2, 0}, {3, 2}, {4, 0}, {6, 0}, {6, 6}, {4, 6}, {3, 4}, {2, 6}, {0, 6}, {0, 0}},
         {{{3, 4}, {4, 4}, {3, 2}}},
         {16, 15},
         {0, 0}},
    };
    for (const Case& c : cases) {
        // The drawn shapes lie within the bag, so exclusive-or removes the same region as
        // subtraction and both share one expectation.
        for (Op op : {Op::Subtraction, Op::ExclusiveOr}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", op " << static_cast<int>(op));
            const Bag result = Apply(Bag({{0, {}}}, {c.bag}), c.drawn, op);
            EXPECT_EQ(Validity(result), "") << Describe(LoopsOf(result));
            std::vector<std::pair<double, std::size_t>> pieces;
            for (const Bag::Polygon& polygon : result.GetPolygons()) {
                double area = SignedArea(result.GetEdgeLoops()[polygon.outer]);
                for (uint32_t hole : polygon.inner)
                    area += SignedArea(result.GetEdgeLoops()[hole]);
                pieces.emplace_back(area, polygon.inner.size());
            }
            // Sorting through reverse iterators puts the largest area first, as in the table, so
            // the order in which the sweep emits the polygons does not matter here.
            std::sort(pieces.rbegin(), pieces.rend());
            // Stops before the loop below would index past the expected areas and holes.
            ASSERT_EQ(pieces.size(), c.areas.size());
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                EXPECT_DOUBLE_EQ(pieces[i].first, c.areas[i]) << i;
                EXPECT_EQ(pieces[i].second, c.holes[i]) << i;
            }
        }
    }
    // Found by the random comparison: a union, then a subtraction.
    Generator gen(214);
    // Replays seed 214 of the random test: even, so whole coordinates, and 1 + 214 % 4 = 3 growing
    // steps of kinds 1, 2 and 0. The seed is not divisible by 3, 5 or 7, so no extra loops are
    // drawn, and the next draw, of kind 214 % 3 = 1, is the one subtracted.
    Bag bag;
    for (int i = 0; i < 3; ++i) {
        Bag next;
        ASSERT_TRUE(bag.SimplifyAndApplyOperation({gen.Make((214 + i) % 3, true)}, Op::Union, next));
        bag.Swap(next);
    }
    Bag result;
    ASSERT_TRUE(bag.SimplifyAndApplyOperation({gen.Make(214 % 3, true)}, Op::Subtraction, result));
    EXPECT_EQ(Validity(result), "") << Describe(LoopsOf(result));
}

} // namespace
