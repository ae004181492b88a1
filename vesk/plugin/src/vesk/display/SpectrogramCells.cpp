// The interpolating spectrogram drawing's colour index of a pixel, one at a time
// and a row of picture columns at once; both give the same bytes.
#include "vesk/display/SpectrogramCells.h"

#include <algorithm>

namespace UI {

namespace {

// Cell values and weights are non-negative: + 0.5 rounds to nearest.
int Interp(int a, int b, double w)
{
    return int(a + w * (b - a) + 0.5);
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
    auto corner = [&](const uint8_t* p, const uint8_t* q, int b, double wc, double wb) {
        const int nearest = (wc < 0.5 ? p : q)[wb < 0.5 ? b : b + 1];
        if (nearest <= v)
            return;
        const double low = p[b] + wc * (q[b] - p[b]);
        const double high = p[b + 1] + wc * (q[b + 1] - p[b + 1]);
        v = std::max(v, int(low + wb * (high - low) + 0.5));
    };
    const int64_t c0 = s.c0, c1 = s.c1;
    const uint8_t* p0 = col(c0);
    const uint8_t* p1 = col(c0 + 1);
    const int peak0 = Peak(p0, b0, b1), peak1 = Peak(p1, b0, b1);
    for (int64_t c = c0 + 1; c <= c1; ++c) {
        const uint8_t* p = c == c0 + 1 ? p1 : col(c);
        v = std::max(v, c == c0 + 1 ? peak1 : Peak(p, b0, b1));
        pair(p[b0], p[b0 + 1], fl);
        pair(p[b1], p[b1 + 1], fh);
    }
    pair(peak0, peak1, s.w0);
    corner(p0, p1, b0, s.w0, fl);
    corner(p0, p1, b1, s.w0, fh);
    if (s.after) {
        const uint8_t* q0 = col(c1);
        const uint8_t* q1 = col(c1 + 1);
        pair(c1 == c0 ? peak0 : c1 == c0 + 1 ? peak1 : Peak(q0, b0, b1), c1 == c0 ? peak1 : Peak(q1, b0, b1), s.w1);
        corner(q0, q1, b0, s.w1, fl);
        corner(q0, q1, b1, s.w1, fh);
    }
    return uint8_t(std::clamp(v, 0, 254));
}

void SpectrogramRowCells::Fill(const uint8_t* cells, size_t bins, const SpectrogramColumnSpan* spans, int count,
                               const SpectrogramRowSpan& r, uint8_t* out)
{
    if (count <= 0)
        return;
    int64_t first = spans[0].c0, last = spans[0].c0 + 1;
    for (int i = 0; i < count; ++i) {
        first = std::min(first, spans[i].c0);
        last = std::max({last, spans[i].c0 + 1, spans[i].after ? spans[i].c1 + 1 : spans[i].c1});
    }
    const int b0 = r.b0, b1 = r.b1;
    const double fl = r.fl, fh = r.fh;
    const bool lowUpper = !(fl < 0.5), highUpper = !(fh < 0.5);
    columns.resize(size_t(last - first + 1));
    for (int64_t c = first; c <= last; ++c) {
        const uint8_t* p = cells + size_t(c) * bins;
        Column& k = columns[size_t(c - first)];
        k.peak = Peak(p, b0, b1);
        k.b0 = p[b0];
        k.b0Next = p[b0 + 1];
        k.b1 = p[b1];
        k.b1Next = p[b1 + 1];
        k.nearLow = lowUpper ? k.b0Next : k.b0;
        k.low = Interp(k.b0, k.b0Next, fl);
        k.nearHigh = highUpper ? k.b1Next : k.b1;
        k.high = Interp(k.b1, k.b1Next, fh);
    }
    auto at = [&](int64_t c) -> const Column& { return columns[size_t(c - first)]; };
    for (int i = 0; i < count; ++i) {
        const SpectrogramColumnSpan& s = spans[i];
        int v = 0;
        auto pair = [&](int a, int b, double w) {
            if ((w < 0.5 ? a : b) > v)
                v = std::max(v, Interp(a, b, w));
        };
        // The bilinear corner at edge b of columns p and q; nearest is the cell
        // nearest to the point, known from the edge's side.
        auto corner = [&](int nearest, int p, int pNext, int q, int qNext, double wc, double wb) {
            if (nearest <= v)
                return;
            const double low = p + wc * (q - p);
            const double high = pNext + wc * (qNext - pNext);
            v = std::max(v, int(low + wb * (high - low) + 0.5));
        };
        for (int64_t c = s.c0 + 1; c <= s.c1; ++c) {
            const Column& k = at(c);
            v = std::max(v, k.peak);
            if (k.nearLow > v)
                v = std::max(v, k.low);
            if (k.nearHigh > v)
                v = std::max(v, k.high);
        }
        const Column& p = at(s.c0);
        const Column& q = at(s.c0 + 1);
        pair(p.peak, q.peak, s.w0);
        const Column& n0 = s.w0 < 0.5 ? p : q;
        corner(n0.nearLow, p.b0, p.b0Next, q.b0, q.b0Next, s.w0, fl);
        corner(n0.nearHigh, p.b1, p.b1Next, q.b1, q.b1Next, s.w0, fh);
        if (s.after) {
            const Column& e = at(s.c1);
            const Column& f = at(s.c1 + 1);
            pair(e.peak, f.peak, s.w1);
            const Column& n1 = s.w1 < 0.5 ? e : f;
            corner(n1.nearLow, e.b0, e.b0Next, f.b0, f.b0Next, s.w1, fl);
            corner(n1.nearHigh, e.b1, e.b1Next, f.b1, f.b1Next, s.w1, fh);
        }
        out[i] = uint8_t(std::clamp(v, 0, 254));
    }
}

} // namespace UI
