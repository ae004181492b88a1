#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace UI {

// Where one picture column falls in the column cache: the fractional cache
// columns of its left and right edges (t0 = c0 + w0, t1 = c1 + w1, counted from
// the ring's first column), and whether column c1 + 1 is inside the ring.
struct SpectrogramColumnSpan {
    int64_t c0 = 0, c1 = 0;
    double w0 = 0.0, w1 = 0.0;
    bool after = false;

    bool operator==(const SpectrogramColumnSpan&) const = default;
};

// Where one pixel row falls among the bins: the fractional bins of its lower
// and upper edges (b0 + fl, b1 + fh), b0 and b1 at most the bin count - 2.
struct SpectrogramRowSpan {
    int b0 = 0, b1 = 0;
    double fl = 0.0, fh = 0.0;
};

// x (a cell interpolation, 0 or more) rounded to the nearest index, halves up.
// Adding the double just below one half keeps halves going up, and unlike
// adding 0.5 it does not carry that same double (0.49999999999999994) to 1.
inline int SpectrogramRound(double x)
{
    return int(x + 0.49999999999999994);
}

// The interpolated colour index of one pixel: the largest of the cells it
// covers and of the interpolations at its edges, each candidate weighed only
// when its nearest cell exceeds what was found so far. As that makes the order
// matter, they come as the drawing lists them: the cells inside the pixel,
// then each inner column's interpolations at the low and the high edge, the
// peak interpolations at c0 and (with `after`) at c1, the corner of c0 at the
// low edge and (with `after`) the corners of c1 at the low edge, of c0 and of
// c1 at the high edge. cells is the ring's first column, bins bytes a column.
uint8_t SpectrogramInterpolatedCell(const uint8_t* cells, size_t bins, const SpectrogramColumnSpan& column,
                                    const SpectrogramRowSpan& row);

// The same indices for a run of picture columns along one pixel row, with what
// each cache column gives that row (its peak, its edge interpolations and edge
// cells) worked out once instead of once for every pixel that touches it.
// Holds its scratch; one thread at a time.
class SpectrogramRowCells {
public:
    // out[i] = SpectrogramInterpolatedCell(cells, bins, spans[i], row) for i < count.
    void Fill(const uint8_t* cells, size_t bins, const SpectrogramColumnSpan* spans, int count,
              const SpectrogramRowSpan& row, uint8_t* out);
    // The same in two steps, for many rows over one run of picture columns: the
    // columns' spans are read once, and every row after them is filled from them.
    void SetColumns(const SpectrogramColumnSpan* spans, int count);
    void FillRow(const uint8_t* cells, size_t bins, const SpectrogramRowSpan& row, uint8_t* out);

private:
    struct Column {
        int peak;
        int nearLow, low;   // the b0 edge's nearest cell and interpolation
        int nearHigh, high; // the b1 edge's
        // The peak and the edge cells as the interpolations take them.
        double peakValue, b0, b0Next, b1, b1Next;
    };
    // A picture column's cache columns as places in `columns`: c0 and c0 + 1, c1
    // and c1 + 1 (the last two only with `after`).
    struct Pixel {
        double w0, w1;
        int p, q, e, f;
        int out;             // its place in the row
        bool upper0, upper1; // the c0 + 1 (c1 + 1) side is the nearer one
        bool after;
    };
    template <int Inner> void FillPixels(const Pixel* from, const Pixel* to, double fl, double fh, uint8_t* out) const;
    int64_t first = 0, last = -1;
    // The row the columns were last worked out for: its high edge is the next row's low one.
    bool haveRow = false;
    SpectrogramRowSpan previous;
    const uint8_t* previousCells = nullptr;
    size_t previousBins = 0;
    // Grouped by how many cache columns lie inside them (none, one, more), so that
    // each group's loop takes the same path at every pixel.
    std::vector<Pixel> pixels;
    size_t oneFrom = 0, moreFrom = 0;
    std::vector<Column> columns;
};

} // namespace UI
