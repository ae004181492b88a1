/*
 * Works out window rectangles whose right and bottom edges are inclusive, hence the -1 wherever a
 * size is turned into an edge.
 */
#include "updater/ProgramWindow.h"

#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"

namespace Updater {

UI::Rect CentreOnWorkArea(int width, int height)
{
    const UI::Rect work = UI::Native::PlatformSupportFactory::Instance().GetWorkArea();
    const int x = (work.Width() - width) / 2, y = (work.Height() - height) / 2;
    // For a 1920 x 1080 work area and a 446 x 358 window this gives x 737 to 1182 and y 361 to
    // 718.
    return {x, x + width - 1, y, y + height - 1};
}

UI::Native::HostWindowStyle ProgramWindowStyle()
{
    UI::Native::HostWindowStyle style;
    style.popup = false;
    style.toolWindow = false;
    style.resizable = false;
    style.minimizeBox = true;
    style.maximizeBox = true;
    return style;
}

UI::Rect KeepOnWorkArea(const UI::Native::HostWindow& host, const UI::Rect& client)
{
    const UI::Native::HostWindow::FrameExtents frame = host.GetFrameExtents();
    const UI::Rect outer {client.left - frame.left, client.right + frame.right, client.top - frame.top,
                          client.bottom + frame.bottom};
    const UI::Rect fitted = UI::Native::PlatformSupportFactory::Instance().FitRectToWorkArea(outer);
    // Only the position comes from the fitted rectangle; stepping back in by the frame yields the
    // client corner, and the client keeps its own size.
    const int x = fitted.left + frame.left, y = fitted.top + frame.top;
    return {x, x + client.Width() - 1, y, y + client.Height() - 1};
}

} // namespace Updater
