// Text typed into the colour picker's colour and alpha edits: any bytes are read without harm, a
// colour read keeps the digits it was typed with, and its HSV view stays in range and converts back.
#include "ui/composite/ColorPicker.h"
#include "ui/composite/ColorPickerGradients.h"
#include "ui/core/ColorText.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The colour edit's text, a newline, the alpha edit's text.
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* newline = std::memchr(bytes, '\n', size);
    const size_t split = newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - bytes) : size;
    const String colorText(bytes, static_cast<unsigned>(split));
    const String alphaText = split < size ? String(bytes + split + 1, static_cast<unsigned>(size - split - 1))
                                          : String();
    const checked_value<unsigned> color = UI::ColorPicker::ReadEditedColor(colorText, alphaText);
    const checked_value<unsigned> plain = UI::ColorFromString(colorText);
    FUZZ_CHECK(color.IsValid() == plain.IsValid());
    if (!color)
        return 0;
    FUZZ_CHECK((*color & 0xFFFFFFu) == (*plain & 0xFFFFFFu));
    if (colorText.Length() == 9)
        FUZZ_CHECK(*color == *plain);
    const unsigned rgb[] = {*color >> 16 & 0xFFu, *color >> 8 & 0xFFu, *color & 0xFFu};
    double h = -1.0, s = -1.0, v = -1.0;
    UI::RgbToHsv(rgb[0], rgb[1], rgb[2], h, s, v);
    for (double member : {h, s, v})
        FUZZ_CHECK(std::isfinite(member) && member >= 0.0 && member <= 1.0);
    double back[3] = {-1.0, -1.0, -1.0};
    UI::HsvToRgb(h, s, v, back[0], back[1], back[2]);
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK(back[i] >= 0.0 && back[i] <= 255.0 && std::fabs(back[i] - rgb[i]) < 1e-6);
    return 0;
}
