#include "ui/core/InstalledFonts.h"

namespace UI {

String FindInstalledFontFile(const String&, bool, bool) { return String(); }

} // namespace UI
