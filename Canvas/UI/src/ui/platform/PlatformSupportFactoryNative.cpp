#include "ui/platform/PlatformSupportFactoryNative.h"

#include "platform/window/WindowSystem.h"
#include "ui/core/Frame.h"
#include "ui/platform/HostWindowNative.h"
#include "ui/platform/MenuNative.h"

namespace UI::Native {

using Platform::Window::WindowSystem;

namespace {

bool Down(uint32_t key)
{
    return (WindowSystem::Current().GetKeyState(key) & 0x8000) != 0;
}

} // namespace

Menu* PlatformSupportFactoryNative::CreateMenu()
{
    return new MenuNative();
}

PopupMenu* PlatformSupportFactoryNative::CreatePopupMenu()
{
    return new PopupMenuNative();
}

PlatformSupportFactoryNative& PlatformSupportFactoryNative::Instance()
{
    static PlatformSupportFactoryNative instance;
    return instance;
}

std::unique_ptr<HostWindow> PlatformSupportFactoryNative::CreateHostWindow(Canvas* canvas, const String& name,
                                                                           std::unique_ptr<Frame> frame,
                                                                           std::shared_ptr<Util::ConfigFile> settings)
{
    return std::make_unique<HostWindowNative>(canvas, name, std::move(frame), std::move(settings));
}

Rect PlatformSupportFactoryNative::ClientRectToWindowRect(const Rect& client, bool hasMenu, const HostWindowStyle&,
                                                          const String&)
{
    Rect window = client;
    if (hasMenu)
        window.top -= HostWindow::kMenuBandHeight;
    return window;
}

Rect PlatformSupportFactoryNative::WindowRectToClientRect(const Rect& window, bool hasMenu, const HostWindowStyle&,
                                                          const String&)
{
    Rect client = window;
    if (hasMenu)
        client.top += HostWindow::kMenuBandHeight;
    return client;
}

bool PlatformSupportFactoryNative::HasFocus(NativeWindow window)
{
    return window != 0 && WindowSystem::Current().GetFocus() == window;
}

void PlatformSupportFactoryNative::SetFocus(NativeWindow window)
{
    WindowSystem::Current().SetFocus(window);
}

Point PlatformSupportFactoryNative::GetMousePosition(const Frame& frame)
{
    WindowSystem& system = WindowSystem::Current();
    if (frame.GetNativeWindow() == 0 || !system.IsWindow(frame.GetNativeWindow()))
        return {};
    const Platform::Window::Point cursor = system.GetCursorPosition();
    const Point origin = GetFrameScreenOrigin(frame);
    const Rect rect = frame.GetFrameRect();
    return {cursor.x - origin.x - rect.left, cursor.y - origin.y - rect.top};
}

Point PlatformSupportFactoryNative::GetFrameScreenOrigin(const Frame& frame)
{
    WindowSystem& system = WindowSystem::Current();
    if (frame.GetNativeWindow() == 0 || !system.IsWindow(frame.GetNativeWindow()))
        return {};
    const Platform::Window::Rect client = system.GetClientRect(frame.GetNativeWindow());
    const Point offset = frame.GetDeviceOffset();
    return {client.left + offset.x, client.top + offset.y};
}

bool PlatformSupportFactoryNative::PostMessage(NativeWindow window, HostWindow*, uint32_t message, uint64_t wParam,
                                               int64_t lParam)
{
    return WindowSystem::Current().Post(window, message, wParam, lParam);
}

int64_t PlatformSupportFactoryNative::SendMessage(NativeWindow window, uint32_t message, uint64_t wParam,
                                                  int64_t lParam)
{
    return WindowSystem::Current().Send(window, message, wParam, lParam);
}

NativeWindow PlatformSupportFactoryNative::WindowFromPoint(const Point& screen)
{
    return WindowSystem::Current().WindowFromPoint({screen.x, screen.y});
}

NativeWindow PlatformSupportFactoryNative::GetActiveWindow()
{
    return WindowSystem::Current().GetActiveWindow();
}

bool PlatformSupportFactoryNative::IsControlKeyDown()
{
    return Down(Platform::Window::VK_CONTROL);
}
bool PlatformSupportFactoryNative::IsShiftKeyDown()
{
    return Down(Platform::Window::VK_SHIFT);
}
bool PlatformSupportFactoryNative::IsAltKeyDown()
{
    return Down(Platform::Window::VK_MENU);
}
bool PlatformSupportFactoryNative::IsScrollLockKeyDown()
{
    return Down(Platform::Window::VK_SCROLL);
}

bool PlatformSupportFactoryNative::IsWindowsKeyDown()
{
    return Down(Platform::Window::VK_LWIN) || Down(Platform::Window::VK_RWIN);
}

bool PlatformSupportFactoryNative::IsCapsLockOn()
{
    return (WindowSystem::Current().GetKeyState(Platform::Window::VK_CAPITAL) & 1) != 0;
}

} // namespace UI::Native
