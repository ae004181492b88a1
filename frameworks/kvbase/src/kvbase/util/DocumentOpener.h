#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>

// Opening web pages and documents with the program the desktop registers for
// them. Only web addresses and the program's own document types are handed on:
// "http://" and "https://" URLs, and "file://" URLs or paths of existing
// ".html", ".htm" and ".pdf" files; anything else is refused. The opener gets
// the text as one argument and no shell sees it.
// Any thread; not real-time safe; does not wait for the opened program.
namespace Util {

// One row of a help-context table: the text appended to a web-page path for that id.
struct HelpContext {
    uint32_t id;
    const char* suffix;
};

// True when the URL or file was handed to the desktop's opener.
bool ShellOpen(const String& target);
// Whether ShellOpen would hand the target on (whether the desktop then opens it is its own).
bool CanShellOpen(const String& target);

// Opens a manual page or PDF. For a web page with a context id, the first table
// row with that id adds its text (an anchor such as "#filters") to the page's
// URL; spaces in the URL become "%20". Compiled help files are not supported
// here and give false.
bool OpenDocument(const String& path, checked_value<uint32_t> contextId = {}, unsigned count = 0,
                  const HelpContext* table = nullptr);

} // namespace Util
