#pragma once

#include "kvbase/util/text/String.h"

namespace Util {

// The operating-system summary for about boxes and diagnostics: the kernel's
// name and release, then the word size this program runs with, e.g.
// 'Linux 6.1|64' ("|32" for a 32-bit program, "|32/64?" for an unknown machine).
// Null when the system cannot be asked. Any thread; not real-time safe.
String GetOSVersionString();

} // namespace Util
