#pragma once

#include "ui/platform/AutomationServer.h"

namespace TestAutomation {

// The ten request handlers, registered in the library's order. UI thread only.
void RegisterRequestHandlers(AutomationServer& server);

} // namespace TestAutomation
