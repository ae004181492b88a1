// tolvane-crash-reporter <configuration>: offers the crash report the crashed program left in the
// crash reports folder and sends it when the user agrees.

#include "crashreporter/CrashReporterStart.h"

#include "kvbase/util/io/ResourceManager.h"
#include "platform/clipboard/SystemClipboard.h"
#include "platform/window/X11WindowSystem.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<String> arguments;
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr)
            arguments.emplace_back(argv[i]);
    // Without the archive the window finds no layouts or pictures; nothing is reported.
    Util::ResourceManager::Instance().LoadEmbedded(String("CrashReporterResembed"));
    if (auto x11 = Platform::Window::CreateX11WindowSystem())
        Platform::Window::WindowSystem::Install(std::move(x11));
    const int code = Crash::RunCrashReporter(arguments);
    // A copied crash id outlives the program only with a clipboard manager.
    if (Platform::Clipboard::SystemClipboard* clipboard = Platform::Clipboard::Installed())
        clipboard->HandOver();
    return code;
}
