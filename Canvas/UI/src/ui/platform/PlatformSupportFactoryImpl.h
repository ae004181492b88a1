#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/PlatformSupportFactory.h"

#include <cstdint>
#include <memory>

namespace UI {
class Frame;
}

namespace UI::Native {

class Menu;
class PopupMenu;

// The platform services the toolkit needs of the window layer, one implementation per
// platform. No state of its own. UI thread, but the key queries (any thread).
class PlatformSupportFactoryImpl {
public:
    virtual ~PlatformSupportFactoryImpl() = default;

    // A null frame: the host window makes its own; null settings: the application's.
    virtual std::unique_ptr<HostWindow> CreateHostWindow(Canvas* canvas, const String& name,
                                                         std::unique_ptr<Frame> frame,
                                                         std::shared_ptr<Util::ConfigFile> settings) = 0;
    virtual void HostWindowCreated(HostWindow* hostWindow) = 0;
    // Never fail: the input comes back when no conversion is possible.
    virtual Rect ClientRectToWindowRect(const Rect& client, bool hasMenu, const HostWindowStyle& style,
                                        const String& title) = 0;
    virtual Rect WindowRectToClientRect(const Rect& window, bool hasMenu, const HostWindowStyle& style,
                                        const String& title) = 0;
    virtual bool HasFocus(NativeWindow window) = 0;
    virtual void SetFocus(NativeWindow window) = 0;
    // (0, 0) without a native window.
    virtual Point GetMousePosition(const Frame& frame) = 0;
    virtual Point GetFrameScreenOrigin(const Frame& frame) = 0;
    // New menus, the caller's.
    virtual Menu* CreateMenu() = 0;
    virtual PopupMenu* CreatePopupMenu() = 0;
    // False until the platform has inline edits.
    virtual bool RunInlineTextEdit(Frame* frame, const Point& point, String& text, int width,
                                   const String& refusedCharacters, bool extraFlag, int alignment) = 0;
    virtual bool RunInlineKeyCapture(Frame* frame, const Point& point, bool& control, bool& shift, bool& alt,
                                     bool& windows, int& key, int width, int alignment) = 0;
    virtual bool PostMessage(NativeWindow window, HostWindow* hostWindow, uint32_t message, uint64_t wParam,
                             int64_t lParam) = 0;
    virtual int64_t SendMessage(NativeWindow window, uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    virtual Rect QueryHostWindowRect(const HostWindow* hostWindow) = 0;
    virtual NativeWindow WindowFromPoint(const Point& screen) = 0;
    virtual NativeWindow GetActiveWindow() = 0;
    // Key state at the moment of the call. Any thread.
    virtual bool IsControlKeyDown() = 0;
    virtual bool IsShiftKeyDown() = 0;
    virtual bool IsShiftEquivalentKeyDown() { return IsShiftKeyDown(); }
    virtual bool IsAltKeyDown() = 0;
    virtual bool IsWindowsKeyDown() = 0;
    // The light, not the key.
    virtual bool IsCapsLockOn() = 0;
    // The key, not the light.
    virtual bool IsScrollLockKeyDown() = 0;
};

} // namespace UI::Native
