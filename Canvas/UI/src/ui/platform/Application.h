#pragma once

#include "kvbase/util/String.h"
#include "ui/platform/Accelerators.h"
#include "ui/platform/PlatformSupportFactory.h"

#include <memory>

namespace Util {
class ConfigFile;
}

// The program's application object, as far as host windows rely on it: the settings store of
// host windows made without one, and the main window whose going ends the message loop. At
// most one lives at a time. UI thread only.
class Application {
public:
    // With a product name the test-automation bridge is started as "APP:<product>".
    explicit Application(std::shared_ptr<Util::ConfigFile> settings, const String& product = String());
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // Null when the process has none.
    static Application* GetCurrent();

    const std::shared_ptr<Util::ConfigFile>& GetSettings() const { return settings_; }
    UI::Native::NativeWindow GetMainWindow() const { return mainWindow_; }
    void SetMainWindow(UI::Native::NativeWindow window) { mainWindow_ = window; }

    // Takes the menu bar's shortcuts, dropping the earlier table; null clears them.
    void SetAcceleratorTable(std::unique_ptr<UI::Native::AcceleratorTable> table) { accelerators_ = std::move(table); }
    const UI::Native::AcceleratorTable* GetAcceleratorTable() const { return accelerators_.get(); }

    // The message loop; the code Quit posted. A shortcut of the table becomes WM_COMMAND (the id,
    // 1 in the high word, lParam 0) to the main window, or the key's window without one, in
    // place of the key press.
    int Run();
    void Quit();

private:
    std::shared_ptr<Util::ConfigFile> settings_;
    UI::Native::NativeWindow mainWindow_ = 0;
    std::unique_ptr<UI::Native::AcceleratorTable> accelerators_;
};
