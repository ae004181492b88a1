// Cursor files, which an override folder may replace: any bytes are read without harm, and an
// accepted file gives a hotspot inside the 32 x 32 cursor.
#include "ui/core/CursorShapes.h"

#include "support/FuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto planes = UI::ReadCursorFile(data, size);
    if (planes) {
        FUZZ_CHECK(planes->hotspot.x >= 0 && planes->hotspot.x < 32);
        FUZZ_CHECK(planes->hotspot.y >= 0 && planes->hotspot.y < 32);
        FUZZ_CHECK(size >= 12 + 32 * 33 && size <= 14 + 32 * 33);
    }
    return 0;
}
