#pragma once

#include "ui/core/HostWindow.h"
#include "ui/platform/ApplicationMainWindow.h"

#include <memory>
#include <optional>

class Application;

namespace Updater {
class MarketingMessageThread;
class UpdaterThread;
} // namespace Updater

namespace UI {

class Canvas;
class Frame;
class Window;
class PixmapButton;
class SimpleBannerBG;
class SimplePushButton;
class SimpleToolTip;
class Text;
class UpdatesPanel;
class UpdaterMainWindow;

// The small programs' button colours in the canvas palette: "ButtonOnFillColor",
// "ButtonOffFillColor", "ButtonOutlineColor" and "ButtonTextColor".
void PutButtonColours(Canvas& canvas);
// A push button in those palette colours.
SimplePushButton* MakeButton(Frame* frame, Window* parent, const char* name, const char* caption);

// The updater's ten fonts of one face (0 "Arial", 1 "Tahoma") in the canvas's font table.
void InstallUpdaterFonts(Canvas& canvas, int faceSet);

// The small window shown while the check runs, with its "Cancel" button. It polls the check
// every 33 ms once it knows the main window.
class ConnectingPanel : public ApplicationMainWindow {
public:
    ConnectingPanel(Canvas* canvas, Native::HostWindow* host, Updater::UpdaterThread* check);
    ~ConnectingPanel() override;

    void SetMainWindow(UpdaterMainWindow* main);
    void OnCancel();
    void OnTick();
    void OnBoundsChanged() override;

private:
    UpdaterMainWindow* main_ = nullptr;
    SimpleBannerBG* background_ = nullptr;
    Text* text_ = nullptr;
    SimplePushButton* cancel_ = nullptr;
    Updater::UpdaterThread* check_;
};

// The updater's main window: the update list or why there is none, and the marketing banner.
class UpdaterMainWindow : public ApplicationMainWindow {
public:
    static constexpr uint32_t kBackground = 0xFFCDCDCDu;

    UpdaterMainWindow(Canvas* canvas, Native::HostWindow* host, Updater::UpdaterThread* check,
                      Updater::MarketingMessageThread* banner, std::shared_ptr<Application> application, bool silent,
                      const String& webSite);
    ~UpdaterMainWindow() override;

    void SetCheckFinished() { checkFinished_ = true; }
    void SetConnectingHostWindow(Native::HostWindow* host) { connectingHost_ = host; }
    void OnUpdateCheckFinished();
    void OnTick();
    void OnBoundsChanged() override;

    UpdatesPanel* GetUpdatesPanel() const { return updates_; }
    PixmapButton* GetBannerButton() const { return bannerButton_; }

private:
    void ShowResult(bool ok, bool any);
    void TakeBanner();
    void KeepGrownWindowOnScreen();

    SimpleBannerBG* background_ = nullptr;
    Updater::UpdaterThread* check_;
    Updater::MarketingMessageThread* banner_;
    Native::HostWindow* connectingHost_ = nullptr;
    std::unique_ptr<SimpleToolTip> toolTip_;
    bool checkFinished_ = false;
    bool checkHandled_ = false;
    bool bannerHandled_ = false;
    // The frame the grown window was last fitted to, under a window manager.
    std::optional<Native::HostWindow::FrameExtents> fitFrame_;
    bool silent_;
    std::shared_ptr<Application> application_;
    Text* headers_[3] = {};
    Window* information_ = nullptr;
    SimplePushButton* close_ = nullptr;
    UpdatesPanel* updates_ = nullptr;
    PixmapButton* bannerButton_ = nullptr;
    String bannerLink_;
    String webSite_;
};

} // namespace UI
