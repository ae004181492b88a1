#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/PlatformSupportFactory.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Util {
class ConfigFile;
}

namespace UI {

class Canvas;
class CanvasUICodeToken;
class Frame;
class KeyboardMessageHandler;

namespace Native {

class DragSource;
class HostWindowDropTarget;
class Menu;

// The native window that shows one frame: the settings that remember its place, rectangles,
// style and size limits, its timer, key forwarding and what it tells its owner. The core
// declares it; the platform floor implements it (HostWindowBase and the window layer's
// HostWindowNative) and makes each one through PlatformSupportFactory::CreateHostWindow. Owned
// by whoever asked the platform for it. UI thread only.
class HostWindow {
public:
    boost::signals2::signal<void(HostWindow*)> nativeWindowClosing;
    // Handlers may call VetoClose.
    boost::signals2::signal<void()> closeRequested;
    boost::signals2::signal<void(HostWindow*)> closing;
    boost::signals2::signal<void()> activated;
    boost::signals2::signal<void()> deactivated;
    // Files dragged over or dropped on no window of the frame, while file dropping is on;
    // points in client coordinates. A drop's point is where the drag said it ended, which the
    // pointer may have left by the time the drop is read.
    boost::signals2::signal<void(const Point&)> fileDragOver;
    boost::signals2::signal<void()> fileDragLeft;
    boost::signals2::signal<void(const std::vector<String>&, const Point&)> filesDropped;
    // A press outside the client area while outside presses are taken (a pop-up list closes).
    boost::signals2::signal<void()> pressedOutside;

    // Client-size limits; owners write them directly.
    std::optional<int32_t> minClientWidth;
    std::optional<int32_t> minClientHeight;
    std::optional<int32_t> maxClientWidth;
    std::optional<int32_t> maxClientHeight;

    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    virtual ~HostWindow();

    virtual void Close() = 0;
    virtual bool IsMouseOver() const = 0;
    virtual void RequestClose() = 0;
    virtual void RequestUpdate() = 0;
    // The frame got a new native window: the next request posts at once.
    virtual void ClearPendingUpdate() = 0;
    virtual void DirtyRectAdded(const Rect& rect) = 0;
    virtual String GetTitle() const = 0;
    virtual void SetTitle(const String& title, bool modified) = 0;
    virtual void SetResizable(bool resizable, bool force) = 0;
    virtual void SetTopmost(bool topmost, bool force) = 0;
    virtual std::optional<double> GetRefreshRate() const = 0;
    virtual void SetWindowRect(int x, int y, int width, int height) = 0;
    // Widths of the window manager's frame around the top-level window, per side; all 0
    // without a native window or a manager that frames it.
    struct FrameExtents {
        int left = 0, right = 0, top = 0, bottom = 0;
        bool operator==(const FrameExtents&) const = default;
    };
    virtual FrameExtents GetFrameExtents() const = 0;
    // False where no window manager gives the window a caption and its close box.
    virtual bool HasWindowManager() const = 0;
    virtual Rect GetOuterRect() const = 0;
    virtual Rect GetNormalRect() const = 0;
    virtual Point GetClientScreenOrigin() const = 0;
    virtual Point GetTopLevelClientOrigin() const = 0;
    virtual bool IsMaximized() const = 0;
    virtual void SetMaximized(bool maximized) = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void Show(bool activate) = 0;
    virtual void Hide() = 0;
    virtual void BringToFront(bool show, bool activate) = 0;
    virtual void SendToBack(bool show, bool activate) = 0;
    virtual bool IsActive() const = 0;
    // While on, the window system hands this window every press, also those outside it, which
    // fire pressedOutside: a pop-up that the window system never activates learns of a click
    // elsewhere. It ends with the native window.
    virtual void SetTakesOutsidePresses(bool on) = 0;
    // Messages in the list go to the handler before the default handling.
    virtual void SetMessageHandler(int64_t (*function)(void*, uint64_t, int64_t), void* context,
                                   const std::vector<uint32_t>& messages) = 0;
    virtual void SetMessageHandlerFunction(std::function<int64_t(uint64_t, int64_t)> function,
                                           std::vector<uint32_t> messages) = 0;
    // The formats the drop target accepts become these (and "FilePaths" while file dropping
    // is on).
    virtual void SetAcceptedDropFormats(const std::set<String>& formats) = 0;
    virtual const std::set<String>& GetAcceptedDropFormats() const = 0;
    virtual void AcceptFileDrops() = 0;
    virtual bool AcceptsFileDrops() const = 0;
    // Null until formats or file drops were asked for.
    virtual HostWindowDropTarget* GetDropTarget() const = 0;
    // Modal drags from this window; the effect the target chose, 0 when cancelled.
    virtual uint32_t StartDrag(const DragSource& source) = 0;
    virtual uint32_t StartFileDrag(const String& path) = 0;
    virtual void SetActivateOnShow(bool activate) = 0;
    virtual bool GetActivateOnShow() const = 0;

    // Opens with the geometry saved under the name (when there is a frame, a settings store and
    // no window yet).
    virtual void Open(NativeWindow owner, NativeWindow parent, const String& title, const Rect& rect, bool maximized,
                      bool show, const HostWindowStyle& style, bool keepRequestedSize, bool fitToWorkArea) = 0;
    // Opens at rect, neither reading nor writing saved geometry.
    virtual void OpenAt(NativeWindow owner, NativeWindow parent, const String& title, const Rect& rect, bool maximized,
                        bool show, const HostWindowStyle& style, bool fitToWorkArea) = 0;
    // Whenever the native window goes: tells nativeWindowClosing, saves the geometry, stops the
    // timer and detaches the frame; the application's main window ends the message loop.
    virtual void SaveGeometryAndDetach() = 0;
    virtual void SetFrame(std::unique_ptr<Frame> frame) = 0;
    virtual void SetKeyForwardWindow(NativeWindow window, bool post) = 0;
    virtual void SetKeyForwardLevels(int levels, bool post) = 0;
    virtual void SetKeyHooks(KeyboardMessageHandler* first, KeyboardMessageHandler* second) = 0;
    virtual KeyboardMessageHandler* GetFirstKeyHook() const = 0;
    virtual KeyboardMessageHandler* GetSecondKeyHook() const = 0;
    virtual NativeWindow GetKeyForwardWindow() const = 0;
    virtual bool PostsForwardedKeys() const = 0;
    // The parent the native window was opened in (another program's, for an embedded editor).
    virtual NativeWindow GetParentNativeWindow() const = 0;
    virtual void SetForwardToRootWindow(bool forward) = 0;
    virtual void StartTimer(uint32_t intervalMs) = 0;
    virtual void EnsureTimer(uint32_t intervalMs) = 0;
    virtual bool HasTimer() const = 0;
    virtual void SetTickCallback(void (*function)(void*), void* context) = 0;
    // One tick: the callback unless one runs already, then the canvas's timers.
    virtual void OnTimerTick() = 0;
    virtual void ApplySizeLimits() = 0;
    // The band the menu bar's titles take above the frame, inside the native client area.
    static constexpr int kMenuBandHeight = 20;
    // The menu bar, made through the platform services on first request; null without a frame.
    virtual Menu* GetMenuBar() = 0;
    virtual bool HasMenuBar() const = 0;
    // After the bar changed: re-read the client area, apply the size limits, redraw.
    virtual void MenuBarChanged() = 0;
    // Connect to closeRequested to refuse closing.
    virtual void VetoClose() = 0;

    virtual String GetName() const = 0;
    virtual Canvas* GetCanvas() const = 0;
    virtual Frame* GetFrame() const = 0;
    virtual NativeWindow GetNativeWindow() const = 0;
    virtual const std::shared_ptr<Util::ConfigFile>& GetSettings() const = 0;
    virtual const std::shared_ptr<CanvasUICodeToken>& GetCodeToken() const = 0;
    virtual bool IsVisible() const = 0;
    // A close was asked for and its message has not been handled yet.
    virtual bool IsClosePosted() const = 0;
    virtual Rect GetWindowRect() const = 0;
    virtual Rect GetClientRect() const = 0;
    virtual const HostWindowStyle& GetStyle() const = 0;

    // The settings key of one saved value of the named window's geometry.
    static String GeometryKey(const String& name, const char* value);

protected:
    HostWindow() = default;
};

} // namespace Native
} // namespace UI
