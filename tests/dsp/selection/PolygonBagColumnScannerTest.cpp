/*
 * Checks which spans of y a polygon bag covers at given x columns, through the bag's one-shot call
 * and through a scanner that is kept from one block of columns to the next. The expected spans are
 * written out for small rectangles and come from a one-shot call where a scanner is used twice.
 * For random polygons a separate crossing count decides whether sampled points lie inside.
 */
#include "dsp/selection/PolygonBagColumnScanner.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bag = Math::PolygonBag;
using Span = Bag::Span;

// The first corner is repeated at the end because edges run between neighbouring points; Inside
// adds no closing edge of its own.
Bag::Loop Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

std::vector<Bag::Column> Columns(std::initializer_list<double> xs)
{
    std::vector<Bag::Column> columns;
    for (double x : xs)
        columns.push_back({x, {}});
    return columns;
}

// Inside by an even-odd count of a vertical ray's crossings with every loop; an edge
// counts from after its left end up to its right end, as in the scan.
bool Inside(const Bag& bag, double x, double y)
{
    int crossings = 0;
    for (const Bag::Loop& loop : bag.GetEdgeLoops()) {
        for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
            const Math::FloatPoint& a = loop[i];
            const Math::FloatPoint& b = loop[i + 1];
            // The two comparisons differ only when the ends have different x, so a vertical edge
            // is skipped and the division is never by zero.
            if ((a.x < x) != (b.x < x) && y < a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x))
                ++crossings;
        }
    }
    return crossings % 2 == 1;
}

bool InSpans(const std::vector<Span>& spans, double y)
{
    for (const Span& span : spans) {
        if (y > span.lo && y < span.hi)
            return true;
    }
    return false;
}

TEST(PolygonBagColumnScannerTest, EdgesCountFromAfterTheirLeftEndToTheirRightEnd)
{
    const Bag bag({{0, {1}}}, {Rect(10, 0, 20, 100), Rect(12, 40, 14, 60)});
    std::vector<Bag::Column> columns = Columns({5, 10, 11, 13, 14, 20, 25});
    bag.GetSpansAtColumns(columns);
    // At 10 the outer left edge does not count yet, so there is no span. At 14 the hole still
    // splits the column and at 20 the outer rectangle still covers it, because right ends count.
    const std::vector<std::vector<Span>> expected {
        {}, {}, {{0, 100}}, {{0, 40}, {60, 100}}, {{0, 40}, {60, 100}}, {{0, 100}}, {}};
    for (std::size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(columns[i].spans, expected[i]) << "x " << columns[i].x;
}

TEST(PolygonBagColumnScannerTest, ContinuesBeyondTheLastColumnAndRestartsOtherwise)
{
    const Bag bag({{0, {}}, {1, {}}}, {Rect(0, 0, 10, 1), Rect(22, 5, 40, 6)});
    struct Case {
        const char* what;
        std::vector<double> first;
        std::vector<double> second;
    };
    // In the last case the first scan stops at 5, with the end at 10 and the start at 22 still
    // ahead; column 23 must then show only 5 to 6.
    const Case cases[] = {
        {"continues", {10, 20}, {21, 30}},
        {"restarts at an earlier column", {10, 20}, {15, 30}},
        {"restarts at the same column", {10, 20}, {20, 30}},
        {"continues past an unapplied event", {5}, {9, 23}},
    };
    for (const Case& c : cases) {
        Bag::ColumnScanner scanner(bag);
        std::vector<Bag::Column> first, second, fresh;
        for (double x : c.first)
            first.push_back({x, {}});
        for (double x : c.second) {
            second.push_back({x, {}});
            fresh.push_back({x, {}});
        }
        scanner.Scan(first);
        scanner.Scan(second);
        bag.GetSpansAtColumns(fresh);
        for (std::size_t i = 0; i < second.size(); ++i)
            EXPECT_EQ(second[i].spans, fresh[i].spans) << c.what << " x " << second[i].x;
    }
}

TEST(PolygonBagColumnScannerTest, AgreesWithACrossingCountOnRandomBags)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    for (int trial = 0; trial < 40; ++trial) {
        Bag bag;
        for (int k = 0; k < 3; ++k) {
            Bag::Loop loop;
            // Whole-number x values let corners fall exactly on columns, since steps of 0.75 from
            // -5 reach a whole number every fourth column (-5, -2, 1).
            for (int i = 0; i < 6; ++i)
                loop.push_back({std::round(coordinate(rng)), coordinate(rng)});
            Bag next;
            ASSERT_TRUE(bag.SimplifyAndApplyOperation({loop}, Bag::SetOp::ExclusiveOr, next));
            bag.Swap(next);
        }
        // Scanned in blocks of increasing x, as the region processing does.
        Bag::ColumnScanner scanner(bag);
        // Each block starts beyond the last column of the one before (4.75, then 5), so the
        // scanner carries its state on.
        for (double start = -5.0; start < 105.0; start += 10.0) {
            std::vector<Bag::Column> block;
            for (double x = start; x < start + 10.0; x += 0.75)
                block.push_back({x, {}});
            scanner.Scan(block);
            for (const Bag::Column& column : block) {
                for (int i = 0; i < 20; ++i) {
                    const double y = coordinate(rng);
                    EXPECT_EQ(InSpans(column.spans, y), Inside(bag, column.x, y))
                        << "trial " << trial << " at " << column.x << ", " << y;
                }
            }
        }
    }
}

} // namespace

namespace {

TEST(PolygonBagColumnScannerTest, EdgesWithNonFiniteEndsAreLeftOut)
{
    // Stored selections may hold any double.
    const double nan = std::nan("");
    // Every edge of the second loop has a NaN or infinite coordinate at one end or both, so only
    // the rectangle's span from 0 to 1 remains.
    const Bag bag({{0, {}}, {1, {}}}, {Rect(0, 0, 10, 1), {{nan, 0}, {5, 7}, {INFINITY, 3}, {2, nan}, {nan, nan}}});
    std::vector<Bag::Column> columns = Columns({1, 5, 9});
    bag.GetSpansAtColumns(columns);
    for (const Bag::Column& column : columns)
        EXPECT_EQ(column.spans, (std::vector<Span> {{0, 1}})) << column.x;
}

} // namespace
