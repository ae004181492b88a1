// PNG skin images from an override folder: any bytes decode without harm, and a decoded image
// has the size its header claims, within the pixel bound.
#include "ui/controls/PngDecoder.h"
#include "ui/core/DIBits.h"

#include "support/FuzzCheck.h"

#include <cstdint>

namespace {

uint32_t BigEndian(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto image = UI::DecodePng(data, size);
    if (image) {
        // Signature, IHDR length and name, then width and height.
        FUZZ_CHECK(size >= 24);
        FUZZ_CHECK(uint32_t(image->Width()) == BigEndian(data + 16));
        FUZZ_CHECK(uint32_t(image->Height()) == BigEndian(data + 20));
        FUZZ_CHECK(uint64_t(image->Width()) * uint64_t(image->Height()) <= UI::kMaxPngPixels);
        FUZZ_CHECK(image->Stride() >= image->Width());
    }
    return 0;
}
