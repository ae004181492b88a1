/*
 * Drives two windows from timer ticks around a background check and a background banner thread.
 * The small panel polls the check and, at its end, either asks both windows to close after a
 * cancel or sets a flag in the main window. The main window acts on that flag in its own tick: it
 * fills the list or says why there is none, shows itself and asks the panel's window to close. The
 * banner is taken on the first tick that finds its thread finished, before or after the result.
 * Handled flags keep repeated ticks from doing this work twice.
 */
#include "updater/windows/UpdaterWindows.h"

#include "updater/MarketingMessageThread.h"
#include "updater/ProgramWindow.h"
#include "updater/UpdaterThread.h"
#include "updater/VersionsList.h"
#include "updater/widgets/SimpleWidgets.h"
#include "updater/windows/UpdatesPanel.h"

#include "kvbase/util/DocumentOpener.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/Font.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/Application.h"

namespace UI {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kOnFill = 0xFFE6E6E6u, kOffFill = 0xFFB3B3B3u, kOutline = 0xFF999999u;

// Callers pass true for fit when they go on to centre the text by its own width and height, and
// false for the column headers.
Text* MakeText(Frame* frame, Window* parent, const char* name, const String& text, bool fit)
{
    return new Text(frame, parent, String(name), text, std::nullopt, Window::kLayoutNameOnly, std::nullopt, kBlack,
                    std::nullopt, fit);
}

// Bridges the host's plain callback to a method. The context comes back as void*, so T must be the
// very type whose this was registered with it.
template <typename T> void Tick(void* context)
{
    static_cast<T*>(context)->OnTick();
}

} // namespace

// Has to run before MakeButton, which reads these colours back from the palette while it builds a
// button.
void PutButtonColours(Canvas& canvas)
{
    canvas.SetPaletteColor(String("ButtonOnFillColor"), kOnFill);
    canvas.SetPaletteColor(String("ButtonOffFillColor"), kOffFill);
    canvas.SetPaletteColor(String("ButtonOutlineColor"), kOutline);
    canvas.SetPaletteColor(String("ButtonTextColor"), kBlack);
}

SimplePushButton* MakeButton(Frame* frame, Window* parent, const char* name, const char* caption)
{
    Canvas* canvas = frame->GetCanvas();
    auto* button = new SimplePushButton(frame, parent, String(name), String(caption), 0, String(), false,
                                        canvas->GetPaletteColor(String("ButtonOutlineColor")),
                                        canvas->GetPaletteColor(String("ButtonOffFillColor")));
    // The two fill properties take a plain number, so a colour absent from the palette falls back
    // to the constant here; the constructor above takes the lookup results as they are.
    button->SetProperty<unsigned>("Color Fill On",
                                  canvas->GetPaletteColor(String("ButtonOnFillColor")).value_or(kOnFill));
    button->SetProperty<unsigned>("Color Fill Off",
                                  canvas->GetPaletteColor(String("ButtonOffFillColor")).value_or(kOffFill));
    return button;
}

// Table position is the font number that controls ask for, so entries must keep their order: the
// update link uses number 8, the underlined 13-point entry.
void InstallUpdaterFonts(Canvas& canvas, int faceSet)
{
    static constexpr const char* kFaces[] = {"Arial", "Tahoma"};
    const struct {
        float size;
        bool bold, italic, underline;
        int32_t second;
    } fonts[] = {{13, false, false, false, 1}, {10, false, false, false, 0}, {9, false, false, false, 0},
                 {8, false, false, false, 0},  {12, false, false, false, 0}, {13, true, false, false, 1},
                 {21, false, false, false, 1}, {13, false, true, false, 0},  {13, false, false, true, 0},
                 {13, true, false, false, 0}};
    // Any set other than 1 gives Arial, so an unknown number such as 2 cannot index past the two
    // faces.
    const char* face = kFaces[faceSet == 1 ? 1 : 0];
    for (unsigned i = 0; i < std::size(fonts); ++i) {
        FontDescription description(String(face), fonts[i].size, fonts[i].second);
        description.bold = fonts[i].bold;
        description.italic = fonts[i].italic;
        description.underline = fonts[i].underline;
        canvas.SetFont(i, std::make_shared<Font>(&canvas, description));
    }
}

// Builds the panel but starts no polling; that waits for SetMainWindow.
ConnectingPanel::ConnectingPanel(Canvas* canvas, Native::HostWindow* host, Updater::UpdaterThread* check)
    : ApplicationMainWindow(canvas, host), check_(check)
{
    PutButtonColours(*canvas);
    GetFrame()->SetPaintEnabled(true);
    InstallUpdaterFonts(*canvas, 0);
    background_ = new SimpleBannerBG(GetFrame(), this, String("background"), UpdaterMainWindow::kBackground,
                                     String(""));
    text_ = MakeText(GetFrame(), this, "Connecting Text", String("Checking for Tolvane updates..."), true);
    cancel_ = MakeButton(GetFrame(), this, "Cancel Button", "Cancel");
    cancel_->Clicked.connect([this] { OnCancel(); });
    cancel_->SetBounds(0, 0, 80, 33);
    GetFrame()->SetRootWindow(this);
    OnBoundsChanged();
}

// The host holds a bare pointer to this panel as tick context, so it is cleared before the panel
// goes; a later tick would otherwise run on a destroyed object.
ConnectingPanel::~ConnectingPanel()
{
    if (GetHostWindow() != nullptr)
        GetHostWindow()->SetTickCallback(nullptr, nullptr);
}

// Polling starts here and not in the constructor, because the end of the check is reported to the
// main window, which has to be known first.
void ConnectingPanel::SetMainWindow(UpdaterMainWindow* main)
{
    main_ = main;
    if (Native::HostWindow* host = GetHostWindow()) {
        host->SetTickCallback(&Tick<ConnectingPanel>, this);
        StartHostTimer(33);
    }
}

// Asks the check to stop and closes nothing itself. The windows go on a later tick, once the check
// is no longer running.
void ConnectingPanel::OnCancel()
{
    if (check_ != nullptr)
        check_->Cancel();
}

// Waits out the thread first, then tells a cancelled check from a finished one, so a cancel is
// acted on after the thread has stopped.
void ConnectingPanel::OnTick()
{
    if (check_ == nullptr || check_->IsRunning())
        return;
    if (check_->IsCancelled()) {
        if (main_ != nullptr && main_->GetHostWindow() != nullptr)
            main_->GetHostWindow()->RequestClose();
        if (GetHostWindow() != nullptr)
            GetHostWindow()->RequestClose();
        return;
    }
    // Repeats on each tick until this panel's window is gone. That does no harm, as it sets a flag
    // whose result the main window handles once.
    if (main_ != nullptr)
        main_->SetCheckFinished();
}

void ConnectingPanel::OnBoundsChanged()
{
    if (background_ == nullptr)
        return;
    const int w = Width(), h = Height();
    background_->SetBounds(0, 0, w, h);
    // Text and button are centred, then moved 30 pixels up and down. In a 300 by 150 panel the 80
    // by 33 button lands at x = 150 - 40 = 110 and y = 75 - 16 + 30 = 89.
    text_->SetPosition(w / 2 - text_->Width() / 2, h / 2 - text_->Height() / 2 - 30);
    cancel_->SetPosition(w / 2 - cancel_->Width() / 2, h / 2 - cancel_->Height() / 2 + 30);
}

UpdaterMainWindow::UpdaterMainWindow(Canvas* canvas, Native::HostWindow* host, Updater::UpdaterThread* check,
                                     Updater::MarketingMessageThread* banner, std::shared_ptr<Application> application,
                                     bool silent, const String& webSite)
    : ApplicationMainWindow(canvas, host), check_(check), banner_(banner), silent_(silent),
      application_(std::move(application)), webSite_(webSite)
{
    canvas->SetPaletteColor(String("SliderColor"), 0xFFD5D5D5u);
    canvas->SetPaletteColor(String("SliderHandleColor"), 0xFF7F7F7Fu);
    PutButtonColours(*canvas);
    GetFrame()->SetPaintEnabled(true);
    InstallUpdaterFonts(*canvas, 0);
    background_ = new SimpleBannerBG(GetFrame(), this, String("background"), kBackground, String("UI/png/updater.png"));
    if (Frame* tipFrame = canvas->GetToolTipHostFrame()) {
        toolTip_ = std::make_unique<SimpleToolTip>(tipFrame);
        // The unique_ptr owns the tool tip although it lives in another frame, so that frame must
        // not delete it as well.
        toolTip_->SetDeleteWithParent(false);
        toolTip_->SetWrap(true);
        toolTip_->SetMaxWidth(400);
        canvas->SetToolTipWindow(toolTip_.get());
    }
    information_ = new MultiText(
        GetFrame(), this, String("Information for user"),
        String("The following updates are available for Tolvane products that you have installed:"), std::nullopt,
        false, Justification::kLeft, kLayoutNameOnly, kBlack, false);
    headers_[0] = MakeText(GetFrame(), this, "Product Name Header", String("Product"), false);
    headers_[1] = MakeText(GetFrame(), this, "Installed Version Header", String("Installed Version"), false);
    headers_[2] = MakeText(GetFrame(), this, "Available Version Header", String("Available"), false);
    updates_ = new UpdatesPanel(GetFrame(), this, String("Updates Panel"));
    close_ = MakeButton(GetFrame(), this, "Close Button", "Close");
    // Close ends the whole application, not just this window.
    close_->Clicked.connect([this] {
        if (application_)
            application_->Quit();
    });
    GetFrame()->SetRootWindow(this);
    if (Native::HostWindow* hostWindow = GetHostWindow()) {
        // Ticks have to run before the window is shown, since it is a tick that leads to
        // ShowResult and its Show call.
        hostWindow->SetTickCallback(&Tick<UpdaterMainWindow>, this);
        StartHostTimer(33);
    }
    // Loaded after the children exist. The constructor gives the headers, list and button no
    // bounds of its own, and ShowResult later centres its message on the list's.
    SetLayoutName(String("MainWindow"));
    LoadOwnLayout();
    OnBoundsChanged();
}

UpdaterMainWindow::~UpdaterMainWindow()
{
    if (GetHostWindow() != nullptr)
        GetHostWindow()->SetTickCallback(nullptr, nullptr);
    // Unregisters the tool tip only if it is still the canvas's current one, so another that has
    // taken its place stays. This runs before the unique_ptr frees the object the canvas points
    // to.
    if (toolTip_ && GetCanvas() != nullptr && GetCanvas()->GetToolTipWindow() == toolTip_.get())
        GetCanvas()->SetToolTipWindow(nullptr);
}

void UpdaterMainWindow::OnBoundsChanged()
{
    if (background_ != nullptr)
        background_->SetBounds(0, 0, Width(), Height());
}

// Reads the panel's host even after its native window is gone, so that host object must stay alive
// while this window ticks. A cancelled check is left out: no result is shown for it.
void UpdaterMainWindow::OnTick()
{
    // The connecting panel's poll ends with its window: closed with its close box, the check's end
    // is seen here.
    if (connectingHost_ != nullptr && connectingHost_->GetNativeWindow() == 0 && check_ != nullptr &&
        !check_->IsRunning() && !check_->IsCancelled())
        checkFinished_ = true;
    OnUpdateCheckFinished();
    // The manager may change the frame after the window grew (a border added once it is framed):
    // the grown window is fitted to the frame it has now.
    if (fitFrame_)
        if (Native::HostWindow* host = GetHostWindow(); host != nullptr && host->GetFrameExtents() != *fitFrame_)
            KeepGrownWindowOnScreen();
}

// Notes the current frame before fitting, so the next tick finds it unchanged and does not fit
// again until the frame differs once more.
void UpdaterMainWindow::KeepGrownWindowOnScreen()
{
    Native::HostWindow* host = GetHostWindow();
    if (host == nullptr)
        return;
    fitFrame_ = host->GetFrameExtents();
    const Rect client = host->GetOuterRect();
    const Rect fitted = Updater::KeepOnWorkArea(*host, client);
    // A window whose corner already fits is left alone, which spares the host a needless move.
    if (fitted.left != client.left || fitted.top != client.top)
        host->SetWindowRect(fitted.left, fitted.top, fitted.Width(), fitted.Height());
}

void UpdaterMainWindow::OnUpdateCheckFinished()
{
    if (checkFinished_ && !checkHandled_ && check_ != nullptr) {
        // Set before any work, so the flag the panel keeps raising cannot lead to a second result.
        checkHandled_ = true;
        std::vector<std::shared_ptr<Updater::UpdateEntry>> updates;
        const bool ok = check_->GetUpdates(updates);
        // A silent run with nothing to list quits without showing the window, and a failed check
        // with an empty list counts the same. The return also skips the banner.
        if (silent_ && updates.empty()) {
            if (application_)
                application_->Quit();
            return;
        }
        ShowResult(ok, !updates.empty());
    }
    // Reached whether or not the check has ended, so a banner may enlarge the window before it is
    // shown.
    TakeBanner();
}

// With no updates the headers are hidden and a message takes the list's place: a short line if the
// check answered, or the web site to visit if it failed.
void UpdaterMainWindow::ShowResult(bool ok, bool any)
{
    if (!any) {
        for (Text* header : headers_)
            header->Hide();
        Window* text = nullptr;
        if (ok) {
            text = MakeText(GetFrame(), this, "No Updates Text", String("No updates available."), true);
        } else {
            const String message = String("An error occurred while checking for updates.  Please check your network "
                                          "connection or visit %1 to download all of the latest Tolvane updates.")
                                       .Arg(webSite_);
            text = new MultiText(GetFrame(), this, String("No Updates Text"), message, std::nullopt, false,
                                 Justification::kLeft, kLayoutNameOnly, kBlack, false);
            // The size must be set before the centring below uses it. A 600 by 400 window gives a
            // text of 400 by 100.
            text->SetSize(Width() * 2 / 3, Height() / 4);
        }
        const Rect list = updates_->GetBounds();
        text->SetPosition(list.left + list.Width() / 2 - text->Width() / 2,
                          list.top + list.Height() / 2 - text->Height() / 2);
    }
    // Also called with no updates, where it adds no row.
    updates_->Fill(*check_);
    if (Native::HostWindow* host = GetHostWindow())
        host->Show(true);
    // Comes after Show, so the panel is not asked to close before its successor is up. A silent
    // run leaves the panel alone.
    if (!silent_ && connectingHost_ != nullptr)
        connectingHost_->RequestClose();
}

// Retries each tick while the banner thread runs. Once it has finished, a missing message or image
// is final and the window keeps its size.
void UpdaterMainWindow::TakeBanner()
{
    if (bannerHandled_ || banner_ == nullptr || banner_->IsRunning() || banner_->IsCancelled())
        return;
    // Set before the data is looked at, so a banner that fails is not asked for again.
    bannerHandled_ = true;
    if (check_ != nullptr && check_->IsCancelled())
        return;
    std::shared_ptr<Updater::MarketingMessageData> data;
    if (!banner_->GetData(data) || !data || !data->image)
        return;
    // A link that may not be opened becomes empty: the image still appears, but a click does
    // nothing.
    bannerLink_ = Updater::IsOpenableLink(data->link) ? data->link : String("");
    // The old height is kept because it becomes the banner's top edge. A 400-pixel window with a
    // 90-pixel image grows to 490, and the button covers 400 to 490.
    const int h = data->image->Height(), oldHeight = Height();
    const Rect bounds = GetBounds();
    SetBounds(bounds.left, bounds.top, Width(), oldHeight + h);
    if (Native::HostWindow* host = GetHostWindow()) {
        // Read before the fit: a frame that comes while the window grows is fitted to on a tick.
        const Native::HostWindow::FrameExtents frame = host->GetFrameExtents();
        // Without a window manager this stays empty, which switches off the refit in OnTick.
        if (host->HasWindowManager())
            fitFrame_ = frame;
        const Rect client = host->GetOuterRect();
        // The edges are listed left, right, top, bottom, so the image height extends the bottom
        // one: 100 to 500 becomes 100 to 590 for 90 pixels.
        const Rect grown = Updater::KeepOnWorkArea(*host, {client.left, client.right, client.top, client.bottom + h});
        host->SetWindowRect(grown.left, grown.top, grown.Width(), grown.Height());
    }
    bannerButton_ = new PixmapButton(GetFrame(), this, String("MessageButton"));
    bannerButton_->SetImages(data->image, data->image);
    bannerButton_->SetBounds(0, oldHeight, Width(), h);
    bannerButton_->SetCursorWithOverride(Cursor::FromKind(2), false);
    if (!data->alt.IsEmpty())
        bannerButton_->SetToolTip(data->alt);
    // Reads the link from the member at click time, since the message data is a local that this
    // method gives up on return.
    bannerButton_->Clicked.connect([this] {
        if (!bannerLink_.IsEmpty())
            Util::ShellOpen(bannerLink_);
    });
}

} // namespace UI
