#pragma once

#include <X11/Xlib.h>

// Xlib reports a failed request through one handler for the whole process, and its default ends
// the process. While a connection is kept here, its failures are logged on standard error and the
// program goes on; failures of other connections (a host's own) still go to the handler that was
// in place before ours. Any thread.
namespace Platform::Window::X11ErrorLog {

// The first connection kept installs our handler.
void Keep(Display* display);
// Once the last one goes, the earlier handler is put back, unless another was installed over ours
// since (which may hand errors on to ours: it then stays).
void Forget(Display* display);
// Failures logged so far on connections kept here (tests).
unsigned long Count();

} // namespace Platform::Window::X11ErrorLog
