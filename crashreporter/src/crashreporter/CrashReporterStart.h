#pragma once

#include "crashreporter/CrashWindow.h"

#include "kvbase/util/text/String.h"

#include <functional>
#include <optional>
#include <vector>

namespace Crash {

// What the program takes from outside besides its argument; tests replace the defaults.
struct CrashReporterOptions {
    // The crash reports folder; empty: the user's.
    String dumpFolder;
    // The settings key; unset: "SOFTWARE\Tolvane\CrashReporter" of the current user.
    std::optional<String> settingsRoot;
    // Unset: the updater's update server and https only.
    std::optional<UI::CrashWindowSettings> window;
    // Called once the crash window is up, before the message loop runs.
    std::function<void(UI::CrashWindow&)> onShown;
};

// Whether the path names a configuration the crash client wrote: a regular file (no link)
// "Config-" and six characters, directly inside the folder.
bool IsCrashConfigPath(const String& path, const String& folder);

// Loads the configuration named by the first argument, shows the crash window and runs the
// message loop; exit code 1 without an argument or a loadable configuration of the crash
// reports folder. The configuration is deleted once the report was sent or ignored, and when
// it does not load; anything that is not one is left alone, and so is it after a failed send.
int RunCrashReporter(const std::vector<String>& arguments, const CrashReporterOptions& options = {});

} // namespace Crash
