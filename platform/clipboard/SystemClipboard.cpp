/*
 * Keeps one process-wide clipboard pointer in a function-local atomic that starts null; Install
 * overwrites it and Installed reads it back.
 */
#include "platform/clipboard/SystemClipboard.h"

#include <atomic>

namespace Platform::Clipboard {

namespace {

std::atomic<SystemClipboard*>& Slot()
{
    static std::atomic<SystemClipboard*> installed {nullptr};
    return installed;
}

} // namespace

void Install(SystemClipboard* clipboard)
{
    Slot().store(clipboard);
}

SystemClipboard* Installed()
{
    return Slot().load();
}

} // namespace Platform::Clipboard
