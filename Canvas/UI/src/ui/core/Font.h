#pragma once

#include "kvbase/util/String.h"
#include "ui/core/Geometry.h"

#include <cstdint>

namespace UI {

class Canvas;
namespace Native {
class DIBSection;
}

struct FontDescription {
    float points = 12.0f;
    String primaryFace;
    String secondaryFace;
};

// A font made for a canvas from its description. Measuring and drawing come with the text
// renderers; this keeps the description. UI thread only.
class Font {
public:
    Font(Canvas* canvas, const FontDescription& description) : canvas_(canvas), description_(description) {}
    virtual ~Font() = default;

    Canvas* GetCanvas() const { return canvas_; }
    const FontDescription& GetDescription() const { return description_; }

    // Draws the text into the surface within the clip, laid out against the layout rectangle
    // (none when empty) at the point, and answers the rectangle it covered. Drawing comes with
    // the text renderers: until then nothing is drawn and the answer is empty.
    virtual Rect DrawText(Native::DIBSection&, const Rect& /*clip*/, const Point& /*point*/, const Rect& /*layout*/,
                          const String& /*text*/, uint32_t /*color*/, unsigned /*alpha*/, int /*horizontalAlign*/,
                          int /*verticalAlign*/)
    {
        return Rect();
    }

private:
    Canvas* canvas_;
    FontDescription description_;
};

} // namespace UI
