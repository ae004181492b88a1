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
class PresentDrawContext;
class SimpleTimer;

namespace Native {

class DragSource;
class HostWindowDropTarget;
class Menu;

// The native window that shows one frame: the settings that remember its place, rectangles,
// style and size limits, its timer, key forwarding and what it tells its owner. The window
// layer's side lives in HostWindowNative. Owned by whoever asked the platform for it.
// UI thread only.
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

    // Adopts frame, or makes its own "<name> Frame"; settings null: the application's, if any.
    HostWindow(Canvas* canvas, const String& name, std::unique_ptr<Frame> frame,
               std::shared_ptr<Util::ConfigFile> settings);
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    virtual ~HostWindow();

    virtual void Close() = 0;
    bool IsMouseOver() const;
    virtual void RequestClose() = 0;
    virtual void RequestUpdate() = 0;
    // The frame got a new native window: the next request posts at once.
    void ClearPendingUpdate() { updatePending_ = false; }
    virtual void DirtyRectAdded(const Rect&) {}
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
    virtual FrameExtents GetFrameExtents() const { return {}; }
    // False where no window manager gives the window a caption and its close box.
    virtual bool HasWindowManager() const { return false; }
    virtual Rect GetOuterRect() const = 0;
    virtual Rect GetNormalRect() const = 0;
    virtual Point GetClientScreenOrigin() const = 0;
    virtual Point GetTopLevelClientOrigin() const = 0;
    bool IsMaximized() const { return maximized_; }
    virtual void SetMaximized(bool maximized) = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    virtual bool IsFullScreen() const { return false; }
    virtual void Show(bool activate) = 0;
    virtual void Hide() = 0;
    virtual void BringToFront(bool show, bool activate) = 0;
    virtual void SendToBack(bool show, bool activate) = 0;
    virtual bool IsActive() const = 0;
    // While on, the window system hands this window every press, also those outside it, which
    // fire pressedOutside: a pop-up that the window system never activates learns of a click
    // elsewhere. It ends with the native window.
    virtual void SetTakesOutsidePresses(bool) {}
    // Messages in the list go to the handler before the default handling.
    void SetMessageHandler(int64_t (*function)(void*, uint64_t, int64_t), void* context,
                           const std::vector<uint32_t>& messages);
    void SetMessageHandlerFunction(std::function<int64_t(uint64_t, int64_t)> function, std::vector<uint32_t> messages);
    // The formats the drop target accepts become these (and "FilePaths" while file dropping
    // is on).
    void SetAcceptedDropFormats(const std::set<String>& formats);
    const std::set<String>& GetAcceptedDropFormats() const { return dropFormats_; }
    void AcceptFileDrops();
    bool AcceptsFileDrops() const { return acceptFileDrops_; }
    // Null until formats or file drops were asked for.
    HostWindowDropTarget* GetDropTarget() const { return dropTarget_; }
    // Modal drags from this window; the effect the target chose, 0 when cancelled.
    uint32_t StartDrag(const DragSource& source);
    uint32_t StartFileDrag(const String& path);
    void SetActivateOnShow(bool activate) { activateOnShow_ = activate; }
    bool GetActivateOnShow() const { return activateOnShow_; }

    // Opens with the geometry saved under the name (when there is a frame, a settings store and
    // no window yet).
    void Open(NativeWindow owner, NativeWindow parent, const String& title, const Rect& rect, bool maximized, bool show,
              const HostWindowStyle& style, bool keepRequestedSize, bool fitToWorkArea);
    // Opens at rect, neither reading nor writing saved geometry.
    void OpenAt(NativeWindow owner, NativeWindow parent, const String& title, const Rect& rect, bool maximized,
                bool show, const HostWindowStyle& style, bool fitToWorkArea);
    // Whenever the native window goes: tells nativeWindowClosing, saves the geometry, stops the
    // timer and detaches the frame; the application's main window ends the message loop.
    void SaveGeometryAndDetach();
    void SetFrame(std::unique_ptr<Frame> frame);
    void SetKeyForwardWindow(NativeWindow window, bool post);
    void SetKeyForwardLevels(int levels, bool post);
    void SetKeyHooks(KeyboardMessageHandler* first, KeyboardMessageHandler* second);
    KeyboardMessageHandler* GetFirstKeyHook() const { return firstKeyHook_; }
    KeyboardMessageHandler* GetSecondKeyHook() const { return secondKeyHook_; }
    NativeWindow GetKeyForwardWindow() const { return keyForwardWindow_; }
    bool PostsForwardedKeys() const { return postForwardedKeys_; }
    // The parent the native window was opened in (another program's, for an embedded editor).
    NativeWindow GetParentNativeWindow() const { return parent_; }
    void SetForwardToRootWindow(bool forward) { forwardToRootWindow_ = forward; }
    void StartTimer(uint32_t intervalMs);
    void EnsureTimer(uint32_t intervalMs);
    bool HasTimer() const { return timer_ != nullptr; }
    void SetTickCallback(void (*function)(void*), void* context);
    // One tick: the callback unless one runs already, then the canvas's timers.
    void OnTimerTick();
    void ApplySizeLimits();
    // The band the menu bar's titles take above the frame, inside the native client area.
    static constexpr int kMenuBandHeight = 20;
    // The menu bar, made through the platform services on first request; null without a frame.
    Menu* GetMenuBar();
    bool HasMenuBar() const { return menuBar_ != nullptr; }
    // After the bar changed: re-read the client area, apply the size limits, redraw.
    void MenuBarChanged();
    // Connect to closeRequested to refuse closing.
    void VetoClose() { closeVetoed_ = true; }

    String GetName() const { return name_; }
    Canvas* GetCanvas() const { return canvas_; }
    Frame* GetFrame() const { return frame_.get(); }
    NativeWindow GetNativeWindow() const { return native_; }
    const std::shared_ptr<Util::ConfigFile>& GetSettings() const { return settings_; }
    const std::shared_ptr<CanvasUICodeToken>& GetCodeToken() const { return codeToken_; }
    bool IsVisible() const { return visible_; }
    // A close was asked for and its message has not been handled yet.
    bool IsClosePosted() const { return closePosted_; }
    Rect GetWindowRect() const { return windowRect_; }
    Rect GetClientRect() const { return clientRect_; }
    const HostWindowStyle& GetStyle() const { return style_; }

    // Client-size limits; owners write them directly.
    std::optional<int32_t> minClientWidth;
    std::optional<int32_t> minClientHeight;
    std::optional<int32_t> maxClientWidth;
    std::optional<int32_t> maxClientHeight;

    static String GeometryKey(const String& name, const char* value);

protected:
    virtual void CreateNativeWindow(NativeWindow owner, NativeWindow parent, const String& title) = 0;
    virtual void DestroyNativeWindow(bool destroy) = 0;
    virtual void UpdateWindowRect() = 0;
    virtual void UpdateClientRect() = 0;
    virtual void RevokeDrops();
    // Registers the drop target for the native window once both exist.
    void RegisterDrops();
    HostWindowDropTarget& EnsureDropTarget();
    // Pushes the limits to the window manager too.
    virtual void SizeLimitsChanged() {}

    bool HasSizeLimits() const;
    // The limits applied to a client rectangle by moving its right and bottom edges.
    bool LimitClientRect(Rect& client) const;
    void AttachFrame();

    Canvas* canvas_;
    String name_;
    std::shared_ptr<Util::ConfigFile> settings_;
    std::shared_ptr<CanvasUICodeToken> codeToken_;
    bool created_ = false;
    NativeWindow native_ = 0;
    NativeWindow parent_ = 0;
    bool closeVetoed_ = false;
    bool closePosted_ = false;
    bool activating_ = false;
    bool deactivating_ = false;
    bool applyingLimits_ = false;
    std::unique_ptr<PresentDrawContext> drawContext_;
    std::unique_ptr<Frame> frame_;
    bool visible_ = false;
    bool maximized_ = false;
    bool openedWithGeometry_ = false;
    HostWindowStyle style_;
    Rect windowRect_ {0, -1, 0, -1};
    Rect clientRect_ {0, -1, 0, -1};
    bool activateOnShow_ = true;
    std::unique_ptr<SimpleTimer> timer_;
    void (*tickFunction_)(void*) = nullptr;
    void* tickContext_ = nullptr;
    bool ticking_ = false;
    std::optional<uint32_t> timerInterval_;
    KeyboardMessageHandler* firstKeyHook_ = nullptr;
    KeyboardMessageHandler* secondKeyHook_ = nullptr;
    int keyForwardLevels_ = 0;
    NativeWindow keyForwardWindow_ = 0;
    bool postForwardedKeys_ = false;
    bool forwardingKey_ = false;
    std::function<int64_t(uint64_t, int64_t)> messageFunction_;
    int64_t (*messageHandler_)(void*, uint64_t, int64_t) = nullptr;
    void* messageContext_ = nullptr;
    std::vector<uint32_t> handledMessages_;
    bool forwardToRootWindow_ = false;
    std::set<String> dropFormats_;
    bool acceptFileDrops_ = false;
    HostWindowDropTarget* dropTarget_ = nullptr;
    NativeWindow dropRegistered_ = 0;
    uint32_t updatePostedAt_ = 0;
    bool updatePending_ = false;
    String title_;
    std::unique_ptr<Menu> menuBar_;
};

} // namespace Native
} // namespace UI
