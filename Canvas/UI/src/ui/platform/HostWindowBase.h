#pragma once

#include "ui/core/HostWindow.h"

namespace UI {
class PresentDrawContext;
class SimpleTimer;
} // namespace UI

namespace UI::Native {

// What every host window of the platform floor shares: its frame, settings and saved geometry,
// rectangles and style, timer, key forwarding, drops and menu bar. The window layer's side
// lives in HostWindowNative. UI thread only.
class HostWindowBase : public HostWindow {
public:
    // Adopts frame, or makes its own "<name> Frame"; settings null: the application's, if any.
    HostWindowBase(Canvas* canvas, const String& name, std::unique_ptr<Frame> frame,
                   std::shared_ptr<Util::ConfigFile> settings);
    ~HostWindowBase() override;

    bool IsMouseOver() const override;
    void ClearPendingUpdate() override { updatePending_ = false; }
    void DirtyRectAdded(const Rect&) override {}
    FrameExtents GetFrameExtents() const override { return {}; }
    bool HasWindowManager() const override { return false; }
    bool IsMaximized() const override { return maximized_; }
    bool IsFullScreen() const override { return false; }
    void SetTakesOutsidePresses(bool) override {}
    void SetMessageHandler(int64_t (*function)(void*, uint64_t, int64_t), void* context,
                           const std::vector<uint32_t>& messages) override;
    void SetMessageHandlerFunction(std::function<int64_t(uint64_t, int64_t)> function,
                                   std::vector<uint32_t> messages) override;
    void SetAcceptedDropFormats(const std::set<String>& formats) override;
    const std::set<String>& GetAcceptedDropFormats() const override { return dropFormats_; }
    void AcceptFileDrops() override;
    bool AcceptsFileDrops() const override { return acceptFileDrops_; }
    HostWindowDropTarget* GetDropTarget() const override { return dropTarget_; }
    uint32_t StartDrag(const DragSource& source) override;
    uint32_t StartFileDrag(const String& path) override;
    void SetActivateOnShow(bool activate) override { activateOnShow_ = activate; }
    bool GetActivateOnShow() const override { return activateOnShow_; }

    void Open(NativeWindow owner, NativeWindow parent, const String& title, const Rect& rect, bool maximized, bool show,
              const HostWindowStyle& style, bool keepRequestedSize, bool fitToWorkArea) override;
    void OpenAt(NativeWindow owner, NativeWindow parent, const String& title, const Rect& rect, bool maximized,
                bool show, const HostWindowStyle& style, bool fitToWorkArea) override;
    void SaveGeometryAndDetach() override;
    void SetFrame(std::unique_ptr<Frame> frame) override;
    void SetKeyForwardWindow(NativeWindow window, bool post) override;
    void SetKeyForwardLevels(int levels, bool post) override;
    void SetKeyHooks(KeyboardMessageHandler* first, KeyboardMessageHandler* second) override;
    KeyboardMessageHandler* GetFirstKeyHook() const override { return firstKeyHook_; }
    KeyboardMessageHandler* GetSecondKeyHook() const override { return secondKeyHook_; }
    NativeWindow GetKeyForwardWindow() const override { return keyForwardWindow_; }
    bool PostsForwardedKeys() const override { return postForwardedKeys_; }
    NativeWindow GetParentNativeWindow() const override { return parent_; }
    void SetForwardToRootWindow(bool forward) override { forwardToRootWindow_ = forward; }
    void StartTimer(uint32_t intervalMs) override;
    void EnsureTimer(uint32_t intervalMs) override;
    bool HasTimer() const override { return timer_ != nullptr; }
    void SetTickCallback(void (*function)(void*), void* context) override;
    void OnTimerTick() override;
    void ApplySizeLimits() override;
    Menu* GetMenuBar() override;
    bool HasMenuBar() const override { return menuBar_ != nullptr; }
    void MenuBarChanged() override;
    void VetoClose() override { closeVetoed_ = true; }

    String GetName() const override { return name_; }
    Canvas* GetCanvas() const override { return canvas_; }
    Frame* GetFrame() const override { return frame_.get(); }
    NativeWindow GetNativeWindow() const override { return native_; }
    const std::shared_ptr<Util::ConfigFile>& GetSettings() const override { return settings_; }
    const std::shared_ptr<CanvasUICodeToken>& GetCodeToken() const override { return codeToken_; }
    bool IsVisible() const override { return visible_; }
    bool IsClosePosted() const override { return closePosted_; }
    Rect GetWindowRect() const override { return windowRect_; }
    Rect GetClientRect() const override { return clientRect_; }
    const HostWindowStyle& GetStyle() const override { return style_; }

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

} // namespace UI::Native
