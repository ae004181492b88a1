// tolvane-vesk2: the standalone synthesizer. On X11 when a display opens; without a screen with
// VESK_HEADLESS=1 (nothing is shown, message boxes go to standard error).
#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/X11WindowSystem.h"
#include "standalone/app/QuitSignals.h"
#include "standalone/app/Startup.h"

#include "devtools/console/ConsoleCommands.h"
#include "devtools/modconsole/ModConsoleView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main()
{
    // Before any thread exists, so that every thread leaves them to the main loop's watcher.
    Standalone::QuitSignals::Block();
    DevTools::RegisterConsoleCommands();
    UI::ModConsoleView::Register();
    const char* headless = std::getenv("VESK_HEADLESS");
    if (headless == nullptr || std::strcmp(headless, "1") != 0) {
        auto system = Platform::Window::CreateX11WindowSystem();
        if (!system) {
            const char* display = std::getenv("DISPLAY");
            std::fprintf(stderr,
                         "tolvane-vesk2: cannot open the display \"%s\" (set VESK_HEADLESS=1 to run without one)\n",
                         display != nullptr ? display : "");
            return 1;
        }
        Platform::Window::WindowSystem::Install(std::move(system));
    } else {
        auto system = std::make_unique<Platform::Window::HeadlessWindowSystem>();
        system->FollowRealClock();
        Platform::Window::WindowSystem::Install(std::move(system));
    }
    return Standalone::VeskMain();
}
