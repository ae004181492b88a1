#pragma once

#include "plugincore/PluginRecords.h"

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PluginUICodeToken;

namespace DSP {
class Element;
}

// The window side of one instance: the UI thread its windows and timers live on, its UI code
// token, its resource watcher and its editor window. The instance knows no toolkit: the editor
// library implements this (CanvasEditorHost) and the product's factory makes one per instance.
// Each call runs on the thread the instance's matching operation names.
class PluginEditorHost {
public:
    PluginEditorHost() = default;
    PluginEditorHost(const PluginEditorHost&) = delete;
    PluginEditorHost& operator=(const PluginEditorHost&) = delete;
    virtual ~PluginEditorHost() = default;

    // Runs work where the windows live and waits for it; at once where the process pumps its own.
    virtual void RunOnUIThread(const std::function<void()>& work) = 0;
    // The instance's UI timer, made and deleted on the UI thread.
    virtual void StartUITimer(uint32_t intervalMs, std::function<void()> tick) = 0;
    virtual void DeleteUITimer() = 0;
    // Takes the paths; changed hears each file whose write time moves.
    virtual void WatchFiles(int intervalMs, std::vector<String>& paths, std::function<void(const String&)> changed) = 0;
    virtual void StopWatchingFiles() = 0;

    // The code token: the outermost UI code tells the host and takes the UI lock.
    virtual void EnterUICode() = 0;
    virtual void LeaveUICode() = 0;
    virtual void EnterHostCall() = 0;
    virtual void LeaveHostCall() = 0;
    // Teardown: later exits no longer reach the host.
    virtual void Unlink() = 0;

    // The editor window; UI thread, inside UI code where the instance enters it.
    virtual bool HasEditor() const = 0;
    // The toolkit's canvas, made once for the editors to come; the message box about an
    // overridden resource folder goes over messageParent.
    virtual void PrepareCanvas(uint64_t messageParent, const String& resourceOverride) = 0;
    virtual void ReleaseCanvas() = 0;
    // A plain box with the error icon over the given window, not system-modal; UI thread.
    virtual void ShowErrorMessage(uint64_t owner, const String& caption, const String& text) = 0;
    // Makes and opens the product's editor in the host's window: the window that now shows it,
    // or none when the product made none. What the window's construction throws is thrown here.
    // The opened editor keeps the host's attached-window value, and its canvas the option flag.
    virtual std::optional<uint64_t> OpenEditor(uint64_t parent, uint64_t attached, bool canvasOption) = 0;
    // The editor has its window handle in the instance.
    virtual void OnEditorOpened() = 0;
    virtual void DestroyEditor() = 0;
    virtual bool CanCloseEditor() = 0;
    virtual bool HandleNativeMessage(uint32_t message, uint64_t first, int64_t second) = 0;
    virtual void SetFrameSize(int32_t width, int32_t height) = 0;
    virtual void SetHostSize(int32_t width, int32_t height) = 0;
    // Fill in the record's handled word; false without an editor frame.
    virtual bool HandleKeyEvent(KvKeyRecord& record) = 0;
    virtual bool HandleMouseEvent(KvMouseRecord& record) = 0;
    // Whether the open editor took the host's message.
    virtual bool HandleHostMessage(uint32_t code, uint64_t first, uint64_t second) = 0;
    // Any thread.
    virtual bool PostEditorMessage(uint64_t window, unsigned code, uint8_t data) = 0;

    // The toolkit's redraw-flash developer aid, process-wide; any thread, applied where the
    // windows live, which read it. The hook is a plain function (context, 0, text length).
    virtual void SetRedrawFlashMode(uint32_t mode) = 0;
    virtual void SetRedrawFlashTextOnly(bool textOnly) = 0;
    virtual void SetTextDrawHook(void* hook, void* context) = 0;

    // What the instance tells its open editor; each does nothing without one. The state hooks
    // run under the UI lock; the parameter hook reaches the editor only from UI code on its
    // thread; the audio-side switch may come from any thread and reaches the editor at once,
    // the UI side's own activation under the UI lock.
    virtual void OnStateWillLoad() = 0;
    virtual void OnStateLoaded() = 0;
    virtual void OnParameterChanged(DSP::Element* element, const String& parameter) = 0;
    virtual void OnAudioActiveChanged(bool active) = 0;
    virtual void OnEditorActivation(bool active, bool flag) = 0;

    // The code token, for the editor library's own users; opaque to everything else. The editor
    // window, its canvas and the resource watcher are the editor library's alone (EditorOf,
    // CanvasOf and ResourceWatcherOf in plugincore/editor/CanvasEditorHost.h).
    virtual std::shared_ptr<PluginUICodeToken> GetUICodeToken() const = 0;
};
