#pragma once

#include "kvbase/util/String.h"

namespace Util {
class ConfigFile;
}

namespace UI {

class Canvas;

// Applies the user's palette values kept below folderKey ("Color.", "Alpha.", "Bool." and "Int."
// before the entry name) over the canvas palette, when the flag under enableKey is set. Values
// apply in the order the store lists them; a colour text that does not parse leaves the entry.
// True when at least one value carried one of the four prefixes. UI thread only.
bool LoadCustomPalette(Canvas& canvas, const Util::ConfigFile& settings, const String& enableKey,
                       const String& folderKey);

} // namespace UI
