// tolvane-updater: checks the update server for newer versions of the installed products and
// lists them beside the marketing banner. "-silent" (anywhere in the arguments) shows nothing
// unless something newer is found.

#include "updater/MarketingMessageThread.h"
#include "updater/ProgramWindow.h"
#include "updater/UpdaterSettings.h"
#include "updater/UpdaterThread.h"
#include "updater/widgets/SimpleWidgetTable.h"
#include "updater/windows/UpdaterWindows.h"

#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/Application.h"

#include <memory>
#include <string>
#include <vector>

namespace {

int RunUpdater(const std::vector<std::string>& arguments)
{
    bool silent = false;
    for (const std::string& argument : arguments)
        silent = silent || argument == "-silent";

    auto application = std::make_shared<Application>(String("Tolvane"), String("Updater"));
    const std::shared_ptr<Util::ConfigFile> settings = Updater::MakeSettings();
    const String webSite = Updater::WebSiteUrl(*settings);
    auto check = std::make_shared<Updater::UpdaterThread>(String("Updater Thread"), Updater::VersionsListUrl(*settings),
                                                          false, 2, 0);
    String page = webSite;
    if (!page.IsEmpty())
        page = page + (page.CStr()[page.Length() - 1] == '/' ? "updater/" : "/updater/");
    auto banner = std::make_shared<Updater::MarketingMessageThread>(String("Marketing message Thread"), page, 2, 0);

    int code = 0;
    {
        UI::Canvas canvas {"Updater", 1030, 5, String("Updater/app/resources"), "UI/Layout"};
        Updater::InstallUpdaterWidgetCreators(canvas);
        UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
        auto connectingHost = platform.CreateHostWindow(&canvas, String("Contacting Host Window"), nullptr, nullptr);
        application->OpenMainHostWindow(*connectingHost, canvas, Updater::CentreOnWorkArea(240, 130), false,
                                        String("Tolvane Updater"), false, Updater::ProgramWindowStyle(), true, silent);
        auto* panel = new UI::ConnectingPanel(&canvas, connectingHost.get(), check.get());
        auto mainHost = platform.CreateHostWindow(&canvas, String("%1 Host Window").ArgCString("Updater"), nullptr,
                                                  nullptr);
        application->OpenMainHostWindow(*mainHost, canvas, Updater::CentreOnWorkArea(446, 358), false,
                                        String("Tolvane Updater"), false, Updater::ProgramWindowStyle(), true, true);
        auto* main = new UI::UpdaterMainWindow(&canvas, mainHost.get(), check.get(), banner.get(), application, silent,
                                               webSite);
        panel->SetMainWindow(main);
        main->SetConnectingHostWindow(connectingHost.get());
        check->Start();
        banner->Start();
        code = application->Run();
        mainHost.reset();
        connectingHost.reset();
    }
    banner.reset();
    check.reset();
    application.reset();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // The starters pass "-silent" as the only argument, where the program's name would stand.
    std::vector<std::string> arguments(argv, argv + argc);
    // Without the archive the windows find no layouts or pictures; nothing is reported.
    Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
    // On a display when there is one; else the windows live in memory only.
    if (auto x11 = Platform::Window::CreateX11WindowSystem())
        Platform::Window::WindowSystem::Install(std::move(x11));
    return RunUpdater(arguments);
}
