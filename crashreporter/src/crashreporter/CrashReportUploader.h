#pragma once

#include "crashreporter/CrashReportSenderThread.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/text/String.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

namespace Crash {

class CrashConfigFile;

// Turns the crash configuration and the user's comment and address into one upload, hands it to
// the sender thread and reports the outcome: kind 0 accepted, 1 the upload failed (with its text).
// UI thread only.
class CrashReportUploader : public Object {
public:
    enum ResultKind : int { kAccepted = 0, kFailed = 1, kOther = 2 };

    CrashReportUploader();
    ~CrashReportUploader() override;

    void SetComments(const String& comments) { comments_ = comments; }
    void SetEmail(const String& email) { email_ = email; }
    void SetConfig(CrashConfigFile* config) { config_ = config; }
    // Where dumps may be read from and how the upload connects; by default the user's crash
    // reports folder and https only.
    void SetSendSettings(SendSettings settings) { settings_ = std::move(settings); }

    // Builds the form and starts the sender; always true.
    bool Start();
    String GetCrashId() const { return crashId_; }
    // The fields the upload carries, in order; what Start built.
    const UploadForm& GetForm() const { return form_; }

    // What the sender's 100 ms timer does; tests without a message loop call it themselves.
    void Poll()
    {
        if (sender_)
            sender_->Poll();
    }

    // From the sender's poll.
    void OnSent(const std::vector<uint8_t>& reply);
    void ReportFailure(const String& text);

    boost::signals2::signal<void(int kind, const String& text)> Result;

private:
    String comments_;
    String email_;
    CrashConfigFile* config_ = nullptr;
    String crashId_;
    UploadForm form_;
    SendSettings settings_;
    std::unique_ptr<CrashReportSenderThread> sender_;
};

} // namespace Crash
