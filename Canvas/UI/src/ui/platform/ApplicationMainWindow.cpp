#include "ui/platform/ApplicationMainWindow.h"

#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/io/ConfigFile.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/Application.h"

#include "kvbase/util/Exception.h"

namespace UI {

namespace W = Platform::Window;

std::optional<std::vector<String>> ReadProxyArguments(const void* bytes, size_t size)
{
    if (bytes == nullptr || size < sizeof(uint32_t) || size > kMaxProxyRecord)
        return std::nullopt;
    Util::ByteStream stream(bytes, size);
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    std::vector<String> arguments;
    try {
        uint32_t count = 0;
        stream >> count;
        // Every string takes its length word at least.
        if (count > (size - sizeof(uint32_t)) / sizeof(uint32_t))
            return std::nullopt;
        arguments.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            String text;
            stream.ReadString(text);
            arguments.push_back(std::move(text));
        }
    } catch (const Util::Exception::DataStreamIO&) {
        return std::nullopt;
    }
    return arguments;
}

ApplicationMainWindow::ApplicationMainWindow(Canvas* canvas, Native::HostWindow* host)
    : Window(host->GetFrame(), nullptr, String("%1 Main Window").Arg(canvas->GetName())), host_(host)
{
    const String name =
        String("SingleInstanceProxyWindow-%1-%2").Arg(canvas->GetName()).ArgInt(canvas->GetProductCode());
    W::WindowDescription description;
    description.style.messageOnly = true;
    const auto wide = name.ToWide();
    if (wide)
        description.title = wide.get();
    // Without the proxy the window works on; it only misses other processes' arguments.
    proxy_ = W::WindowSystem::Current().CreateWindow(
        description, [this](W::Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
            return OnProxyMessage(window, message, wParam, lParam);
        });
    TestAutomation::SetApplicationMainWindow(this);
}

ApplicationMainWindow::ApplicationMainWindow(Frame* frame, const String& name) : Window(frame, nullptr, name)
{
    TestAutomation::SetApplicationMainWindow(this);
}

ApplicationMainWindow::~ApplicationMainWindow()
{
    if (proxy_ != 0)
        W::WindowSystem::Current().DestroyWindow(proxy_);
    if (TestAutomation::GetApplicationMainWindow() == this)
        TestAutomation::SetApplicationMainWindow(nullptr);
}

int64_t ApplicationMainWindow::OnProxyMessage(uint64_t, uint32_t message, uint64_t, int64_t lParam)
{
    if (message != W::WM_COPYDATA || lParam == 0)
        return 0;
    W::WindowSystem& system = W::WindowSystem::Current();
    if (Application* application = Application::GetCurrent();
        application != nullptr && application->GetMainWindow() != 0)
        system.ShowWindow(application->GetMainWindow(), true, true);
    const auto* record = reinterpret_cast<const W::CopyDataRecord*>(lParam);
    if (record->data != 0 || record->size == 0)
        return 1;
    if (const auto arguments = ReadProxyArguments(record->bytes, record->size))
        argumentsReceived(*arguments);
    return 1;
}

void ApplicationMainWindow::StartHostTimer(uint32_t intervalMs)
{
    if (host_ == nullptr)
        return;
    // Replaces the tick a frame timer may have asked for.
    host_->StartTimer(intervalMs);
    if (Frame* frame = host_->GetFrame())
        frame->SetPaintEnabled(true);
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
