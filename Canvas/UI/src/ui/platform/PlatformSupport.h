/*
 * Holds the window, cursor and input state behind the platform interface in maps and plain fields,
 * and declares the overrides that combine it with live answers. Handles are the keys: windows_,
 * origins_ and frontBuffers_ are looked up by window, bitmapCursors_ by cursor, and 0 stands for
 * none in both. The inline accessors touch just the stored field, while methods defined out of
 * line may ask the window system or the native factory. The setters for the pointer, the active
 * window and the window under all points fix what the matching queries return on a headless window
 * system.
 */
#pragma once

#include "ui/core/InlineEdit.h"
#include "ui/core/PlatformSupportFactory.h"

#include <map>

namespace UI::Native {

// The toolkit's platform support over the process's window system, the one the platform floor
// installs: the in-memory cursors, plain native windows, focus, capture, origins and front
// buffers, and the rest from the window system and this platform's services. UI thread only,
// but the key queries (any thread).
class PlatformSupport final : public PlatformSupportFactory {
public:
    NativeCursor LoadStandardCursor(StandardCursor kind) override;
    NativeCursor CreateCursor(const CursorPlanes& planes) override;
    void DestroyCursor(NativeCursor cursor) override;
    void SetCurrentCursor(NativeCursor cursor) override;
    NativeCursor GetCurrentCursor() const override { return current_; }

    bool IsControlKeyDown() const override;
    bool IsShiftKeyDown() const override;
    bool IsShiftEquivalentKeyDown() const override;
    bool IsAltKeyDown() const override;
    bool IsWindowsKeyDown() const override;
    bool IsCapsLockOn() const override;
    bool IsScrollLockKeyDown() const override;

    bool PostMessage(NativeWindow window, HostWindow* hostWindow, uint32_t message, uint64_t wParam,
                     int64_t lParam) override;
    int64_t SendMessage(NativeWindow window, uint32_t message, uint64_t wParam, int64_t lParam) override;
    // Edges are inclusive, so right = -1 with left = 0 gives a width of -1 - 0 + 1 = 0: the answer
    // is an empty rectangle whatever host window is passed.
    Rect QueryHostWindowRect(const HostWindow*) const override { return {0, -1, 0, -1}; }

    checked_value<Point> GetCursorPosition() const override;
    checked_value<Point> GetCursorPositionOver(NativeWindow window) const override;
    // Reports what SetForegroundWindow stored; the window system is not asked, headless or not.
    NativeWindow GetForegroundWindow() const override { return foreground_; }
    NativeWindow WindowFromPoint(const Point& screenPoint) const override;
    NativeWindow GetScreenWindowAt(const Point& screenPoint) const override;
    uint32_t GetTickCount() const override;
    // The toggle stored by SetCapsLockToggled, independent of IsCapsLockOn, which asks the native
    // factory.
    bool IsCapsLockToggled() const override { return capsLock_; }
    bool HasFocus(NativeWindow window) const override;
    void SetFocus(NativeWindow window) override;
    // Capture is a record only: the window system is not told. One window holds it at a time, and
    // a new one replaces the old without notice.
    void SetCapture(NativeWindow window) override { capture_ = window; }
    void ReleaseCapture() override { capture_ = 0; }
    NativeWindow GetCapture() const override { return capture_; }
    Point GetClientScreenOrigin(NativeWindow window) const override;
    // A stored origin keeps overriding the live one until DestroyNativeWindow is called for the
    // window.
    void SetClientScreenOrigin(NativeWindow window, const Point& origin) override { origins_[window] = origin; }

    void BlitToDevice(const DIBSection& surface, NativeWindow window, NativeDeviceContext deviceContext,
                      const Point& offset, const Rect& rect, const Point& sourcePoint, const Rect& blitRect) override;
    const FrontBuffer* GetFrontBuffer(NativeWindow window) const override;
    // Drops the pixels and the log of presented rects together, so the next blit starts from an
    // empty buffer.
    void ClearFrontBuffer(NativeWindow window) override { frontBuffers_.erase(window); }

    std::unique_ptr<HostWindow> CreateHostWindow(Canvas* canvas, const String& name, std::unique_ptr<Frame> frame,
                                                 std::shared_ptr<Util::ConfigFile> settings) override;
    void HostWindowCreated(HostWindow* hostWindow) override;
    std::shared_ptr<PopupMenu> CreatePopupMenu() override;
    NativeWindow GetActiveWindow() const override;
    Rect FitRectToWorkArea(const Rect& rect) const override;
    Rect GetWorkArea() const override;
    Rect ClientRectToWindowRect(const Rect& client, bool hasMenu, const HostWindowStyle& style,
                                const String& title) const override;

    NativeWindow CreateNativeWindow(NativeWindow parent, bool popup) override;
    void DestroyNativeWindow(NativeWindow window) override;
    bool IsWindow(NativeWindow window) const override;
    bool IsWindowEnabled(NativeWindow window) const override;
    void EnableWindow(NativeWindow window, bool enabled) override;
    NativeWindow GetParentWindow(NativeWindow window) const override;
    bool IsPopupWindow(NativeWindow window) const override;
    std::vector<NativeWindow> GetThreadTopLevelWindows() const override;

    bool RunInlineTextEdit(Frame& frame, const Point& point, String& text, std::optional<int32_t> width,
                           const std::vector<uint8_t>& refusedCharacters, uint8_t extraFlag, int alignment,
                           std::optional<int32_t>* endingKey = nullptr) override;
    bool RunInlineKeyCapture(Frame& frame, const Point& point, std::optional<bool>& control, std::optional<bool>& shift,
                             std::optional<bool>& alt, std::optional<bool>& windows, std::optional<int32_t>& key,
                             std::optional<int32_t> width, int alignment) override;

    bool ShowMessageBox(const MessageBoxRequest& request) const override;
    // An empty presenter may be passed to remove the current one; ShowMessageBox then returns
    // false.
    void SetMessageBoxPresenter(MessageBoxPresenter presenter) override { presenter_ = std::move(presenter); }
    const MessageBoxPresenter& GetMessageBoxPresenter() const override { return presenter_; }

    void SetCursorPosition(const checked_value<Point>& position) override { cursorPosition_ = position; }
    void SetForegroundWindow(NativeWindow window) override { foreground_ = window; }
    void SetWindowUnderAllPoints(NativeWindow window) override { windowUnder_ = window; }
    void SetTickCount(uint32_t ticks) override;
    void SetCapsLockToggled(bool on) override { capsLock_ = on; }
    void SetActiveWindow(NativeWindow window) override { active_ = window; }
    // While on, LoadStandardCursor and CreateCursor return 0 and the created count stays as it is.
    void SetCursorCreationFails(bool fails) override { creationFails_ = fails; }
    int CreatedCursorCount() const override { return created_; }
    const CursorPlanes* GetCursorPlanes(NativeCursor cursor) const override;

private:
    // A window of the window system rather than a plain one made here.
    bool IsSystemWindow(NativeWindow window) const;

    // CreateNativeWindow fills these members by position as parent, popup, enabled. The last two
    // are both bool, so swapping them here would still compile and silently exchange their
    // meaning.
    struct NativeWindowState {
        NativeWindow parent = 0;
        bool popup = false;
        bool enabled = true;
    };

    // Keyed by the handle the window system returned; standard cursors are not in here.
    std::map<NativeCursor, CursorPlanes> bitmapCursors_;
    std::map<NativeWindow, NativeWindowState> windows_;
    // Only ever counts up, so the handle of a destroyed plain window is not given to a later one.
    NativeWindow nextWindow_ = 0x100;
    NativeWindow active_ = 0;
    MessageBoxPresenter presenter_;
    // Filled on the first request for a kind and never emptied, as these handles are shared by
    // their users.
    std::map<StandardCursor, NativeCursor> standardCursors_;
    // Numbers the standard cursors only; cursors made from planes get their handle from the window
    // system.
    NativeCursor nextCursor_ = 1;
    NativeCursor current_ = 0;
    // Counts creations, not living cursors: DestroyCursor does not lower it.
    int created_ = 0;
    bool creationFails_ = false;
    // Starts with a default point, so the pointer queries have something to return before a
    // position is set.
    checked_value<Point> cursorPosition_ {Point {}};
    NativeWindow foreground_ = 0;
    NativeWindow windowUnder_ = 0;
    bool capsLock_ = false;
    // Covers plain windows; for the window system's own windows the native factory keeps the
    // focus.
    NativeWindow focus_ = 0;
    NativeWindow capture_ = 0;
    std::map<NativeWindow, Point> origins_;
    std::map<NativeWindow, FrontBuffer> frontBuffers_;
};

// The frame text edit of this platform (core/InlineEdit.h's RunFrameTextEdit runs it once
// installed): the edit box over the frame and its modal loop.
bool EditFrameText(Frame& frame, const Point& point, String& text, std::optional<int32_t> width,
                   std::vector<uint8_t> refusedCharacters, uint8_t extraFlag, int alignment, InlineEditVariant variant,
                   std::optional<int32_t>* endingKey);

} // namespace UI::Native
