#include "vesk/display/SpectrogramCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using UI::SpectrogramColumnSpan;
using UI::SpectrogramRowSpan;

// A ring of n cache columns of the given kind: noise over the whole index
// range, sparse peaks over silence (where a skipped candidate would have
// mattered), or ramps across bins and columns.
std::vector<uint8_t> Ring(size_t bins, int64_t n, int kind, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> any(0, 254), chance(0, 99);
    std::vector<uint8_t> cells(bins * size_t(n));
    for (size_t i = 0; i < cells.size(); ++i) {
        const size_t c = i / bins, b = i % bins;
        switch (kind) {
        case 0:
            cells[i] = uint8_t(any(rng));
            break;
        case 1:
            cells[i] = chance(rng) < 4 ? uint8_t(any(rng)) : 0;
            break;
        default:
            cells[i] = uint8_t((b * 7 + c * 3) % 255);
            break;
        }
    }
    return cells;
}

// The spans of count picture columns as the drawing makes them: perColumn cache
// columns per picture column from start, clamped into the ring of n.
std::vector<SpectrogramColumnSpan> Columns(int64_t n, double start, double perColumn, int count)
{
    std::vector<SpectrogramColumnSpan> spans;
    for (int x = 0; x < count; ++x) {
        const double t0 = std::clamp(start + (x - 0.5) * perColumn, 0.0, double(n - 1));
        const double t1 = std::clamp(start + (x + 0.5) * perColumn, 0.0, double(n - 1));
        SpectrogramColumnSpan s;
        s.c0 = std::min<int64_t>(int64_t(t0), n - 2);
        s.c1 = std::min<int64_t>(int64_t(t1), n - 1);
        s.w0 = t0 - double(s.c0);
        s.w1 = t1 - double(s.c1);
        s.after = s.c1 + 1 < n;
        spans.push_back(s);
    }
    return spans;
}

// The row spans of rows pixel rows at perRow bins a row from the bottom bin,
// limited to the bins as the row tables are, with edges exactly on bins and halves.
std::vector<SpectrogramRowSpan> Rows(size_t bins, double first, double perRow, int rows)
{
    const int top = int(bins) - 2;
    std::vector<SpectrogramRowSpan> spans;
    for (int r = 0; r < rows; ++r) {
        const double lo = std::clamp(first + (r - 0.5) * perRow, 0.0, double(bins - 1));
        const double hi = std::clamp(first + (r + 0.5) * perRow, 0.0, double(bins - 1));
        SpectrogramRowSpan s;
        s.b0 = std::min(int(lo), top);
        s.b1 = std::min(int(hi), top);
        s.fl = lo - s.b0;
        s.fh = hi - s.b1;
        spans.push_back(s);
    }
    return spans;
}

// A row filled at once gives, byte for byte, what each pixel gives alone:
// zoomed far in and far out, at the ring's end, over rows narrower and wider
// than a bin, edges on whole bins and on halves, up to the top bin. So does
// every row of a piece whose columns were set once, the drawing's way, with one
// object kept from case to case as a drawing thread keeps its own.
TEST(SpectrogramCellsTest, ARowFilledAtOnceGivesEachPixelsOwnIndex)
{
    UI::SpectrogramRowCells piece;
    const struct {
        size_t bins;
        int64_t ring;
        double start, perColumn;
        int count;
        double firstBin, perRow;
        int rows;
    } cases[] = {
        {1025, 700, 0.0, 0.8, 64, 0.0, 4.0, 256},      // the editor's picture
        {1025, 700, 650.0, 0.8, 64, 0.0, 4.0, 256},    // past the ring's end
        {1025, 700, 10.3, 0.05, 64, 3.0, 0.1, 200},    // far in: many pixels a column, many rows a bin
        {1025, 700, 0.0, 9.75, 64, 0.0, 30.0, 34},     // far out: many columns and bins a pixel
        {1025, 40, 3.5, 1.0, 17, 0.5, 1.0, 100},       // edges on halves
        {1025, 40, 3.0, 1.0, 17, 1.0, 1.0, 100},       // edges on whole columns and bins
        {33, 2, 0.0, 0.02, 64, 0.0, 0.3, 120},         // the smallest ring
        {33, 3, 0.7, 0.7, 5, 10.0, 2.7, 30},           // rows running over the top bin
        {17, 9, 0.0, 61.0, 3, 0.0, 17.0, 4},           // more than the ring a pixel
        {1025, 700, 333.3, 1.26, 1, 1000.0, 0.01, 64}, // one picture column, the top bins
    };
    for (const auto& c : cases)
        for (int kind = 0; kind < 3; ++kind) {
            const std::vector<uint8_t> cells = Ring(c.bins, c.ring, kind, uint32_t(c.bins + size_t(c.ring)));
            const auto columns = Columns(c.ring, c.start, c.perColumn, c.count);
            UI::SpectrogramRowCells row;
            std::vector<uint8_t> out(size_t(c.count)), pieceOut(size_t(c.count));
            int mismatches = 0, pieceMismatches = 0;
            piece.SetColumns(columns.data(), c.count);
            for (const SpectrogramRowSpan& r : Rows(c.bins, c.firstBin, c.perRow, c.rows)) {
                row.Fill(cells.data(), c.bins, columns.data(), c.count, r, out.data());
                piece.FillRow(cells.data(), c.bins, r, pieceOut.data());
                for (int i = 0; i < c.count; ++i) {
                    const uint8_t alone = UI::SpectrogramInterpolatedCell(cells.data(), c.bins, columns[size_t(i)], r);
                    mismatches += out[size_t(i)] != alone;
                    pieceMismatches += pieceOut[size_t(i)] != alone;
                }
            }
            EXPECT_EQ(pieceMismatches, 0) << "bins " << c.bins << " ring " << c.ring << " start " << c.start
                                          << " per column " << c.perColumn << " kind " << kind << " (columns set once)";
            EXPECT_EQ(mismatches, 0) << "bins " << c.bins << " ring " << c.ring << " start " << c.start
                                     << " per column " << c.perColumn << " per row " << c.perRow << " kind " << kind;
        }
}

// Worked by hand: a candidate whose nearest cell does not exceed what was found
// is passed over even where its interpolation would be larger.
TEST(SpectrogramCellsTest, ACandidateCountsOnlyWhenItsNearestCellIsLarger)
{
    // Two columns of four bins; the pixel covers bins 1 .. 2 of column 0 only.
    const uint8_t cells[] = {0, 10, 20, 200, //
                             0, 10, 20, 200};
    SpectrogramColumnSpan column;
    column.c0 = 0;
    column.c1 = 0;
    column.w0 = 0.2;
    column.w1 = 0.4;
    column.after = true;
    SpectrogramRowSpan row;
    row.b0 = 1;
    row.b1 = 2;
    row.fl = 0.5;
    row.fh = 0.4;
    // Peaks 20; the b1 edge's nearest cell is 20, not above 20, so its
    // interpolation 20 + 0.4 x 180 = 92 is never taken.
    EXPECT_EQ(UI::SpectrogramInterpolatedCell(cells, 4, column, row), 20);
    row.fh = 0.5;
    // Now the nearest cell is 200: 20 + 0.5 x 180 = 110.
    EXPECT_EQ(UI::SpectrogramInterpolatedCell(cells, 4, column, row), 110);
    UI::SpectrogramRowCells fill;
    uint8_t out = 0;
    fill.Fill(cells, 4, &column, 1, row, &out);
    EXPECT_EQ(out, 110);
}

// Small rings worked by hand where the order of the candidates decides the
// colour: the inner cells and their edges, the two peak interpolations, then
// the corners at the low edge before those at the high edge; the corners of
// the high edge only when the column after c1 is in the ring; and
// interpolations rounded to the nearest index. Both ways of filling agree.
TEST(SpectrogramCellsTest, CandidatesAreWeighedInTheirDrawingOrder)
{
    const double justBelowOne = 1.0 - 0x1p-53;
    const struct {
        const char* name;
        std::vector<uint8_t> cells; // columns of four bins
        SpectrogramColumnSpan column;
        SpectrogramRowSpan row;
        uint8_t expected;
    } cases[] = {
        // The c1 peak interpolation 10 + 0.7 x 50 = 45 comes before the c0 low
        // corner, whose nearest cell 40 then no longer counts (its 78 would).
        {"peaks before corners",
         {250, 40, 0, 0, /**/ 10, 10, 10, 10, /**/ 0, 60, 0, 0},
         {0, 1, 0.4, 0.7, true},
         {0, 1, 0.6, 0.3},
         45},
        // The c1 low corner (62) comes before the c0 high corner, whose
        // nearest cell 30 then no longer counts (its 81 would).
        {"low corners before high ones",
         {0, 30, 250, 0, /**/ 10, 10, 10, 10, /**/ 120, 0, 0, 0},
         {0, 1, 0.4, 0.7, true},
         {0, 1, 0.3, 0.45},
         62},
        // c1 is the ring's last column: the c0 high corner, nearest cell 250,
        // is not a candidate (it would give 125).
        {"no high corner at the ring's end",
         {0, 10, 250, 0, /**/ 10, 10, 10, 10},
         {0, 1, 0.2, 0.0, false},
         {0, 1, 0.2, 0.6},
         10},
        // The corner's value is a hair below a half: 0, not 1.
        {"rounded to nearest",
         {0, 0, 0, 0, /**/ 0, 1, 0, 0},
         {0, 0, 0.5, 0.5, true},
         {0, 0, justBelowOne, justBelowOne},
         0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(int(UI::SpectrogramInterpolatedCell(c.cells.data(), 4, c.column, c.row)), int(c.expected)) << c.name;
        UI::SpectrogramRowCells fill;
        uint8_t out = 255;
        fill.Fill(c.cells.data(), 4, &c.column, 1, c.row, &out);
        EXPECT_EQ(int(out), int(c.expected)) << c.name << " (a row at once)";
    }
}

} // namespace
