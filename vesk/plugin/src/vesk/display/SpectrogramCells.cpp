// The interpolating spectrogram drawing's colour index of a pixel, one at a time
// and a row of picture columns at once; both give the same bytes.
#include "vesk/display/SpectrogramCells.h"

#include <algorithm>

namespace UI {

namespace {

int Interp(int a, int b, double w)
{
    return SpectrogramRound(a + w * (b - a));
}

int Peak(const uint8_t* p, int b0, int b1)
{
    int m = 0;
    for (int i = b0 + 1; i <= b1; ++i)
        m = std::max<int>(m, p[i]);
    return m;
}

} // namespace

uint8_t SpectrogramInterpolatedCell(const uint8_t* cells, size_t bins, const SpectrogramColumnSpan& s,
                                    const SpectrogramRowSpan& r)
{
    const int b0 = r.b0, b1 = r.b1;
    const double fl = r.fl, fh = r.fh;
    auto col = [&](int64_t c) { return cells + size_t(c) * bins; };
    int v = 0;
    // Each candidate only when its nearest cell could raise v.
    auto pair = [&](int a, int b, double w) {
        if ((w < 0.5 ? a : b) > v)
            v = std::max(v, Interp(a, b, w));
    };
    // The bilinear corner of columns p and q at bin b, wc across the columns and wb across the bins.
    auto corner = [&](int64_t p, int64_t q, int b, double wc, double wb) {
        const uint8_t *a = col(p), *z = col(q);
        const int nearest = (wc < 0.5 ? a : z)[wb < 0.5 ? b : b + 1];
        if (nearest <= v)
            return;
        const double low = a[b] + wc * (z[b] - a[b]);
        const double high = a[b + 1] + wc * (z[b + 1] - a[b + 1]);
        v = std::max(v, SpectrogramRound(low + wb * (high - low)));
    };
    const int64_t c0 = s.c0, c1 = s.c1;
    for (int64_t c = c0 + 1; c <= c1; ++c)
        v = std::max(v, Peak(col(c), b0, b1));
    for (int64_t c = c0 + 1; c <= c1; ++c) {
        const uint8_t* p = col(c);
        pair(p[b0], p[b0 + 1], fl);
        pair(p[b1], p[b1 + 1], fh);
    }
    pair(Peak(col(c0), b0, b1), Peak(col(c0 + 1), b0, b1), s.w0);
    if (s.after)
        pair(Peak(col(c1), b0, b1), Peak(col(c1 + 1), b0, b1), s.w1);
    corner(c0, c0 + 1, b0, s.w0, fl);
    if (s.after) {
        corner(c1, c1 + 1, b0, s.w1, fl);
        corner(c0, c0 + 1, b1, s.w0, fh);
        corner(c1, c1 + 1, b1, s.w1, fh);
    }
    return uint8_t(std::clamp(v, 0, 254));
}

void SpectrogramRowCells::Fill(const uint8_t* cells, size_t bins, const SpectrogramColumnSpan* spans, int count,
                               const SpectrogramRowSpan& r, uint8_t* out)
{
    SetColumns(spans, count);
    FillRow(cells, bins, r, out);
}

void SpectrogramRowCells::SetColumns(const SpectrogramColumnSpan* spans, int count)
{
    pixels.clear();
    haveRow = false;
    if (count <= 0)
        return;
    first = spans[0].c0;
    last = spans[0].c0 + 1;
    for (int i = 0; i < count; ++i) {
        first = std::min(first, spans[i].c0);
        last = std::max({last, spans[i].c0 + 1, spans[i].after ? spans[i].c1 + 1 : spans[i].c1});
    }
    pixels.reserve(size_t(count));
    for (int group = 0; group < 3; ++group) {
        if (group == 1)
            oneFrom = pixels.size();
        if (group == 2)
            moreFrom = pixels.size();
        for (int i = 0; i < count; ++i) {
            const SpectrogramColumnSpan& s = spans[i];
            const int64_t inner = std::max<int64_t>(s.c1 - s.c0, 0);
            if (std::min<int64_t>(inner, 2) != group)
                continue;
            Pixel x;
            x.w0 = s.w0;
            x.w1 = s.w1;
            x.p = int(s.c0 - first);
            x.q = x.p + 1;
            x.e = int(s.c1 - first);
            x.f = x.e + 1;
            x.out = i;
            x.upper0 = !(s.w0 < 0.5);
            x.upper1 = !(s.w1 < 0.5);
            x.after = s.after;
            pixels.push_back(x);
        }
    }
}

void SpectrogramRowCells::FillRow(const uint8_t* cells, size_t bins, const SpectrogramRowSpan& r, uint8_t* out)
{
    if (pixels.empty())
        return;
    const int b0 = r.b0, b1 = r.b1;
    const double fl = r.fl, fh = r.fh;
    const bool lowUpper = !(fl < 0.5), highUpper = !(fh < 0.5);
    columns.resize(size_t(last - first + 1));
    // A row whose low edge is the previous row's high edge takes that edge's values as they are.
    const bool shared = haveRow && previousCells == cells && previousBins == bins && previous.b1 == b0 &&
                        previous.fh == fl;
    previous = r;
    previousCells = cells;
    previousBins = bins;
    haveRow = true;
    for (int64_t c = first; c <= last; ++c) {
        const uint8_t* p = cells + size_t(c) * bins;
        Column& k = columns[size_t(c - first)];
        k.peak = Peak(p, b0, b1);
        if (shared) {
            k.nearLow = k.nearHigh;
            k.low = k.high;
            k.b0 = k.b1;
            k.b0Next = k.b1Next;
        } else {
            k.nearLow = lowUpper ? p[b0 + 1] : p[b0];
            k.low = Interp(p[b0], p[b0 + 1], fl);
            k.b0 = p[b0];
            k.b0Next = p[b0 + 1];
        }
        k.nearHigh = highUpper ? p[b1 + 1] : p[b1];
        k.high = Interp(p[b1], p[b1 + 1], fh);
        k.peakValue = k.peak;
        k.b1 = p[b1];
        k.b1Next = p[b1 + 1];
    }
    const Pixel* x = pixels.data();
    FillPixels<0>(x, x + oneFrom, fl, fh, out);
    FillPixels<1>(x + oneFrom, x + moreFrom, fl, fh, out);
    FillPixels<2>(x + moreFrom, x + pixels.size(), fl, fh, out);
}

// Inner: 0 or 1 cache columns inside every pixel of the run, 2 for any number.
template <int Inner>
void SpectrogramRowCells::FillPixels(const Pixel* from, const Pixel* to, double fl, double fh, uint8_t* out) const
{
    const Column* at = columns.data();
    for (const Pixel* x = from; x != to; ++x) {
        int v = 0;
        // Each candidate only when its nearest cell exceeds what was found so far.
        // Cells are small integers: their differences in double are those in int.
        auto pair = [&](const Column& a, const Column& b, bool upper, double w) {
            if ((upper ? b : a).peak > v)
                v = std::max(v, SpectrogramRound(a.peakValue + w * (b.peakValue - a.peakValue)));
        };
        // The bilinear corner at edge b of columns p and q; nearest is the cell
        // nearest to the point, known from the edge's side.
        auto corner = [&](int nearest, double p, double pNext, double q, double qNext, double wc, double wb) {
            if (nearest <= v)
                return;
            const double low = p + wc * (q - p);
            const double high = pNext + wc * (qNext - pNext);
            v = std::max(v, SpectrogramRound(low + wb * (high - low)));
        };
        // The cells inside come before the inner columns' edges. Taking each
        // column's edges right after its own cells gives the same v in one
        // pass: an edge whose nearest cell is inside never counts, as v holds
        // that cell; one whose nearest cell is outside the pixel interpolates
        // towards a cell inside, so whichever order passes it over already
        // holds a value at least as large. Without cells inside (b0 = b1) the
        // edges come in the same order both ways.
        auto inside = [&](const Column& k) {
            v = std::max(v, k.peak);
            if (k.nearLow > v)
                v = std::max(v, k.low);
            if (k.nearHigh > v)
                v = std::max(v, k.high);
        };
        if constexpr (Inner == 1)
            inside(at[x->q]);
        if constexpr (Inner == 2)
            for (int c = x->p + 1; c <= x->e; ++c)
                inside(at[c]);
        const Column& p = at[x->p];
        const Column& q = at[x->q];
        const Column& n0 = x->upper0 ? q : p;
        pair(p, q, x->upper0, x->w0);
        if (!x->after) {
            corner(n0.nearLow, p.b0, p.b0Next, q.b0, q.b0Next, x->w0, fl);
        } else {
            // Without inner columns c1 is c0.
            const Column& e = Inner == 0 ? p : at[x->e];
            const Column& f = Inner == 0 ? q : at[x->f];
            const Column& n1 = x->upper1 ? f : e;
            pair(e, f, x->upper1, x->w1);
            corner(n0.nearLow, p.b0, p.b0Next, q.b0, q.b0Next, x->w0, fl);
            corner(n1.nearLow, e.b0, e.b0Next, f.b0, f.b0Next, x->w1, fl);
            corner(n0.nearHigh, p.b1, p.b1Next, q.b1, q.b1Next, x->w0, fh);
            corner(n1.nearHigh, e.b1, e.b1Next, f.b1, f.b1Next, x->w1, fh);
        }
        out[x->out] = uint8_t(std::clamp(v, 0, 254));
    }
}

} // namespace UI
