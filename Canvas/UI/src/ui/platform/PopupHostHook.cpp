#include "ui/core/PopupHostHook.h"

#include "ui/platform/PlatformSupportFactoryNative.h"

namespace UI::Native {

void HostWindowCreated(HostWindow* hostWindow)
{
    PlatformSupportFactoryNative::Instance().HostWindowCreated(hostWindow);
}

} // namespace UI::Native
