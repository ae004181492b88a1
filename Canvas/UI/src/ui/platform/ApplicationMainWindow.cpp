#include "ui/platform/ApplicationMainWindow.h"

#include "kvbase/util/ConfigFile.h"
#include "ui/platform/Application.h"

#include <vector>

namespace UI {

ApplicationMainWindow::ApplicationMainWindow(Frame* frame, const String& name) : Window(frame, nullptr, name)
{
    TestAutomation::SetApplicationMainWindow(this);
}

ApplicationMainWindow::~ApplicationMainWindow()
{
    if (TestAutomation::GetApplicationMainWindow() == this)
        TestAutomation::SetApplicationMainWindow(nullptr);
}

bool ApplicationMainWindow::HandleAutomationCommand(const String& command, Window* widget,
                                                    TestAutomation::AutomationResponse& response)
{
    if (command.IsEmpty())
        return false;
    std::vector<String> fields;
    command.Split('|', fields);
    Application* application = Application::GetCurrent();
    Util::ConfigFile* settings = application != nullptr ? application->GetSettings().get() : nullptr;
    // Commands of one field ("GetInfo", "EnsureVisible:L:<item>") are the custom handler's.
    if (fields[0] == "SetConfigFileProperty") {
        // Without a value there is nothing to write.
        if (fields.size() < 3 || settings == nullptr)
            return false;
        settings->SetString(fields[1], fields[2]);
        return true;
    }
    if (fields[0] == "GetConfigFileProperty") {
        if (fields.size() < 2)
            return false;
        const String value = settings != nullptr ? settings->GetString(fields[1], String("")) : String("");
        response.SetString(value.CStr(), "value");
        return true;
    }
    return HandleCustomAutomationCommand(command, widget, response);
}

} // namespace UI
