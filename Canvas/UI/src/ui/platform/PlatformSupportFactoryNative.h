#pragma once

#include "ui/platform/PlatformSupportFactoryImpl.h"

namespace UI::Native {

// The platform services over the process's window system.
class PlatformSupportFactoryNative final : public PlatformSupportFactoryImpl {
public:
    // The process's one instance, made on first use.
    static PlatformSupportFactoryNative& Instance();

    std::unique_ptr<HostWindow> CreateHostWindow(Canvas* canvas, const String& name, std::unique_ptr<Frame> frame,
                                                 std::shared_ptr<Util::ConfigFile> settings) override;
    // Nothing to add here: the window opens as a pop-up of its owner from its style, and the
    // list takes the presses outside it once it is open (HostWindow::SetTakesOutsidePresses).
    void HostWindowCreated(HostWindow*) override {}
    // The window manager draws frames outside the client area: both rectangles are the same but
    // for the menu bar's band, which the host window draws at the top of its native client area.
    Rect ClientRectToWindowRect(const Rect& client, bool hasMenu, const HostWindowStyle& style,
                                const String& title) override;
    Rect WindowRectToClientRect(const Rect& window, bool hasMenu, const HostWindowStyle& style,
                                const String& title) override;
    bool HasFocus(NativeWindow window) override;
    void SetFocus(NativeWindow window) override;
    Point GetMousePosition(const Frame& frame) override;
    Point GetFrameScreenOrigin(const Frame& frame) override;
    // Drawn by the toolkit: the bar a band of its host window, popups pop-up windows.
    Menu* CreateMenu() override;
    PopupMenu* CreatePopupMenu() override;
    bool RunInlineTextEdit(Frame*, const Point&, String&, int, const String&, bool, int) override { return false; }
    bool RunInlineKeyCapture(Frame*, const Point&, bool&, bool&, bool&, bool&, int&, int, int) override
    {
        return false;
    }
    // The host window is not needed here.
    bool PostMessage(NativeWindow window, HostWindow* hostWindow, uint32_t message, uint64_t wParam,
                     int64_t lParam) override;
    int64_t SendMessage(NativeWindow window, uint32_t message, uint64_t wParam, int64_t lParam) override;
    // Not known here: the empty rectangle.
    Rect QueryHostWindowRect(const HostWindow*) override { return {0, -1, 0, -1}; }
    NativeWindow WindowFromPoint(const Point& screen) override;
    NativeWindow GetActiveWindow() override;
    bool IsControlKeyDown() override;
    bool IsShiftKeyDown() override;
    bool IsAltKeyDown() override;
    bool IsWindowsKeyDown() override;
    bool IsCapsLockOn() override;
    bool IsScrollLockKeyDown() override;
};

} // namespace UI::Native
