#pragma once

#include "plugincore/PluginEditorHost.h"

#include <memory>
#include <mutex>

class Plugin;
class PluginUIThread;

namespace UI {
class Canvas;
class FileChangeChecker;
class MainPluginWindow;
class SimpleTimer;
} // namespace UI

// The window side of an instance on the toolkit: the library's UI thread (when the process pumps
// no window system of its own), the UI timer, the resource watcher, the canvas and the product's
// editor window, all made and destroyed on that thread, with the instance's code token.
class CanvasEditorHost : public PluginEditorHost {
public:
    // The canvas's bool under this key: the host's canvas option of the last editor opened.
    static constexpr const char* kCanvasOptionKey = "Canvas Option";

    // The instance is not called until the first operation.
    explicit CanvasEditorHost(Plugin& instance);
    ~CanvasEditorHost() override;

    void RunOnUIThread(const std::function<void()>& work) override;
    void StartUITimer(uint32_t intervalMs, std::function<void()> tick) override;
    void DeleteUITimer() override;
    void WatchFiles(int intervalMs, std::vector<String>& paths, std::function<void(const String&)> changed) override;
    void StopWatchingFiles() override;

    void EnterUICode() override;
    void LeaveUICode() override;
    void EnterHostCall() override;
    void LeaveHostCall() override;
    void Unlink() override;

    bool HasEditor() const override { return editor_ != nullptr; }
    void PrepareCanvas(uint64_t messageParent, const String& resourceOverride) override;
    void ReleaseCanvas() override;
    void ShowErrorMessage(uint64_t owner, const String& caption, const String& text) override;
    std::optional<uint64_t> OpenEditor(uint64_t parent, uint64_t attached, bool canvasOption) override;
    void OnEditorOpened() override;
    void DestroyEditor() override;
    bool CanCloseEditor() override;
    bool HandleNativeMessage(uint32_t message, uint64_t first, int64_t second) override;
    void SetFrameSize(int32_t width, int32_t height) override;
    void SetHostSize(int32_t width, int32_t height) override;
    bool HandleKeyEvent(KvKeyRecord& record) override;
    bool HandleMouseEvent(KvMouseRecord& record) override;
    bool HandleHostMessage(uint32_t code, uint64_t first, uint64_t second) override;
    bool PostEditorMessage(uint64_t window, unsigned code, uint8_t data) override;
    void SetRedrawFlashMode(uint32_t mode) override;
    void SetRedrawFlashTextOnly(bool textOnly) override;
    void SetTextDrawHook(void* hook, void* context) override;

    void OnStateWillLoad() override;
    void OnStateLoaded() override;
    void OnParameterChanged(DSP::Element* element, const String& parameter) override;
    void OnAudioActiveChanged(bool active) override;
    void OnEditorActivation(bool active, bool flag) override;

    UI::MainPluginWindow* GetEditor() const { return editor_.get(); }
    UI::Canvas* GetCanvas() const { return canvas_.get(); }
    UI::FileChangeChecker* GetResourceWatcher() const { return watcher_.get(); }
    std::shared_ptr<PluginUICodeToken> GetUICodeToken() const override { return token_; }

private:
    Plugin& instance_;
    std::unique_ptr<UI::Canvas> canvas_;
    std::unique_ptr<UI::MainPluginWindow> editor_;
    // Held while the editor is replaced or destroyed and, when free, while the audio side tells
    // it of a switch, the one call that comes without the UI lock.
    std::mutex editorMutex_;
    std::shared_ptr<PluginUICodeToken> token_;
    // The thread the UI timer's window belongs to; null when the process pumps its own.
    std::shared_ptr<PluginUIThread> uiThread_;
    std::unique_ptr<UI::SimpleTimer> timer_;
    std::unique_ptr<UI::FileChangeChecker> watcher_;
};

// The editor library's side of an instance whose window side runs on it, else null: its host,
// its editor window, the editor's canvas and the resource watcher. UI thread.
CanvasEditorHost* CanvasEditorHostOf(const Plugin& instance);
UI::MainPluginWindow* EditorOf(const Plugin& instance);
UI::Canvas* CanvasOf(const Plugin& instance);
UI::FileChangeChecker* ResourceWatcherOf(const Plugin& instance);
