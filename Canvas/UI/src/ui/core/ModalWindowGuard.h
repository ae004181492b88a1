#pragma once

#include "ui/core/PlatformSupportFactory.h"

#include <vector>

namespace UI {

// Lives as long as a native modal dialog: every enabled top-level window of the calling thread
// but the one kept is disabled, and afterwards each of them that still exists is enabled again.
// A window that was disabled before stays so. UI thread only.
class ModalWindowGuard {
public:
    explicit ModalWindowGuard(Native::NativeWindow keep);
    ModalWindowGuard(const ModalWindowGuard&) = delete;
    ModalWindowGuard& operator=(const ModalWindowGuard&) = delete;
    ~ModalWindowGuard();

private:
    std::vector<Native::NativeWindow> disabled_;
};

} // namespace UI
