/*
 * Disables a thread's other top-level windows for an object's lifetime, with disabled_ carrying
 * the handles from constructor to destructor.
 */
#include "ui/platform/ThreadWindowDisabler.h"

namespace UI {

ThreadWindowDisabler::ThreadWindowDisabler(Native::NativeWindow owner)
{
    Native::PlatformSupportFactory& platform = Native::PlatformSupportFactory::Instance();
    for (Native::NativeWindow window : platform.GetThreadTopLevelWindows()) {
        // Skipping windows that are already disabled lets instances nest: the inner one does not
        // enable what the outer one disabled.
        if (window == owner || !platform.IsWindowEnabled(window))
            continue;
        platform.EnableWindow(window, false);
        disabled_.push_back(window);
    }
}

ThreadWindowDisabler::~ThreadWindowDisabler()
{
    Native::PlatformSupportFactory& platform = Native::PlatformSupportFactory::Instance();
    for (Native::NativeWindow window : disabled_) {
        if (platform.IsWindow(window))
            platform.EnableWindow(window, true);
    }
}

} // namespace UI
