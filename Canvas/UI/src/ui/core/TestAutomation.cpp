/*
 * Connects the canvas to an automation server that comes from a library loaded at run time. Start
 * loads the library, creates the server and finds it a port, provided the build and the
 * environment both allow it; Attach takes a finished server instead. Ticks, logs and recorded
 * events go through Server(), which is null while inactive, so they then do nothing. ServerHolder
 * owns the server and the library, while the canvas and window pointers are only borrowed. Nothing
 * here locks.
 */
#include "ui/core/TestAutomation.h"

#include "kvbase/util/io/SpecialFolders.h"
#include "ui/core/AutomationRequests.h"
#include "ui/core/Frame.h"
#include "ui/core/Geometry.h"
#include "ui/core/MessageBox.h"
#include "ui/core/ServerHolder.h"

#include <cstdlib>
#include <cstring>

#ifndef VESK_TEST_AUTOMATION
#define VESK_TEST_AUTOMATION 0
#endif

namespace TestAutomation {

namespace {

// The pointers are not owned and nothing clears them when their objects die; whoever sets one must
// set it back to null in time.
struct Registrations {
    bool active = false;
    UI::Canvas* canvas = nullptr;
    MainWindowHandler* mainPluginWindow = nullptr;
    MainWindowHandler* applicationMainWindow = nullptr;
};

constinit Registrations registrations;

// The server to report to; null while inactive.
AutomationServer* Server()
{
    return registrations.active ? ServerHolder::Instance().server.get() : nullptr;
}

// Only the exact value "1" switches it on; "true" or "01" does not. A build without automation
// never calls this, hence the attribute.
[[maybe_unused]] bool SwitchedOn()
{
    const char* value = std::getenv(kSwitch);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// Next to the module holding the toolkit (the plug-in library or the program), never a bare
// name the loader would look up along its search path.
String LibraryPath()
{
    // The address of this static lies inside the module that holds this code, which is how the
    // folder is found.
    static const int anchor = 0;
    return Util::SpecialFolders::GetModuleFolder(&anchor) + String(kLibraryName);
}

// Each failure leaves the holder empty, so a later call starts afresh.
[[maybe_unused]] bool StartServer(const String& identifier)
{
    ServerHolder& holder = ServerHolder::Instance();
    // A server already held is kept, and the new identifier is not used.
    if (holder.server)
        return true;
    if (!holder.library)
        holder.library = std::make_unique<Util::DynamicLibrary>(LibraryPath());
    if (!holder.library->Load()) {
        holder.library.reset();
        return false;
    }
    const auto version = reinterpret_cast<VersionFunction>(holder.library->GetProcAddress(kVersionExport));
    // A library without the version export counts as version 0.
    const unsigned number = version != nullptr ? version() : 0;
    if (number >= kRequiredVersion) {
        const auto create = reinterpret_cast<CreateFunction>(holder.library->GetProcAddress(kCreateExport));
        if (create != nullptr)
            if (AutomationServer* made = create())
                holder.server.reset(made);
    } else {
        UI::Native::ShowMessageBox(0, "ZeDizaZivurezaro Error",
                                   String("Unsupported ZeDizaZivurezaro DLL version: %1.  Requires %2 or higher\n")
                                       .ArgUInt(number)
                                       .ArgUInt(kRequiredVersion),
                                   false, 4);
    }
    // Reached with no server when the version is too low, the create export is missing or it
    // returned null.
    if (!holder.server) {
        holder.library.reset();
        return false;
    }
    // Takes the first port on which Start returns 0, trying both ends of the range. The request
    // handlers are registered only once the server listens.
    for (int port = kFirstPort; port <= kLastPort; ++port) {
        if (holder.server->Start(identifier.CStr(), port) == 0) {
            RegisterRequestHandlers(*holder.server);
            return true;
        }
    }
    UI::Native::ShowMessageBox(0, "ZeDizaZivurezaro Message", "Failed to start server!", false, 4);
    // A server that listens nowhere answers nobody: release it and its library, and stay off.
    holder.Teardown();
    return false;
}

// Indexed by the number of the event's kind, so the order must follow MouseEventKind. The eight
// names serve 0 to 7; RecordMouse turns CursorUpdate away before it looks here.
const char* const kMouseNames[] = {"LeftDown", "LeftUp",      "LeftDblClk", "RightDown",
                                   "RightUp",  "RightDblClk", "Move",       "Wheel"};

} // namespace

bool CompiledIn()
{
    return VESK_TEST_AUTOMATION != 0;
}

bool Start(const String& identifier)
{
#if VESK_TEST_AUTOMATION
    if (!SwitchedOn())
        return false;
    // Set before the server starts, so IsActive already answers true during the start; a failure
    // takes it back.
    registrations.active = true;
    if (!StartServer(identifier))
        registrations.active = false;
    return registrations.active;
#else
    (void)identifier;
    return false;
#endif
}

bool IsActive()
{
    return registrations.active;
}

void Tick()
{
    if (AutomationServer* server = Server())
        server->Tick();
}

void RecordKey(int kind, int keyCode, bool handled)
{
    AutomationServer* server = Server();
    // Kind 0 is a press and 1 a release; other kinds, and keys nobody handled, are not logged.
    if (server == nullptr || !handled || (kind != 0 && kind != 1))
        return;
    server->Log("KeyboardEvent", kind == 0 ? "KeyPress" : "KeyRelease", keyCode);
}

void RecordMouse(const UI::MouseEvent& event, bool handled, const UI::Frame* frame)
{
    AutomationServer* server = Server();
    const auto type = static_cast<unsigned>(event.kind);
    if (server == nullptr || !handled || event.kind == UI::MouseEventKind::CursorUpdate)
        return;
    const UI::Point& point = event.position;
    // Stays at 0,0 without a frame that has a native window. Otherwise an event at 10,20 in a
    // window whose origin is 100,50 is logged at 110,70.
    UI::Point screen {0, 0};
    if (frame != nullptr && frame->GetNativeWindow() != 0) {
        const UI::Point origin = frame->GetScreenOrigin();
        screen = {point.x + origin.x, point.y + origin.y};
    }
    const String text = String("%1(%2,%3)").ArgCString(kMouseNames[type]).ArgInt(screen.x).ArgInt(screen.y);
    server->Log("MouseEvent", text.CStr(), static_cast<int>(event.modifiers.Bits()));
}

void RecordWindowEvent(const String& event, const String& title, const String& name)
{
    if (AutomationServer* server = Server())
        server->RecordWindowEvent(title.CStr(), name.CStr(), event.CStr());
}

void RecordDialog(const String& caption, const String& text)
{
    if (AutomationServer* server = Server())
        server->RecordDialog(caption.CStr(), text.CStr(), "Buttons");
}

void Log(const String& category, const String& text, int32_t number)
{
    if (AutomationServer* server = Server())
        server->Log(category.CStr(), text.CStr(), number);
}

void SetCanvas(UI::Canvas* canvas)
{
    registrations.canvas = canvas;
}

UI::Canvas* GetCanvas()
{
    return registrations.canvas;
}

void SetMainPluginWindow(MainWindowHandler* window)
{
    registrations.mainPluginWindow = window;
}

MainWindowHandler* GetMainPluginWindow()
{
    return registrations.mainPluginWindow;
}

void SetApplicationMainWindow(MainWindowHandler* window)
{
    registrations.applicationMainWindow = window;
}

MainWindowHandler* GetApplicationMainWindow()
{
    return registrations.applicationMainWindow;
}

void Attach(std::unique_ptr<AutomationServer> server)
{
    ServerHolder& holder = ServerHolder::Instance();
    // The old server must go before its library, and moving the new one straight in would leave
    // that library loaded beside it. Attaching null ends up inactive.
    holder.Teardown();
    holder.server = std::move(server);
    registrations.active = holder.server != nullptr;
    if (holder.server)
        RegisterRequestHandlers(*holder.server);
}

void Detach()
{
    // Cleared first, so a call that arrives while the server is being deleted finds none, and the
    // bridge is off even if the deletion throws.
    registrations.active = false;
    ServerHolder::Instance().Teardown();
}

} // namespace TestAutomation
