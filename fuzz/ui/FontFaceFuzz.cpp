// Font files are outside bytes: any file opens or falls back without harm, and measuring,
// eliding and drawing a short text write nothing outside the clip.
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Font.h"

#include "support/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;
constexpr uint32_t kBackground = 0xFF102030u;
// Both edges count as inside in the final check. The band between the clip and the surface edge is
// where a stray pixel would show.
const UI::Rect kClip {8, 39, 6, 25};

const std::string& FontPath()
{
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static const std::string path = "/tmp/vesk-font-fuzz-" + std::to_string(::getpid()) + ".ttf";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: size and flags; the rest: the file.
    const uint8_t control = data[0];
    // The file is written anew for each input and closed before the font is made, so no buffered
    // bytes are missing when it is opened.
    if (FILE* file = std::fopen(FontPath().c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    } else {
        return 0;
    }
    static UI::Canvas canvas("FontFuzz");
    // The low five bits give a size from 4 to 35, the upper three a flag each. Control 0xA3 gives
    // size 7, this flag on, hinting off and underline on.
    UI::FontDescription description("", 4.0f + (control & 0x1F), (control >> 5) & 1);
    description.filePath = FontPath().c_str();
    description.hinting = (control >> 6) & 1;
    description.underline = (control >> 7) != 0;
    UI::Font font(&canvas, description);

    const String text = "Ag\xC3\xA9 1+:k\xE2\x80\xA6";
    const int width = font.MeasureString(text);
    FUZZ_CHECK(font.MeasureString("") == 0);
    const String elided = font.ElideText(text, width / 2, control & 1);
    // Lengths are in bytes, so three leave room for an ellipsis, as dots or as one UTF-8
    // character.
    FUZZ_CHECK(elided.Length() <= text.Length() + 3);

    UI::Native::DIBSection surface(kWidth, kHeight);
    std::fill_n(surface.Pixels(), kWidth * kHeight, kBackground);
    // All three alignments draw onto one surface, so a single scan covers them.
    for (int align = 0; align < 3; ++align)
        font.DrawText({kClip.left + 2, kClip.top + 1}, text, 0xFFFFFFFF, 255, kClip, surface, align, align, UI::Rect());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= kClip.left && x <= kClip.right && y >= kClip.top && y <= kClip.bottom;
            if (!inside)
                FUZZ_CHECK(surface.Pixels()[y * kWidth + x] == kBackground);
        }
    }
    return 0;
}
