/*
 * Decides whether a periodic update check is due and starts the updater silently, and locates and
 * opens the PDF manual. The clock, the updater, the document opener and the message box are
 * reached through callables in `outside`, so each can be swapped. The update path reads its
 * interval and last check time from the updater's own settings, while the manual's folder comes
 * from the controller's settings.
 */
#include "vesk/views/VeskView.h"

#include "vesk/controllers/VeskController.h"

#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"

#include "kvbase/util/DocumentOpener.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/SpecialFolders.h"

#include <ctime>

namespace UI {

namespace {

// Seconds between automatic checks for the stored interval; 0: never.
uint32_t CheckInterval(int32_t setting)
{
    // The periods are 1, 7 and 31 days of 86400 seconds; a stored value outside 1 to 3 turns the
    // check off.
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

} // namespace

VeskView::OutsideServices VeskView::DefaultOutsideServices()
{
    // `showMessage` is not assigned here; while it is empty, OpenHelpDocument uses the native
    // message box.
    OutsideServices services;
    services.now = [] { return int64_t(std::time(nullptr)); };
    services.startSilentUpdater = [] { return RunUpdater(true); };
    services.openDocument = [](const String& path) { return Util::ShellOpen(path); };
    return services;
}

bool VeskView::IsUpdateCheckDue() const
{
    const Util::ConfigFile settings(String("SOFTWARE\\%1\\%2").ArgCString("Tolvane").ArgCString("Updater"));
    const uint32_t interval = CheckInterval(settings.GetInt(String("UpdateInterval"), 0));
    if (interval == 0)
        return false;
    // A missing time reads as 0, so the first check is due as soon as an interval is set.
    const uint32_t last = settings.GetUInt(String("LastUpdateCheckTime"), 0);
    const int64_t now = outside.now ? outside.now() : int64_t(std::time(nullptr));
    // The subtraction is done in 64 bits, so a last check in the future gives a negative age and
    // is not due. The comparison is strict: with an interval of 86400, an age of 86400 is not yet
    // due and 86401 is.
    return float(now - int64_t(last)) > float(interval);
}

void VeskView::StartUpdateCheckIfDue()
{
    if (IsUpdateCheckDue() && outside.startSilentUpdater)
        outside.startSilentUpdater();
}

String VeskView::HelpDocumentPath() const
{
    const String fallback =
        String("%1/%2/%3").Arg(Util::SpecialFolders::GetProgramFiles()).ArgCString("Tolvane").ArgCString("Vesk 2");
    Util::ConfigFile* settings = controller_ != nullptr ? controller_->GetSettings() : nullptr;
    const String folder = settings != nullptr ? settings->GetString(String("InstallPath"), fallback) : fallback;
    return Util::Path::ToNativeFolder(Util::Path::AsFolder(folder)) + "Vesk 2 Help Documentation.pdf";
}

bool VeskView::OpenHelpDocument()
{
    const String document = HelpDocumentPath();
    const auto show = [this](const String& text) {
        if (outside.showMessage)
            outside.showMessage(String("Error"), text);
        else
            Native::ShowMessageBox(GetFrame() != nullptr ? GetFrame()->GetNativeWindow() : 0, String("Error"), text,
                                   false, 0);
    };
    // The desktop's opener picks the viewer. Only a manual that is there is handed to it, so a
    // missing file is told apart from an opener that cannot start; whatever a box answers, the
    // document is not open.
    if (!Util::CanShellOpen(document)) {
        show(String("The help file could not be found."));
        return false;
    }
    // An empty opener counts as one that failed to start.
    if (!outside.openDocument || !outside.openDocument(document)) {
        show(String("A PDF viewer is required to view the documentation.  The desktop's document opener "
                    "(xdg-open, from xdg-utils) could not be started."));
        return false;
    }
    return true;
}

} // namespace UI
