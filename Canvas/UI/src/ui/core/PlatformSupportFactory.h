#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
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

// What the toolkit core asks of the windowing system. The core declares it; the platform floor
// implements it over the window system and installs the process's one instance as the toolkit
// loads. Host windows, messages, key state and the clock come from the window system; cursors,
// message boxes, focus, capture and the plain native windows of frames without a host window
// are kept in memory by the implementation, and tests set the foreground window, the window
// under a point and the mouse position. UI thread only.
class PlatformSupportFactory {
public:
    PlatformSupportFactory() = default;
    PlatformSupportFactory(const PlatformSupportFactory&) = delete;
    PlatformSupportFactory& operator=(const PlatformSupportFactory&) = delete;
    virtual ~PlatformSupportFactory();

    // The installed instance; the process ends when none was installed.
    static PlatformSupportFactory& Instance();
    // Replaces the instance; during loading, before any use.
    static void Install(std::unique_ptr<PlatformSupportFactory> support);

    // 0 when the cursor cannot be loaded or created.
    virtual NativeCursor LoadStandardCursor(StandardCursor kind) = 0;
    virtual NativeCursor CreateCursor(const CursorPlanes& planes) = 0;
    virtual void DestroyCursor(NativeCursor cursor) = 0;
    // Bitmap cursors show over the window system's windows.
    virtual void SetCurrentCursor(NativeCursor cursor) = 0;
    virtual NativeCursor GetCurrentCursor() const = 0;

    // Key state at the moment of the call, from the window system. Any thread.
    virtual bool IsControlKeyDown() const = 0;
    virtual bool IsShiftKeyDown() const = 0;
    virtual bool IsShiftEquivalentKeyDown() const = 0;
    virtual bool IsAltKeyDown() const = 0;
    virtual bool IsWindowsKeyDown() const = 0;
    // The light, not the key.
    virtual bool IsCapsLockOn() const = 0;
    // The key, not the light.
    virtual bool IsScrollLockKeyDown() const = 0;

    // Messages to a native window of the window system; the host window is not needed here.
    virtual bool PostMessage(NativeWindow window, HostWindow* hostWindow, uint32_t message, uint64_t wParam,
                             int64_t lParam) = 0;
    virtual int64_t SendMessage(NativeWindow window, uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    // Not known on this platform: the empty rectangle.
    virtual Rect QueryHostWindowRect(const HostWindow* hostWindow) const = 0;

    // The pointer in screen coordinates: as a real window system reports it, else (headless) the
    // stored position. Invalid when the position cannot be read.
    virtual checked_value<Point> GetCursorPosition() const = 0;
    // Over a window of a real window system (not the headless one) the pointer as that system
    // reports it; elsewhere the stored position.
    virtual checked_value<Point> GetCursorPositionOver(NativeWindow window) const = 0;
    virtual NativeWindow GetForegroundWindow() const = 0;
    virtual NativeWindow WindowFromPoint(const Point& screenPoint) const = 0;
    // The top-level window a real window system shows at the point; headless, the stored window.
    virtual NativeWindow GetScreenWindowAt(const Point& screenPoint) const = 0;
    // Milliseconds, wrapping at 32 bits.
    // The window system's clock, which timers and frames share.
    virtual uint32_t GetTickCount() const = 0;
    virtual bool IsCapsLockToggled() const = 0;
    // Keyboard focus of the native windows: the window system's for its windows (host windows),
    // kept in memory for the plain ones made here and for handles no window system knows.
    virtual bool HasFocus(NativeWindow window) const = 0;
    virtual void SetFocus(NativeWindow window) = 0;
    // Mouse capture of the native windows.
    virtual void SetCapture(NativeWindow window) = 0;
    virtual void ReleaseCapture() = 0;
    virtual NativeWindow GetCapture() const = 0;
    // Where the window's client area lies on the screen: set here, else the window system's.
    virtual Point GetClientScreenOrigin(NativeWindow window) const = 0;
    virtual void SetClientScreenOrigin(NativeWindow window, const Point& origin) = 0;

    // Copies the surface rectangle to (rect.left, rect.top) + offset of the window. Here the
    // window's front buffer grows to take it; the blit rectangle is not used.
    virtual void BlitToDevice(const DIBSection& surface, NativeWindow window, NativeDeviceContext deviceContext,
                              const Point& offset, const Rect& rect, const Point& sourcePoint,
                              const Rect& blitRect) = 0;
    // Null for a window nothing was presented to.
    virtual const FrontBuffer* GetFrontBuffer(NativeWindow window) const = 0;
    virtual void ClearFrontBuffer(NativeWindow window) = 0;

    // A host window over the window system; a null frame: it makes its own; null settings: the
    // application's.
    virtual std::unique_ptr<HostWindow> CreateHostWindow(Canvas* canvas, const String& name,
                                                         std::unique_ptr<Frame> frame,
                                                         std::shared_ptr<Util::ConfigFile> settings) = 0;
    // The platform's hook for a pop-up list's host window, run right after its native window
    // opened.
    virtual void HostWindowCreated(HostWindow* hostWindow) = 0;
    // A new empty native popup menu, the caller's.
    virtual std::shared_ptr<PopupMenu> CreatePopupMenu() = 0;
    // The window set with SetActiveWindow, else a real window system's active window.
    virtual NativeWindow GetActiveWindow() const = 0;
    // The rectangle moved (and, if larger, cut) into the work area.
    virtual Rect FitRectToWorkArea(const Rect& rect) const = 0;
    virtual Rect GetWorkArea() const = 0;
    // The outer rectangle the window system gives a window of that client area and style.
    virtual Rect ClientRectToWindowRect(const Rect& client, bool hasMenu, const HostWindowStyle& style,
                                        const String& title) const = 0;

    // Native windows of the calling thread: the plain ones made here and, for the queries, the
    // window system's.
    virtual NativeWindow CreateNativeWindow(NativeWindow parent, bool popup) = 0;
    virtual void DestroyNativeWindow(NativeWindow window) = 0;
    virtual bool IsWindow(NativeWindow window) const = 0;
    virtual bool IsWindowEnabled(NativeWindow window) const = 0;
    virtual void EnableWindow(NativeWindow window, bool enabled) = 0;
    virtual NativeWindow GetParentWindow(NativeWindow window) const = 0;
    virtual bool IsPopupWindow(NativeWindow window) const = 0;
    // Those without a parent, in creation order.
    virtual std::vector<NativeWindow> GetThreadTopLevelWindows() const = 0;

    // Typing in place: an edit box over the frame, centred on the point (frame coordinates),
    // width 29 when not given, text selected; a modal loop until the user ends it. True when
    // accepted; text then holds what was typed. The key that ended it (Return, the keypad's
    // Enter, Tab, Escape; none for a click or anything else) goes to endingKey when given.
    virtual bool RunInlineTextEdit(Frame& frame, const Point& point, String& text, std::optional<int32_t> width,
                                   const std::vector<uint8_t>& refusedCharacters, uint8_t extraFlag, int alignment,
                                   std::optional<int32_t>* endingKey = nullptr) = 0;
    // The same box waiting for one key (modifiers alone do not count): true when one was pressed;
    // the modifier states and the key are then written.
    virtual bool RunInlineKeyCapture(Frame& frame, const Point& point, std::optional<bool>& control,
                                     std::optional<bool>& shift, std::optional<bool>& alt, std::optional<bool>& windows,
                                     std::optional<int32_t>& key, std::optional<int32_t> width, int alignment) = 0;

    // Shows the box and answers whether it was confirmed (OK or Yes). Without a presenter no box
    // can be shown, which counts as not confirmed.
    using MessageBoxPresenter = std::function<bool(const MessageBoxRequest&)>;
    virtual bool ShowMessageBox(const MessageBoxRequest& request) const = 0;
    virtual void SetMessageBoxPresenter(MessageBoxPresenter presenter) = 0;
    virtual const MessageBoxPresenter& GetMessageBoxPresenter() const = 0;

    // Headless controls.
    virtual void SetCursorPosition(const checked_value<Point>& position) = 0;
    virtual void SetForegroundWindow(NativeWindow window) = 0;
    virtual void SetWindowUnderAllPoints(NativeWindow window) = 0;
    // Sets the clock of a headless window system; a real one keeps its time.
    virtual void SetTickCount(uint32_t ticks) = 0;
    virtual void SetCapsLockToggled(bool on) = 0;
    virtual void SetActiveWindow(NativeWindow window) = 0;
    virtual void SetCursorCreationFails(bool fails) = 0;
    // Native cursors created so far, standard ones included.
    virtual int CreatedCursorCount() const = 0;
    // The planes a created cursor was made from; null for standard or unknown cursors.
    virtual const CursorPlanes* GetCursorPlanes(NativeCursor cursor) const = 0;
};

} // namespace UI::Native
