#pragma once

#include "ui/core/Geometry.h"
#include "ui/core/HostWindowStyle.h"

namespace UI::Native {
class HostWindow;
}

namespace Updater {

// A window of that size centred on the work area's size; the work area's origin is left out on
// purpose (the host window then moves a window that sticks out back inside).
UI::Rect CentreOnWorkArea(int width, int height);

// The small programs' main windows: captioned, not resizable, with a minimise box.
UI::Native::HostWindowStyle ProgramWindowStyle();

// The client rectangle moved so that the window, with the window manager's frame around it, lies
// inside the work area (the banner grows a window that may already sit near the bottom).
UI::Rect KeepOnWorkArea(const UI::Native::HostWindow& host, const UI::Rect& client);

} // namespace Updater
