#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace UI {

class Canvas;
class FreeTypeFont;
class SystemFont;
namespace Native {
class DIBSection;
}

// The canvas's three fonts for characters a face lacks.
enum class DefaultFont { kUnicode = 0, kKorean = 1, kChinese = 2 };

// A face at a size with one renderer, chosen at construction: FreeType unless the system
// renderer is asked for (or forced by the setting "ForceSystemFontRenderer"), or FreeType
// cannot open the face. Never copied; shared by the canvas and widgets. UI thread only.
class Font {
public:
    Font(Canvas* canvas, const FontDescription& description);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    Canvas* GetCanvas() const { return canvas_; }
    const FontDescription& GetDescription() const { return description_; }
    int GetAscent() const { return ascent_; }
    int GetDescent() const { return descent_; }
    int GetLineHeight() const { return lineHeight_; }
    FreeTypeFont* GetFreeTypeRenderer() const { return freeType_.get(); }

    // Through the canvas's width cache when it has one and no text filter is set.
    int GetStringWidth(const String& text);
    int MeasureString(const String& text);
    // widths[b] is MeasureString(text.Left(b)) for every b from 0 to the text's length that
    // starts a character or ends the text (at other offsets, the width up to that character's
    // start). One pass over the glyphs where the face allows it, so that fitting a line is
    // linear in its length.
    std::vector<int> MeasurePrefixes(const String& text);
    // Draws within the clip into the surface, placed from the point by the alignments against
    // the layout rectangle (none when empty); answers the rectangle of the drawing.
    Rect DrawText(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                  Native::DIBSection& target, int horizontalAlign, int verticalAlign, const Rect& layout);
    // Mode 1 elides in the middle, others at the end, with "..."; never inside a character.
    String ElideText(const String& text, int maxWidth, int mode);

    // Fonts that use the system renderer.
    static int GetSystemFontCount();

private:
    String Filter(const String& text) const;
    void InitSystemFont(bool first);
    void ReleaseSystemFont();
    int MeasureSystemString(const String& text);
    Rect DrawSystemText(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                        Native::DIBSection& target, int horizontalAlign, int verticalAlign, const Rect& layout);

    Canvas* canvas_;
    FontDescription description_;
    int ascent_ = 1;
    int descent_ = 1;
    int lineHeight_ = 1;
    std::unique_ptr<FreeTypeFont> freeType_;
    std::unique_ptr<SystemFont> systemFont_;
};

} // namespace UI
