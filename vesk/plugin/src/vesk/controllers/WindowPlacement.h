#pragma once

#include "ui/core/Geometry.h"

namespace UI::Native {
class HostWindow;
}

namespace UI {

// The standalone editor's client area after a window layout reset: 1080 x 630 at (200, 200).
inline constexpr Rect kResetEditorClientRect {200, 1279, 200, 829};

// Moves and sizes the host window so that its client area is `client`. The window
// manager's frame goes around it: under the usual north-west gravity the requested
// position is the frame's corner, so it moves out by the frame's left and top widths.
// UI thread.
void PlaceClientRect(Native::HostWindow& host, const Rect& client);

} // namespace UI
