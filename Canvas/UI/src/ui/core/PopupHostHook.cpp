/*
 * Passes a newly opened host window on to the platform support instance.
 */
#include "ui/core/PopupHostHook.h"

#include "ui/core/PlatformSupportFactory.h"

namespace UI::Native {

void HostWindowCreated(HostWindow* hostWindow)
{
    PlatformSupportFactory::Instance().HostWindowCreated(hostWindow);
}

} // namespace UI::Native
