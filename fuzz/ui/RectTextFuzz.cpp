// The saved window rectangle's text: any text reads without harm, and what reads back as a
// rectangle writes the same text it would read again.
#include "ui/core/Geometry.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    const UI::Rect rect = UI::Rect::Parse(String(text.c_str()), &ok);
    if (!ok) {
        FUZZ_CHECK(rect == UI::Rect());
        return 0;
    }
    FUZZ_CHECK(static_cast<long long>(rect.right) - rect.left >= -1);
    bool again = false;
    FUZZ_CHECK(UI::Rect::Parse(rect.ToString(), &again) == rect);
    FUZZ_CHECK(again);
    return 0;
}
