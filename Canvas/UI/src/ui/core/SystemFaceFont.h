#pragma once

#include "ui/core/SystemFont.h"

#include <memory>
#include <unordered_map>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;

namespace UI {

// The system renderer on this platform: the face from the description's file when its family
// is the face name, else the face fontconfig finds for the name, drawn with FreeType's plain
// coverage (anti-alias 1) or one bit per pixel. UI thread only.
class SystemFaceFont : public SystemFont {
public:
    // Null when no face is found.
    static std::unique_ptr<SystemFaceFont> Create(const FontDescription& description);
    ~SystemFaceFont() override;

    int GetAscent() const override { return ascent_; }
    int GetDescent() const override { return descent_; }
    int Measure(const String& text) override;
    Rect Draw(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
              Native::DIBSection& target, int horizontalAlign, int verticalAlign, const Rect& layout) override;

private:
    SystemFaceFont(FT_Face face, const FontDescription& description);

    // A character as drawn: FreeType's hinting runs once per character, not once per draw.
    struct Glyph {
        bool loaded = false;
        long advance = 0; // 26.6
        int left = 0, top = 0;
        unsigned width = 0, rows = 0;
        std::vector<unsigned char> coverage; // width x rows, 0..255
    };
    const Glyph& DrawnGlyph(char16_t unit);
    long MeasuredAdvance(char16_t unit);

    FT_Face face_;
    FontDescription description_;
    std::unordered_map<char16_t, Glyph> drawn_;
    std::unordered_map<char16_t, long> measured_;
    int ascent_ = 1;
    int descent_ = 1;
};

} // namespace UI
