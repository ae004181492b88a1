#include "ui/core/BlendArgb.h"

#include <cmath>

namespace UI {

namespace {

unsigned Nearest(double value)
{
    return static_cast<unsigned>(std::lround(value));
}

} // namespace

uint32_t BlendArgb(uint32_t destination, uint32_t source, float factor)
{
    const unsigned c = Nearest(static_cast<double>(source >> 24) * factor);
    if (c >= 255)
        return source;
    if (c == 0)
        return destination;
    const unsigned destinationAlpha = destination >> 24;
    const unsigned d = Nearest(destinationAlpha * (255.0 - c) / 255.0);
    const unsigned alpha = 255 - Nearest((255.0 - c) * (255.0 - destinationAlpha) / 255.0);
    const unsigned g = Nearest(c * 255.0 / (c + d));
    const unsigned f = Nearest(d * 255.0 / (c + d));
    uint32_t result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned channel = (f * ((destination >> shift) & 0xFFu) + g * ((source >> shift) & 0xFFu) + 128) >> 8;
        result |= (channel > 255 ? 255u : channel) << shift;
    }
    return result;
}

uint32_t BlendArgbOver(uint32_t destination, uint32_t source)
{
    return BlendArgb(destination, source, 1.0f);
}

} // namespace UI
