#pragma once

#include "kvbase/util/text/String.h"

#include <vector>

namespace UI {

// One entry of the installed-font list: a display name ("Family Bold Italic (TrueType)") and
// its file, a name in the font folders or an absolute path.
struct InstalledFontEntry {
    String name;
    String data;
};

// The installed font file for a family and style, or the empty path. UI thread.
String FindInstalledFontFile(const String& faceName, bool bold, bool italic);
// The same search over a given list.
String FindInstalledFontFileIn(const std::vector<InstalledFontEntry>& fonts, const String& faceName, bool bold,
                               bool italic);

} // namespace UI
