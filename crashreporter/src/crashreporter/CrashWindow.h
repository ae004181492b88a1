#pragma once

#include "crashreporter/CrashReportSenderThread.h"

#include "platform/http/HttpClient.h"
#include "ui/platform/ApplicationMainWindow.h"

#include <functional>
#include <memory>

class Application;

namespace Crash {
class CrashConfigFile;
class CrashReportUploader;
} // namespace Crash

namespace Updater {
class UpdaterThread;
struct UpdateEntry;
} // namespace Updater

namespace UI {

class Bitmap;
class Hyperlink;
class MultiText;
class NativeMultilineTextBox;
class ResultsWindow;
class SimpleBannerBG;
class SimpleEdit;
class SimplePushButton;
class Text;

namespace Native::Dialog {
class Shell;
}

// Where the crash window asks for newer versions and how it sends the report.
struct CrashWindowSettings {
    // The maker's versions list; empty: no check.
    String versionsUrl;
    Platform::Http::Session::Options updateHttp;
    // Empty fields keep the uploader's defaults.
    Crash::SendSettings send;
    bool sendSettingsGiven = false;
};

// The crash reporter's main window: which product crashed, a newer version when the maker's list
// has one for it, the user's description and address, and Send or Ignore. After a send it shows
// the results dialog when asked to, or always when the upload failed, and quits.
class CrashWindow : public ApplicationMainWindow {
public:
    CrashWindow(Canvas* canvas, Native::HostWindow* host, std::shared_ptr<Application> application,
                Crash::CrashConfigFile* config, CrashWindowSettings settings);
    ~CrashWindow() override;

    void OnSend(bool showResults);
    void OnIgnore();
    void ShowResult(int kind, const String& text);
    using ApplicationMainWindow::OnTimer;
    void OnTimer();
    void CheckForUpdate();
    void ShowUpdateNote(const Updater::UpdateEntry& entry);
    void OnBoundsChanged() override;

    // The explanation of what crashed, from the configuration's product and host names.
    static String Explanation(const String& product, const String& host);

    Crash::CrashReportUploader* GetUploader() const { return uploader_.get(); }
    Updater::UpdaterThread* GetUpdateCheck() const { return updateCheck_.get(); }
    NativeMultilineTextBox* GetComments() const { return comments_; }
    SimpleEdit* GetEmailField() const { return email_; }

    // Called with the results window and its dialog once the dialog is up (tests answer it).
    std::function<void(ResultsWindow&, Native::Dialog::Shell&)> onResultsShown;

private:
    SimpleBannerBG* background_ = nullptr;
    std::shared_ptr<Application> application_;
    std::unique_ptr<Updater::UpdaterThread> updateCheck_;
    int32_t reference_ = 0;
    bool noteShown_ = false;
    MultiText* explanation_ = nullptr;
    MultiText* disclaimer_ = nullptr;
    Text* describe_ = nullptr;
    Text* emailLabel_ = nullptr;
    Text* note_ = nullptr;
    Text* update1_ = nullptr;
    Text* update2_ = nullptr;
    Hyperlink* updateLink_ = nullptr;
    NativeMultilineTextBox* comments_ = nullptr;
    SimpleEdit* email_ = nullptr;
    Bitmap* alert_ = nullptr;
    SimplePushButton* send_ = nullptr;
    SimplePushButton* ignore_ = nullptr;
    bool showResults_ = false;
    bool delivered_ = true;
    Crash::CrashConfigFile* config_;
    CrashWindowSettings settings_;
    std::unique_ptr<Crash::CrashReportUploader> uploader_;
};

} // namespace UI
