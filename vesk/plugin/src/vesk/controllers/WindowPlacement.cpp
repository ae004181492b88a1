/*
 * Turns a wanted client rectangle into a window rectangle using the host's menu bar, style and
 * title, then shifts only its position by the frame extents, keeping width and height.
 */
#include "vesk/controllers/WindowPlacement.h"

#include "ui/core/HostWindow.h"
#include "ui/platform/PlatformSupportFactoryNative.h"

namespace UI {

void PlaceClientRect(Native::HostWindow& host, const Rect& client)
{
    const Rect window = Native::PlatformSupportFactoryNative::Instance().ClientRectToWindowRect(
        client, host.HasMenuBar(), host.GetStyle(), host.GetTitle());
    const Native::HostWindow::FrameExtents frame = host.GetFrameExtents();
    host.SetWindowRect(window.left - frame.left, window.top - frame.top, window.Width(), window.Height());
}

} // namespace UI
