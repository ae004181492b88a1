#pragma once

#include "ui/core/Window.h"
#include "ui/platform/TestAutomation.h"

namespace UI {

// The base of a program's main window, as far as the automation bridge uses it: registered
// with the bridge while it lives, it reads and writes the application's settings store for
// "GetConfigFileProperty|<key>" and "SetConfigFileProperty|<key>|<value>" and hands every
// other non-empty command, one field ("GetInfo") or more, to its custom handler. UI thread only.
class ApplicationMainWindow : public Window, public TestAutomation::MainWindowHandler {
public:
    ApplicationMainWindow(Frame* frame, const String& name);
    ~ApplicationMainWindow() override;

    bool HandleAutomationCommand(const String& command, Window* widget,
                                 TestAutomation::AutomationResponse& response) override;
    void RunConsoleCommand(const String&) override {}

protected:
    virtual bool HandleCustomAutomationCommand(const String&, Window*, TestAutomation::AutomationResponse&)
    {
        return false;
    }
};

} // namespace UI
