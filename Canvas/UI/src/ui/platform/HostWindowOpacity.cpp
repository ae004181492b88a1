#include "ui/platform/HostWindowOpacity.h"

#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace UI::Native {

namespace {

constexpr uint8_t kLowestShownAlpha = 51;

} // namespace

std::optional<uint8_t> SetHostWindowOpacity(NativeWindow window, uint8_t alpha)
{
    if (window == 0)
        return std::nullopt;
    const uint8_t shown = std::max(alpha, kLowestShownAlpha);
    auto& system = Platform::Window::WindowSystem::Current();
    if (!system.SetOwnedTopLevelOpacity(static_cast<Platform::Window::Handle>(window), shown))
        return std::nullopt;
    return shown;
}

} // namespace UI::Native
