#pragma once

#include "kvbase/util/threads/LockOnAccess.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Geometry.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_GlyphRec_* FT_Glyph;

namespace UI {

class Canvas;
namespace Native {
class DIBSection;
}

// 32-bit pixels a text is drawn into: alpha in bits 24-31, then red, green, blue.
struct TextSurface {
    int width = 0;
    int height = 0;
    int stride = 0; // words
    uint32_t* pixels = nullptr;
};

// The font file for a name and style by its file name (name + "bd"/"i"/"bi" + ".ttf") in the
// font folders, or the empty path. Any thread.
String FindFontFileByStyleSuffix(const String& name, bool bold, bool italic);

// A font's own renderer: measures and draws text with FreeType, mixing anti-aliased and
// monochrome coverage and correcting for the background. Characters its face lacks come from
// the canvas's default fonts; those no face has draw as the face's missing-glyph box. UI thread
// only.
class FreeTypeFont {
public:
    struct freetype_glyph {
        freetype_glyph(FT_Glyph glyph, long advanceX, long advanceY)
            : glyph(glyph), advanceX(advanceX), advanceY(advanceY)
        {
        }
        freetype_glyph(const freetype_glyph&) = delete;
        freetype_glyph& operator=(const freetype_glyph&) = delete;
        virtual ~freetype_glyph();
        FT_Glyph glyph;
        long advanceX; // 26.6
        long advanceY;
    };
    struct MappedGlyph {
        uint32_t index;         // 0: no face has it, the renderer's missing-glyph box stands for it
        FreeTypeFont* renderer; // null: the second unit of a surrogate pair, which draws nothing
    };
    // One entry per UTF-16 code unit; a surrogate pair is looked up as one character.
    using MappedText = std::vector<MappedGlyph>;

    FreeTypeFont(Canvas* canvas, const FontDescription& description);
    ~FreeTypeFont();
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    bool IsLoaded() const { return loaded_; }
    int GetAscent() const { return ascent_; }
    int GetDescent() const { return descent_; }
    int GetLineHeight() const { return lineHeight_; }
    uint32_t GetLoadFlags() const { return loadFlags_; }
    float GetBlendFactor() const { return blendFactor_; }
    // The description with the file path that was opened.
    const FontDescription& GetDescription() const { return description_; }
    FT_Face GetFace();

    int MeasureString(const String& text, MappedText& mapped);
    // The width of every leading run of the mapped glyphs in one pass: widths[k] is what
    // MeasureString answers for the first k entries (k from 0 to mapped.size()).
    void MeasurePrefixes(const MappedText& mapped, std::vector<int>& widths);
    // Maps a text's characters to glyphs as MeasureString does.
    void MapText(const String& text, MappedText& mapped);
    // Inside a text-caching window the text comes from the canvas's image cache and the answer
    // is the empty rectangle; elsewhere the whole text rectangle, even when clipped.
    Rect DrawText(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                  Native::DIBSection& target, int horizontalAlign, int verticalAlign, const Rect& layout);
    Rect RenderText(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                    const TextSurface& target, int horizontalAlign, int verticalAlign, const Rect& layout,
                    MappedText& mapped);

    static uint32_t LoadFlagsFor(int32_t hinting, bool forceAutoHinter);
    static float BlendFactorFor(int32_t antiAlias, int32_t hinting, float size);
    // The character height in 26.6 points at 72 dpi, so that the size counts in pixels.
    static long CharHeightFor(float size);

    // A glyph as FT_Render_Glyph left it in the slot, in one render mode, its bits in the form
    // that mode reads whatever form the face gave them in.
    struct RenderedGlyph {
        bool ok = false;
        long left = 0; // bitmap_left
        long top = 0;  // bitmap_top
        unsigned width = 0;
        unsigned rows = 0;
        size_t rowBytes = 0;
        long advanceX = 0; // 26.6
        long advanceY = 0;
        std::vector<uint8_t> bits; // rows x rowBytes, top row first; a byte or a bit per pixel
    };
    // Anti-aliased and monochrome, each from its own load, as RenderText draws them.
    struct RenderedPair {
        RenderedGlyph smooth;
        RenderedGlyph mono;
    };

private:
    void MapCharacters(const char16_t* text, MappedText& mapped);
    // A glyph of `renderer`'s face loaded with this font's flags: from the cache of whichever
    // of the two fonts loads with the same flags, else loaded afresh into `scratch`.
    std::shared_ptr<freetype_glyph> GlyphOf(FreeTypeFont* renderer, uint32_t index);
    const RenderedPair& RenderedOf(FreeTypeFont* renderer, uint32_t index, RenderedPair& scratch);
    static RenderedPair Render(FT_Face face, uint32_t index, uint32_t loadFlags);
    int MeasureGlyphs(const char16_t* text, const MappedText& mapped);
    int Kerning(FT_Face face, uint32_t previous, uint32_t index) const;
    // Glyph alpha for every anti-aliased coverage, without (0-255) and with (256-511) the
    // monochrome bit, at one gamma: the same pow per value instead of one per pixel.
    const std::array<uint8_t, 512>& GlyphAlphaTable(double gamma);

    Canvas* canvas_;
    FontDescription description_;
    uint32_t fontKey_;
    bool loaded_ = false;
    int ascent_ = 1;
    int descent_ = 1;
    int lineHeight_ = 1;
    Atomic::LockOnAccessInstance<FT_Face> face_;
    uint32_t loadFlags_ = 0;
    float blendFactor_ = 0.0f;
    bool kerning_ = false;
    std::map<uint32_t, std::shared_ptr<freetype_glyph>> glyphCache_;
    // Rendering a glyph runs its hinting program; a text's glyphs are the same every paint.
    std::map<uint32_t, RenderedPair> renderedCache_;
    double tableGamma_ = -1.0; // no table yet
    std::array<uint8_t, 512> glyphAlpha_ {};
    // Tables by gamma: the background brightness under texts differs from one text to the next.
    std::map<double, std::array<uint8_t, 512>> alphaTables_;
};

} // namespace UI
