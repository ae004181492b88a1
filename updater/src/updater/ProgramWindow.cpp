#include "updater/ProgramWindow.h"

#include "ui/core/PlatformSupportFactory.h"

namespace Updater {

UI::Rect CentreOnWorkArea(int width, int height)
{
    const UI::Rect work = UI::Native::PlatformSupportFactory::Instance().GetWorkArea();
    const int x = (work.Width() - width) / 2, y = (work.Height() - height) / 2;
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

} // namespace Updater
