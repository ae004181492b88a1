/*
 * Measures and draws text with a FreeType face, one 16-bit unit at a time and without kerning
 * between them. Create opens the face, sets its size and hands it to the object, whose destructor
 * closes it. Draw takes the width from Measure, has PlaceTextRect place the line, and blends each
 * glyph's coverage into the target's pixels. Measuring and drawing keep separate caches by
 * character, which stay valid for the object's life because the face's size is fixed before
 * construction.
 */
#include "ui/core/SystemFaceFont.h"

#include "kvbase/util/io/Path.h"
#include "platform/fonts/Fonts.h"
#include "ui/core/BlendArgb.h"
#include "ui/core/DIBSection.h"
#include "ui/core/FreeTypeLibrary.h"
#include "ui/core/TextPlacement.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string>
#include <utility>

namespace UI {

namespace {

// Null when the library did not start or the file has no such face. The lock is held for the call
// because FreeType does not allow faces of one library to be opened and closed at the same time.
FT_Face Open(const std::string& file, int index)
{
    Atomic::LockOnAccessHandle<FTLibraryWrapper> library(FreeTypeLibrary());
    FT_Face face = nullptr;
    if (library->Get() == nullptr || FT_New_Face(library->Get(), file.c_str(), index, &face) != 0)
        return nullptr;
    return face;
}

void Close(FT_Face face)
{
    Atomic::LockOnAccessHandle<FTLibraryWrapper> library(FreeTypeLibrary());
    FT_Done_Face(face);
}

// The first face of the file whose family is the face name; only that one is tried.
FT_Face OpenFromFile(const FontDescription& description)
{
    const std::string file = Util::Path::ToNative(description.filePath).CStr();
    const std::string wanted = Platform::Fonts::SimplifiedLower(description.faceName.CStr());
    FT_Face face = Open(file, 0);
    for (long index = 0; face != nullptr;) {
        // Read before Close, which frees the face. With 3 faces the indexes 0, 1 and 2 are tried,
        // and then 3 < 3 fails and ends the search. A face that will not open ends it too.
        const long count = face->num_faces;
        if (face->family_name != nullptr && Platform::Fonts::SimplifiedLower(face->family_name) == wanted)
            return face;
        Close(face);
        face = ++index < count ? Open(file, static_cast<int>(index)) : nullptr;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<SystemFaceFont> SystemFaceFont::Create(const FontDescription& description)
{
    // The description's own file comes first; the platform's search by name is asked only when
    // that gives no face.
    FT_Face face = description.filePath.IsEmpty() ? nullptr : OpenFromFile(description);
    if (face == nullptr) {
        const auto found = Platform::Fonts::FindFace(description.faceName.CStr(), description.bold, description.italic);
        if (found)
            face = Open(found->file, found->index);
    }
    if (face == nullptr)
        return nullptr;
    FontDescription sized = description;
    // Written as a negated range so that a NaN size, for which both comparisons are false, also
    // takes the fallback. At 72 dpi a point is a pixel, and FreeType counts in 64ths: a size of
    // 13.5 becomes 864.
    if (!(sized.size >= 1.0f && sized.size < 10000.0f) ||
        FT_Set_Char_Size(face, 0, std::lround(static_cast<double>(sized.size) * 64.0), 72, 72) != 0) {
        // The fallback of a size the face cannot take: 12 points, regular.
        sized.size = 12.0f * 96.0f / 72.0f;
        sized.bold = sized.italic = false;
        // The fallback is 16 pixels, or 1024 in 64ths. No object owns the face yet, so a refusal
        // must close it here.
        if (FT_Set_Char_Size(face, 0, std::lround(sized.size * 64.0), 72, 72) != 0) {
            Close(face);
            return nullptr;
        }
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<SystemFaceFont>(new SystemFaceFont(face, sized));
}

SystemFaceFont::SystemFaceFont(FT_Face face, const FontDescription& description)
    : face_(face), description_(description)
{
    // A face that does not scale may report 0 units, which must not become the divisor.
    const double em = face->units_per_EM > 0 ? face->units_per_EM : 1.0;
    const double s = description.size;
    // An ascender of 1900 in 2048 units at size 16 is 14.8, rounded up to 15, plus 1 makes 16. The
    // descender is negative below the baseline, hence the sign change on the next line.
    ascent_ = static_cast<int>(std::ceil(face->ascender * s / em)) + 1;
    descent_ = static_cast<int>(std::ceil(-face->descender * s / em)) + 1;
}

SystemFaceFont::~SystemFaceFont()
{
    Close(face_);
}

// The advance is in 64ths of a pixel and is loaded the same way whatever the smoothing. A
// character that fails to load is remembered as 0 and not tried again.
long SystemFaceFont::MeasuredAdvance(char16_t unit)
{
    const auto found = measured_.find(unit);
    if (found != measured_.end())
        return found->second;
    const long advance = FT_Load_Char(face_, unit, FT_LOAD_DEFAULT) == 0 ? face_->glyph->advance.x : 0;
    measured_.emplace(unit, advance);
    return advance;
}

// A failed character is cached as not loaded. The returned reference survives later additions,
// since an unordered_map does not move its elements.
const SystemFaceFont::Glyph& SystemFaceFont::DrawnGlyph(char16_t unit)
{
    const auto found = drawn_.find(unit);
    if (found != drawn_.end())
        return found->second;
    Glyph glyph;
    const bool smooth = description_.antiAlias == 1;
    if (FT_Load_Char(face_, unit, smooth ? FT_LOAD_DEFAULT : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) == 0 &&
        FT_Render_Glyph(face_->glyph, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        glyph.loaded = true;
        glyph.advance = face_->glyph->advance.x;
        glyph.left = face_->glyph->bitmap_left;
        glyph.top = face_->glyph->bitmap_top;
        glyph.width = bitmap.width;
        glyph.rows = bitmap.rows;
        glyph.coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
        // An embedded bitmap comes as the face stores it, whatever was asked for: read it by its
        // own layout, and a grey one drawn without smoothing takes its pixels on or off.
        const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // Rows are pitch bytes apart, which can be more than the width needs. The pitch is
            // signed, so the row is cast to keep the product signed.
            const unsigned char* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // One-bit rows hold eight pixels a byte, highest bit first: column 10 is in byte 1
                // under the mask 0x20.
                const unsigned value = mono ? ((bits[column >> 3] & (0x80u >> (column & 7))) != 0 ? 255 : 0)
                                            : bits[column];
                glyph.coverage[static_cast<size_t>(row) * bitmap.width + column] = static_cast<uint8_t>(
                    smooth ? value : (value >= 128 ? 255 : 0));
            }
        }
    }
    return drawn_.emplace(unit, std::move(glyph)).first->second;
}

int SystemFaceFont::Measure(const String& text)
{
    if (text.IsEmpty())
        return 0;
    const auto wide = text.ToWide(String::Utf8);
    long pen = 0;
    for (const char16_t* unit = wide.get(); unit != nullptr && *unit != 0; ++unit)
        pen += MeasuredAdvance(*unit);
    // Rounds up to whole pixels and takes off one, as the rectangles here include their last
    // pixel: 640 gives 10 - 1 = 9, and 641 gives 10. No advance at all gives -1, which is returned
    // as 0.
    const long width = (pen + 63) / 64 - 1;
    return width < 0 ? 0 : static_cast<int>(std::min<long>(width, INT32_MAX));
}

Rect SystemFaceFont::Draw(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                          Native::DIBSection& target, int horizontalAlign, int verticalAlign, const Rect& layout)
{
    if (text.IsEmpty() || target.Pixels() == nullptr)
        return Rect();
    const int lineHeight = std::max(ascent_ + descent_, 1);
    const Rect placed = PlaceTextRect(Measure(text), lineHeight, point, horizontalAlign, verticalAlign, layout);
    // The bounds go left, right, top, bottom, and all are inclusive, hence the - 1.
    Rect area = placed.Intersect(clip).Intersect({0, target.Width() - 1, 0, target.Height() - 1});
    if (area.IsEmpty())
        return Rect();
    ++area.top;
    ++area.bottom;
    // The text is laid into the moved area, cut to it and to the surface.
    const Rect visible = area.Intersect({0, target.Width() - 1, 0, target.Height() - 1});
    // The baseline and the pen start from the clipped area, so a clip that cuts the left or top
    // edge moves the text with it.
    const long baseline = area.top + ascent_ - 1;
    long pen = area.left;
    const auto wide = text.ToWide(String::Utf8);
    for (const char16_t* unit = wide.get(); unit != nullptr && *unit != 0; ++unit) {
        const Glyph& glyph = DrawnGlyph(*unit);
        if (!glyph.loaded)
            continue;
        for (unsigned row = 0; row < glyph.rows; ++row) {
            const unsigned char* coverageRow = glyph.coverage.data() + static_cast<size_t>(row) * glyph.width;
            // The glyph's top counts upward from the baseline while y grows downward: with the
            // baseline at 26 and a top of 12, row 0 lands on 14.
            const long y = baseline - glyph.top + row;
            if (y < visible.top || y > visible.bottom)
                continue;
            for (unsigned column = 0; column < glyph.width; ++column) {
                const long x = pen + glyph.left + column;
                const unsigned coverage = coverageRow[column];
                if (coverage == 0 || x < visible.left || x > visible.right)
                    continue;
                // The stride counts pixels here, not bytes. The checks against visible keep both
                // coordinates inside the surface.
                uint32_t& pixel = target.Pixels()[static_cast<size_t>(y) * target.Stride() + x];
                // Coverage scales the alpha: 128 and 128 give (16384 + 127) / 255 = 64. The
                // colour's own top byte is dropped and this value takes its place.
                pixel = BlendArgb(pixel, (((coverage * (alpha & 0xFFu) + 127) / 255) << 24) | (color & 0xFFFFFFu),
                                  1.0f);
            }
        }
        // Rounds each advance to the nearest pixel, 608 to 10 and 607 to 9, whereas Measure adds
        // up the exact advances and rounds once.
        pen += (glyph.advance + 32) >> 6;
    }
    return area;
}

} // namespace UI
