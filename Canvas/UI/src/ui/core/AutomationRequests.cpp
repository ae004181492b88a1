/*
 * Answers the requests of an outside test program about the windows on screen.
 * RegisterRequestHandlers ties request names to the functions here, and the server calls them with
 * a request to read and a response to fill. A handler first runs CommonCheck; those about one
 * widget then resolve its path with FindWidget, while others pass a text on to the plug-in's or
 * the application's main window. Failures travel as errors in the response, and the handlers
 * return true in either case. Nothing is kept here between two requests.
 */
#include "ui/core/AutomationRequests.h"

#include "ui/core/AutomationPropertySink.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/TestAutomation.h"
#include "ui/core/Window.h"

#include <vector>

namespace TestAutomation {

UI::Point ScreenPosition(const UI::Window& window)
{
    // The window's position is relative to its frame, so the frame's origin is added: a widget at
    // (10, 20) in a frame at (300, 200) gives (310, 220).
    const UI::Point origin = window.GetFrame()->GetScreenOrigin();
    const UI::Point at = window.GetAbsolutePosition();
    return {at.x + origin.x, at.y + origin.y};
}

bool Dispatch(const String& command, UI::Window* widget, AutomationResponse& response)
{
    // A false answer from the plug-in window passes the command on to the application's window,
    // unlike in AskMainWindow, where a registered plug-in window is the only one asked.
    if (MainWindowHandler* plugin = GetMainPluginWindow())
        if (plugin->HandleAutomationCommand(command, widget, response))
            return true;
    if (MainWindowHandler* application = GetApplicationMainWindow())
        return application->HandleAutomationCommand(command, widget, response);
    return false;
}

namespace {

String Text(const char* text)
{
    // GetString gives null for an absent key; here that becomes an empty text, so handlers need no
    // test of their own.
    return String(text != nullptr ? text : "");
}

// True when the handler may go on.
bool CommonCheck(AutomationResponse& response)
{
    // FindWidget uses GetCanvas() without testing it, so a handler must pass this check before it
    // looks for a widget.
    if (GetCanvas() == nullptr)
        response.SetError("m_pCanvas is NULL");
    else if (GetMainPluginWindow() == nullptr && GetApplicationMainWindow() == nullptr)
        response.SetError("m_pAppMainWin is NULL");
    // One main window of either kind is enough to pass, so a handler that needs a particular kind
    // still tests for it.
    return !response.HasError();
}

// The window below `from` (depth first, children in order) that completes names[index...];
// a branch that fails gives way to the next match.
UI::Window* Descend(UI::Window* from, const std::vector<String>& names, size_t index)
{
    if (index == names.size())
        return from;
    for (UI::Window* child : from->GetChildren()) {
        if (child == nullptr)
            continue;
        // A match uses up one name, and the rest of the path is looked for below this child.
        if (child->GetName() == names[index])
            if (UI::Window* found = Descend(child, names, index + 1))
                return found;
        // The same name is also looked for deeper down, so a path may leave out levels:
        // "Outer|Name" finds Name inside a Panel inside Outer. This also runs after a match whose
        // branch failed.
        if (UI::Window* found = Descend(child, names, index))
            return found;
    }
    return nullptr;
}

// Names run from the widget outwards, the reverse of the request's path: "Outer|Inner|Name" in a
// frame called Main gives "Name|Inner|Outer[Main]". Levels that the path left out appear here too.
String Hierarchy(const UI::Window& widget)
{
    String text = widget.GetName();
    for (const UI::Window* up = widget.GetParent(); up != nullptr; up = up->GetParent())
        text += String("|") + up->GetName();
    return text + "[" + widget.GetFrame()->GetName() + "]";
}

// The widget the request's "widget" path names ("Outer|Inner|Name"), with its hierarchy
// written; null with "Widget not found".
UI::Window* FindWidget(AutomationRequest& request, AutomationResponse& response)
{
    std::vector<String> names;
    Text(request.GetString("widget")).Split('|', names);
    if (!names.empty()) {
        // The first name must be that of a top-level window; no level can be skipped before it.
        // Several windows of that name are tried in turn until one completes the path.
        for (UI::Frame* frame : GetCanvas()->GetFrames()) {
            for (UI::Window* top : frame->GetTopLevelWindows()) {
                if (top == nullptr || top->GetName() != names[0])
                    continue;
                if (UI::Window* found = Descend(top, names, 1)) {
                    response.SetString(Hierarchy(*found).CStr(), "hierarchy");
                    return found;
                }
            }
        }
    }
    response.SetError("Widget not found");
    return nullptr;
}

// Every scrolling ancestor brings the widget's branch into view, the innermost first, so what
// the widget then shows of its items is on the screen.
void RevealInParents(UI::Window& widget)
{
    // Each parent is given its own direct child, the one that holds the widget. The loop ends at
    // the top-level window, which has no parent.
    for (UI::Window* branch = &widget; branch->GetParent() != nullptr; branch = branch->GetParent())
        branch->GetParent()->RevealChild(branch);
}

// The plug-in window's handler, else the application main window's.
void AskMainWindow(const String& command, AutomationResponse& response)
{
    // The handler's return value is dropped: what counts is what it writes into the response.
    if (MainWindowHandler* plugin = GetMainPluginWindow())
        plugin->HandleAutomationCommand(command, nullptr, response);
    else if (MainWindowHandler* application = GetApplicationMainWindow())
        application->HandleAutomationCommand(command, nullptr, response);
}

// Lets a window write its answers without knowing the response, and swaps each pair into the
// response's order of value, then key. It holds a reference, so it must not outlive the request.
class ResponseSink : public UI::AutomationPropertySink {
public:
    explicit ResponseSink(AutomationResponse& response) : response_(response) {}
    void SetInt(const String& key, int value) override { response_.SetInt(value, key.CStr()); }
    void SetBool(const String& key, bool value) override { response_.SetBool(value, key.CStr()); }

private:
    AutomationResponse& response_;
};

bool AppRequest(AutomationRequest& request, void*, AutomationResponse& response)
{
    if (!CommonCheck(response))
        return response.HasError();
    // "Handled" carries the window's own answer, so false is a normal result; only an unregistered
    // window is an error.
    if (MainWindowHandler* application = GetApplicationMainWindow())
        response.SetBool(application->HandleAutomationCommand(Text(request.GetString("req")), nullptr, response),
                         "Handled");
    else
        response.SetError("No ApplicationMainWindow has been registered");
    return true;
}

bool WindowRequest(AutomationRequest& request, void*, AutomationResponse& response)
{
    if (!CommonCheck(response))
        return response.HasError();
    if (UI::Window* widget = FindWidget(request, response)) {
        ResponseSink sink(response);
        widget->GetAutomationInfo(Text(request.GetString("request")), String(), sink);
    }
    return true;
}

bool PluginRequest(AutomationRequest& request, void*, AutomationResponse& response)
{
    if (!CommonCheck(response))
        return response.HasError();
    if (MainWindowHandler* plugin = GetMainPluginWindow())
        response.SetBool(plugin->HandleAutomationCommand(Text(request.GetString("req")), nullptr, response), "Handled");
    else
        response.SetError("No MainPluginWindow has been registered");
    return true;
}

bool DualListBoxEnsureVisible(AutomationRequest& request, void*, AutomationResponse& response)
{
    if (!CommonCheck(response))
        return response.HasError();
    if (UI::Window* widget = FindWidget(request, response)) {
        RevealInParents(*widget);
        // With leftSide true and the item "Reverb" the command is "EnsureVisible:L:Reverb".
        const String command = String("EnsureVisible:%1:%2")
                                   .ArgCString(request.GetBool("leftSide") ? "L" : "R")
                                   .Arg(Text(request.GetString("item")));
        // The widget goes along because the text names only the side and the item.
        Dispatch(command, widget, response);
    }
    return true;
}

bool ExecuteConsoleCommand(AutomationRequest& request, void*, AutomationResponse& response)
{
    if (!CommonCheck(response))
        return response.HasError();
    const String line = Text(request.GetString("command"));
    if (MainWindowHandler* plugin = GetMainPluginWindow())
        plugin->RunConsoleCommand(line);
    else if (MainWindowHandler* application = GetApplicationMainWindow())
        application->RunConsoleCommand(line);
    return true;
}

bool EnsureItemVisible(AutomationRequest& request, void*, AutomationResponse& response)
{
    if (!CommonCheck(response))
        return response.HasError();
    UI::Window* widget = FindWidget(request, response);
    if (widget != nullptr)
        RevealInParents(*widget);
    // A missing widget comes here too, after FindWidget has set its own error; the null test
    // stands first so that the widget is not called then.
    if (widget == nullptr || !widget->EnsureAutomationItemVisible(Text(request.GetString("item")), response))
        response.SetError("fileExplorerViewEnsureVis could not find the right control");
    return true;
}

bool GetWidgetInfo(AutomationRequest& request, void*, AutomationResponse& response)
{
    if (!CommonCheck(response))
        return response.HasError();
    UI::Window* widget = FindWidget(request, response);
    if (widget == nullptr)
        return true;
    const UI::Point at = ScreenPosition(*widget);
    response.SetInt(at.x, "x");
    response.SetInt(at.y, "y");
    response.SetInt(widget->Width(), "width");
    response.SetInt(widget->Height(), "height");
    response.SetBool(widget->IsVisible(), "visible");
    response.SetBool(widget->IsEnabled(), "enabled");
    response.SetBool(widget->IsFocused(), "focus");
    widget->WriteAutomationClass(response);
    return true;
}

bool GetMenuBarInfo(AutomationRequest&, void*, AutomationResponse& response)
{
    // The result is not needed, as nothing is written after the check.
    CommonCheck(response);
    return true;
}

bool GetPluginInfo(AutomationRequest&, void*, AutomationResponse& response)
{
    if (!CommonCheck(response))
        return response.HasError();
    response.SetInt(20130823, "CodeModDate");
    response.SetString("qb3", "CodeBranch");
    AskMainWindow("GetPluginInfo", response);
    return true;
}

bool GetMetaDataTags(AutomationRequest&, void*, AutomationResponse& response)
{
    if (!CommonCheck(response))
        return response.HasError();
    // Written before the window is asked. The response keeps every value of a key, so tags that
    // the window reports under this key follow "none" and do not replace it.
    response.SetString("none", "tags");
    AskMainWindow("GetMetaDataTags", response);
    return true;
}

} // namespace

// The names are what the outside program sends and need not resemble the functions:
// "fileExplorerViewEnsureVis" runs EnsureItemVisible.
void RegisterRequestHandlers(AutomationServer& server)
{
    server.RegisterHandler("appAutomationRequest", &AppRequest);
    server.RegisterHandler("windowAutomationRequest", &WindowRequest);
    server.RegisterHandler("pluginAutomationRequest", &PluginRequest);
    server.RegisterHandler("dualListBoxEnsureVis", &DualListBoxEnsureVisible);
    server.RegisterHandler("executeConsoleCommand", &ExecuteConsoleCommand);
    server.RegisterHandler("fileExplorerViewEnsureVis", &EnsureItemVisible);
    server.RegisterHandler("getWidgetInfo", &GetWidgetInfo);
    server.RegisterHandler("getMenuBarInfo", &GetMenuBarInfo);
    server.RegisterHandler("getPluginInfo", &GetPluginInfo);
    server.RegisterHandler("getMetaDataTags", &GetMetaDataTags);
}

} // namespace TestAutomation
