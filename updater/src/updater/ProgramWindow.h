#pragma once

#include "ui/core/Geometry.h"
#include "ui/core/HostWindowStyle.h"

namespace Updater {

// A window of that size centred on the work area's size; the work area's origin is left out on
// purpose (the host window then moves a window that sticks out back inside).
UI::Rect CentreOnWorkArea(int width, int height);

// The small programs' main windows: captioned, not resizable, with a minimise box.
UI::Native::HostWindowStyle ProgramWindowStyle();

} // namespace Updater
