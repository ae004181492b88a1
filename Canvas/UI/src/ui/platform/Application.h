#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/UICodeToken.h"
#include "ui/platform/Accelerators.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>

namespace Util {
class ConfigFile;
}

namespace UI {
class Canvas;
struct Rect;
namespace Native {
class HostWindow;
struct HostWindowStyle;
} // namespace Native
} // namespace UI

// The code token of a program with a single UI thread: entering and leaving do nothing.
class ApplicationUICodeToken : public UI::CanvasUICodeToken {};

// The program's application object: its settings store, the UI thread, the main window, the
// menu bar's shortcuts and the message loop. At most one lives at a time; host windows, menus,
// the settings pages and the automation bridge find it through GetCurrent. UI thread only.
class Application {
public:
    // Emitted by RequestQuit.
    boost::signals2::signal<void()> quitRequested;

    // Settings on "SOFTWARE\<maker>\<product>" of the current user's hive, or on the root key
    // given; the automation bridge starts as "APP:<product>".
    Application(const String& maker, const String& product, const std::optional<String>& settingsRoot = std::nullopt);
    // Over a store of the caller's (tests, tools); with a product name the bridge starts too.
    explicit Application(std::shared_ptr<Util::ConfigFile> settings, const String& product = String());
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // Null when the process has none.
    static Application* GetCurrent();

    const std::shared_ptr<Util::ConfigFile>& GetSettings() const { return settings_; }
    const std::shared_ptr<UI::CanvasUICodeToken>& GetUICodeToken() const { return codeToken_; }
    uint32_t GetUIThread() const { return uiThread_; }
    UI::Native::NativeWindow GetMainWindow() const { return mainWindow_; }
    void SetMainWindow(UI::Native::NativeWindow window) { mainWindow_ = window; }
    void SetMainWindowHandle(UI::Native::NativeWindow window) { mainWindow_ = window; }

    // Takes the menu bar's shortcuts, dropping the earlier table; null clears them.
    void SetAcceleratorTable(std::unique_ptr<UI::Native::AcceleratorTable> table) { accelerators_ = std::move(table); }
    void DestroyAcceleratorTable() { accelerators_.reset(); }
    const UI::Native::AcceleratorTable* GetAcceleratorTable() const { return accelerators_.get(); }

    // The message loop; the code WM_QUIT carried. With a table and a main window, a shortcut
    // becomes WM_COMMAND (the id, 1 in the high word, lParam 0) to the main window in place of
    // the key press; without a main window keys are never translated.
    int Run();
    // Posts WM_QUIT with code 0 to the calling thread.
    void Quit();
    // Tells quitRequested; true.
    bool RequestQuit();

    // Opens the host window as the program's main window: the client rectangle widened for the
    // style and menu bar (a saved geometry replaces it), kept inside the work area, the main
    // window handle set, shown unless hidden, its frame the canvas's main frame.
    void OpenMainHostWindow(UI::Native::HostWindow& host, UI::Canvas& canvas, const UI::Rect& client, bool maximized,
                            const String& title, bool menuBar, const UI::Native::HostWindowStyle& style,
                            bool keepRequestedSize, bool hidden);

private:
    void Attach(const String& product);

    std::shared_ptr<Util::ConfigFile> settings_;
    uint32_t uiThread_ = 0;
    UI::Native::NativeWindow mainWindow_ = 0;
    std::unique_ptr<UI::Native::AcceleratorTable> accelerators_;
    std::shared_ptr<UI::CanvasUICodeToken> codeToken_;
};
