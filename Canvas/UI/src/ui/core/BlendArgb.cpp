#include "ui/core/BlendArgb.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace UI {

namespace {

// Divisions by 255 are multiplications by this float, and every rounding is to nearest with
// ties to even (the default rounding mode), so a blend gives the same pixel on every build.
constexpr float kInverse255 = 1.0f / 255.0f;

// value is between 0 and 256 here.
unsigned Nearest(float value)
{
#if defined(__SSE2__)
    // The conversion rounds in the current mode as nearbyint does, without a call.
    return static_cast<unsigned>(_mm_cvtss_si32(_mm_set_ss(value)));
#else
    return static_cast<unsigned>(std::nearbyint(value));
#endif
}

} // namespace

uint32_t BlendArgb(uint32_t destination, uint32_t source, float factor)
{
    // The product of an 8-bit alpha and a float is exact in a double: only its rounding counts.
    const double product = static_cast<double>(source >> 24) * factor;
    // A negative or undefined factor leaves the pixel, as a factor of 0 does.
    if (!(product > 0.0))
        return destination;
    if (product >= 255.0)
        return source;
#if defined(__SSE2__)
    // Between 0 and 255 the conversion rounds as nearbyint does.
    const int rounded = _mm_cvtsd_si32(_mm_set_sd(product));
#else
    const int rounded = static_cast<int>(std::nearbyint(product));
#endif
    if (rounded <= 0)
        return destination;
    if (rounded >= 255)
        return source;
    const unsigned c = static_cast<unsigned>(rounded);
    const unsigned destinationAlpha = destination >> 24;
    // The products of two 8-bit values are exact in a float.
    const unsigned d = Nearest(static_cast<float>((255 - c) * destinationAlpha) * kInverse255);
    const unsigned alpha = Nearest(255.0f - static_cast<float>((255 - c) * (255 - destinationAlpha)) * kInverse255);
    const float k = 255.0f / static_cast<float>(c + d);
    const unsigned wp = Nearest(static_cast<float>(d) * k);
    const unsigned wc = Nearest(static_cast<float>(c) * k);
    // wp + wc is at most 256, so no channel passes 255.
    uint32_t result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned channel = (wp * ((destination >> shift) & 0xFFu) + wc * ((source >> shift) & 0xFFu) + 128) / 256;
        result |= channel << shift;
    }
    return result;
}

uint32_t BlendArgbOver(uint32_t destination, uint32_t source)
{
    return BlendArgb(destination, source, 1.0f);
}

} // namespace UI
