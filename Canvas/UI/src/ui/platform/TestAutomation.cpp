/*
 * Keeps what the program reports in one function-local session object, which the getters read
 * back. Records, canvas and ticks are taken only while a session is active, and SetActive replaces
 * them all at once. The plug-in window has a static of its own, so it is stored whether or not a
 * session runs. Nothing here takes a lock.
 */
#include "ui/platform/TestAutomation.h"

namespace TestAutomation {

namespace {

struct Session {
    bool active = false;
    std::vector<Record> records;
    UI::Canvas* canvas = nullptr;
    int ticks = 0;
};

Session& TheSession()
{
    static Session session;
    return session;
}

// Kept across sessions: a session may start while an editor is open.
UI::MainPluginWindow*& TheMainPluginWindow()
{
    static UI::MainPluginWindow* window = nullptr;
    return window;
}

} // namespace

void RecordDialog(const String& caption, const String& text)
{
    Session& session = TheSession();
    if (session.active)
        session.records.push_back({"Dialog", caption, text, "Buttons", 0});
}

void Log(const String& category, const String& text, int32_t number)
{
    Session& session = TheSession();
    if (session.active)
        session.records.push_back({category, String(), text, String(), number});
}

void SetCanvas(UI::Canvas* canvas)
{
    Session& session = TheSession();
    // A canvas set while no session is active is dropped, so GetCurrentCanvas gives null until
    // SetCanvas is called again within the session.
    if (session.active)
        session.canvas = canvas;
}

void SetMainPluginWindow(UI::MainPluginWindow* window) { TheMainPluginWindow() = window; }

UI::MainPluginWindow* GetMainPluginWindow() { return TheMainPluginWindow(); }

void Tick()
{
    Session& session = TheSession();
    if (session.active)
        ++session.ticks;
}

void SetActive(bool active)
{
    Session& session = TheSession();
    // Runs even when the state does not change: a second SetActive(true) also drops the records,
    // the canvas and the tick count.
    session = Session();
    session.active = active;
}

bool IsActive() { return TheSession().active; }

const std::vector<Record>& GetRecords() { return TheSession().records; }

UI::Canvas* GetCurrentCanvas() { return TheSession().canvas; }

int GetTickCount() { return TheSession().ticks; }

} // namespace TestAutomation
