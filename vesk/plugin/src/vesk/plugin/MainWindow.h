#pragma once

#include "plugincore/PluginRecords.h"
#include "plugincore/editor/MainPluginWindow.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace DSP {
class DSPSet;
}

namespace UI {

class Canvas;
class EditorFileDialogs;
class VeskController;
namespace Native {
class ScopedDrawnMessageBoxes;
}
class VeskView;

// The product's editor inside a host: publishes the engine objects views find by name on the
// canvas for as long as it lives, makes the root view when the base opens it and hands the
// base's refreshes and size reports to the root controller. UI thread only.
class MainWindow : public MainPluginWindow {
public:
    // The smallest host size that is stored as the editor size: either side reaching it.
    static constexpr int kMinStoredWidth = 1080;
    static constexpr int kMinStoredHeight = 630;

    MainWindow(Canvas* canvas, Native::NativeWindow parent, const Point* topLeft, Plugin* instance,
               std::shared_ptr<HostWindowHolder> holder);
    ~MainWindow() override;

    // The root view sized to the frame as its root window, the frame timer at twice the
    // display's frame time, the resize grip wired to OnResizeRequest.
    void CreateRootView();
    // The resize grip's (dx, dy): the host is asked for the frame size grown by it, and the
    // size asked for becomes the editor size, whatever the host then allows.
    void OnResizeRequest(int dx, int dy);

    // MainPluginWindow.
    void CreateContent() override { CreateRootView(); }
    // Not while a file dialog is up: its loop runs inside the handling of a click on this window.
    bool CanClose() override;
    void OnRefresh() override;
    void OnIdle() override;
    void OnResized(const Size& size) override;
    int GetRefreshInterval() override { return refreshInterval_; }
    // The root view takes automation queries; it knows no plug-in information query.
    bool GetPluginInfo(const String& query, const void* argument, PluginInfoReply& reply) override;
    // Automation queries go to the root view alone (the base's "GetPluginInfo" is not answered here).
    bool HandleAutomationCommand(const String& command, Window* widget,
                                 TestAutomation::AutomationResponse& response) override;

    // The screenshot host message: first the address of a UTF-8 path, second its length
    // (1-4095). The editor is let settle, painted whole and written there as a PNG; false when
    // the words name no path or the file cannot be written.
    bool CustomHook1(int code, uint64_t first, int64_t second) override;
    static constexpr int kScreenshotMessage = static_cast<int>(KV_EDITOR_SCREENSHOT_MESSAGE);
    static constexpr int64_t kMaxScreenshotPathBytes = 4095;
    // Headless: 33 ms clock steps, pumping, until no animation runs, nothing is dirty and every
    // shown audio display has its final picture; at most this many steps once the pictures are
    // done, and at most kMaxDisplayWaitMs of real time waiting for them. On a display the queue
    // is pumped once.
    static constexpr int kMaxSettleSteps = 300;
    static constexpr int kMaxDisplayWaitMs = 20000;
    // The frame painted whole into a new memory context, each shown floating window painted over
    // it where it stands on the screen, and written as a PNG; false when it was not written.
    bool WriteScreenshot(const String& path);

    VeskView* GetRootView() const { return rootView_; }
    // Null on a headless window system, where nobody could answer a drawn dialog.
    EditorFileDialogs* GetFileDialogs() const { return dialogs_.get(); }
    VeskController* GetRootController() const;

    // Twice the frame time of a display at the rate, rounded; 33 ms when the rate is unknown,
    // not finite or not above 0 (a rate of 0 would divide by it); never below 1 ms.
    static int RefreshIntervalForRate(std::optional<double> hertz);

private:
    DSP::DSPSet* GetSet();
    void Settle();

    Canvas* canvas_;
    VeskView* rootView_ = nullptr;
    int refreshInterval_ = kRefreshIntervalMs;
    boost::signals2::scoped_connection resizeConnection_;
    // The console's replies and every other box of the editor, drawn over its frame: a host
    // gives a plug-in no boxes of its own.
    std::unique_ptr<Native::ScopedDrawnMessageBoxes> boxes_;
    // The load-sample, library-folder and patch dialogs, over this window.
    std::unique_ptr<EditorFileDialogs> dialogs_;
};

} // namespace UI
