#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

namespace UI {

// Reads "RRGGBB" or "RRGGBB.AA" (one leading "#" allowed, either letter case, white space
// around ignored) as
// alpha << 24 | red << 16 | green << 8 | blue; alpha 255 without the suffix. The character
// between colour and alpha is not looked at. Invalid for anything else. Any thread.
checked_value<unsigned> ColorFromString(const String& text);

// "RRGGBB" in upper case, with "#" in front when withHash, and ".AA" when alpha is not 255.
String ColorToString(unsigned color, bool withHash);

} // namespace UI
