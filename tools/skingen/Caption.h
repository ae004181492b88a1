// The words on a skin image: one line of DejaVu Sans (or its bold face) drawn with FreeType into a
// rectangle of the image. Row parameters:
//   caption=TEXT        the words (UTF-8); no caption key, nothing is drawn
//   font=regular|bold   the face, regular unless given
//   size=N              the pixel size of the em, 9 unless given
//   caption_rect=x,y,w,h the rectangle the words must fit, else the whole image
//   align=left|center|right  along the rectangle, centred unless given; always centred upright
//   caption_color=NAME  a palette colour name or "#RRGGBB"/"#RRGGBB.AA", TextColor unless given
// Text wider than its rectangle, or a size taller than it, is refused rather than clipped.

#pragma once

#include "ui/core/DIBits.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace SkinGen {

using ColorLookup = std::function<bool(const std::string& name, uint32_t& color)>;

// Draws the caption the parameters ask for, if any. False with a message naming the text and the
// widths when it does not fit, or when a key or the font is wrong.
bool DrawCaption(const std::map<std::string, std::string>& params, UI::DIBits& image, const ColorLookup& colorOf,
                 std::string& error);

} // namespace SkinGen
