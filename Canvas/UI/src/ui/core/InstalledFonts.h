#pragma once

#include "kvbase/util/String.h"

namespace UI {

// The installed font file for a family and style, or the empty path.
// UI thread.
String FindInstalledFontFile(const String& faceName, bool bold, bool italic);

} // namespace UI
