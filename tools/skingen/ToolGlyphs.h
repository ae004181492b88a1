#pragma once

#include <cstdint>
#include <string>

namespace UI {
class AGGRenderer;
}

namespace SkinGen {

// The sample editor's tool icons and the global strip's options and help icons: vector shapes
// drawn on a 15 x 15 grid scaled to the box's shorter side and centred in it, so that they stay
// crisp at the toolbar's 19 x 19 buttons with a plate around them. Names:
//   select-time, select-box, select-freq       a time band, a time and frequency box, a frequency band
//   invert-time, invert-box, invert-freq       the same regions turned inside out
//   clear-selection                            a box struck through
//   lasso, brush, eraser, wand                 the free selection tools
//   zoom-in, zoom-out, zoom-selection, hand    a magnifier with plus, minus or a selected square; a hand
//   play                                       a play triangle, for hearing the selection
//   options, help                              a gear, a question mark
bool IsToolGlyph(const std::string& name);

// Draws the named glyph in one colour (parts of a selection region in a lighter share of it).
// False for a name not listed above.
bool DrawToolGlyph(UI::AGGRenderer& renderer, const std::string& name, float x, float y, float w, float h,
                   uint32_t color);

} // namespace SkinGen
