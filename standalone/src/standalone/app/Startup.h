#pragma once

#include "standalone/app/EditorView.h"
#include "ui/core/PlatformSupportFactory.h"

#include <functional>
#include <memory>

namespace Platform::Analytics {
class Library;
}
namespace Platform::Midi {
class Backend;
}

namespace UI {
class MainAppWindow;
}

namespace Standalone {

// The product's identity as the program is built with it.
struct Identity {
    static constexpr const char* kMaker = "Tolvane";
    static constexpr const char* kProductKey = "Vesk2";
    static constexpr const char* kDisplayName = "Tolvane Vesk 2";
    static constexpr const char* kVersion = "2.01";
    static constexpr const char* kBuild = "363";
    static constexpr const char* kProductFolder = "Vesk 2";
    static constexpr const char* kResourcePath = "/Vesk/plugin/resources";
    static constexpr const char* kLayoutFolder = "UI/Layout";
    static constexpr int kCanvasCode = 2010;
    static constexpr int kCanvasSecondCode = 106;
    static constexpr double kSampleRate = 44100.0;
    static constexpr uint32_t kChannelFormat = 1;
    static constexpr int kLeft = 200, kTop = 200, kWidth = 1080, kHeight = 630;
    static constexpr const char* kSharedLock = "TolvaneVesk2Mutex";
    static constexpr const char* kAppLock = "TolvaneVesk2AppMutex";
    static constexpr const char* kResourceArchive = "VeskAppResEmbed";
};

// What a run may be given in place of the system's parts (tests).
struct StartOptions {
    // Each call a MIDI backend (one for the engine, one for the synthesizer); null: the system's.
    std::function<std::unique_ptr<Platform::Midi::Backend>()> midi;
    // Shows message boxes; null: a line on standard error until the canvas exists, then drawn boxes.
    UI::Native::PlatformSupportFactory::MessageBoxPresenter boxes;
    // What usage analytics calls; null: the local library.
    Platform::Analytics::Library* analytics = nullptr;
    // The editor's root view; null: the synthesizer's editor.
    UI::EditorViewFactory editor;
    // Once the main window is built, before the message loop runs.
    std::function<void(UI::MainAppWindow&)> started;
};

// The signal-processing layer's self-test: a real transform there and back. 0 when it works,
// else the failure's number.
int CheckSignalProcessing();

// The program's entry after the window system is installed: the self-test, the instance locks,
// the resource archive, then RunApplication. The process exit code.
int VeskMain(const StartOptions& options = {});

// Builds everything, runs the message loop and tears it down; the loop's code, 1 when the engine
// cannot be built. UI thread.
int RunApplication(const StartOptions& options = {});

} // namespace Standalone
