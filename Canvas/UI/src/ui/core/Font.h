#pragma once

#include "kvbase/util/String.h"

namespace UI {

class Canvas;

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

private:
    Canvas* canvas_;
    FontDescription description_;
};

} // namespace UI
