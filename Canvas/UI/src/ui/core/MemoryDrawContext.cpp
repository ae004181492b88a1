/*
 * Draws lines, rectangles, rounded shapes, text and images into a 32-bit pixel surface in memory
 * and copies finished areas to a window. SetSize makes the surface and resets the clip, so it
 * comes before drawing. Callers' coordinates are shifted by origin_ into surface coordinates, in
 * which clip_ is already kept. Solid areas go through FillSpan and single pixels through
 * PlainPixel or CoveragePixel, which apply the clip themselves, while the outline branch of
 * DrawRect clips and writes on its own. Text and images go to font and blit routines together with
 * the clip.
 */
#include "ui/core/MemoryDrawContext.h"

#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/Font.h"
#include "ui/core/Raster.h"
#include "ui/core/RedrawFlash.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace UI {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Replaces the alpha byte, so whatever a caller left there has no effect on the stored pixel.
uint32_t Opaque(uint32_t color)
{
    return (color & 0x00FFFFFFu) | kOpaque;
}

// Brings 64-bit sums back to int by pinning them to the nearest limit. A wrapped coordinate would
// land on the opposite side and could become visible.
int Saturate(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Channel of the span blend: round(d x w / 256) with ties to even, plus the premultiplied
// colour, saturated. One table per fill.
struct SpanTable {
    uint8_t channel[3][256];
    unsigned alpha;

    // With a = 128 and a colour channel of 200, p is 100 and w is 128. A destination of 50 gives
    // 25 + 100 = 125; a destination of 51 gives 25.5, a tie that goes to the even 26, so 126.
    SpanTable(uint32_t color, unsigned a) : alpha(a)
    {
        // The weight is 255, not 256, when a is 0. FillSpan makes the same choice for its vector
        // path, and the two must agree or the last pixels of a row would differ from the rest.
        const unsigned w = a == 0 ? 255 : 256 - a;
        for (int c = 0; c < 3; ++c) {
            const unsigned s = (color >> (8 * c)) & 0xFFu;
            const unsigned p = s * a / 255;
            for (unsigned d = 0; d < 256; ++d) {
                const unsigned q = d * w;
                unsigned scaled = q >> 8;
                const unsigned rest = q & 0xFFu;
                if (rest > 128 || (rest == 128 && (scaled & 1u) != 0))
                    ++scaled;
                channel[c][d] = static_cast<uint8_t>(std::min(255u, scaled + p));
            }
        }
    }

    uint32_t operator()(uint32_t d) const
    {
        // Alpha is added and capped rather than weighted like the colour channels, so repeated
        // translucent fills build up towards 255.
        const unsigned outAlpha = std::min(255u, (d >> 24) + alpha);
        return (outAlpha << 24) | (static_cast<uint32_t>(channel[2][(d >> 16) & 0xFFu]) << 16) |
               (static_cast<uint32_t>(channel[1][(d >> 8) & 0xFFu]) << 8) | channel[0][d & 0xFFu];
    }
};

// Blends an outline pixel with weights a and 256 - a, which sum to 256, so a channel cannot spill
// into its neighbour. With a = 128, a source of 200 over 50 gives (25600 + 6400 + 128) >> 8 = 125.
// A partial blend comes out opaque whatever alpha the destination had.
uint32_t EdgeBlend(uint32_t d, uint32_t s, unsigned a)
{
    if (a == 255)
        return s;
    if (a == 0)
        return d;
    uint32_t result = kOpaque;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xFFu;
        const uint32_t dc = (d >> shift) & 0xFFu;
        result |= ((a * sc + (256 - a) * dc + 128) >> 8) << shift;
    }
    return result;
}

// Source-over of a colour whose alpha byte is scaled by the coverage onto a translucent pixel.
uint32_t CoverageBlend(uint32_t d, uint32_t color, float coverage)
{
    // The colour's own alpha times the coverage gives e, the effective alpha. An opaque colour at
    // coverage 0.5 yields 127.5, which the default rounding mode takes to the even 128.
    const float c = static_cast<float>(color >> 24);
    const auto e = static_cast<unsigned>(std::clamp(std::nearbyint(c * coverage), 0.0f, 255.0f));
    if (e == 255)
        return color;
    if (e == 0)
        return d;
    const unsigned destinationAlpha = d >> 24;
    // k is the part of the destination's alpha that still shows through: 255 under e = 128 leaves
    // 127.
    const auto k = static_cast<unsigned>(
                       std::nearbyint(static_cast<float>(destinationAlpha) * static_cast<float>(255 - e) / 255.0f)) &
                   0xFFu;
    // Scales e and k so that the weights sum to about 255, which keeps the colour from darkening
    // over a translucent pixel. The early return for e = 0 keeps the divisor above zero. For e =
    // 128 and k = 127 the factor is 1, and 200 over 50 gives 125.
    const float q = 255.0f / static_cast<float>(e + k);
    const auto wd = static_cast<unsigned>(std::nearbyint(static_cast<float>(k) * q));
    const auto ws = static_cast<unsigned>(std::nearbyint(static_cast<float>(e) * q));
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = (color >> shift) & 0xFFu;
        const uint32_t dc = (d >> shift) & 0xFFu;
        result |= std::min(255u, (ws * sc + wd * dc + 128) >> 8) << shift;
    }
    // The transparent shares of both layers are multiplied, so an opaque destination stays at 255
    // and an empty one ends up with e.
    const auto outAlpha = static_cast<unsigned>(
        std::nearbyint(255.0f - static_cast<float>(255 - e) * static_cast<float>(255 - destinationAlpha) / 255.0f));
    return result | (std::min(255u, outAlpha) << 24);
}

// How much of each corner band the clip leaves: r less how far that edge lies beyond the clip.
struct CornerBands {
    long long top, bottom, left, right;
};

// With r = 10, a top edge 4 rows above the clip leaves 6 rows of the band, and one 15 rows above
// leaves 0. An edge inside the clip gives a negative distance, which counts as 0 and keeps the
// full r.
CornerBands VisibleBands(const Rect& rect, const Rect& clip, long long r)
{
    auto visible = [r](long long beyond) { return std::max(0LL, r - std::max(0LL, beyond)); };
    return {visible(static_cast<long long>(clip.top) - rect.top),
            visible(static_cast<long long>(rect.bottom) - clip.bottom),
            visible(static_cast<long long>(clip.left) - rect.left),
            visible(static_cast<long long>(rect.right) - clip.right)};
}

// Largest corner size that stays inside the rectangle: half the smaller side; negative is 0.
int ClampCorner(const Rect& rect, int cornerSize)
{
    // Sides are inclusive, hence the + 1: a 21 by 9 rectangle allows a corner of at most 4.
    // std::clamp needs an upper bound that is not below the lower one, so both callers leave on an
    // empty clipped rectangle first.
    const long long smaller = std::min(static_cast<long long>(rect.right) - rect.left + 1,
                                       static_cast<long long>(rect.bottom) - rect.top + 1);
    return static_cast<int>(std::clamp<long long>(cornerSize, 0, smaller / 2));
}

} // namespace

// Covers two cases with one test: no surface yet, and a surface that has no pixel memory. A
// non-null result also means that surface_ may be dereferenced.
uint32_t* MemoryDrawContext::PixelsOrNull() const
{
    return surface_ ? surface_->Pixels() : nullptr;
}

Rect MemoryDrawContext::Shift(const Rect& rect) const
{
    // Rect lists its fields as left, right, top, bottom, so the two horizontal values come first
    // here and in the other braced rectangles.
    return {Saturate(static_cast<long long>(rect.left) + origin_.x),
            Saturate(static_cast<long long>(rect.right) + origin_.x),
            Saturate(static_cast<long long>(rect.top) + origin_.y),
            Saturate(static_cast<long long>(rect.bottom) + origin_.y)};
}

Point MemoryDrawContext::Shift(const Point& point) const
{
    return {Saturate(static_cast<long long>(point.x) + origin_.x),
            Saturate(static_cast<long long>(point.y) + origin_.y)};
}

void MemoryDrawContext::SetSize(const Size& size)
{
    // An equal size keeps the surface along with its pixels. The clip is reset to the whole area
    // in either case, so a clip set earlier does not survive this call.
    if (!surface_ || surface_->Width() != size.width || surface_->Height() != size.height)
        CreateSurface(size);
    clip_ = Rect {0, size.width - 1, 0, size.height - 1};
    size_ = size;
}

std::shared_ptr<Native::DIBSection> MemoryDrawContext::MakeSurface(const Size& size)
{
    return std::make_shared<Native::DIBSection>(size.width, size.height);
}

void MemoryDrawContext::CreateSurface(const Size& size)
{
    surface_ = MakeSurface(size);
    // Fills stride times height, including any padding at the row ends, with opaque black. Clear,
    // by contrast, leaves pixels fully transparent.
    if (surface_->Pixels() != nullptr)
        std::fill_n(surface_->Pixels(), static_cast<size_t>(surface_->Stride()) * surface_->Height(), kOpaque);
}

void MemoryDrawContext::Present(const std::vector<Rect>& rects, Native::NativeWindow window,
                                Native::NativeDeviceContext)
{
    // The window's own device context; the headless platform has none to hand out.
    const Native::NativeDeviceContext own = 0;
    for (const Rect& rect : rects)
        PresentRect(rect, window, own);
    // From here on SetClipRect intersects with a rectangle that ends at -2, so SetSize has to run
    // before a clip is set for the next round of drawing. The surface and its pixels are kept.
    size_ = {-1, -1};
}

// The rectangle's own corner is passed along as the source point, so an area is read from the same
// coordinates at which it is named.
void MemoryDrawContext::PresentRect(const Rect& rect, Native::NativeWindow window,
                                    Native::NativeDeviceContext deviceContext)
{
    if (surface_)
        Native::PlatformSupportFactory::Instance().BlitToDevice(*surface_, window, deviceContext, deviceOffset_, rect,
                                                                {rect.left, rect.top}, blitRect_);
}

// Ignores the clip and the origin and zeroes the alpha byte as well. It goes row by row because
// the stride can exceed the width.
void MemoryDrawContext::Clear()
{
    uint32_t* pixels = PixelsOrNull();
    if (pixels == nullptr || surface_->Width() <= 0)
        return;
    for (int y = 0; y < surface_->Height(); ++y)
        std::fill_n(pixels + static_cast<size_t>(y) * surface_->Stride(), surface_->Width(), 0u);
}

void MemoryDrawContext::SetClipRect(const Rect& clip)
{
    // The new clip replaces the old one instead of narrowing it, and it is not shifted by origin_:
    // callers give surface coordinates.
    clip_ = clip.Intersect({0, size_.width - 1, 0, size_.height - 1});
}

// Fills an inclusive area given in surface coordinates, so callers shift first. Parts outside the
// clip or the surface are cut off, and an empty remainder draws nothing, which lets callers pass
// bands that turn out inverted.
void MemoryDrawContext::FillSpan(const Rect& area, uint32_t color, unsigned alpha)
{
    uint32_t* pixels = PixelsOrNull();
    // Without a surface the bounds end at -1, so this line can run before the null test below.
    const Rect r = area.Intersect(clip_).Intersect(
        {0, surface_ ? surface_->Width() - 1 : -1, 0, surface_ ? surface_->Height() - 1 : -1});
    if (pixels == nullptr || r.IsEmpty())
        return;
    const int stride = surface_->Stride();
    // Full alpha overwrites without reading the old pixels.
    if (alpha == 255) {
        const uint32_t value = Opaque(color);
        for (int y = r.top; y <= r.bottom; ++y)
            std::fill_n(pixels + static_cast<size_t>(y) * stride + r.left, r.Width(), value);
        return;
    }
    const SpanTable table(color, alpha);
#if defined(__SSE2__)
    // Four pixels a step: round(d x w / 256) with ties to even is (q + 127 + (q >> 8 & 1)) >> 8
    // for q = d x w; the alpha lane is scaled by 256, which leaves it, and then adds a.
    const unsigned w = alpha == 0 ? 255 : 256 - alpha;
    // Lanes follow the byte order of a pixel in memory: blue, green, red, alpha. The largest
    // product is 255 x 256 = 65280, so the low 16 bits kept by the multiplication hold it whole.
    const __m128i weights = _mm_setr_epi16(static_cast<short>(w), static_cast<short>(w), static_cast<short>(w), 256,
                                           static_cast<short>(w), static_cast<short>(w), static_cast<short>(w), 256);
    // The divisions match those in SpanTable, and each quotient is at most 255, so the four bytes
    // do not overlap.
    const uint32_t premultiplied = (alpha << 24) | (((color >> 16) & 0xFFu) * alpha / 255) << 16 |
                                   (((color >> 8) & 0xFFu) * alpha / 255) << 8 | ((color & 0xFFu) * alpha / 255);
    const __m128i add = _mm_set1_epi32(static_cast<int>(premultiplied));
    const __m128i bias = _mm_set1_epi16(127);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    // Handles two pixels widened to 16 bits per channel. Adding 127 carries into the high byte
    // from a remainder of 129 up, and the extra one for an odd quotient makes 128 carry too. The
    // sum peaks at 65408 and does not wrap.
    auto scale = [&](__m128i d16) {
        const __m128i q = _mm_mullo_epi16(d16, weights);
        const __m128i odd = _mm_and_si128(_mm_srli_epi16(q, 8), one);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(q, bias), odd), 8);
    };
#endif
    for (int y = r.top; y <= r.bottom; ++y) {
        uint32_t* row = pixels + static_cast<size_t>(y) * stride;
        int x = r.left;
#if defined(__SSE2__)
        // r.right is inclusive, so the last full step ends on it. A row from 0 to 9 takes steps at
        // 0 and 4 and leaves pixels 8 and 9 to the loop below.
        for (; x + 4 <= r.right + 1; x += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i scaled = _mm_packus_epi16(scale(_mm_unpacklo_epi8(d, zero)),
                                                    scale(_mm_unpackhi_epi8(d, zero)));
            // The saturating add does the job of the two min(255) calls in the table.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_adds_epu8(scaled, add));
        }
#endif
        // Finishes the one to three pixels left over, or does the whole row where SSE2 is not
        // available.
        for (; x <= r.right; ++x)
            row[x] = table(row[x]);
    }
}

// Takes surface coordinates and returns null outside the clip or the surface, so single-pixel
// writers need no bounds tests of their own. The pixel test must come first, as the later ones
// dereference surface_.
uint32_t* MemoryDrawContext::ClippedPixel(int x, int y) const
{
    uint32_t* pixels = PixelsOrNull();
    if (pixels == nullptr || !clip_.Contains({x, y}) || x >= surface_->Width() || y >= surface_->Height() || x < 0 ||
        y < 0)
        return nullptr;
    return &pixels[static_cast<size_t>(y) * surface_->Stride() + x];
}

void MemoryDrawContext::PlainPixel(int x, int y, uint32_t color, unsigned alpha)
{
    if (uint32_t* pixel = ClippedPixel(x, y))
        *pixel = BlendColor(*pixel, Opaque(color), alpha);
}

// Unlike PlainPixel, this reads the alpha byte of the colour, so callers pack their alpha into it
// beforehand.
void MemoryDrawContext::CoveragePixel(int x, int y, uint32_t color, float coverage)
{
    if (uint32_t* pixel = ClippedPixel(x, y))
        *pixel = CoverageBlend(*pixel, color, coverage);
}

// Style 0 draws a one-pixel outline and style 1 fills; other values draw nothing. Only the low
// byte of alpha counts, so 256 acts as 0.
void MemoryDrawContext::DrawRect(const Rect& given, int style, uint32_t color, unsigned alpha)
{
    alpha &= 0xFFu;
    uint32_t* pixels = PixelsOrNull();
    if (pixels == nullptr || (style != 0 && style != 1))
        return;
    const Rect rect = Shift(given);
    if (style == 1) {
        FillSpan(rect, color, alpha);
        return;
    }
    const Rect r = rect.Intersect(clip_).Intersect({0, surface_->Width() - 1, 0, surface_->Height() - 1});
    if (r.IsEmpty())
        return;
    // A side is drawn when the rectangle's true edge lies inside the clip. Testing r alone would
    // draw a false line along the clip border: with a top at -5 and a clip starting at 0, r.top is
    // 0 although no edge is there. The extra conditions keep a rectangle one pixel high or wide
    // from being blended twice.
    const bool top = rect.top >= clip_.top;
    const bool bottom = rect.bottom <= clip_.bottom && !(top && r.bottom == r.top);
    const bool left = rect.left >= clip_.left;
    const bool right = rect.right <= clip_.right && !(left && r.right == r.left);
    const uint32_t value = Opaque(color);
    const int stride = surface_->Stride();
    // Writes without a bounds test, which holds because the coordinates used below stay inside r.
    auto put = [&](int x, int y) {
        uint32_t& pixel = pixels[static_cast<size_t>(y) * stride + x];
        pixel = EdgeBlend(pixel, value, alpha);
    };
    if (top)
        for (int x = r.left; x <= r.right; ++x)
            put(x, r.top);
    if (bottom)
        for (int x = r.left; x <= r.right; ++x)
            put(x, r.bottom);
    // The columns leave out the rows drawn above, so no corner is blended twice.
    const int columnTop = top ? r.top + 1 : r.top;
    const int columnBottom = bottom ? r.bottom - 1 : r.bottom;
    for (int y = columnTop; y <= columnBottom; ++y) {
        if (left)
            put(r.left, y);
        if (right)
            put(r.right, y);
    }
}

// Fills the four straight sides between the corners, growing inwards by thickness. DrawRoundRect
// passes the corner size as thickness, so its bands meet the corner squares exactly;
// DrawRoundRectFrame passes the line width.
void MemoryDrawContext::FillBorderBands(const Rect& rect, int r, int thickness, uint32_t color, unsigned alpha)
{
    const Rect R = rect.Intersect(clip_);
    const long long L = rect.left, RR = rect.right, T = rect.top, B = rect.bottom, t = thickness;
    auto band = [&](long long l, long long rt, long long tp, long long b) {
        FillSpan({Saturate(l), Saturate(rt), Saturate(tp), Saturate(b)}, color, alpha);
    };
    // Only where the clip leaves some of the side between the corner bands.
    const CornerBands bands = VisibleBands(rect, clip_, r);
    // With r = 4, a rectangle 20 high and a clip showing its first 3 rows, bands.top is 4 and
    // bands.bottom 0. As 4 is not below 3, the visible rows belong to the corners and the vertical
    // sides are skipped.
    if (bands.top + bands.bottom < R.Height()) {
        band(L, L + t - 1, T + r, B - r);
        band(RR - t + 1, RR, T + r, B - r);
    }
    if (bands.left + bands.right < R.Width()) {
        band(L + r, RR - r, T, T + t - 1);
        band(L + r, RR - r, B - t + 1, B);
    }
}

// Builds the shape from pieces that do not overlap, since a pixel covered twice would be blended
// twice: side bands r deep, four corners, and the centre for style 1. Style 0 therefore leaves a
// ring r thick. With r = 0 it draws nothing, while style 1 fills the plain rectangle.
void MemoryDrawContext::DrawRoundRect(const Rect& given, int cornerSize, int style, uint32_t color, unsigned alpha)
{
    alpha &= 0xFFu;
    if (PixelsOrNull() == nullptr || (style != 0 && style != 1))
        return;
    const Rect rect = Shift(given);
    const Rect R = rect.Intersect(clip_);
    if (R.IsEmpty())
        return;
    const int r = ClampCorner(rect, cornerSize);
    if (r > 0) {
        auto band = [&](long long l, long long rt, long long t, long long b) {
            FillSpan({Saturate(l), Saturate(rt), Saturate(t), Saturate(b)}, color, alpha);
        };
        FillBorderBands(rect, r, r, color, alpha);
        const long long L = rect.left, RR = rect.right, T = rect.top, B = rect.bottom;
        const uint32_t edge = (color & 0x00FFFFFFu) | (alpha << 24);
        // Rows up to n cover a corner from the inside out, and columns fill what lies beyond row
        // n. Three quarters of r is past the diagonal at about 0.71 r, so the two parts together
        // reach the whole quarter circle. For r = 10, n is 8.
        const int n = static_cast<int>(std::ceil(static_cast<float>(r) * 0.75f));
        const float r2 = static_cast<float>(r) * static_cast<float>(r);
        // Inner corners: x of the left and right inner columns, y of the top and bottom rows.
        const long long innerLeft = L + r - 1, innerRight = RR - r + 1, innerTop = T + r - 1, innerBottom = B - r + 1;
        // Step k touches only rows innerTop - k and innerBottom + k and columns innerRight + k
        // and innerLeft - k: visit the steps whose lines meet the clip.
        std::vector<std::pair<long long, long long>> steps;
        // Limits a range to valid steps and drops it if nothing remains. With innerTop at 9 and
        // clip rows 5 to 100, the first call gets -91 to 4 and stores 0 to 4.
        auto visit = [&](long long low, long long high) {
            low = std::max(low, 0LL);
            high = std::min(high, static_cast<long long>(n) - 1);
            if (low <= high)
                steps.emplace_back(low, high);
        };
        visit(innerTop - clip_.bottom, innerTop - clip_.top);
        visit(clip_.top - innerBottom, clip_.bottom - innerBottom);
        visit(clip_.left - innerRight, clip_.right - innerRight);
        visit(innerLeft - clip_.right, innerLeft - clip_.left);
        // The four ranges can overlap. Sorting them and tracking next visits a step once, which
        // matters because a repeat would blend its pixels again.
        std::sort(steps.begin(), steps.end());
        long long next = 0;
        for (const auto& [low, high] : steps) {
            for (long long step = std::max(low, next); step <= high; ++step) {
                const int k = static_cast<int>(step);
                // Measured at the middle of the pixel row. For r = 10 and k = 0, y is about 9.99:
                // nine whole pixels, then one edge pixel with a coverage of about 0.99.
                const float kk = static_cast<float>(k) + 0.5f;
                const float y = std::sqrt(std::max(0.0f, r2 - kk * kk));
                // y lies below r, but near the int range's end a float rounds past it (and past
                // the largest int): the whole pixels are counted wide and never beyond r.
                const long long m = std::min(static_cast<long long>(y), static_cast<long long>(r));
                const float f = y - static_cast<float>(m);
                for (const long long row : {innerTop - k, innerBottom + k}) {
                    band(innerRight, innerRight + m - 1, row, row);
                    CoveragePixel(Saturate(innerRight + m), Saturate(row), edge, f);
                    band(innerLeft - m + 1, innerLeft, row, row);
                    CoveragePixel(Saturate(innerLeft - m), Saturate(row), edge, f);
                }
                // The arc does not get past row n in this column, so the row spans have already
                // covered it.
                if (m < n)
                    continue;
                for (const long long column : {innerRight + k, innerLeft - k}) {
                    // Starts at n because the rows below that were filled by the row spans. For r
                    // = 10 and k = 0, m is 9 and one pixel at distance 8 remains; for k = 5, m
                    // equals n and just the edge pixels follow.
                    if (m - n > 0) {
                        band(column, column, innerTop - (m - 1), innerTop - n);
                        band(column, column, innerBottom + n, innerBottom + (m - 1));
                    }
                    CoveragePixel(Saturate(column), Saturate(innerTop - m), edge, f);
                    CoveragePixel(Saturate(column), Saturate(innerBottom + m), edge, f);
                }
            }
            next = std::max(next, high + 1);
        }
    }
    if (style == 1) {
        const long long L = rect.left, RR = rect.right, T = rect.top, B = rect.bottom;
        // When r is half of an even side, the left bound passes the right one (10 to 9 for a width
        // of 20), and FillSpan drops the empty area.
        FillSpan({Saturate(L + r), Saturate(RR - r), Saturate(T + r), Saturate(B - r)}, color, alpha);
    }
}

// Draws straight sides of the given thickness joined by thin smoothed arcs; thickness does not
// change the arcs. A corner size that clamps to 0 draws nothing at all, and a thickness of 0 or
// less leaves the arcs alone.
void MemoryDrawContext::DrawRoundRectFrame(const Rect& given, int cornerSize, int thickness, uint32_t color,
                                           unsigned alpha)
{
    alpha &= 0xFFu;
    if (PixelsOrNull() == nullptr)
        return;
    const Rect rect = Shift(given);
    const Rect R = rect.Intersect(clip_);
    if (R.IsEmpty())
        return;
    const int r = ClampCorner(rect, cornerSize);
    if (r == 0)
        return;
    const long long L = rect.left, RR = rect.right, T = rect.top, B = rect.bottom;
    if (thickness > 0)
        FillBorderBands(rect, r, thickness, color, alpha);
    const uint32_t edge = (color & 0x00FFFFFFu) | (alpha << 24);
    // Centres with the direction of their own quadrant.
    struct Corner {
        long long x, y;
        int sx, sy;
    };
    const Corner corners[4] = {
        {RR - r, T + r, 1, -1}, {L + r, T + r, -1, -1}, {L + r, B - r, -1, 1}, {RR - r, B - r, 1, 1}};
    // Swapping a and b mirrors a point at the diagonal, so one computed eighth of the circle
    // serves all four corners.
    auto plot = [&](long long a, long long b, float coverage) {
        for (const Corner& c : corners) {
            CoveragePixel(Saturate(c.x + c.sx * a), Saturate(c.y + c.sy * b), edge, coverage);
            CoveragePixel(Saturate(c.x + c.sx * b), Saturate(c.y + c.sy * a), edge, coverage);
        }
    };
    long long D = r;
    int previous = 0;
    const float r2 = static_cast<float>(r) * static_cast<float>(r);
    for (long long i = 0;; ++i) {
        const float fi = static_cast<float>(i);
        const float v = std::sqrt(std::max(0.0f, r2 - fi * fi));
        // The level is the share, out of 255, that belongs to the inner of the two pixels around
        // the exact distance v. It grows while v sinks towards the next whole number and falls
        // back once v has passed it, which is the signal to move D inwards. For r = 10, step 4
        // gives 213 and step 5 gives 87, so D drops from 10 to 9.
        const int level = static_cast<int>(std::floor((std::ceil(v) - v) * 255.0f + 0.5f));
        if (level < previous)
            --D;
        previous = level;
        // The inner and outer pixel share the full coverage between them; a share of zero is not
        // plotted.
        if (level > 0)
            plot(D - 1, i, static_cast<float>(level) / 255.0f);
        if (level < 255)
            plot(D, i, static_cast<float>(255 - level) / 255.0f);
        // The diagonal is reached here, and the mirrored points have drawn the other half.
        if (D <= i + 1)
            break;
    }
}

void MemoryDrawContext::DrawLine(const Point& fromGiven, const Point& toGiven, uint32_t color, bool antialiased,
                                 unsigned alpha)
{
    alpha &= 0xFFu;
    if (PixelsOrNull() == nullptr)
        return;
    const Point from = Shift(fromGiven);
    const Point to = Shift(toGiven);
    // Straight lines go through FillSpan, with the ends sorted because they may come in either
    // order. A line of a single point ends up here too, so n below is at least 1.
    if (!antialiased && from.y == to.y) {
        FillSpan({std::min(from.x, to.x), std::max(from.x, to.x), from.y, from.y}, color, alpha);
        return;
    }
    if (!antialiased && from.x == to.x) {
        FillSpan({from.x, from.x, std::min(from.y, to.y), std::max(from.y, to.y)}, color, alpha);
        return;
    }
    const long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
    const long long dy = std::llabs(static_cast<long long>(to.y) - from.y);
    const int sx = to.x >= from.x ? 1 : -1;
    const int sy = to.y >= from.y ? 1 : -1;
    if (!antialiased) {
        const long long n = std::max(dx, dy);
        // Both counters start at half of n, which centres the steps of the shorter axis. From
        // (0,0) to (4,2) this visits (0,0), (1,1), (2,1), (3,2) and (4,2), both ends included.
        long long ex = n / 2, ey = n / 2;
        long long x = from.x, y = from.y;
        for (long long i = 0; i <= n; ++i) {
            // A plain blend: alpha 0 leaves the pixel, as every other operation does.
            PlainPixel(Saturate(x), Saturate(y), color, alpha);
            ey += dy;
            if (ey >= n) {
                ey -= n;
                y += sy;
            }
            ex += dx;
            if (ex >= n) {
                ex -= n;
                x += sx;
            }
        }
        return;
    }
    // The smoothed line walks the longer axis and shades three pixels across it at each step, so
    // the rest is written in terms of major and minor.
    const bool xMajor = dx > dy;
    const long long dmaj = xMajor ? dx : dy;
    const long long dmin = xMajor ? dy : dx;
    const int smaj = xMajor ? sx : sy;
    const int smin = xMajor ? sy : sx;
    long long d = 2 * dmin - dmaj;
    // The lower limit keeps the division below defined when both ends are the same point.
    const float length = std::max(std::sqrt(static_cast<float>(dmaj) * static_cast<float>(dmaj) +
                                            static_cast<float>(dmin) * static_cast<float>(dmin)),
                                  0.001f);
    const float q = 1.0f / (2.0f * length);
    // The distance from the line gained by moving one pixel along the minor axis: 1 for a straight
    // line, about 0.71 at 45 degrees.
    const float twoDq = 2.0f * static_cast<float>(dmaj) * q;
    const float a = static_cast<float>(alpha);
    // Weight falls with the square of the distance and reaches 0 at 1.5 pixels. With alpha 255, a
    // distance of 0.75 gives t = 0.5, a fade of 63 and a weight of 192.
    auto shade = [&](long long major, long long minor, float distance) {
        const float t = 2.0f * distance / 3.0f;
        const long long fade = static_cast<long long>(a * t * t);
        const long long weight = 255 - std::clamp<long long>(255 - static_cast<long long>(alpha) + fade, 0, 255);
        const long long x = xMajor ? major : minor;
        const long long y = xMajor ? minor : major;
        PlainPixel(Saturate(x), Saturate(y), color, static_cast<unsigned>(weight));
    };
    long long major = xMajor ? from.x : from.y;
    long long minor = xMajor ? from.y : from.x;
    long long e = 0;
    for (long long step = 0; step <= dmaj; ++step) {
        // The signed distance from the current pixel to the line, positive towards smin. That is
        // why it shortens the way to the neighbour on that side and lengthens it on the other.
        const float eq = static_cast<float>(e) * q;
        shade(major, minor, std::fabs(eq));
        shade(major, minor + smin, twoDq - eq);
        shade(major, minor - smin, twoDq + eq);
        // e is taken from d before d is updated, as it describes the pixel of the coming step.
        if (d >= 0) {
            e = d - dmaj;
            d += 2 * (dmin - dmaj);
            minor += smin;
        } else {
            e = d + dmaj;
            d += 2 * dmin;
        }
        major += smaj;
    }
}

void MemoryDrawContext::DrawDottedLine(bool vertical, int position, int first, int last, uint32_t color, unsigned alpha)
{
    alpha &= 0xFFu;
    if (PixelsOrNull() == nullptr)
        return;
    // Summed in 64 bits without saturating, because a value outside the clip is rejected right
    // below.
    const long long fixed = static_cast<long long>(position) + (vertical ? origin_.x : origin_.y);
    const long long clipLow = vertical ? clip_.left : clip_.top;
    const long long clipHigh = vertical ? clip_.right : clip_.bottom;
    if (fixed < clipLow || fixed > clipHigh)
        return;
    const long long offset = vertical ? origin_.y : origin_.x;
    const long long runLow = vertical ? clip_.top : clip_.left;
    const long long runHigh = vertical ? clip_.bottom : clip_.right;
    const long long uncut = first + offset;
    long long start = std::max(uncut, runLow);
    // Keeps the dots in phase with the uncut line. With first = 3, no offset and a clip from 6,
    // the start would be 6, an odd distance away, so it moves to 7 and the dots remain 3, 5, 7
    // however the line is clipped.
    if ((start - uncut) % 2 != 0)
        ++start;
    const long long end = std::min(last + offset, runHigh);
    for (long long i = start; i <= end; i += 2) {
        // Both values lie inside the clip by now, so the casts lose nothing.
        const int at = static_cast<int>(i);
        const int fixedAt = static_cast<int>(fixed);
        if (vertical)
            PlainPixel(fixedAt, at, color, alpha);
        else
            PlainPixel(at, fixedAt, color, alpha);
    }
}

void MemoryDrawContext::BlendPixel(const Point& point, uint32_t color, unsigned alpha)
{
    const Point p = Shift(point);
    PlainPixel(p.x, p.y, color, alpha & 0xFFu);
}

// Runs after text that covered some area. The hook is called in any case, the flash just when
// text-only flashing is active.
void MemoryDrawContext::FlashText(const Rect& covered, unsigned length)
{
    RedrawFlash::CallTextDrawHook(length);
    if (!RedrawFlash::IsTextOnly() || !RedrawFlash::IsActive(RedrawFlash::GetMode()))
        return;
    // covered is in surface coordinates, so the origin is zeroed to stop DrawRect from shifting it
    // again. Clip and origin keep these values afterwards.
    SetClipRect(covered);
    origin_ = {0, 0};
    DrawRect(covered, 1, RedrawFlash::NextColor(), 255);
}

void MemoryDrawContext::DrawText(Font* font, const Point& point, const String& text, uint32_t color, unsigned alpha)
{
    if (font == nullptr || PixelsOrNull() == nullptr)
        return;
    // The colour goes in opaque and the alpha separately, so an alpha byte inside the colour is
    // ignored.
    const Rect covered = font->DrawText(Shift(point), text, color | kOpaque, alpha & 0xFFu, clip_, *surface_, 0, 0,
                                        Rect());
    if (!covered.IsEmpty())
        FlashText(covered, text.Length());
}

void MemoryDrawContext::DrawTextInRect(Font* font, const Rect& rect, const Point& point, const String& text,
                                       uint32_t color, unsigned alpha, int horizontalAlign, int verticalAlign)
{
    if (font == nullptr || PixelsOrNull() == nullptr)
        return;
    // A centred axis takes the point as an offset from the rectangle's centre.
    const Point shifted = Shift(point);
    // The rectangle is passed shifted as well, so adding the origin to a centred offset would
    // count it twice.
    const Point at {horizontalAlign == 1 ? point.x : shifted.x, verticalAlign == 1 ? point.y : shifted.y};
    const Rect covered = font->DrawText(at, text, color | kOpaque, alpha & 0xFFu, clip_, *surface_, horizontalAlign,
                                        verticalAlign, Shift(rect));
    if (!covered.IsEmpty())
        FlashText(covered, text.Length());
}

void MemoryDrawContext::DrawContextImage(const MemoryDrawContext& source, const Rect& sourceRect, const Point& point,
                                         bool useAlpha, unsigned alpha)
{
    DrawSurface(source.surface_, sourceRect, point, useAlpha, alpha);
}

void MemoryDrawContext::DrawSurface(const std::shared_ptr<Native::DIBSection>& surface, const Rect& sourceRect,
                                    const Point& point, bool useAlpha, unsigned alpha)
{
    if (!surface || PixelsOrNull() == nullptr)
        return;
    // The destination point is shifted by this context's origin, while sourceRect is handed on
    // unchanged. The same holds for the other image calls.
    BlitSurfaceToSurface(*surface, sourceRect, *surface_, Shift(point), useAlpha, alpha & 0xFFu, &clip_);
}

void MemoryDrawContext::DrawImage(const DIBits& image, const Rect& sourceRect, const Point& point, unsigned alpha)
{
    if (PixelsOrNull() == nullptr)
        return;
    BlitBitmapToSurface(image, sourceRect, *surface_, Shift(point), alpha & 0xFFu, &clip_);
}

void MemoryDrawContext::ComposeContextImage(const MemoryDrawContext& source, const Rect& sourceRect, const Point& point,
                                            bool useAlpha, unsigned alpha)
{
    if (!source.surface_ || PixelsOrNull() == nullptr)
        return;
    BlitSurfaceToSurfaceAccumulate(*source.surface_, sourceRect, *surface_, Shift(point), useAlpha, alpha & 0xFFu,
                                   &clip_);
}

void MemoryDrawContext::DrawImageDithered(const DIBits& image, const Rect& sourceRect, const Point& point,
                                          unsigned alpha)
{
    if (PixelsOrNull() == nullptr)
        return;
    BlitBitmapToSurfaceDithered(image, sourceRect, *surface_, Shift(point), alpha & 0xFFu, &clip_);
}

// Copies the whole surface, regardless of clip and origin. Without a surface the result is an
// image created with size -1 by -1, and a surface without pixels gives an image that nothing was
// copied into.
std::shared_ptr<DIBits> MemoryDrawContext::GrabBitmap() const
{
    if (!surface_)
        return DIBits::Create(-1, -1, 0, false);
    auto image = DIBits::Create(surface_->Width(), surface_->Height(), 0, false);
    if (surface_->Pixels() != nullptr)
        BlitSurfaceToBitmap(*surface_, {0, surface_->Width() - 1, 0, surface_->Height() - 1}, *image, {0, 0}, false,
                            255);
    return image;
}

} // namespace UI
