/*
 * Shows the outcome of one upload and lets the user copy the server's crash id or leave. The
 * constructor settles everything from its two texts: an empty error text means success. The window
 * does not close itself; the Quit button raises CloseRequested, and whoever opened the window must
 * connect to it.
 */
#include "crashreporter/ResultsWindow.h"

#include "updater/widgets/SimpleWidgets.h"
#include "updater/windows/UpdaterWindows.h"

#include "kvbase/util/Clipboard.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/MultiText.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"

namespace UI {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
}

ResultsWindow::ResultsWindow(Frame* frame, Window* parent, const String& name, const String& crashId,
                             const String& errorText)
    : Window(frame, parent, name), crashId_(crashId)
{
    SetLayoutMode(1);
    background_ = new SimpleBannerBG(frame, this, String("background"), UpdaterMainWindow::kBackground,
                                     String("UI/png/crashreporter.png"));
    // The error text decides the wording, whatever the id is. A null id becomes empty text before
    // it is inserted.
    const String message =
        !errorText.IsEmpty()
            ? String("There was an error posting the crash report.  %1\n\nThe crash dump file is in your crash "
                     "reports folder.")
                  .Arg(errorText)
            : String("The crash report was posted successfully.\n\nThe server ID for this crash is %1.")
                  .Arg(crashId.IsNull() ? String("") : crashId);
    // The id is the server's: however long, only the lines that show are laid out.
    message_ = new MultiText(frame, this, String("Program Crashed Explanation"), String(""), 0u, false,
                             Justification::kLeft, kLayoutNameOnly, kBlack, false);
    // The limit is set while the text is still empty, so the full message is never laid out
    // without it.
    message_->SetShownLinesOnly(true);
    message_->SetText(message);
    copy_ = MakeButton(frame, this, "Copy Button", "Copy Crash ID");
    copy_->Clicked.connect([this] { OnCopyCrashId(); });
    // After a failure the message shows no id, so there is no button to copy one.
    if (!errorText.IsEmpty())
        copy_->Hide();
    quit_ = MakeButton(frame, this, "Quit Button", "Quit");
    quit_->Clicked.connect([this] { CloseRequested(); });
    SetLayoutName(String("ResultsWindow"));
    // Loaded after the message and buttons exist, since it places them.
    LoadOwnLayout();
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::OnBoundsChanged()
{
    // The banner is sized here by hand so that it covers the whole window at each change of size.
    if (background_ != nullptr)
        background_->SetBounds(0, 0, Width(), Height());
}

void ResultsWindow::OnCopyCrashId()
{
    // The clipboard owner is the native window of the dialog's host; without a frame or host it is
    // null.
    Native::HostWindow* host = GetFrame() != nullptr ? GetFrame()->GetHostWindow() : nullptr;
    auto* owner = host != nullptr ? reinterpret_cast<Util::Clipboard::OwnerWindow>(host->GetNativeWindow()) : nullptr;
    // A null id is copied as empty text.
    Util::Clipboard::SetData(owner, {}, {}, crashId_.IsNull() ? String("") : crashId_);
}

} // namespace UI
