/*
 * Draws one line of text into an image from a map of string parameters, using FreeType and the
 * DejaVu faces. DrawCaption first checks the parameters and decodes the text, then measures the
 * line glyph by glyph, places its ink box in the rectangle, and finally renders each glyph again
 * and blends it in. Pixels are touched only in that last pass, so a call that returns false leaves
 * the image as it was and the reason in error.
 */
#include "Caption.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

namespace SkinGen {

namespace {

// Where fonts-dejavu-core puts its faces on Debian.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

struct Rect {
    int x, y, w, h;
};

// Must be declared before the Face that uses it: locals are destroyed in reverse order, and
// FT_Done_FreeType also discards the library's faces, so the face has to be released first.
struct Library {
    FT_Library handle = nullptr;
    ~Library()
    {
        if (handle)
            FT_Done_FreeType(handle);
    }
};

struct Face {
    FT_Face handle = nullptr;
    ~Face()
    {
        if (handle)
            FT_Done_Face(handle);
    }
};

std::string Find(const std::map<std::string, std::string>& params, const char* key, const char* fallback)
{
    const auto found = params.find(key);
    return found == params.end() ? std::string(fallback) : found->second;
}

// True only when the whole text is a number: "12px" stops after two of four characters and fails,
// though value is then already 12. Empty or out-of-range text makes stoi throw, which also gives
// false.
bool ReadNumber(const std::string& text, int& value)
{
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

// UTF-8 to code points; false on a broken sequence.
bool Decode(const std::string& text, std::vector<FT_ULong>& out)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xE  ? 2
                          : (lead >> 3) == 0x1E ? 3
                                                : -1;
        // The last byte of the sequence must still lie in the text: a two-byte lead at the very
        // end gives i + 1 == size and is refused before anything is read past it.
        if (extra < 0 || i + size_t(extra) >= text.size())
            return false;
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9.
        FT_ULong code = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3Fu);
        }
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return true;
}

struct Placed {
    FT_ULong code;
    int pen; // whole pixels from the start of the line
};

// Straight-alpha "over" of one covered pixel.
void Blend(uint32_t& pixel, uint32_t color, unsigned coverage)
{
    const unsigned sa = (color >> 24) * coverage / 255;
    // Besides saving work, this keeps oa above 0 for the division below.
    if (sa == 0)
        return;
    const unsigned da = pixel >> 24;
    const unsigned oa = sa + da * (255 - sa) / 255;
    uint32_t result = oa << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned s = (color >> shift) & 0xFFu, d = (pixel >> shift) & 0xFFu;
        // Each colour is weighted by its alpha and divided by the resulting alpha, with oa / 2 for
        // rounding. Opaque white over opaque black at coverage 128 gives 128. Truncation in oa can
        // push the quotient past 255 (white over white with sa and da both 1 gives 509), hence the
        // clamp.
        const unsigned c = (s * sa + d * da * (255 - sa) / 255 + oa / 2) / oa;
        result |= std::min(c, 255u) << shift;
    }
    pixel = result;
}

} // namespace

bool DrawCaption(const std::map<std::string, std::string>& params, UI::DIBits& image, const ColorLookup& colorOf,
                 std::string& error)
{
    const auto captionKey = params.find("caption");
    if (captionKey == params.end())
        return true;
    const std::string text = captionKey->second;
    const std::string said = "caption \"" + text + "\"";
    if (text.empty()) {
        error = "an empty caption";
        return false;
    }
    const std::string font = Find(params, "font", "regular");
    if (font != "regular" && font != "bold") {
        error = said + ": font must be regular or bold";
        return false;
    }
    int size = 0;
    if (!ReadNumber(Find(params, "size", "9"), size) || size < 4 || size > 200) {
        error = said + ": size must be 4 to 200 pixels";
        return false;
    }
    Rect rect {0, 0, image.Width(), image.Height()};
    if (const auto found = params.find("caption_rect"); found != params.end()) {
        std::istringstream in(found->second);
        std::string part;
        std::vector<int> v;
        while (std::getline(in, part, ',')) {
            int n = 0;
            // Stopping early leaves fewer than four numbers, so the count test below reports the
            // bad part.
            if (!ReadNumber(part, n))
                break;
            v.push_back(n);
        }
        // Compared by what is left of the image: a sum of two large figures would overflow.
        if (v.size() != 4 || v[2] <= 0 || v[3] <= 0 || v[0] < 0 || v[1] < 0 || v[2] > image.Width() - v[0] ||
            v[3] > image.Height() - v[1]) {
            error = said + ": caption_rect must be x,y,w,h inside the image";
            return false;
        }
        rect = {v[0], v[1], v[2], v[3]};
    }
    const std::string align = Find(params, "align", "center");
    if (align != "left" && align != "center" && align != "right") {
        error = said + ": align must be left, center or right";
        return false;
    }
    uint32_t color = 0;
    const std::string colorName = Find(params, "caption_color", "TextColor");
    if (!colorOf(colorName, color)) {
        error = said + ": unknown caption colour: " + colorName;
        return false;
    }
    std::vector<FT_ULong> codes;
    if (!Decode(text, codes)) {
        error = said + ": not UTF-8";
        return false;
    }

    const std::string file = std::string(kFontFolder) + (font == "bold" ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    if (!std::filesystem::exists(file)) {
        error = "the caption font " + file + " is missing: install fonts-dejavu-core (scripts/install-deps)";
        return false;
    }
    Library library;
    Face face;
    if (FT_Init_FreeType(&library.handle) != 0 || FT_New_Face(library.handle, file.c_str(), 0, &face.handle) != 0 ||
        FT_Set_Pixel_Sizes(face.handle, 0, FT_UInt(size)) != 0) {
        error = "cannot open the caption font " + file;
        return false;
    }
    // Light hinting: crisp rows at small sizes, the face's own spacing along the line.
    constexpr FT_Int32 kLoad = FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;

    // Lay the line out and take its ink box (pixels, baseline at 0, y downwards).
    std::vector<Placed> placed;
    // Start values turned inside out, so the first glyph with ink sets all four; left stays above
    // right when none has any.
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    FT_Pos pen = 0; // 26.6
    // 0 stands for no character before this one, so the first is not kerned; a real glyph cannot
    // be 0, as that index is refused below.
    FT_UInt previous = 0;
    for (const FT_ULong code : codes) {
        const FT_UInt index = FT_Get_Char_Index(face.handle, code);
        if (index == 0) {
            error = said + ": the font has no character U+" + std::to_string(code);
            return false;
        }
        if (previous != 0 && FT_HAS_KERNING(face.handle)) {
            FT_Vector kerning {};
            FT_Get_Kerning(face.handle, previous, index, FT_KERNING_DEFAULT, &kerning);
            pen += kerning.x;
        }
        if (FT_Load_Glyph(face.handle, index, kLoad) != 0) {
            error = said + ": cannot draw a character";
            return false;
        }
        const FT_GlyphSlot slot = face.handle->glyph;
        // Rounds to the nearest whole pixel: a pen of 100 (about 1.56 pixels) becomes 132 >> 6 =
        // 2. The pen itself keeps its fraction, so rounding errors do not add up along the line.
        const int origin = int((pen + 32) >> 6);
        if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
            left = std::min(left, origin + slot->bitmap_left);
            right = std::max(right, origin + slot->bitmap_left + int(slot->bitmap.width));
            // bitmap_top counts upwards from the baseline, so it is negated: a top of 7 with 9
            // rows spans -7 to 2.
            top = std::min(top, -slot->bitmap_top);
            bottom = std::max(bottom, -slot->bitmap_top + int(slot->bitmap.rows));
        }
        placed.push_back({code, origin});
        pen += slot->advance.x;
        previous = index;
    }
    if (left > right) // blanks only
        return true;
    const int inkWidth = right - left;
    if (inkWidth > rect.w) {
        error = said + " is " + std::to_string(inkWidth) + " pixels wide at size " + std::to_string(size) +
                ", its rect " + std::to_string(rect.w);
        return false;
    }

    // Upright, the capitals' height is centred, so that words with and without descenders line up.
    int capital = bottom - top;
    // Without a usable H the height of the ink box stands in. Loading it replaces the slot's
    // glyph, which is harmless here because the layout is already stored in placed.
    if (const FT_UInt h = FT_Get_Char_Index(face.handle, 'H'); h != 0 && FT_Load_Glyph(face.handle, h, kLoad) == 0)
        capital = face.handle->glyph->bitmap_top;
    // With rect.y 10, rect.h 20 and capitals 8 high the baseline is 24, so capitals fill 16 to 24
    // with 6 pixels free on either side.
    const int baseline = rect.y + (rect.h + capital) / 2;
    // The placed position is tested and not just the height, since centring on the capitals can
    // push a descender out of the rectangle.
    if (baseline + top < rect.y || baseline + bottom > rect.y + rect.h) {
        error = said + " is " + std::to_string(bottom - top) + " pixels tall at size " + std::to_string(size) +
                ", its rect " + std::to_string(rect.h);
        return false;
    }
    // Subtracting left or right aligns the ink itself, not the pen's origin. For ink from 1 to 41
    // in a rectangle at 10 that is 60 wide, start is 9, 19 or 29 for left, center or right.
    const int start = align == "left"    ? rect.x - left
                      : align == "right" ? rect.x + rect.w - right
                                         : rect.x + (rect.w - inkWidth) / 2 - left;

    // The face's slot holds one glyph at a time, so each is loaded again, with the same flags so
    // that its bitmap matches the measured one.
    for (const Placed& p : placed) {
        if (FT_Load_Char(face.handle, p.code, kLoad) != 0)
            continue;
        const FT_GlyphSlot slot = face.handle->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // Rows are pitch bytes apart, which may differ from the width; pitch is signed, so
                // the index is computed in int.
                const unsigned coverage = bitmap.buffer[int(row) * bitmap.pitch + int(column)];
                const int x = start + p.pen + slot->bitmap_left + int(column);
                const int y = baseline - slot->bitmap_top + int(row);
                if (coverage != 0 && x >= 0 && y >= 0 && x < image.Width() && y < image.Height())
                    Blend(image.At(x, y), color, coverage);
            }
    }
    return true;
}

} // namespace SkinGen
