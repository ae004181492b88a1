#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace UI {

class DIBits;

// Decodes PNG bytes to 0xAARRGGBB words with straight alpha; has-alpha when some alpha is below
// 255. Palette, gray and 16-bit images are expanded or reduced to 8 bits per channel. Null for
// anything that does not decode whole, and for images of more than kMaxPngPixels. Any thread.
std::shared_ptr<DIBits> DecodePng(const uint8_t* data, size_t size);

constexpr uint64_t kMaxPngPixels = uint64_t(1) << 24;

} // namespace UI
