#pragma once

namespace UI::Native {

class HostWindow;

// The platform's hook for a pop-up list's host window, run right after its native window opened.
// UI thread only.
void HostWindowCreated(HostWindow* hostWindow);

} // namespace UI::Native
