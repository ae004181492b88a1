#pragma once

#include "ui/core/Geometry.h"

#include <cstdint>
#include <memory>

namespace Util {
class Rng;
}

namespace UI {

class DIBits;
namespace Native {
class DIBSection;
}

// Pixel mixing and rectangle transfers between 32-bit ARGB buffers (straight alpha). No state;
// any thread, on buffers that thread owns.

// Weight 255 gives the source, 0 the destination, else each channel
// (w x s + (255 - w) x d + 128) >> 8 with alpha 255.
uint32_t BlendColor(uint32_t destination, uint32_t source, unsigned weight);
// BlendColor on four pixels at once; the results go to destination.
void BlendColor4(uint32_t* destination, const uint32_t* source, const unsigned* weights);
// As BlendColor with rounding noise from two outputs of the generator.
uint32_t BlendColorDithered(uint32_t destination, uint32_t source, unsigned weight, Util::Rng& generator);
// Keeps the larger alpha: weights from 128 take the source's colour, smaller ones blend with
// twice the weight.
uint32_t BlendColorAccumulate(uint32_t destination, uint32_t source, unsigned weight);
// round(alpha x opacity / 255): the quotient is never a half, so this is exact.
inline unsigned ScaleAlpha(unsigned alpha, unsigned opacity)
{
    return (alpha * opacity + 127) / 255;
}

// Cuts a transfer to both buffers and the optional clip; the source rectangle follows the
// destination's movement. False when nothing is left.
bool ClipBlitRects(Rect& sourceRect, Rect& destinationRect, const Size& sourceSize, const Size& destinationSize,
                   const Rect* clip);

// Row transfers over a rectangle already cut to both buffers (each routine still keeps to
// non-negative coordinates and the row lengths).
void BlitBlend(bool useSourceAlpha, const uint32_t* source, int sourceStride, const Rect& sourceRect,
               uint32_t* destination, int destinationStride, const Point& destinationPoint, unsigned opacity);
void BlitAccumulate(bool useSourceAlpha, const uint32_t* source, int sourceStride, const Rect& sourceRect,
                    uint32_t* destination, int destinationStride, const Point& destinationPoint, unsigned opacity);
// Opacity 0 is the unscaled case here: a copy without source alpha, else dithered blends.
void BlitDithered(bool useSourceAlpha, const uint32_t* source, int sourceStride, const Rect& sourceRect,
                  uint32_t* destination, int destinationStride, const Point& destinationPoint, unsigned opacity);

// Transfers at a point, clipped to both buffers and the optional clip. The bitmap forms use
// the source image's has-alpha flag.
void BlitSurfaceToBitmap(const Native::DIBSection& source, const Rect& sourceRect, DIBits& destination,
                         const Point& point, bool useSourceAlpha, unsigned opacity, const Rect* clip = nullptr);
void BlitBitmapToBitmap(const DIBits& source, const Rect& sourceRect, DIBits& destination, const Point& point,
                        unsigned opacity, const Rect* clip = nullptr);
void BlitBitmapToSurface(const DIBits& source, const Rect& sourceRect, Native::DIBSection& destination,
                         const Point& point, unsigned opacity, const Rect* clip = nullptr);
void BlitBitmapToSurface(const std::shared_ptr<DIBits>& source, const Rect& sourceRect,
                         const std::shared_ptr<Native::DIBSection>& destination, const Point& point, unsigned opacity,
                         const Rect* clip = nullptr);
void BlitSurfaceToSurface(const Native::DIBSection& source, const Rect& sourceRect, Native::DIBSection& destination,
                          const Point& point, bool useSourceAlpha, unsigned opacity, const Rect* clip = nullptr);
void BlitSurfaceToSurfaceAccumulate(const Native::DIBSection& source, const Rect& sourceRect,
                                    Native::DIBSection& destination, const Point& point, bool useSourceAlpha,
                                    unsigned opacity, const Rect* clip = nullptr);
void BlitBitmapToSurfaceDithered(const DIBits& source, const Rect& sourceRect, Native::DIBSection& destination,
                                 const Point& point, unsigned opacity, const Rect* clip = nullptr);

} // namespace UI
