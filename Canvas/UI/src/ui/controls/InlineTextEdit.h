#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"

#include <optional>

namespace UI {

class Frame;

// Typing a value in place: an edit box over the frame centred on the point (frame
// coordinates; the point is also its vertical middle), 29 pixels wide when no width is given,
// its text selected, and a modal loop until the user ends it. Enter, keypad Enter, Tab and a
// click elsewhere accept; Escape, a system key other than Alt+Backspace, quitting and
// cancel-mode cancel. True when accepted; text then holds what was typed. alignment: 0 left,
// 1 centre, anything else right. UI thread only.
bool RunInlineEdit(Frame& frame, const Point& point, String& text, std::optional<int> width = std::nullopt,
                   int alignment = 1);

} // namespace UI
