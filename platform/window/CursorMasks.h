#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Platform::Window {

// A 32 x 32 two-colour cursor as the toolkit makes them: rows top to bottom, the most
// significant bit of each byte leftmost. AND set and XOR clear shows the screen, AND clear
// shows black (XOR clear) or white (XOR set), both set inverts the screen.
struct CursorImage {
    static constexpr int kSide = 32;
    static constexpr int kPlaneBytes = kSide * kSide / 8;
    std::array<uint8_t, kPlaneBytes> andPlane {};
    std::array<uint8_t, kPlaneBytes> xorPlane {};
    int hotspotX = 0;
    int hotspotY = 0;
};

// The cursor as a server's source and mask bitmaps (least significant bit leftmost; source 1
// is white, 0 black, where the mask is set). A server cannot invert what is under a cursor:
// those pixels are black.
struct CursorMasks {
    std::array<uint8_t, CursorImage::kPlaneBytes> source {};
    std::array<uint8_t, CursorImage::kPlaneBytes> mask {};
};

inline CursorMasks ToCursorMasks(const CursorImage& image)
{
    const auto reversed = [](uint8_t b) {
        b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
        b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
        return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    };
    CursorMasks masks;
    for (int i = 0; i < CursorImage::kPlaneBytes; ++i) {
        const uint8_t andBits = image.andPlane[static_cast<std::size_t>(i)];
        const uint8_t xorBits = image.xorPlane[static_cast<std::size_t>(i)];
        masks.source[static_cast<std::size_t>(i)] = reversed(static_cast<uint8_t>(xorBits & ~andBits));
        masks.mask[static_cast<std::size_t>(i)] = reversed(static_cast<uint8_t>(~andBits | xorBits));
    }
    return masks;
}

} // namespace Platform::Window
