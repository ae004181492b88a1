#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Util {
class ConfigFile;
}

namespace UI {
class Canvas;
class Frame;
} // namespace UI

namespace UI::Native {

using NativeWindow = uintptr_t;        // 0: none
using NativeCursor = uintptr_t;        // 0: none
using NativeDeviceContext = uintptr_t; // 0: none

class DIBSection;

// What presenting left on a native window: its pixels and the rectangles in order.
struct FrontBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<Rect> presented;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The standard cursors every platform offers.
enum class StandardCursor { Arrow, Wait, Hand, SizeAll, SizeNESW, SizeNS, SizeNWSE, SizeWE, IBeam, Cross };

// A monochrome 32 x 32 cursor: rows top to bottom, most significant bit leftmost.
struct CursorPlanes {
    static constexpr int kSide = 32;
    static constexpr int kPlaneBytes = kSide * kSide / 8;
    std::array<uint8_t, kPlaneBytes> andPlane {};
    std::array<uint8_t, kPlaneBytes> xorPlane {};
    Point hotspot;
};

class HostWindow;
class PopupMenu;
struct HostWindowStyle;

// A modal message box as the toolkit asks for it.
struct MessageBoxRequest {
    enum class Buttons { Ok, OkCancel, YesNo };
    NativeWindow owner = 0;
    std::u16string caption;
    std::u16string text;
    Buttons buttons = Buttons::Ok;
    bool secondIsDefault = false;
    bool systemModal = false;
    int iconKind = 0; // 0 none, 1 stop, 2 exclamation, 3 question, 4 information
};

// What the toolkit core asks of the windowing system. Host windows, messages, key state and
// the clock come from the platform services over the window system; cursors, message boxes,
// focus, capture and the plain native windows of frames without a host window are still kept
// in memory here, and tests set the foreground window, the window under a point and the mouse
// position. UI thread only.
class PlatformSupportFactory {
public:
    static PlatformSupportFactory& Instance();

    // 0 when the cursor cannot be loaded or created.
    NativeCursor LoadStandardCursor(StandardCursor kind);
    NativeCursor CreateCursor(const CursorPlanes& planes);
    void DestroyCursor(NativeCursor cursor);
    // Bitmap cursors show over the window system's windows.
    void SetCurrentCursor(NativeCursor cursor);
    NativeCursor GetCurrentCursor() const { return current_; }

    // Key state at the moment of the call, from the window system. Any thread.
    bool IsControlKeyDown() const;
    bool IsShiftKeyDown() const;
    bool IsShiftEquivalentKeyDown() const;
    bool IsAltKeyDown() const;
    bool IsWindowsKeyDown() const;
    // The light, not the key.
    bool IsCapsLockOn() const;
    // The key, not the light.
    bool IsScrollLockKeyDown() const;

    // Messages to a native window of the window system; the host window is not needed here.
    bool PostMessage(NativeWindow window, HostWindow* hostWindow, uint32_t message, uint64_t wParam, int64_t lParam);
    int64_t SendMessage(NativeWindow window, uint32_t message, uint64_t wParam, int64_t lParam);
    // Not known on this platform: the empty rectangle.
    Rect QueryHostWindowRect(const HostWindow*) const { return {0, -1, 0, -1}; }

    // The pointer in screen coordinates: as a real window system reports it, else (headless) the
    // stored position. Invalid when the position cannot be read.
    checked_value<Point> GetCursorPosition() const;
    // Over a window of a real window system (not the headless one) the pointer as that system
    // reports it; elsewhere the stored position.
    checked_value<Point> GetCursorPositionOver(NativeWindow window) const;
    NativeWindow GetForegroundWindow() const { return foreground_; }
    NativeWindow WindowFromPoint(const Point& screenPoint) const;
    // The top-level window a real window system shows at the point; headless, the stored window.
    NativeWindow GetScreenWindowAt(const Point& screenPoint) const;
    // Milliseconds, wrapping at 32 bits.
    // The window system's clock, which timers and frames share.
    uint32_t GetTickCount() const;
    bool IsCapsLockToggled() const { return capsLock_; }
    // Keyboard focus of the native windows: the window system's for its windows (host windows),
    // kept here for the plain ones made here and for handles no window system knows.
    bool HasFocus(NativeWindow window) const;
    void SetFocus(NativeWindow window);
    // Mouse capture of the native windows.
    void SetCapture(NativeWindow window) { capture_ = window; }
    void ReleaseCapture() { capture_ = 0; }
    NativeWindow GetCapture() const { return capture_; }
    // Where the window's client area lies on the screen: set here, else the window system's.
    Point GetClientScreenOrigin(NativeWindow window) const;
    void SetClientScreenOrigin(NativeWindow window, const Point& origin) { origins_[window] = origin; }

    // Copies the surface rectangle to (rect.left, rect.top) + offset of the window. Here the
    // window's front buffer grows to take it; the blit rectangle is not used.
    void BlitToDevice(const DIBSection& surface, NativeWindow window, NativeDeviceContext deviceContext,
                      const Point& offset, const Rect& rect, const Point& sourcePoint, const Rect& blitRect);
    // Null for a window nothing was presented to.
    const FrontBuffer* GetFrontBuffer(NativeWindow window) const;
    void ClearFrontBuffer(NativeWindow window) { frontBuffers_.erase(window); }

    // A host window over the window system; a null frame: it makes its own; null settings: the
    // application's.
    std::unique_ptr<HostWindow> CreateHostWindow(Canvas* canvas, const String& name, std::unique_ptr<Frame> frame,
                                                 std::shared_ptr<Util::ConfigFile> settings);
    // A new empty native popup menu, the caller's.
    std::shared_ptr<PopupMenu> CreatePopupMenu();
    // The window set with SetActiveWindow, else a real window system's active window.
    NativeWindow GetActiveWindow() const;
    // The rectangle moved (and, if larger, cut) into the work area.
    Rect FitRectToWorkArea(const Rect& rect) const;
    Rect GetWorkArea() const;
    // The outer rectangle the window system gives a window of that client area and style.
    Rect ClientRectToWindowRect(const Rect& client, bool hasMenu, const HostWindowStyle& style,
                                const String& title) const;

    // Native windows of the calling thread: the plain ones made here and, for the queries, the
    // window system's.
    NativeWindow CreateNativeWindow(NativeWindow parent, bool popup);
    void DestroyNativeWindow(NativeWindow window);
    bool IsWindow(NativeWindow window) const;
    bool IsWindowEnabled(NativeWindow window) const;
    void EnableWindow(NativeWindow window, bool enabled);
    NativeWindow GetParentWindow(NativeWindow window) const;
    bool IsPopupWindow(NativeWindow window) const;
    // Those without a parent, in creation order.
    std::vector<NativeWindow> GetThreadTopLevelWindows() const;

    // Typing in place: an edit box over the frame, centred on the point (frame coordinates),
    // width 29 when not given, text selected; a modal loop until the user ends it. True when
    // accepted; text then holds what was typed. The key that ended it (Return, the keypad's
    // Enter, Tab, Escape; none for a click or anything else) goes to endingKey when given.
    bool RunInlineTextEdit(Frame& frame, const Point& point, String& text, std::optional<int32_t> width,
                           const std::vector<uint8_t>& refusedCharacters, uint8_t extraFlag, int alignment,
                           std::optional<int32_t>* endingKey = nullptr);
    // The same box waiting for one key (modifiers alone do not count): true when one was pressed;
    // the modifier states and the key are then written.
    bool RunInlineKeyCapture(Frame& frame, const Point& point, std::optional<bool>& control, std::optional<bool>& shift,
                             std::optional<bool>& alt, std::optional<bool>& windows, std::optional<int32_t>& key,
                             std::optional<int32_t> width, int alignment);

    // Shows the box and answers whether it was confirmed (OK or Yes). Without a presenter no box
    // can be shown, which counts as not confirmed.
    using MessageBoxPresenter = std::function<bool(const MessageBoxRequest&)>;
    bool ShowMessageBox(const MessageBoxRequest& request) const;
    void SetMessageBoxPresenter(MessageBoxPresenter presenter) { presenter_ = std::move(presenter); }
    const MessageBoxPresenter& GetMessageBoxPresenter() const { return presenter_; }

    // Headless controls.
    void SetCursorPosition(const checked_value<Point>& position) { cursorPosition_ = position; }
    void SetForegroundWindow(NativeWindow window) { foreground_ = window; }
    void SetWindowUnderAllPoints(NativeWindow window) { windowUnder_ = window; }
    // Sets the clock of a headless window system; a real one keeps its time.
    void SetTickCount(uint32_t ticks);
    void SetCapsLockToggled(bool on) { capsLock_ = on; }
    void SetActiveWindow(NativeWindow window) { active_ = window; }
    void SetCursorCreationFails(bool fails) { creationFails_ = fails; }
    // Native cursors created so far, standard ones included.
    int CreatedCursorCount() const { return created_; }
    // The planes a created cursor was made from; null for standard or unknown cursors.
    const CursorPlanes* GetCursorPlanes(NativeCursor cursor) const;

private:
    PlatformSupportFactory() = default;
    // A window of the window system rather than a plain one made here.
    bool IsSystemWindow(NativeWindow window) const;

    struct NativeWindowState {
        NativeWindow parent = 0;
        bool popup = false;
        bool enabled = true;
    };

    std::map<NativeCursor, CursorPlanes> bitmapCursors_;
    std::map<NativeWindow, NativeWindowState> windows_;
    NativeWindow nextWindow_ = 0x100;
    NativeWindow active_ = 0;
    MessageBoxPresenter presenter_;
    std::map<StandardCursor, NativeCursor> standardCursors_;
    NativeCursor nextCursor_ = 1;
    NativeCursor current_ = 0;
    int created_ = 0;
    bool creationFails_ = false;
    checked_value<Point> cursorPosition_ {Point {}};
    NativeWindow foreground_ = 0;
    NativeWindow windowUnder_ = 0;
    bool capsLock_ = false;
    NativeWindow focus_ = 0;
    NativeWindow capture_ = 0;
    std::map<NativeWindow, Point> origins_;
    std::map<NativeWindow, FrontBuffer> frontBuffers_;
};

} // namespace UI::Native
