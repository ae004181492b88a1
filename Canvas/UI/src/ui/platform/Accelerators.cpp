/*
 * Finds the shortcut entry that fits a key press by comparing the key code and the three modifier
 * keys. The result points into the table and is valid as long as the table lives.
 */
#include "ui/platform/Accelerators.h"

#include "platform/window/WindowSystem.h"

namespace UI::Native {

const Accelerator* AcceleratorTable::Match(const Platform::Window::Message& message) const
{
    using namespace Platform::Window;
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return nullptr;
    const WindowSystem& system = WindowSystem::Current();
    const auto down = [&system](uint32_t key) { return (system.GetKeyState(key) & 0x8000) != 0; };
    const bool control = down(VK_CONTROL);
    const bool shift = down(VK_SHIFT);
    const bool alt = down(VK_MENU);
    for (const Accelerator& entry : entries_) {
        // Entries without the virtual key flag are passed over. Only the low 16 bits of wParam are
        // compared.
        if ((entry.flags & Accelerator::kVirtualKey) == 0 || entry.key != (message.wParam & 0xFFFF))
            continue;
        // Surplus modifiers count too: a Control+S entry does not match Control+Shift+S.
        if (((entry.flags & Accelerator::kControl) != 0) == control &&
            ((entry.flags & Accelerator::kShift) != 0) == shift && ((entry.flags & Accelerator::kAlt) != 0) == alt)
            return &entry;
    }
    return nullptr;
}

} // namespace UI::Native
