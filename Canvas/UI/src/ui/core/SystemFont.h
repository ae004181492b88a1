/*
 * The interface for measuring text and drawing it into a DIB section with a system face; its
 * virtual destructor lets an implementation be deleted through a SystemFont pointer.
 */
#pragma once

#include "ui/core/FontDescription.h"
#include "ui/core/Geometry.h"

namespace UI {

namespace Native {
class DIBSection;
}

// The system renderer's face for a font.
class SystemFont {
public:
    virtual ~SystemFont() = default;
    virtual int GetAscent() const = 0;
    virtual int GetDescent() const = 0;
    virtual int Measure(const String& text) = 0;
    virtual Rect Draw(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                      Native::DIBSection& target, int horizontalAlign, int verticalAlign, const Rect& layout) = 0;
};

} // namespace UI
