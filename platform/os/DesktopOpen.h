#pragma once

#include <string>

namespace Platform::Os {

// Hands a URL or a file path to the desktop's opener (xdg-open, found in the
// absolute folders of PATH), as one argument and never through a shell; does
// not wait for it. True when the opener was started. The caller decides what
// may be opened. Any thread; not real-time safe.
bool OpenWithDesktop(const std::string& target);

} // namespace Platform::Os
