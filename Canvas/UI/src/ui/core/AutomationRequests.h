#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/AutomationServer.h"
#include "ui/core/Geometry.h"

#include <typeinfo>

namespace UI {
class Window;
}

namespace TestAutomation {

// The ten request handlers, registered in the library's order. UI thread only.
void RegisterRequestHandlers(AutomationServer& server);

// What the widgets' own answers share.
template <typename T> void SetClassName(AutomationResponse& response)
{
    response.SetString(typeid(T*).name(), "classname");
}

// The plug-in window's handler, else the application main window's; true when one handled it.
bool Dispatch(const String& command, UI::Window* widget, AutomationResponse& response);

UI::Point ScreenPosition(const UI::Window& window);

} // namespace TestAutomation
