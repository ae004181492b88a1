/*
 * Finds, opens, measures and draws a font through FreeType. Text is first mapped to one entry per
 * UTF-16 unit, each naming a glyph index and the renderer whose face has it, so one string can mix
 * this font with the canvas's default fonts. Measuring walks that list with cached outlines;
 * drawing walks it again with cached bitmaps, and both must advance the pen by the same rules or
 * the text would not fit its rectangle. DrawText either renders straight to the target or goes
 * through the canvas's text image cache.
 */
#include "ui/core/FreeTypeFont.h"

#include "ui/core/FreeTypeLibrary.h"

#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/SpecialFolders.h"
#include "platform/fonts/Fonts.h"
#include "ui/core/BlendArgb.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/Font.h"
#include "ui/core/InstalledFonts.h"
#include "ui/core/Raster.h"
#include "ui/core/TextImageCache.h"
#include "ui/core/TextPlacement.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace UI {

namespace {

// FreeType's 26.6 values hold 64 units to a pixel; adding 32 rounds to the nearest pixel, with
// halves going up: 95 gives 1, 96 gives 2 and -32 gives 0.
long Round26_6(long value)
{
    return (value + 32) >> 6;
}

// Accepts null, because the second unit of a surrogate pair is mapped without a renderer. Callers
// treat a null face as "nothing to measure or draw here".
FT_Face FaceOf(const FreeTypeFont* renderer)
{
    return renderer == nullptr ? nullptr : const_cast<FreeTypeFont*>(renderer)->GetFace();
}

std::shared_ptr<char16_t[]> Wide(const String& text)
{
    return text.ToWide(String::Utf8);
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The face fontconfig gives for the name: the named family, or for the Windows faces the
// product asks for (the default fonts among them) the installed face for their language.
String FindFaceThroughFontconfig(const String& faceName, bool bold, bool italic, std::optional<int32_t>& faceIndex)
{
    if (faceName.IsEmpty())
        return String();
    const auto found = Platform::Fonts::FindFace(std::string(faceName.CStr(), faceName.Length()), bold, italic);
    if (!found)
        return String();
    // The index is written on success only and belongs to the returned file: a collection holds
    // several faces, and the path alone would not say which one to open.
    faceIndex = found->index;
    return String(found->file.c_str());
}

} // namespace

// FT_Get_Glyph hands ownership to the caller, so the last shared_ptr to a glyph releases it here.
// FreeType must still be initialised at that moment.
FreeTypeFont::freetype_glyph::~freetype_glyph()
{
    if (glyph != nullptr)
        FT_Done_Glyph(glyph);
}

// Builds names such as "arialbi.ttf" for arial in bold italic, or "arial.ttf" with neither style.
// The first font folder that has the file wins; an empty string means that none does.
String FindFontFileByStyleSuffix(const String& name, bool bold, bool italic)
{
    const char* suffix = bold ? (italic ? "bi" : "bd") : (italic ? "i" : "");
    const String fileName = name + suffix + ".ttf";
    for (const String& folder : Util::SpecialFolders::GetFonts()) {
        const String path = Util::Path::Combine(folder, fileName);
        if (Util::File::Exists(path))
            return path;
    }
    return String();
}

// Hinting 0 asks for outlines fitted to the monochrome raster. The result is also compared between
// renderers to decide whether they may share cached glyphs, so whatever changes how a glyph loads
// belongs in these flags.
uint32_t FreeTypeFont::LoadFlagsFor(int32_t hinting, bool forceAutoHinter)
{
    uint32_t flags = hinting == 0 ? (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) : FT_LOAD_DEFAULT;
    if (forceAutoHinter)
        flags |= FT_LOAD_FORCE_AUTOHINT;
    return flags;
}

// The result is the share of the smooth coverage in GlyphAlphaTable's mix: 0 leaves just the
// monochrome shape, 1 just the smooth one. Switching anti-aliasing off takes precedence over
// hinting.
float FreeTypeFont::BlendFactorFor(int32_t antiAlias, int32_t hinting, float size)
{
    if (antiAlias == 0)
        return 0.0f;
    if (hinting == 1)
        return 1.0f;
    static const float kSteps[][2] = {{11, 0.6f}, {12, 0.65f}, {13, 0.7f}, {14, 0.75f}, {15, 0.8f}, {16, 0.85f}};
    // Each step is an exclusive upper bound: size 10 gives 0.6, size 11 gives 0.65, size 12.5
    // gives 0.7, and 16 or more falls through to 0.9.
    for (const auto& step : kSteps) {
        if (size < step[0])
            return step[1];
    }
    return 0.9f;
}

// FreeType wants the height in 64ths of a point, so 10.5 becomes 672. The constructor sets 72 dpi,
// where a point is a pixel, which makes the font size a pixel size.
long FreeTypeFont::CharHeightFor(float size)
{
    return std::lround(static_cast<double>(size) * 64.0);
}

FreeTypeFont::FreeTypeFont(Canvas* canvas, const FontDescription& description)
    : canvas_(canvas), description_(description), fontKey_(description.GetKey()), face_(FreeTypeLock(), nullptr)
{
    // The first search that yields a path wins: the given file, then the installed fonts and
    // fontconfig for the wanted face, the same two for the fallback face, and last the
    // style-suffix file names for both. A fallback found by the earlier searches therefore beats a
    // suffix match for the wanted face.
    String path = description_.filePath;
    const String& fallback = description_.fallbackFaceName;
    const bool bold = description_.bold;
    const bool italic = description_.italic;
    if (path.IsEmpty())
        path = FindInstalledFontFile(description_.faceName, bold, italic);
    if (path.IsEmpty())
        path = FindFaceThroughFontconfig(description_.faceName, bold, italic, description_.faceIndex);
    if (path.IsEmpty() && !fallback.IsEmpty())
        path = FindInstalledFontFile(fallback, bold, italic);
    if (path.IsEmpty() && !fallback.IsEmpty())
        path = FindFaceThroughFontconfig(fallback, bold, italic, description_.faceIndex);
    if (path.IsEmpty())
        path = FindFontFileByStyleSuffix(description_.faceName, description_.bold, description_.italic);
    if (path.IsEmpty() && !fallback.IsEmpty())
        path = FindFontFileByStyleSuffix(fallback, description_.bold, description_.italic);
    if (path.IsEmpty())
        return;
    // The description now names the file really used, while fontKey_ was taken from the
    // description as it was passed in and does not change with the search.
    description_.filePath = path;
    {
        // The block ends both locks before the glyphs are warmed up below, since MapCharacters and
        // GetFace take the face lock themselves.
        Atomic::LockOnAccessHandle<FTLibraryWrapper> library(FreeTypeLibrary());
        Atomic::LockOnAccessHandle<FT_Face> face(face_);
        if (library->Get() == nullptr)
            return;
        FT_Face opened = nullptr;
        const String native = Util::Path::ToNative(path);
        if (FT_New_Face(library->Get(), native.CStr(), description_.faceIndex.value_or(0), &opened) != 0 ||
            opened == nullptr)
            return;
        *face = opened;
        // The face is stored before it is sized, so the destructor closes it even when this call
        // fails and the constructor leaves early.
        if (FT_Set_Char_Size(opened, 0, CharHeightFor(description_.size), 72, 72) != 0)
            return;
        // Both metrics round up to whole pixels so that no row is cut off. The descender is
        // negative below the baseline: an ascender of 577 gives 10, a descender of -130 gives 3,
        // and the line height is then 14 with its extra row.
        ascent_ = static_cast<int>((opened->size->metrics.ascender + 63) / 64);
        descent_ = static_cast<int>((63 - opened->size->metrics.descender) / 64);
        lineHeight_ = ascent_ + descent_ + 1;
        kerning_ = description_.kerning && FT_HAS_KERNING(opened);
    }
    loadFlags_ = LoadFlagsFor(description_.hinting, description_.forceAutoHinter);
    blendFactor_ = BlendFactorFor(description_.antiAlias, description_.hinting, description_.size);
    loaded_ = true;

    // Fills the glyph cache with digits and a few signs ahead of the first measurement. loadFlags_
    // has to be set by now, because GlyphOf loads with it and compares it.
    MappedText mapped;
    MapCharacters(Wide("1234567890-+:k").get(), mapped);
    for (const MappedGlyph& glyph : mapped)
        GlyphOf(glyph.renderer, glyph.index);
}

FreeTypeFont::~FreeTypeFont()
{
    glyphCache_.clear();
    Atomic::LockOnAccessHandle<FT_Face> face(face_);
    // The face is null when no file was found or FreeType could not open it.
    if (*face != nullptr)
        FT_Done_Face(*face);
    *face = nullptr;
}

FT_Face FreeTypeFont::GetFace()
{
    Atomic::LockOnAccessHandle<FT_Face> face(face_);
    return *face;
}

// Loads with this font's flags even when the glyph belongs to another renderer's face. The result
// goes into that renderer's cache if its flags match; otherwise it is loaded anew on every call,
// because caching it there would hand the owner a glyph loaded differently. Null means that the
// face is missing or the load failed.
std::shared_ptr<FreeTypeFont::freetype_glyph> FreeTypeFont::GlyphOf(FreeTypeFont* renderer, uint32_t index)
{
    FT_Face face = FaceOf(renderer);
    if (face == nullptr)
        return nullptr;
    // The owner's cache holds the glyphs of its face as its own flags load them.
    FreeTypeFont* owner = renderer == this || renderer->loadFlags_ == loadFlags_ ? renderer : nullptr;
    if (owner != nullptr) {
        const auto found = owner->glyphCache_.find(index);
        if (found != owner->glyphCache_.end())
            return found->second;
    }
    if (FT_Load_Glyph(face, index, static_cast<FT_Int32>(loadFlags_)) != 0)
        return nullptr;
    // The face has a single glyph slot that the next load overwrites, so the outline is copied out
    // to be kept.
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return nullptr;
    // The advances come from the slot, where they are 26.6 values as Round26_6 expects; the copied
    // glyph's own advance is in 16.16.
    auto loaded = std::make_shared<freetype_glyph>(glyph, face->glyph->advance.x, face->glyph->advance.y);
    if (owner != nullptr)
        owner->glyphCache_[index] = loaded;
    return loaded;
}

// Produces both renderings that RenderText mixes. The glyph is loaded again for each mode because
// rendering replaces the outline in the slot with a bitmap. A rendering that fails keeps ok unset,
// which the drawing checks.
FreeTypeFont::RenderedPair FreeTypeFont::Render(FT_Face face, uint32_t index, uint32_t loadFlags)
{
    RenderedPair pair;
    auto render = [&](FT_Render_Mode mode, RenderedGlyph& out) {
        if (FT_Load_Glyph(face, index, static_cast<FT_Int32>(loadFlags)) != 0 ||
            FT_Render_Glyph(face->glyph, mode) != 0)
            return;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // A glyph from an embedded bitmap strike stays as the strike has it, whatever the mode
        // asked: the drawing reads a byte of coverage per pixel from the smooth rendering and a
        // bit per pixel from the monochrome one, so each is brought to its layout here.
        const bool strikeMono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        const bool strikeGray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
        if (!strikeMono && !strikeGray)
            return;
        const bool wantMono = mode == FT_RENDER_MODE_MONO;
        out.ok = true;
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        out.width = bitmap.width;
        out.rows = bitmap.rows;
        // Monochrome rows are packed eight pixels to a byte and rounded up, so a width of 10 takes
        // 2 bytes. The copy has no padding between rows, whereas the source is stepped by its own
        // pitch.
        out.rowBytes = wantMono ? (static_cast<size_t>(bitmap.width) + 7) / 8 : bitmap.width;
        out.advanceX = slot->advance.x;
        out.advanceY = slot->advance.y;
        out.bits.assign(out.rowBytes * bitmap.rows, 0);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* source = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            uint8_t* target = out.bits.data() + row * out.rowBytes;
            if (strikeMono == wantMono) {
                std::copy_n(source, out.rowBytes, target);
                continue;
            }
            // Converts between the two layouts, leftmost pixel in the highest bit: column 10 is
            // mask 0x20 of byte 1. Gray turns into a set bit from 128 up; a set bit turns into
            // full coverage, 255.
            for (unsigned column = 0; column < bitmap.width; ++column) {
                if (wantMono) {
                    if (source[column] >= 128)
                        target[column >> 3] |= static_cast<uint8_t>(0x80u >> (column & 7));
                } else {
                    target[column] = (source[column >> 3] & (0x80u >> (column & 7))) != 0 ? 255 : 0;
                }
            }
        }
    };
    render(FT_RENDER_MODE_NORMAL, pair.smooth);
    render(FT_RENDER_MODE_MONO, pair.mono);
    return pair;
}

// The renderer must be non-null and have a face; RenderText skips other entries first. When the
// flags differ, the pair lands in the caller's scratch, so the returned reference holds just until
// the next call with the same scratch. A failed rendering is cached too and is not tried again.
const FreeTypeFont::RenderedPair& FreeTypeFont::RenderedOf(FreeTypeFont* renderer, uint32_t index,
                                                           RenderedPair& scratch)
{
    FT_Face face = FaceOf(renderer);
    FreeTypeFont* owner = renderer == this || renderer->loadFlags_ == loadFlags_ ? renderer : nullptr;
    if (owner == nullptr) {
        scratch = Render(face, index, loadFlags_);
        return scratch;
    }
    const auto found = owner->renderedCache_.find(index);
    if (found != owner->renderedCache_.end())
        return found->second;
    return owner->renderedCache_.emplace(index, Render(face, index, loadFlags_)).first->second;
}

// Appends exactly one entry per UTF-16 unit, so positions in the list match positions in the text.
// Callers pass an empty list.
void FreeTypeFont::MapCharacters(const char16_t* text, MappedText& mapped)
{
    for (; text != nullptr && *text != 0; ++text) {
        // A surrogate pair is one character: its first unit carries the glyph, its second none.
        const bool pair = IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]);
        // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate
        // without its partner is looked up by its own value. Reading text[1] is within bounds, as
        // at worst it is the terminator.
        const FT_ULong character = pair ? 0x10000 + ((FT_ULong(text[0]) - 0xD800) << 10) + (FT_ULong(text[1]) - 0xDC00)
                                        : FT_ULong(text[0]);
        uint32_t index = 0;
        {
            Atomic::LockOnAccessHandle<FT_Face> face(face_);
            if (*face != nullptr)
                index = FT_Get_Char_Index(*face, character);
        }
        if (index != 0)
            mapped.push_back({index, this});
        // Asks the canvas's default fonts 0, 1 and 2 in that order and stops at the first that has
        // the character. The entry names that font's renderer, because a glyph index means nothing
        // in another face.
        for (int which = 0; which < 3 && canvas_ != nullptr && index == 0; ++which) {
            const auto font = canvas_->GetDefaultFont(static_cast<DefaultFont>(which));
            FreeTypeFont* other = font ? font->GetFreeTypeRenderer() : nullptr;
            FT_Face otherFace = FaceOf(other);
            if (otherFace == nullptr)
                continue;
            index = FT_Get_Char_Index(otherFace, character);
            if (index != 0)
                mapped.push_back({index, other});
        }
        // No face has it: this face's missing-glyph box stands for it.
        if (index == 0)
            mapped.push_back({0, this});
        // The empty entry keeps the list in step with the text, and the extra increment passes
        // over the second unit.
        if (pair) {
            mapped.push_back({0, nullptr});
            ++text;
        }
    }
}

int FreeTypeFont::Kerning(FT_Face face, uint32_t previous, uint32_t index) const
{
    FT_Vector delta {0, 0};
    // Without kerning data for the pair, or on an error, the glyphs simply keep their plain
    // advance.
    if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return static_cast<int>(Round26_6(delta.x));
}

// A non-empty list is taken as already mapped from this same text. An empty one is filled and left
// to the caller, which lets DrawText measure and then render with a single mapping.
int FreeTypeFont::MeasureString(const String& text, MappedText& mapped)
{
    const auto wide = Wide(text);
    if (mapped.empty())
        MapCharacters(wide.get(), mapped);
    return MeasureGlyphs(wide.get(), mapped);
}

void FreeTypeFont::MapText(const String& text, MappedText& mapped)
{
    const auto wide = Wide(text);
    MapCharacters(wide.get(), mapped);
}

// widths[n] is the width of the first n units, and widths[0] is 0. Take a first glyph with box 1
// to 7 and advance 512, then one whose box ends at 6: the entries are 0, -1 + 7 = 6 and -1 + 8 + 6
// = 13, leaving kerning aside.
void FreeTypeFont::MeasurePrefixes(const MappedText& mapped, std::vector<int>& widths)
{
    // MeasureGlyphs run once: the width so far with every glyph counted as a middle one, plus
    // the last glyph's right edge for the run that ends at it.
    widths.assign(mapped.size() + 1, 0);
    long width = 0;
    uint32_t previousIndex = 0;
    FT_Face previousFace = nullptr;
    long previousAdvance = 0;
    bool first = true;
    for (size_t position = 0; position < mapped.size(); ++position) {
        const MappedGlyph& pair = mapped[position];
        // The second unit of a pair ends no run of its own: it measures as the run before it.
        if (pair.renderer == nullptr) {
            widths[position + 1] = widths[position];
            continue;
        }
        long edge = 0;
        FT_Face face = FaceOf(pair.renderer);
        const auto glyph = face != nullptr ? GlyphOf(pair.renderer, pair.index) : nullptr;
        if (glyph) {
            // Kerning applies between neighbours from the same face only, since its table is
            // indexed by that face's glyphs. Index 0, the missing-glyph box, takes no part.
            if (kerning_ && !first && face == previousFace && previousIndex != 0 && pair.index != 0)
                width += Kerning(face, previousIndex, pair.index);
            FT_BBox box;
            FT_Glyph_Get_CBox(glyph->glyph, FT_GLYPH_BBOX_PIXELS, &box);
            // The first glyph's left bearing is taken off so that the ink starts at 0. Later
            // glyphs add the previous advance, which is held back because the last glyph of a run
            // counts by its right edge instead.
            if (first)
                width -= box.xMin;
            else
                width += Round26_6(previousAdvance);
            edge = box.xMax;
            previousIndex = pair.index;
            previousFace = face;
            previousAdvance = glyph->advanceX;
            first = false;
        }
        widths[position + 1] = static_cast<int>(std::clamp<long>(width + edge, INT32_MIN, INT32_MAX));
    }
}

// Gives the width of the ink, from the left edge of the first glyph to the right edge of the last,
// not the sum of the advances. Changes here have to be matched in MeasurePrefixes and in
// RenderText's pen movement.
int FreeTypeFont::MeasureGlyphs(const char16_t* text, const MappedText& mapped)
{
    if (text == nullptr || *text == 0 || mapped.empty())
        return 0;
    long width = 0;
    uint32_t previousIndex = 0;
    FT_Face previousFace = nullptr;
    long previousAdvance = 0;
    bool first = true;
    size_t last = mapped.size();
    // Skips a trailing second unit of a pair. Otherwise the last position would have no glyph and
    // the right edge would not be added: a text of one such pair has two entries, and last becomes
    // 1.
    while (last > 0 && mapped[last - 1].renderer == nullptr)
        --last;
    for (size_t position = 0; position < last; ++position) {
        const MappedGlyph& pair = mapped[position];
        FT_Face face = FaceOf(pair.renderer);
        if (face == nullptr)
            continue;
        const auto glyph = GlyphOf(pair.renderer, pair.index);
        // A glyph that cannot be loaded leaves the state alone, so the next one still continues
        // from the last glyph that was measured.
        if (!glyph)
            continue;
        if (kerning_ && !first && face == previousFace && previousIndex != 0 && pair.index != 0)
            width += Kerning(face, previousIndex, pair.index);
        FT_BBox box;
        FT_Glyph_Get_CBox(glyph->glyph, FT_GLYPH_BBOX_PIXELS, &box);
        if (first)
            width -= box.xMin;
        else
            width += Round26_6(previousAdvance);
        if (position + 1 == last)
            width += box.xMax;
        previousIndex = pair.index;
        previousFace = face;
        previousAdvance = glyph->advanceX;
        first = false;
    }
    return static_cast<int>(std::clamp<long>(width, INT32_MIN, INT32_MAX));
}

// Without a text-caching window the text is drawn directly and its placed rectangle returned. With
// one, an image of the text is looked up or made and then blitted, and the result is a default
// Rect.
Rect FreeTypeFont::DrawText(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                            Native::DIBSection& target, int horizontalAlign, int verticalAlign, const Rect& layout)
{
    MappedText mapped;
    Window* caching = nullptr;
    if (canvas_ != nullptr && canvas_->GetDrawingWindow() != nullptr)
        caching = canvas_->FindTextCachingWindow(canvas_->GetDrawingWindow());
    if (caching == nullptr) {
        const TextSurface surface {target.Width(), target.Height(), target.Stride(), target.Pixels()};
        return RenderText(point, text, color, alpha, clip, surface, horizontalAlign, verticalAlign, layout, mapped);
    }
    TextImageCache& cache = canvas_->GetTextImageCache();
    auto image = cache.Lookup(caching, fontKey_, text, color);
    if (!image) {
        const int width = MeasureString(text, mapped);
        if (width < 1 || lineHeight_ < 1)
            return Rect();
        image = DIBits::Create(width, lineHeight_, 0, true);
        image->SetHasAlpha(true);
        if (image->Pixels() == nullptr)
            return Rect();
        const TextSurface surface {image->Width(), image->Height(), image->Stride(), image->Pixels()};
        // Rendered at full alpha, because the cache key holds font, text and colour but no alpha;
        // the caller's alpha is applied in the blit below. Rectangles are left, right, top, bottom
        // with inclusive edges, hence the minus ones.
        RenderText({0, 0}, text, color, 255, {0, width - 1, 0, lineHeight_ - 1}, surface, 0, 0, Rect(), mapped);
        cache.Store(caching, fontKey_, text, color, image);
    }
    // Alignment and layout are worked out on each draw, as the cached image holds just the text at
    // its own origin.
    const Rect placed = PlaceTextRect(image->Width(), lineHeight_, point, horizontalAlign, verticalAlign, layout);
    BlitBitmapToSurface(*image, {0, image->Width() - 1, 0, image->Height() - 1}, target, {placed.left, placed.top},
                        alpha & 0xFFu, &clip);
    return Rect();
}

// Returns the whole placed rectangle, even where the clip hid part of it, or a default Rect when
// there is nothing to draw or a glyph could not be rendered. A non-empty list must have been
// mapped from this same text.
Rect FreeTypeFont::RenderText(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                              const TextSurface& target, int horizontalAlign, int verticalAlign, const Rect& layout,
                              MappedText& mapped)
{
    if (text.IsEmpty() || target.pixels == nullptr)
        return Rect();
    const auto wide = Wide(text);
    if (mapped.empty())
        MapCharacters(wide.get(), mapped);
    const int w = MeasureGlyphs(wide.get(), mapped);
    const Rect placed = PlaceTextRect(w, lineHeight_, point, horizontalAlign, verticalAlign, layout);
    // Limits all work to pixels that exist in the target; the pixel lambda does no bounds check of
    // its own and relies on this.
    const Rect area = placed.Intersect(clip).Intersect({0, target.width - 1, 0, target.height - 1});
    if (w < 1 || area.IsEmpty())
        return Rect();
    const int areaWidth = area.Width();
    const int areaHeight = area.Height();
    // The text origin relative to the area is zero or negative. Text placed at -5 on a surface
    // starting at 0 gives ox = -5, and its first five columns are then rejected by inside().
    const int ox = placed.left - area.left;
    const int oy = placed.top - area.top;
    auto pixel = [&](int column, int row) -> uint32_t& {
        return target.pixels[static_cast<size_t>(area.top + row) * target.stride + area.left + column];
    };

    // Averages the background already in the area, weighting red 2, green 3 and blue 1, then
    // divides by 6 to stay within 0 to 255. Pure green comes out as 127. This has to happen before
    // any glyph is blended.
    uint64_t sum = 0;
    for (int row = 0; row < areaHeight; ++row) {
        for (int column = 0; column < areaWidth; ++column) {
            const uint32_t p = pixel(column, row);
            sum += 2 * ((p >> 16) & 0xFFu) + 3 * ((p >> 8) & 0xFFu) + (p & 0xFFu);
        }
    }
    uint64_t brightness = sum / (static_cast<uint64_t>(areaHeight) * areaWidth * 6);
    if (brightness == 0)
        brightness = 64;
    const unsigned brightest = std::max({(color >> 16) & 0xFFu, (color >> 8) & 0xFFu, color & 0xFFu});
    // The exponent for the glyph alphas: black on white gives 1.3, which thins the text; white on
    // black, counted as 64, gives about 0.78, which strengthens it.
    const double gamma = 1.0 - (static_cast<double>(brightest) - static_cast<double>(brightness)) * 0.3 / 255.0;

    // Only cells inside both the text and the area are ever written: the buffer needs no more,
    // whatever sizes a font file claims.
    const int columns = std::min(w, areaWidth);
    const int rows = std::min(lineHeight_, areaHeight);
    std::vector<uint8_t> coverage(static_cast<size_t>(columns) * rows, 0);
    auto inside = [&](long column, long row) { return column >= 0 && row >= 0 && column < columns && row < rows; };
    // Shifts the pen left by the first glyph's bearing, as the measurement did, so the ink begins
    // at the placed rectangle's left edge.
    int x0 = ox;
    if (FaceOf(mapped.front().renderer) != nullptr) {
        if (const auto glyph = GlyphOf(mapped.front().renderer, mapped.front().index)) {
            FT_BBox box;
            FT_Glyph_Get_CBox(glyph->glyph, FT_GLYPH_BBOX_PIXELS, &box);
            x0 -= box.xMin;
        }
    }
    const int y0 = ascent_ + oy;

    const std::array<uint8_t, 512>& alphas = GlyphAlphaTable(gamma);
    RenderedPair scratch;
    // Pass 1 gathers anti-aliased coverage, pass 2 mixes in the monochrome bits and blends.
    for (int pass = 0; pass < 2; ++pass) {
        // Both passes restart the pen and advance it alike, so that a monochrome bit meets the
        // coverage gathered for the same pixel.
        long penX = x0;
        long penY = y0;
        uint32_t previousIndex = 0;
        FT_Face previousFace = nullptr;
        for (size_t position = 0; position < mapped.size(); ++position) {
            // Index 0 is the face's missing-glyph box; no renderer: the second unit of a pair.
            FT_Face face = FaceOf(mapped[position].renderer);
            const uint32_t index = mapped[position].index;
            if (face == nullptr)
                continue;
            if (kerning_ && previousFace != nullptr && face == previousFace && previousIndex != 0 && index != 0)
                penX += Kerning(face, previousIndex, index);
            const RenderedPair& rendered = RenderedOf(mapped[position].renderer, index, scratch);
            const RenderedGlyph& glyph = pass == 0 ? rendered.smooth : rendered.mono;
            if (!glyph.ok)
                return Rect();
            const long left = penX + glyph.left;
            // The bitmap's top counts upwards from the baseline while rows count downwards: with
            // the baseline at row 12 and a top of 9, the glyph starts at row 3.
            const long top = penY - glyph.top;
            for (unsigned row = 0; row < glyph.rows; ++row) {
                const unsigned char* bits = glyph.bits.data() + row * glyph.rowBytes;
                for (unsigned column = 0; column < glyph.width; ++column) {
                    const long x = left + column;
                    const long y = top + row;
                    if (!inside(x, y))
                        continue;
                    uint8_t& cell = coverage[static_cast<size_t>(y) * columns + x];
                    if (pass == 0) {
                        cell = bits[column];
                        continue;
                    }
                    const bool mono = (bits[column >> 3] & (0x80u >> (column & 7))) != 0;
                    // The table's upper half is for pixels whose monochrome bit is set: coverage
                    // 128 reads entry 384 there and entry 128 otherwise. The alpha found replaces
                    // the colour's own top byte.
                    const unsigned glyphAlpha = alphas[(mono ? 256u : 0u) + cell];
                    uint32_t& p = pixel(static_cast<int>(x), static_cast<int>(y));
                    p = BlendArgb(p, (glyphAlpha << 24) | (color & 0xFFFFFFu), alpha / 255.0f);
                }
            }
            penX += Round26_6(glyph.advanceX);
            penY += Round26_6(glyph.advanceY);
            previousIndex = index;
            previousFace = face;
        }
    }

    if (description_.underline) {
        // The underline sits one row below the baseline, or on it when the font has no descent,
        // and is dropped when that row is outside the area.
        const int row = y0 + std::min(descent_, 1);
        if (row >= 0 && row < areaHeight) {
            for (int column = std::max(x0, 0); column < x0 + w && column < areaWidth; ++column)
                pixel(column, row) = BlendArgb(pixel(column, row), color, alpha / 255.0f);
        }
    }
    return placed;
}

// Maps monochrome bit and coverage to an alpha. The reference is to glyphAlpha_, which a later
// call with another gamma overwrites, so it should not be kept beyond one drawing.
const std::array<uint8_t, 512>& FreeTypeFont::GlyphAlphaTable(double gamma)
{
    if (gamma == tableGamma_)
        return glyphAlpha_;
    // Keying by an exact double works because RenderText derives gamma from a whole-number
    // difference: equal differences give the identical value, and there are at most 510 of them.
    auto found = alphaTables_.find(gamma);
    if (found == alphaTables_.end()) {
        std::array<uint8_t, 512> table {};
        for (unsigned entry = 0; entry < 512; ++entry) {
            const double mono = entry >= 256 ? 255.0 : 0.0;
            const double cell = entry & 0xFFu;
            // Weights the smooth coverage by blendFactor_ and the monochrome value by the rest.
            // With factor 0.6, coverage 128 and gamma 1, a set bit gives 178.8, stored as 179, and
            // a clear bit gives 76.8, stored as 77.
            const double v = ((cell - mono) * blendFactor_ + mono) / 255.0;
            table[entry] = static_cast<uint8_t>(std::lround(255.0 * std::pow(std::clamp(v, 0.0, 1.0), gamma)));
        }
        found = alphaTables_.emplace(gamma, table).first;
    }
    glyphAlpha_ = found->second;
    tableGamma_ = gamma;
    return glyphAlpha_;
}

} // namespace UI
