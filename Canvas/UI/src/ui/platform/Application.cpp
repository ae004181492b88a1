/*
 * Sets up the process-wide application object, pumps window messages for the UI thread and opens
 * the main host window. Both constructors finish in Attach, which publishes the instance that
 * GetCurrent returns. OpenMainHostWindow stores the native handle that Run needs before it can
 * turn accelerator keys into commands. Run keeps looping until the window system's Get returns
 * false.
 */
#include "ui/platform/Application.h"

#include "kvbase/util/io/ConfigFile.h"
#include "platform/os/ThreadPriority.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/TestAutomation.h"
#include "ui/platform/PlatformSupportFactoryNative.h"

namespace {

Application*& CurrentApplication()
{
    static Application* current = nullptr;
    return current;
}

} // namespace

// A given settingsRoot is used verbatim; otherwise maker "A" and product "B" yield SOFTWARE\A\B.
Application::Application(const String& maker, const String& product, const std::optional<String>& settingsRoot)
    : settings_(std::make_shared<Util::ConfigFile>(settingsRoot ? *settingsRoot
                                                                : String("SOFTWARE\\%1\\%2").Arg(maker).Arg(product)))
{
    Attach(product);
}

Application::Application(std::shared_ptr<Util::ConfigFile> settings, const String& product)
    : settings_(std::move(settings))
{
    Attach(product);
}

void Application::Attach(const String& product)
{
    uiThread_ = Platform::Os::CurrentThreadId();
    codeToken_ = std::make_shared<ApplicationUICodeToken>();
    // The most recently constructed instance wins, replacing any earlier one.
    CurrentApplication() = this;
    if (!product.IsEmpty())
        TestAutomation::Start(String("APP:%1").Arg(product));
}

Application::~Application()
{
    accelerators_.reset();
    // An older instance being destroyed must not clear the pointer to a newer one.
    if (CurrentApplication() == this)
        CurrentApplication() = nullptr;
}

Application* Application::GetCurrent()
{
    return CurrentApplication();
}

int Application::Run()
{
    // Recorded again because the loop may run on a different thread from the constructor.
    uiThread_ = Platform::Os::CurrentThreadId();
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    Platform::Window::Message message;
    while (system.Get(message)) {
        if (accelerators_ && mainWindow_ != 0) {
            if (const UI::Native::Accelerator* entry = accelerators_->Match(message)) {
                // The 1 in the high word marks WM_COMMAND as coming from an accelerator, as Win32
                // does.
                system.Send(mainWindow_, Platform::Window::WM_COMMAND, Platform::Window::MakeWParam(entry->command, 1),
                            0);
                // Skipping Dispatch keeps a matched keystroke from also reaching the focused
                // window as ordinary input.
                continue;
            }
        }
        system.Dispatch(message);
    }
    // The exit code travels in the last message's wParam; Quit posts 0.
    return static_cast<int>(message.wParam);
}

void Application::Quit()
{
    Platform::Window::WindowSystem::Current().PostQuit(0);
}

bool Application::RequestQuit()
{
    quitRequested();
    return true;
}

void Application::OpenMainHostWindow(UI::Native::HostWindow& host, UI::Canvas& canvas, const UI::Rect& client,
                                     bool maximized, const String& title, bool menuBar,
                                     const UI::Native::HostWindowStyle& style, bool keepRequestedSize, bool hidden)
{
    const UI::Rect window = UI::Native::PlatformSupportFactoryNative::Instance().ClientRectToWindowRect(client, menuBar,
                                                                                                        style, title);
    host.Open(0, 0, title, window, maximized, false, style, keepRequestedSize, true);
    // The handle can be read only after Open, and is stored even when the window stays hidden.
    SetMainWindowHandle(host.GetNativeWindow());
    if (!hidden)
        host.Show(true);
    canvas.SetMainFrame(host.GetFrame());
}
