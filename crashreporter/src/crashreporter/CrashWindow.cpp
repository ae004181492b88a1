/*
 * Shows the crash, collects the user's comment and address, and runs two background jobs: an
 * update check and the upload. The constructor starts the check and the host's tick polls it
 * through OnTimer, which shows at most one update note. OnSend creates the uploader, hides the
 * window and leaves the message loop running; the uploader's Result signal then leads to
 * ShowResult, which may open the results dialog and then quits. OnSend and OnIgnore both cancel
 * the update check. The configuration is borrowed and must outlive the window.
 */
#include "crashreporter/CrashWindow.h"

#include "crashreporter/CrashConfigFile.h"
#include "crashreporter/CrashReportUploader.h"
#include "crashreporter/NativeMultilineTextBox.h"
#include "crashreporter/ResultsWindow.h"
#include "updater/ProgramWindow.h"
#include "updater/UpdaterThread.h"
#include "updater/widgets/SimpleWidgets.h"
#include "updater/windows/UpdaterWindows.h"

#include "kvbase/util/io/ConfigFile.h"
#include "ui/composite/Hyperlink.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/Borders.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/Application.h"
#include "ui/platform/DialogShell.h"

#include <vector>

namespace UI {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kNoteColour = 0xFFC80000u;
// Doubles as the placeholder in the address field and as the mark for no address: OnSend compares
// the field with it.
constexpr const char* kOptional = "(optional)";

// The tick callback is a plain function, so the window travels as its context; the destructor
// unhooks it before the window goes.
void Timer(void* context)
{
    static_cast<CrashWindow*>(context)->OnTimer();
}

// A label of fixed wording takes the width of its text, which the layout then only moves: its
// recorded width is older than the wording and would cut it.
Text* MakeText(Frame* frame, Window* parent, const char* name, const String& text, unsigned font, uint32_t colour,
               bool fitToText = false)
{
    return new Text(frame, parent, String(name), text, font, 1, std::nullopt, colour, std::nullopt, fitToText);
}

// The texts come from a configuration anyone may write: only the lines that show are laid out.
MultiText* MakeMultiText(Frame* frame, Window* parent, const char* name, const String& text)
{
    // Created with empty text so that the limit to shown lines is in force before the real text
    // arrives.
    auto* multi = new MultiText(frame, parent, String(name), String(""), 0u, false, Justification::kLeft, 1, kBlack,
                                false);
    multi->SetShownLinesOnly(true);
    multi->SetText(text);
    return multi;
}

// A name far longer than the explanation's lines can hold is cut, whole characters kept.
constexpr unsigned kMaxNameBytes = 256;

String OrEmpty(const String& text)
{
    if (text.IsNull())
        return String("");
    if (text.Length() <= kMaxNameBytes)
        return text;
    // Before the character the limit falls in, never inside it.
    unsigned cut = kMaxNameBytes;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character fills bytes
    // 255 to 257, byte 256 is a continuation, cut drops to 255 where the character starts, and the
    // first 255 bytes are kept. Reading byte 256 is within the text, as shorter texts have already
    // returned.
    while (cut > 0 && (static_cast<unsigned char>(text.CStr()[cut]) & 0xC0) == 0x80)
        --cut;
    return text.Left(cut);
}

// The results dialog's frame, named so that the test-automation bridge tells its widgets apart.
class ResultsFrame : public Frame {
public:
    ResultsFrame(Canvas* canvas, const Rect& rect) : Frame(canvas, 0, nullptr, Point {}, rect)
    {
        SetName(String("Results Frame"));
    }
};

} // namespace

// The host name picks the wording. Product "Echo" in host "Studio" gives "The plugin Echo running
// in Studio has detected an error."; with an empty host it is "Echo has detected an error." Each
// name goes through OrEmpty first, so a null name becomes empty and a long one is cut.
String CrashWindow::Explanation(const String& product, const String& host)
{
    const String first =
        !host.IsEmpty()
            ? String("The plugin %1 running in %2 has detected an error.").Arg(OrEmpty(product)).Arg(OrEmpty(host))
            : String("%1 has detected an error.").Arg(OrEmpty(product));
    return first +
           String("  This could be caused by %1 or other software currently in use.  Please submit this report to "
                  "help Tolvane understand your environment and improve our products.  This is extremely "
                  "important to us.")
               .Arg(OrEmpty(product));
}

CrashWindow::CrashWindow(Canvas* canvas, Native::HostWindow* host, std::shared_ptr<Application> application,
                         Crash::CrashConfigFile* config, CrashWindowSettings settings)
    : ApplicationMainWindow(canvas, host), application_(std::move(application)), config_(config),
      settings_(std::move(settings))
{
    Frame* frame = GetFrame();
    PutButtonColours(*canvas);
    frame->SetPaintEnabled(true);
    InstallUpdaterFonts(*canvas, 0);
    background_ = new SimpleBannerBG(frame, this, String("background"), UpdaterMainWindow::kBackground,
                                     String("UI/png/crashreporter.png"));
    Crash::CrashConfigFile empty;
    // Without a configuration a blank local one answers the queries below. It lives only as long
    // as the constructor, so config_ itself stays null and later users must test it.
    Crash::CrashConfigFile& configuration = config_ != nullptr ? *config_ : empty;
    const String explanation = Explanation(configuration.GetProductDisplayName(),
                                           configuration.GetHostProgramDisplayName());
    alert_ = new Bitmap(frame, this, String("Alert bitmap"), String("UI/png/alert.png"), Point(), kLayoutNameOnly);
    const String reference = configuration.GetServerParameter(String("REFCON_ID"));
    if (!reference.IsEmpty()) {
        // This number is what CheckForUpdate looks for in the entries' lists, so no check is made
        // without a reference. Text that is not a decimal number counts as 0.
        reference_ = reference.ToInt(10).ValueOr(0);
        // The crash reporter never writes the updater's settings: don't-store.
        if (!settings_.versionsUrl.IsEmpty())
            updateCheck_ = std::make_unique<Updater::UpdaterThread>(String("Updater Thread"), settings_.versionsUrl,
                                                                    true, 2, 0, Updater::UpdateCheckTiming {},
                                                                    settings_.updateHttp);
    }
    explanation_ = MakeMultiText(frame, this, "Program Crashed Explanation", explanation);
    // The note, its two lines and the link are built now but hidden, so the layout can place them;
    // ShowUpdateNote fills and shows them if an update is found.
    note_ = MakeText(frame, this, "Note", String("Note: "), 8, kNoteColour);
    note_->Hide();
    update1_ = MakeText(frame, this, "Update Explanation1", String(""), 0, kNoteColour);
    update1_->Hide();
    update2_ = MakeText(frame, this, "Update Explanation2", String(""), 0, kNoteColour);
    update2_->Hide();
    updateLink_ = new Hyperlink(frame, this, String("Update Link"), String(""), String(""), String(), 9, 4);
    updateLink_->Hide();
    disclaimer_ = MakeMultiText(frame, this, "Email Address Disclaimer",
                                String("If you provide an email address, Tolvane support may contact you for more "
                                       "information."));
    describe_ = MakeText(frame, this, "Describe prompt text", String("Please describe what happened:"), 0, kBlack,
                         true);
    emailLabel_ = MakeText(frame, this, "Email field label", String("Email Address (optional):"), 0, kBlack, true);
    send_ = MakeButton(frame, this, "Submit Button", "Send");
    send_->Clicked.connect([this] { OnSend(false); });
    // The alternative click sends the same report but also asks for the results dialog after a
    // successful upload.
    send_->AltClicked.connect([this] { OnSend(true); });
    ignore_ = MakeButton(frame, this, "Ignore Button", "Ignore");
    ignore_->Clicked.connect([this] { OnIgnore(); });
    comments_ = new NativeMultilineTextBox(frame, this, String("Comments Box"));
    comments_->SetLayoutMode(1);
    // The placeholder stands both when there are no settings and when no address was stored by an
    // earlier send.
    String address(kOptional);
    if (application_ && application_->GetSettings())
        address = application_->GetSettings()->GetString(String("UserEmail"), String(kOptional));
    email_ = new SimpleEdit(frame, this, String("Email Edit"), address, false);
    email_->SetProperty<unsigned>("Color", kBlack);
    email_->SetProperty<unsigned>("Border Color", kBlack);
    email_->SetProperty<unsigned>("Background Color", 0xFFE6E6E6u);
    email_->SetProperty<Borders::BorderStyle>("Border Type", static_cast<Borders::BorderStyle>(3));
    email_->SetLayoutMode(1);
    frame->SetRootWindow(this);
    if (Native::HostWindow* hostWindow = GetHostWindow()) {
        // The ticks drive OnTimer, which is how the finished update check is noticed on the UI
        // thread.
        hostWindow->SetTickCallback(&Timer, this);
        StartHostTimer(33);
    }
    SetLayoutName(String("MainWindow"));
    // The layout is loaded once the children exist, since it places them.
    LoadOwnLayout();
    OnBoundsChanged();
    // Started last, when the widgets its result may change are complete.
    if (updateCheck_)
        updateCheck_->Start();
}

// The tick is unhooked first because its context is this object. The uploader goes next, as its
// Result handler captures this window. The check is cancelled before it is released, or its
// destructor would wait for the whole request.
CrashWindow::~CrashWindow()
{
    if (GetHostWindow() != nullptr)
        GetHostWindow()->SetTickCallback(nullptr, nullptr);
    uploader_.reset();
    // The check's own destructor waits for it once cancelled.
    if (updateCheck_)
        updateCheck_->Cancel();
    updateCheck_.reset();
}

void CrashWindow::OnBoundsChanged()
{
    if (background_ != nullptr)
        background_->SetBounds(0, 0, Width(), Height());
}

void CrashWindow::OnTimer()
{
    // The list does not change once fetched: one look is enough.
    if (noteShown_ || !updateCheck_ || updateCheck_->IsRunning() || updateCheck_->IsCancelled())
        return;
    // Set before the look and whatever it finds, so a list without a matching update is not
    // searched again on each tick.
    noteShown_ = true;
    CheckForUpdate();
}

// Picks one entry among those whose list holds the crash's reference number, preferring the
// configuration's licence type and then the shorter list.
void CrashWindow::CheckForUpdate()
{
    std::vector<std::shared_ptr<Updater::UpdateEntry>> updates;
    if (!updateCheck_ || !updateCheck_->GetUpdates(updates) || updates.empty())
        return;
    std::shared_ptr<Updater::UpdateEntry> candidate;
    String licence;
    bool licenceRead = false;
    for (const auto& entry : updates) {
        bool matches = false;
        for (const String& item : entry->list) {
            const checked_value<int> number = item.ToInt(10);
            // An item that is not a number never matches; one equal item is enough for the entry.
            matches = matches || (number && *number == reference_);
        }
        if (!matches)
            continue;
        if (!candidate) {
            candidate = entry;
            continue;
        }
        // The licence only decides between two matches, so it is read at the second match and then
        // kept for the rest of the loop.
        if (!licenceRead && config_ != nullptr) {
            licence = config_->GetServerParameter(String("LICENSE_TYPE"));
            licenceRead = true;
        }
        // A candidate of another licence gives way to any later match; one of the right licence
        // gives way only to the same licence with a shorter list. For licence "A" and matches B,
        // C, A with 3 items, A with 2, the candidate moves through all four and ends at the last.
        // A further B would not replace it. On equal lengths the earlier entry stays.
        if (!(candidate->text == licence) || (entry->text == licence && entry->list.size() < candidate->list.size()))
            candidate = entry;
    }
    if (candidate)
        ShowUpdateNote(*candidate);
}

void CrashWindow::ShowUpdateNote(const Updater::UpdateEntry& entry)
{
    note_->Show();
    update1_->SetText(String("There is an update available for this product.  You are using"));
    update1_->Show();
    update2_->SetText(String("version %1, you may").Arg(OrEmpty(entry.installedVersion)));
    // The second line starts just below the first and the link 6 units after the second line's
    // right edge. With the first line's bottom at 99 and the second's right edge at 199, the
    // second line is at height 100 and the link at 205, 100.
    const Rect first = update1_->GetBounds();
    update2_->SetPosition(update2_->GetBounds().left, first.bottom + 1);
    update2_->Show();
    updateLink_->SetLink(String("download version %2 here.").Arg(OrEmpty(entry.availableVersion)), entry.downloadUrl);
    updateLink_->SetPosition(update2_->GetBounds().right + 6, first.bottom + 1);
    updateLink_->Show();
}

void CrashWindow::OnSend(bool showResults)
{
    // Taken before the guard below, so asking for the results still counts when an upload is
    // already under way. The flag is never cleared.
    if (showResults)
        showResults_ = true;
    // The uploader is kept until the window is destroyed, which limits a window to one upload.
    if (uploader_)
        return;
    // A cancelled check also makes OnTimer return early, so no update note appears after this
    // point.
    if (updateCheck_)
        updateCheck_->Cancel();
    uploader_ = std::make_unique<Crash::CrashReportUploader>();
    if (settings_.sendSettingsGiven)
        uploader_->SetSendSettings(settings_.send);
    const std::shared_ptr<Util::ConfigFile> store = application_ ? application_->GetSettings() : nullptr;
    const String address = email_->GetText();
    // An empty field or the untouched placeholder means no address. The stored one is then
    // deleted, so the next crash window starts with the placeholder again.
    if (address.IsEmpty() || address == String(kOptional)) {
        if (store)
            store->DeleteValue(String("UserEmail"));
        uploader_->SetEmail(String());
    } else {
        // Stored before the upload starts, so the address is remembered even if the upload fails.
        if (store)
            store->SetString(String("UserEmail"), address);
        uploader_->SetEmail(address);
    }
    uploader_->SetComments(comments_->GetText());
    uploader_->SetConfig(config_);
    // Connected before Start so that no outcome can be missed.
    uploader_->Result.connect([this](int kind, const String& text) { ShowResult(kind, text); });
    if (!uploader_->Start()) {
        if (application_)
            application_->Quit();
        return;
    }
    if (store && store->GetBool(String("ShowServerReportID"), false))
        showResults_ = true;
    // Hidden, not closed: the uploader belongs to this window and is polled from the message loop,
    // which must run until ShowResult quits it.
    if (Native::HostWindow* host = GetHostWindow())
        host->Hide();
}

// Quits without creating an uploader; RunCrashReporter removes the configuration once the message
// loop has ended.
void CrashWindow::OnIgnore()
{
    if (updateCheck_)
        updateCheck_->Cancel();
    if (application_)
        application_->Quit();
}

void CrashWindow::ShowResult(int kind, const String& text)
{
    // A failed upload is always told: the user would otherwise think it went.
    if (kind != Crash::CrashReportUploader::kAccepted)
        delivered_ = false;
    // After an accepted upload that nobody asked to see, the dialog is skipped and the program
    // just quits.
    if (showResults_ || !delivered_) {
        String message = text;
        // ResultsWindow tells failure from success by whether the text is empty, so a failure that
        // came without a text gets one here.
        if (kind != 0 && message.IsEmpty()) {
            if (kind == 1)
                message = String("A network error occurred while sending the report.");
            else if (kind == 2)
                message = String("An unknown error occurred while sending the report.");
            else
                message = String("");
        }
        // The frame has the dialog's size from the start: its root takes the frame's size, and
        // the dialog is made as large as its root.
        constexpr int kWidth = 446, kHeight = 271;
        // The edges are inclusive: 0 to 445 and 0 to 270 make 446 by 271.
        auto frame = std::make_unique<ResultsFrame>(GetCanvas(), Rect {0, kWidth - 1, 0, kHeight - 1});
        auto* results = new ResultsWindow(frame.get(), nullptr, String("Results"),
                                          uploader_ ? uploader_->GetCrashId() : String(), message);
        frame->SetRootWindow(results);
        frame->SetPaintEnabled(true);
        Native::HostWindowStyle style;
        style.popup = false;
        style.toolWindow = false;
        style.resizable = false;
        style.minimizeBox = false;
        style.maximizeBox = false;
        // The shell takes over the frame here; results stays a plain pointer to the frame's root
        // and is used only while the shell lives.
        Native::Dialog::Shell shell(std::move(frame), 0, String("Crash Results Shell"),
                                    String("Crash Submission Results"), style,
                                    Updater::CentreOnWorkArea(kWidth, kHeight), false);
        // Capturing the local shell by reference works because ShowModal returns only when the
        // dialog is done.
        results->CloseRequested.connect([&shell] { shell.Accept(); });
        if (onResultsShown)
            shell.onShown = [this, results](Native::Dialog::Shell& shown) { onResultsShown(*results, shown); };
        shell.ShowModal();
    }
    // Comes after the modal dialog, so the main message loop ends only once the user has closed
    // the results.
    if (application_)
        application_->Quit();
}

} // namespace UI
