#pragma once

#include "kvbase/util/text/String.h"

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

// Writes every entry of the canvas palette below folderKey in the form LoadCustomPalette reads
// and sets the flag under enableKey. A name holding "/" or "\" would land in a sub-key the
// loader never lists, so such entries are skipped. Failed writes are not reported. UI thread.
void SavePaletteToSettings(const Canvas& canvas, Util::ConfigFile& settings, const String& enableKey,
                           const String& folderKey);

// Clears the flag and deletes the four kinds of values below folderKey; other values stay.
void ClearPaletteSettings(Util::ConfigFile& settings, const String& enableKey, const String& folderKey);

// The canvas palette as set-up source lines, each ending in a line feed. Any thread the canvas
// palette is not changed on.
String MakePaletteSourceText(const Canvas& canvas);

} // namespace UI
