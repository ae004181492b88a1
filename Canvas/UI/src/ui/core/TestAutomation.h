#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/AutomationServer.h"

#include <cstdint>
#include <memory>

namespace UI {
class Canvas;
class Frame;
class Window;
struct MouseEvent;
struct Point;
} // namespace UI

// The bridge to the outside test-automation library. It is compiled into builds other than
// release builds and starts only when the environment variable VESK_TEST_AUTOMATION is "1";
// the library is loaded from the program's own folder, never through the loader's search.
// While inactive every hook returns at once. UI thread only.
namespace TestAutomation {

inline constexpr const char* kLibraryName = "ZeDizaZivurezaro.so";
inline constexpr const char* kSwitch = "VESK_TEST_AUTOMATION";
inline constexpr unsigned kRequiredVersion = 4;
inline constexpr int kFirstPort = 54321;
inline constexpr int kLastPort = 54325;

// What the bridge asks of a main window: the plug-in's editor or the standalone's main window.
class MainWindowHandler {
public:
    // A command for the window, with the widget a request named or none; true when handled.
    virtual bool HandleAutomationCommand(const String& command, UI::Window* widget, AutomationResponse& response) = 0;
    // A developer-console command line.
    virtual void RunConsoleCommand(const String& line) = 0;

protected:
    ~MainWindowHandler() = default;
};

// Loads the library, starts a server on the first free port and registers the request
// handlers; true when automation is active afterwards. "PLG:<name>" or "APP:<name>".
bool Start(const String& identifier);
bool IsActive();
// Whether this build carries the bridge at all (release-type builds leave it out).
bool CompiledIn();

// Hooks.
void Tick();
// kind 0 press, 1 release; reported only when handled.
void RecordKey(int kind, int keyCode, bool handled);
// type 0-7 (left down ... wheel), a point in frame coordinates; reported only when handled.
void RecordMouse(const UI::MouseEvent& event, bool handled, const UI::Frame* frame);
// "Show", "Hide" or "Destroy" of a host window.
void RecordWindowEvent(const String& event, const String& title, const String& name);
// An opened dialog's caption and text.
void RecordDialog(const String& caption, const String& text);
// A log record: category, text and a number ("DLOG Dismissed", "PresetLoaded", ...).
void Log(const String& category, const String& text, int32_t number);

// Registrations follow the objects' lives: constructors register, destructors clear.
void SetCanvas(UI::Canvas* canvas);
UI::Canvas* GetCanvas();
void SetMainPluginWindow(MainWindowHandler* window);
MainWindowHandler* GetMainPluginWindow();
void SetApplicationMainWindow(MainWindowHandler* window);
MainWindowHandler* GetApplicationMainWindow();

// An in-process server in place of the library (tests, headless drivers): automation becomes
// active with it and the request handlers are registered. Detach deletes it and goes inactive.
void Attach(std::unique_ptr<AutomationServer> server);
void Detach();

} // namespace TestAutomation
