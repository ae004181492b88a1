#pragma once

#include <cstdint>

namespace UI {

// The composition modes of solid vector drawing, in the toolkit's numbering: 0 clear, 1 src,
// 2 dst, 3 src-over (the default), 4 dst-over, 5 src-in, 6 dst-in, 7 src-out, 8 dst-out,
// 9 src-atop, 10 dst-atop, 11 xor, 12 plus, 13 minus, 14 multiply, 15 screen, 16 overlay,
// 17 darken, 18 lighten, 19 colour dodge, 20 colour burn, 21 hard light, 22 soft light,
// 23 difference, 24 exclusion, 25 contrast; 26 src-over onto a translucent destination and
// 27 a strengthened blend are the toolkit's own. Other values draw nothing.
namespace AGGComposition {

inline constexpr int kSourceOver = 3;
inline constexpr int kCount = 28;

// Blends one pixel (bytes blue, green, red, alpha) with a straight colour and a coverage.
void BlendPixel(int mode, uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t cover);
// The same for `length` pixels in a row, each with its coverage from `covers`, or all with `cover`
// when `covers` is null: the mode is looked up once for the span, not at every pixel.
void BlendSpan(int mode, uint8_t* pixels, unsigned length, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
               const uint8_t* covers, uint8_t cover);

} // namespace AGGComposition

} // namespace UI
