#pragma once

#include "ui/core/SystemFont.h"

#include <memory>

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

    FT_Face face_;
    FontDescription description_;
    int ascent_ = 1;
    int descent_ = 1;
};

} // namespace UI
