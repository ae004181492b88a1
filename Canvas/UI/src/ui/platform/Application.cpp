#include "ui/platform/Application.h"

#include "platform/window/WindowSystem.h"
#include "ui/platform/TestAutomation.h"

namespace {

Application*& CurrentApplication()
{
    static Application* current = nullptr;
    return current;
}

} // namespace

Application::Application(std::shared_ptr<Util::ConfigFile> settings, const String& product)
    : settings_(std::move(settings))
{
    CurrentApplication() = this;
    if (!product.IsEmpty())
        TestAutomation::Start(String("APP:%1").Arg(product));
}

Application::~Application()
{
    if (CurrentApplication() == this)
        CurrentApplication() = nullptr;
}

Application* Application::GetCurrent() { return CurrentApplication(); }

int Application::Run()
{
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    Platform::Window::Message message;
    while (system.Get(message)) {
        if (accelerators_) {
            if (const UI::Native::Accelerator* entry = accelerators_->Match(message)) {
                const Platform::Window::Handle target = mainWindow_ != 0 ? mainWindow_ : message.window;
                system.Send(target, Platform::Window::WM_COMMAND, Platform::Window::MakeWParam(entry->command, 1), 0);
                continue;
            }
        }
        system.Dispatch(message);
    }
    return static_cast<int>(message.wParam);
}

void Application::Quit() { Platform::Window::WindowSystem::Current().PostQuit(0); }
