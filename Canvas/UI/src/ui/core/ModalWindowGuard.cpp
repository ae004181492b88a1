#include "ui/core/ModalWindowGuard.h"

namespace UI {

ModalWindowGuard::ModalWindowGuard(Native::NativeWindow keep)
{
    Native::PlatformSupportFactory& platform = Native::PlatformSupportFactory::Instance();
    for (Native::NativeWindow window : platform.GetThreadTopLevelWindows()) {
        if (window == keep || !platform.IsWindowEnabled(window))
            continue;
        platform.EnableWindow(window, false);
        disabled_.push_back(window);
    }
}

ModalWindowGuard::~ModalWindowGuard()
{
    Native::PlatformSupportFactory& platform = Native::PlatformSupportFactory::Instance();
    for (Native::NativeWindow window : disabled_) {
        if (platform.IsWindow(window))
            platform.EnableWindow(window, true);
    }
}

} // namespace UI
