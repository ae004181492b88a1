#pragma once

#include "kvbase/util/String.h"

#include <cstdint>
#include <vector>

namespace UI {
class Canvas;
class Frame;
class MainPluginWindow;
struct Point;
} // namespace UI

// What the program tells the test-automation bridge. Until the bridge exists, records are kept
// in memory while a session is active and nothing happens otherwise. UI thread only.
namespace TestAutomation {

struct Record {
    String kind; // "Dialog" for an opened dialog, otherwise the log category
    String caption;
    String text;
    String buttons; // "Buttons" for an opened dialog
    int32_t number = 0;
};

// An opened dialog's caption and text, with the text "Buttons".
void RecordDialog(const String& caption, const String& text);
// A log record: category, text and a number ("DLOG Dismissed", "PresetLoaded", ...).
void Log(const String& category, const String& text, int32_t number);
// Input events as a frame dispatches them; the bridge replays them. Nothing is kept here yet.
inline void RecordMouse(UI::Frame*, int, const UI::Point&, unsigned, int) {}
inline void RecordKey(UI::Frame*, int, int, int, unsigned, bool) {}
void SetCanvas(UI::Canvas* canvas);
// The plug-in editor the bridge drives; null when none is open.
void SetMainPluginWindow(UI::MainPluginWindow* window);
UI::MainPluginWindow* GetMainPluginWindow();
void Tick();

// Session controls: starting or ending one clears the records.
void SetActive(bool active);
bool IsActive();
const std::vector<Record>& GetRecords();
UI::Canvas* GetCurrentCanvas();
int GetTickCount();

} // namespace TestAutomation
