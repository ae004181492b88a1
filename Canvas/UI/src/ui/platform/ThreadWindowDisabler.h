#pragma once

#include "ui/platform/PlatformSupportFactory.h"

#include <vector>

namespace UI {

// While it lives, every enabled top-level window of the calling thread but the owner is
// disabled; afterwards each of them that still exists is enabled again. A window that was
// disabled before stays so. UI thread only.
class ThreadWindowDisabler {
public:
    explicit ThreadWindowDisabler(Native::NativeWindow owner);
    ThreadWindowDisabler(const ThreadWindowDisabler&) = delete;
    ThreadWindowDisabler& operator=(const ThreadWindowDisabler&) = delete;
    ~ThreadWindowDisabler();

private:
    std::vector<Native::NativeWindow> disabled_;
};

} // namespace UI
