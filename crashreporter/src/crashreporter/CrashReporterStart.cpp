/*
 * Carries one crash report from the command line to the exit code. The argument must pass
 * IsCrashConfigPath and then load. Only after that is the crash window opened and the message loop
 * run, and its result becomes the exit code. The window borrows the configuration, the canvas and
 * the host by plain pointer, so the teardown at the end of RunCrashReporter follows a fixed order.
 */
#include "crashreporter/CrashReporterStart.h"

#include "crashreporter/CrashConfigFile.h"
#include "updater/ProgramWindow.h"
#include "updater/UpdaterSettings.h"
#include "updater/UpdaterThread.h"
#include "updater/widgets/SimpleWidgetTable.h"

#include "kvbase/util/Uuid.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/SpecialFolders.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/Application.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Crash {

namespace {

namespace fs = std::filesystem;

fs::path ToPath(const String& text)
{
    return fs::path(std::string(text.CStr(), text.Length()));
}

void RemoveFile(const String& path)
{
    Util::File(path).Remove(false);
}

UI::CrashWindowSettings DefaultWindowSettings()
{
    UI::CrashWindowSettings settings;
    // Without a server, versionsUrl stays empty, and the crash window then makes no update check.
    const String server = Updater::UpdateServerUrl(*Updater::MakeSettings());
    if (!server.IsEmpty())
        settings.versionsUrl = server + "/products/versions/?v=2";
    settings.updateHttp = Updater::UpdaterThread::DefaultHttpOptions();
    return settings;
}

} // namespace

// The place is tested as well as the name, because RunCrashReporter deletes the files this
// accepts. An error from the file system counts as a refusal.
bool IsCrashConfigPath(const String& path, const String& folder)
{
    if (path.IsEmpty() || folder.IsEmpty())
        return false;
    const fs::path file = ToPath(path);
    const std::string name = file.filename().string();
    // 13 is the 7 characters of "Config-" plus six more, whose content is not checked:
    // "Config-a1B2c3" passes, "Config-a1B2c3.txt" with 17 does not.
    if (name.size() != 13 || name.compare(0, 7, "Config-") != 0)
        return false;
    std::error_code error;
    // symlink_status does not follow a link, so a link is refused even when its target is a
    // regular file. A missing file fails here too.
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return false;
    // Both folders are made canonical so that two spellings of the same place compare equal. A
    // bare file name has an empty parent, which stands for the current folder. The comparison is
    // for equality, so a file in a subfolder is refused.
    const fs::path parent = fs::canonical(file.parent_path().empty() ? fs::path(".") : file.parent_path(), error);
    if (error)
        return false;
    const fs::path dumps = fs::canonical(ToPath(folder), error);
    return !error && parent == dumps;
}

int RunCrashReporter(const std::vector<String>& arguments, const CrashReporterOptions& options)
{
    auto application = options.settingsRoot
                           ? std::make_shared<Application>(std::make_shared<Util::ConfigFile>(*options.settingsRoot),
                                                           String("CrashReporter"))
                           : std::make_shared<Application>(String("Tolvane"), String("CrashReporter"));
    auto config = std::make_unique<CrashConfigFile>();
    if (arguments.empty())
        return 1;
    const String path = Util::Path::Normalize(arguments.front());
    // A mistyped argument must not delete someone's document: only our own file is touched.
    const String folder = options.dumpFolder.IsEmpty() ? Util::SpecialFolders::GetCrashReports() : options.dumpFolder;
    if (!IsCrashConfigPath(path, folder))
        return 1;
    // The path has passed the check by now, so a configuration that does not load may be deleted;
    // the returns above leave the file alone.
    if (!config->Load(path)) {
        RemoveFile(path);
        return 1;
    }
    if (const std::shared_ptr<Util::ConfigFile>& settings = application->GetSettings()) {
        // The machine id is made once and then kept: a new one is written only while the stored
        // value is empty.
        const String id = settings->GetString(String("CrashReportMachineID"), String(""));
        if (id.IsEmpty())
            settings->SetString(String("CrashReportMachineID"), Util::UuidToString(Util::CreateUuid()));
    }

    int code = 0;
    {
        auto canvas = std::make_unique<UI::Canvas>("CrashReporter", 1000, 5, String("CrashReporter/app/resources"),
                                                   "UI/Layout");
        canvas->GetDefaultWidgetFactory().CopyFocusIndicatorCreator(Updater::SimpleWidgetTable());
        UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
        auto host = platform.CreateHostWindow(canvas.get(), String("%1 Host Window").ArgCString("CrashReporter"),
                                              nullptr, nullptr);
        // The rectangle is left, right, top, bottom with inclusive edges: 0 to 445 and 0 to 534
        // make 446 by 535, the size centred below.
        application->OpenMainHostWindow(*host, *canvas, {0, 445, 0, 534}, false, String("Tolvane Crash Reporter"),
                                        false, Updater::ProgramWindowStyle(), true, true);
        // The window keeps config as a plain pointer, so config is released only after the host
        // and canvas are gone.
        auto* window = new UI::CrashWindow(canvas.get(), host.get(), application, config.get(),
                                           options.window ? *options.window : DefaultWindowSettings());
        const UI::Rect centred = Updater::CentreOnWorkArea(446, 535);
        const UI::Rect outer = host->GetOuterRect();
        host->SetWindowRect(centred.left, centred.top, outer.Width(), outer.Height());
        host->Show(true);
        if (options.onShown)
            options.onShown(*window);
        code = application->Run();
        // The host was created with a pointer to the canvas, so it goes first.
        host.reset();
        canvas.reset();
    }
    // A report is offered once: sent, failed or ignored, its configuration goes.
    RemoveFile(path);
    config.reset();
    application.reset();
    return code;
}

} // namespace Crash
