#include "vesk/views/VeskView.h"

#include "vesk/controllers/VeskController.h"

#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"

#include "kvbase/util/DocumentOpener.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/SpecialFolders.h"
#include "platform/os/Process.h"

#include <ctime>

namespace UI {

namespace {

// Seconds between automatic checks for the stored interval; 0: never.
uint32_t CheckInterval(int32_t setting)
{
    switch (setting) {
    case 1:
        return 86400;
    case 2:
        return 604800;
    case 3:
        return 2678400;
    default:
        return 0;
    }
}

// The desktop entry that opens PDF files, empty when none is registered or the query fails.
std::string QueryDefaultPdfViewer()
{
    const std::string program = Platform::Os::FindProgram("xdg-mime");
    std::string answer;
    if (program.empty() || !Platform::Os::RunForOutput(program, {"xdg-mime", "query", "default", "application/pdf"},
                                                       answer))
        return {};
    const size_t end = answer.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : answer.substr(0, end + 1);
}

} // namespace

VeskView::OutsideServices VeskView::DefaultOutsideServices()
{
    OutsideServices services;
    services.now = [] { return int64_t(std::time(nullptr)); };
    services.startSilentUpdater = [] { return RunUpdater(true); };
    services.defaultPdfViewer = QueryDefaultPdfViewer;
    services.openDocument = [](const String& path) { return Util::ShellOpen(path); };
    return services;
}

bool VeskView::IsUpdateCheckDue() const
{
    const Util::ConfigFile settings(String("SOFTWARE\\%1\\%2").ArgCString("Tolvane").ArgCString("Updater"));
    const uint32_t interval = CheckInterval(settings.GetInt(String("UpdateInterval"), 0));
    if (interval == 0)
        return false;
    const uint32_t last = settings.GetUInt(String("LastUpdateCheckTime"), 0);
    const int64_t now = outside.now ? outside.now() : int64_t(std::time(nullptr));
    return float(now - int64_t(last)) > float(interval);
}

void VeskView::StartUpdateCheckIfDue()
{
    if (IsUpdateCheckDue() && outside.startSilentUpdater)
        outside.startSilentUpdater();
}

bool VeskView::OpenHelpDocument()
{
    const String fallback =
        String("%1/%2/%3").Arg(Util::SpecialFolders::GetProgramFiles()).ArgCString("Tolvane").ArgCString("Vesk 2");
    Util::ConfigFile* settings = controller_ != nullptr ? controller_->GetSettings() : nullptr;
    const String folder = settings != nullptr ? settings->GetString(String("InstallPath"), fallback) : fallback;
    const String document =
        Util::Path::ToNativeFolder(Util::Path::AsFolder(folder)) + "Vesk 2 Help Documentation.pdf";
    const auto show = [this](const char* text) {
        if (outside.showMessage)
            outside.showMessage(String("Error"), String(text));
        else
            Native::ShowMessageBox(GetFrame() != nullptr ? GetFrame()->GetNativeWindow() : 0, String("Error"),
                                   String(text), false, 0);
    };
    // Whatever the box answers, the document is not open.
    if (!outside.defaultPdfViewer || outside.defaultPdfViewer().empty()) {
        show("Adobe Reader is required to view the documentation.  You can download it free of charge from "
             "https://get.adobe.com/reader/.");
        return false;
    }
    if (!outside.openDocument || !outside.openDocument(document)) {
        show("The help file could not be found.");
        return false;
    }
    return true;
}

} // namespace UI
