#pragma once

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
    explicit Application(std::shared_ptr<Util::ConfigFile> settings);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // Null when the process has none.
    static Application* GetCurrent();

    const std::shared_ptr<Util::ConfigFile>& GetSettings() const { return settings_; }
    UI::Native::NativeWindow GetMainWindow() const { return mainWindow_; }
    void SetMainWindow(UI::Native::NativeWindow window) { mainWindow_ = window; }

    // The message loop; the code Quit posted.
    int Run();
    void Quit();

private:
    std::shared_ptr<Util::ConfigFile> settings_;
    UI::Native::NativeWindow mainWindow_ = 0;
};
