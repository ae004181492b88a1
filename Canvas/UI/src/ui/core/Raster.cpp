/*
 * Blends and copies rectangles of 32-bit ARGB pixels between bitmaps and surfaces. The public
 * functions at the end wrap both sides as Buffer views and call Run, which clips the rectangles to
 * both buffers and the optional clip, then calls one of three blit routines. A routine uses
 * Prepare to turn its arguments into row pointers and a size, then copies, blends, accumulates or
 * dithers row by row. BlendColor defines the plain blend, and the SSE2 code has to match it bit
 * for bit, since rows mix both. Rectangles have inclusive sides, and strides count pixels, not
 * bytes.
 */
#include "ui/core/Raster.h"

#include "kvbase/util/vecmath/Rng.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace UI {

// Mixes each colour channel as (weight * s + (255 - weight) * d + 128) >> 8. With s = 200, d = 100
// and weight 128 that is 38428 >> 8 = 150.
uint32_t BlendColor(uint32_t destination, uint32_t source, unsigned weight)
{
    // Only the low byte counts, so a weight of 256 acts as 0.
    weight &= 0xFFu;
    // The two end weights return a pixel untouched, with its own alpha. The formula could not do
    // that: it divides by 256, so 255 would come out as 254, and its result is always opaque.
    if (weight == 255)
        return source;
    if (weight == 0)
        return destination;
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFFu;
        const uint32_t d = (destination >> shift) & 0xFFu;
        result |= ((weight * s + (255 - weight) * d + 128) >> 8) << shift;
    }
    return result;
}

#if defined(__SSE2__)
namespace {

// BlendColor on the four pixels of d and s with the four 0-255 weights in w's 32-bit lanes.
inline __m128i Blend4(__m128i d, __m128i s, __m128i w)
{
    // Each pixel's weight in all four 16-bit lanes of its half.
    const __m128i w16 = _mm_packs_epi32(w, w);        // w0 w1 w2 w3 w0 w1 w2 w3
    const __m128i wLo = _mm_unpacklo_epi16(w16, w16); // w0 w0 w1 w1 w2 w2 w3 w3
    // Now w0 fills the four channels of pixel 0 and w1 those of pixel 1; the next line does the
    // same for pixels 2 and 3.
    const __m128i wPix01 = _mm_unpacklo_epi32(wLo, wLo);
    const __m128i wPix23 = _mm_unpackhi_epi32(wLo, wLo);
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i round = _mm_set1_epi16(128);
    // The sum is at most 255 * 255 + 128 = 65153, so it fits an unsigned 16-bit lane. The shift
    // must be the logical one, because sums above 32767 would look negative to an arithmetic
    // shift.
    auto half = [&](__m128i d8, __m128i s8, __m128i weight) {
        const __m128i mixed = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(s8, weight), _mm_mullo_epi16(d8, _mm_sub_epi16(full, weight))), round);
        return _mm_srli_epi16(mixed, 8);
    };
    const __m128i lo = half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), wPix01);
    const __m128i hi = half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), wPix23);
    // The alpha lanes were blended along with the colours; the OR overrides them with 255, as
    // BlendColor does.
    __m128i blended = _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    // Lanes with weight 255 or 0 are replaced by the untouched source or destination pixel,
    // matching BlendColor's early returns.
    const __m128i isFull = _mm_cmpeq_epi32(w, _mm_set1_epi32(255));
    const __m128i isZero = _mm_cmpeq_epi32(w, zero);
    blended = _mm_or_si128(_mm_andnot_si128(isFull, blended), _mm_and_si128(isFull, s));
    return _mm_or_si128(_mm_andnot_si128(isZero, blended), _mm_and_si128(isZero, d));
}

} // namespace
#endif

// Blends four pixels in place, with the same results on both paths. The pointers need no
// alignment.
void BlendColor4(uint32_t* destination, const uint32_t* source, const unsigned* weights)
{
#if defined(__SSE2__)
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    // Blend4 needs clean 0-255 lanes: it compares whole lanes with 255 and 0, and its packing step
    // would saturate larger values.
    const __m128i w = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights)), _mm_set1_epi32(0xFF));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), Blend4(d, s, w));
#else
    for (int i = 0; i < 4; ++i)
        destination[i] = BlendColor(destination[i], source[i], weights[i]);
#endif
}

uint32_t BlendColorDithered(uint32_t destination, uint32_t source, unsigned weight, Util::Rng& generator)
{
    weight &= 0xFFu;
    if (weight == 255)
        return source;
    if (weight == 0)
        return destination;
    // Numbers are drawn only for weights 1 to 254, so how far the generator advances depends on
    // the pixels.
    const auto r1 = static_cast<float>(generator.Next());
    const auto r2 = static_cast<float>(generator.Next());
    // The difference of two draws centres the noise on zero. The value is cut to its low byte and
    // read as signed, so it lies in -128 to 127 and a result of +128 wraps to -128.
    const auto noise = static_cast<int8_t>(
        static_cast<uint8_t>(static_cast<int>(std::lround(128.0f * generator.Scale() * (r1 - r2))) & 0xFF));
    // n lies in 0 to 255 and replaces BlendColor's fixed 128. Mixing 101 over 100 at weight 128
    // sums to 25628: n below 228 gives 100 and n from 228 gives 101, so a fraction of a step
    // becomes a scatter of both values. All three channels share one n.
    const int n = 128 + noise;
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = static_cast<int>((source >> shift) & 0xFFu);
        const int d = static_cast<int>((destination >> shift) & 0xFFu);
        const int w = static_cast<int>(weight);
        result |= static_cast<uint32_t>(std::clamp((d * (255 - w) + s * w + n) / 256, 0, 255)) << shift;
    }
    return result;
}

uint32_t BlendColorAccumulate(uint32_t destination, uint32_t source, unsigned weight)
{
    weight &= 0xFFu;
    if (weight == 0)
        return destination;
    // The destination's alpha never falls: it becomes the larger of its old value and the weight.
    const uint32_t alpha = std::max(destination >> 24, weight) << 24;
    // From half weight on, the source colour is taken whole; below that the weight is doubled, so
    // 64 mixes at 128. The doubled weight is even and lies in 2 to 254, so BlendColor uses its
    // formula, and its opaque alpha is masked off for the one computed above.
    if (weight >= 128)
        return (source & 0x00FFFFFFu) | alpha;
    return (BlendColor(destination, source, 2 * weight) & 0x00FFFFFFu) | alpha;
}

// Shrinks both rectangles to the part that can be transferred, keeping them the same size and each
// pixel paired as before. False means nothing is left.
bool ClipBlitRects(Rect& sourceRect, Rect& destinationRect, const Size& sourceSize, const Size& destinationSize,
                   const Rect* clip)
{
    // Both arguments are overwritten below, and the shifts at the end need the original positions.
    const Rect givenSource = sourceRect;
    const Rect givenDestination = destinationRect;
    const Rect source = givenSource.Intersect({0, sourceSize.width - 1, 0, sourceSize.height - 1});
    // What the source loses at its left or top moves the destination by as much. A source of -10
    // to 29 in a 100-pixel buffer becomes 0 to 29, and a destination starting at 5 then starts at
    // 5 + 0 + 10 = 15 and ends at 44.
    const long long left = static_cast<long long>(givenDestination.left) + source.left - givenSource.left;
    const long long top = static_cast<long long>(givenDestination.top) + source.top - givenSource.top;
    const long long right = left + source.Width() - 1;
    const long long bottom = top + source.Height() - 1;
    // The buffers lie within 0..INT_MAX, so anything beyond that range is cut away anyway.
    auto narrow = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -1, INT32_MAX)); };
    Rect destination {narrow(left), narrow(right), narrow(top), narrow(bottom)};
    if (source.IsEmpty() || right < left || bottom < top)
        destination = {0, -1, 0, -1};
    destination = destination.Intersect({0, destinationSize.width - 1, 0, destinationSize.height - 1});
    // The clip is in destination coordinates.
    if (clip != nullptr)
        destination = destination.Intersect(*clip);
    destinationRect = destination;
    if (destination.IsEmpty()) {
        // Empty results have their right and bottom sides before the left and top ones.
        sourceRect = {0, -1, 0, -1};
        return false;
    }
    // Carries the destination's cuts back to the source. In the example above, a 40-pixel-wide
    // destination leaves 15 to 39, so dx = 15 - 5 = 10 and the source becomes -10 + 10 = 0 to 24,
    // 25 pixels on both sides.
    const long long dx = static_cast<long long>(destination.left) - givenDestination.left;
    const long long dy = static_cast<long long>(destination.top) - givenDestination.top;
    sourceRect.left = static_cast<int>(givenSource.left + dx);
    sourceRect.top = static_cast<int>(givenSource.top + dy);
    sourceRect.right = sourceRect.left + destination.Width() - 1;
    sourceRect.bottom = sourceRect.top + destination.Height() - 1;
    return true;
}

namespace {

// The part of a transfer both row lengths and the top edges allow.
struct Transfer {
    // Both pointers lead to the first pixel of the transfer, not to the start of the buffer.
    const uint32_t* source;
    uint32_t* destination;
    int sourceStride;
    int destinationStride;
    int width;
    int height;
};

// Fills transfer, or returns false when there is nothing to do. Buffer heights are not among the
// arguments, so a caller must pass rows that exist in both buffers; Run ensures this by clipping
// first.
bool Prepare(const uint32_t* source, int sourceStride, const Rect& sourceRect, uint32_t* destination,
             int destinationStride, const Point& point, Transfer& transfer)
{
    if (source == nullptr || destination == nullptr || sourceStride <= 0 || destinationStride <= 0)
        return false;
    if (sourceRect.left < 0 || sourceRect.top < 0 || point.x < 0 || point.y < 0)
        return false;
    // A row may not run over into the next one: with a stride of 64 and a left side of 50, at most
    // 14 pixels are taken.
    const long long width = std::min({static_cast<long long>(sourceRect.Width()),
                                      static_cast<long long>(sourceStride) - sourceRect.left,
                                      static_cast<long long>(destinationStride) - point.x});
    const long long height = sourceRect.Height();
    if (width <= 0 || height <= 0)
        return false;
    // The row offset is computed in size_t, since row times stride can exceed an int in a large
    // buffer.
    transfer = {source + static_cast<size_t>(sourceRect.top) * sourceStride + sourceRect.left,
                destination + static_cast<size_t>(point.y) * destinationStride + point.x,
                sourceStride,
                destinationStride,
                static_cast<int>(width),
                static_cast<int>(height)};
    return true;
}

void CopyRows(const Transfer& t)
{
    for (int y = 0; y < t.height; ++y)
        std::memcpy(t.destination + static_cast<size_t>(y) * t.destinationStride,
                    t.source + static_cast<size_t>(y) * t.sourceStride,
                    static_cast<size_t>(t.width) * sizeof(uint32_t));
}

// BlendColor over one row, sixteen pixels a step once the destination is 16-byte aligned.
template <typename WeightOf> void BlendRow(uint32_t* destination, const uint32_t* source, int width, WeightOf weightOf)
{
    // Single pixels come first, until the destination is aligned. With an address 4 bytes past a
    // boundary and a width of 40, the loops take 3 pixels, then 32 in two steps, then the last 5.
    // The split does not affect the result.
    int x = 0;
    while (x < width && (reinterpret_cast<uintptr_t>(destination + x) & 15u) != 0) {
        destination[x] = BlendColor(destination[x], source[x], weightOf(source[x]));
        ++x;
    }
    unsigned weights[16];
    for (; x + 16 <= width; x += 16) {
        for (int i = 0; i < 16; ++i)
            weights[i] = weightOf(source[x + i]);
        for (int i = 0; i < 16; i += 4)
            BlendColor4(destination + x + i, source + x + i, weights + i);
    }
    for (; x < width; ++x)
        destination[x] = BlendColor(destination[x], source[x], weightOf(source[x]));
}

void BlendScaled(const Transfer& t, unsigned opacity)
{
    for (int y = 0; y < t.height; ++y)
        BlendRow(t.destination + static_cast<size_t>(y) * t.destinationStride,
                 t.source + static_cast<size_t>(y) * t.sourceStride, t.width,
                 [opacity](uint32_t s) { return ScaleAlpha(s >> 24, opacity); });
}

} // namespace

namespace {

// The copy and scaled cases every blit shares; fullAlpha handles opacity 255 with source alpha.
template <typename FullAlpha>
void BlitRows(bool useSourceAlpha, const uint32_t* source, int sourceStride, const Rect& sourceRect,
              uint32_t* destination, int destinationStride, const Point& destinationPoint, unsigned opacity,
              FullAlpha fullAlpha)
{
    Transfer t {};
    if (!Prepare(source, sourceStride, sourceRect, destination, destinationStride, destinationPoint, t))
        return;
    // Only the low byte counts, as with blend weights. useSourceAlpha matters only at opacity 255,
    // because the scaled case takes the source's alpha into account either way.
    opacity &= 0xFFu;
    if (opacity != 255) {
        BlendScaled(t, opacity);
    } else if (!useSourceAlpha) {
        CopyRows(t);
    } else {
        for (int y = 0; y < t.height; ++y)
            fullAlpha(t.destination + static_cast<size_t>(y) * t.destinationStride,
                      t.source + static_cast<size_t>(y) * t.sourceStride, t.width);
    }
}

} // namespace

// The ordinary blit: at opacity 255 it blends by the source alpha or, without it, copies the rows.
void BlitBlend(bool useSourceAlpha, const uint32_t* source, int sourceStride, const Rect& sourceRect,
               uint32_t* destination, int destinationStride, const Point& destinationPoint, unsigned opacity)
{
    BlitRows(useSourceAlpha, source, sourceStride, sourceRect, destination, destinationStride, destinationPoint,
             opacity, [](uint32_t* d, const uint32_t* s, int width) {
#if defined(__SSE2__)
                 // The weights are the source alphas: taken in the register. Images are mostly
                 // clear or solid; four such pixels leave the destination or are copied.
                 const __m128i clear = _mm_setzero_si128();
                 const __m128i solid = _mm_set1_epi32(255);
                 int x = 0;
                 for (; x + 4 <= width; x += 4) {
                     const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
                     // The logical shift leaves the alphas as 0-255 lanes, the form Blend4 needs
                     // for its weights.
                     const __m128i alpha = _mm_srli_epi32(sv, 24);
                     // All sixteen mask bits set means all four lanes matched. Skipping or copying
                     // such a group gives just what BlendColor returns for weights 0 and 255.
                     if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, clear)) == 0xFFFF)
                         continue;
                     if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, solid)) == 0xFFFF) {
                         _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sv);
                         continue;
                     }
                     // Reached when the four alphas differ or are partial; Blend4 still passes
                     // clear and solid pixels among them through exactly.
                     const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
                     _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), Blend4(dv, sv, alpha));
                 }
                 // The last one to three pixels, which do not fill a register.
                 for (; x < width; ++x)
                     d[x] = BlendColor(d[x], s[x], s[x] >> 24);
#else
                 BlendRow(d, s, width, [](uint32_t pixel) { return pixel >> 24; });
#endif
             });
}

// Differs from BlitBlend only at opacity 255 with source alpha, where the destination's alpha is
// built up by BlendColorAccumulate instead of being set to opaque.
void BlitAccumulate(bool useSourceAlpha, const uint32_t* source, int sourceStride, const Rect& sourceRect,
                    uint32_t* destination, int destinationStride, const Point& destinationPoint, unsigned opacity)
{
    BlitRows(useSourceAlpha, source, sourceStride, sourceRect, destination, destinationStride, destinationPoint,
             opacity, [](uint32_t* d, const uint32_t* s, int width) {
                 for (int x = 0; x < width; ++x)
                     d[x] = BlendColorAccumulate(d[x], s[x], s[x] >> 24);
             });
}

void BlitDithered(bool useSourceAlpha, const uint32_t* source, int sourceStride, const Rect& sourceRect,
                  uint32_t* destination, int destinationStride, const Point& destinationPoint, unsigned opacity)
{
    Transfer t {};
    if (!Prepare(source, sourceStride, sourceRect, destination, destinationStride, destinationPoint, t))
        return;
    opacity &= 0xFFu;
    if (opacity != 0) {
        BlendScaled(t, opacity);
    } else if (!useSourceAlpha) {
        CopyRows(t);
    } else {
        // The fixed seed makes equal calls give equal pixels. One generator serves the whole
        // transfer, so the noise runs on from row to row instead of starting again on each.
        Util::Rng generator(1u);
        for (int y = 0; y < t.height; ++y) {
            uint32_t* d = t.destination + static_cast<size_t>(y) * t.destinationStride;
            const uint32_t* s = t.source + static_cast<size_t>(y) * t.sourceStride;
            for (int x = 0; x < t.width; ++x)
                d[x] = BlendColorDithered(d[x], s[x], s[x] >> 24, generator);
        }
    }
}

namespace {

using BlitRoutine = void (*)(bool, const uint32_t*, int, const Rect&, uint32_t*, int, const Point&, unsigned);

// A view of either kind of pixel store, so that Run needs only one version. It owns nothing and is
// valid only while the store keeps its pixels.
struct Buffer {
    const uint32_t* pixels;
    int stride;
    Size size;
};

Buffer Of(const Native::DIBSection& s)
{
    return {s.Pixels(), s.Stride(), {s.Width(), s.Height()}};
}
Buffer Of(const DIBits& b)
{
    return {b.Pixels(), b.Stride(), {b.Width(), b.Height()}};
}

// Draws sourceRect with its top left corner at point, after clipping. Without pixels on either
// side, or with an empty rectangle, nothing is drawn.
void Run(BlitRoutine blit, bool useSourceAlpha, const Buffer& source, const Rect& sourceRect, const Buffer& destination,
         const Point& point, unsigned opacity, const Rect* clip)
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    // ClipBlitRects changes its arguments, so it gets a copy of the caller's rectangle.
    Rect from = sourceRect;
    // In 64 bits: a source rectangle may span the whole int range.
    const long long right = static_cast<long long>(point.x) + sourceRect.right - sourceRect.left;
    const long long bottom = static_cast<long long>(point.y) + sourceRect.bottom - sourceRect.top;
    // The lower end needs no test: a rectangle that is not empty has right at or above point.x and
    // bottom at or above point.y. One reaching past INT32_MAX is not drawn at all.
    if (sourceRect.IsEmpty() || right > INT32_MAX || bottom > INT32_MAX)
        return;
    // Sides are inclusive, so a source of 0 to 9 drawn at 5 covers 5 to 14.
    Rect to {point.x, static_cast<int>(right), point.y, static_cast<int>(bottom)};
    if (!ClipBlitRects(from, to, source.size, destination.size, clip))
        return;
    // Buffer holds const pixels for both roles. Casting that away is valid for the destination
    // because the callers below take it by non-const reference.
    blit(useSourceAlpha, source.pixels, source.stride, from, const_cast<uint32_t*>(destination.pixels),
         destination.stride, {to.left, to.top}, opacity);
}

} // namespace

void BlitSurfaceToBitmap(const Native::DIBSection& source, const Rect& sourceRect, DIBits& destination,
                         const Point& point, bool useSourceAlpha, unsigned opacity, const Rect* clip)
{
    // A surface source does not say whether its alpha is meaningful, so the caller decides.
    Run(BlitBlend, useSourceAlpha, Of(source), sourceRect, Of(destination), point, opacity, clip);
}

void BlitBitmapToBitmap(const DIBits& source, const Rect& sourceRect, DIBits& destination, const Point& point,
                        unsigned opacity, const Rect* clip)
{
    // Here the bitmap itself says whether it has alpha; without it, full opacity is a plain copy.
    Run(BlitBlend, source.HasAlpha(), Of(source), sourceRect, Of(destination), point, opacity, clip);
}

void BlitBitmapToSurface(const DIBits& source, const Rect& sourceRect, Native::DIBSection& destination,
                         const Point& point, unsigned opacity, const Rect* clip)
{
    Run(BlitBlend, source.HasAlpha(), Of(source), sourceRect, Of(destination), point, opacity, clip);
}

void BlitBitmapToSurface(const std::shared_ptr<DIBits>& source, const Rect& sourceRect,
                         const std::shared_ptr<Native::DIBSection>& destination, const Point& point, unsigned opacity,
                         const Rect* clip)
{
    // A null source or destination draws nothing.
    if (source && destination)
        BlitBitmapToSurface(*source, sourceRect, *destination, point, opacity, clip);
}

void BlitSurfaceToSurface(const Native::DIBSection& source, const Rect& sourceRect, Native::DIBSection& destination,
                          const Point& point, bool useSourceAlpha, unsigned opacity, const Rect* clip)
{
    Run(BlitBlend, useSourceAlpha, Of(source), sourceRect, Of(destination), point, opacity, clip);
}

void BlitSurfaceToSurfaceAccumulate(const Native::DIBSection& source, const Rect& sourceRect,
                                    Native::DIBSection& destination, const Point& point, bool useSourceAlpha,
                                    unsigned opacity, const Rect* clip)
{
    // For a destination surface whose own alpha matters later, since the accumulating routine
    // keeps it.
    Run(BlitAccumulate, useSourceAlpha, Of(source), sourceRect, Of(destination), point, opacity, clip);
}

void BlitBitmapToSurfaceDithered(const DIBits& source, const Rect& sourceRect, Native::DIBSection& destination,
                                 const Point& point, unsigned opacity, const Rect* clip)
{
    Run(BlitDithered, source.HasAlpha(), Of(source), sourceRect, Of(destination), point, opacity, clip);
}

} // namespace UI
