#include "ui/core/BlendArgb.h"

#include <cmath>

namespace UI {

namespace {

// Divisions by 255 are multiplications by this float, and every rounding is to nearest with
// ties to even (the default rounding mode), so a blend gives the same pixel on every build.
constexpr float kInverse255 = 1.0f / 255.0f;

unsigned Nearest(float value)
{
    return static_cast<unsigned>(std::nearbyint(value));
}

} // namespace

uint32_t BlendArgb(uint32_t destination, uint32_t source, float factor)
{
    // The product of an 8-bit alpha and a float is exact in a double: only its rounding counts.
    const double scaled = std::nearbyint(static_cast<double>(source >> 24) * factor);
    // A negative or undefined factor leaves the pixel, as a factor of 0 does.
    if (!(scaled > 0.0))
        return destination;
    if (scaled >= 255.0)
        return source;
    const unsigned c = static_cast<unsigned>(scaled);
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
