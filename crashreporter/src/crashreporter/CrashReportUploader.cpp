/*
 * Collects the upload's fields from the crash configuration and the user's input, hands copies to
 * a new sender, and turns the sender's callback into an accepted or failed result. Starting only
 * launches the worker: an unreadable dump shows up later as a failure, by the same path as a
 * network error.
 */
#include "crashreporter/CrashReportUploader.h"

#include "crashreporter/CrashConfigFile.h"
#include "crashreporter/CrashReply.h"

#include "kvbase/util/io/SpecialFolders.h"

namespace Crash {

CrashReportUploader::CrashReportUploader() : Object(String("CrashReportUploader"))
{
    settings_.dumpFolder = Util::SpecialFolders::GetCrashReports();
    settings_.http.secureOnly = true;
}

CrashReportUploader::~CrashReportUploader()
{
    // The sender holds a plain pointer to this object, so it goes while the members its callbacks
    // use still exist.
    sender_.reset();
}

bool CrashReportUploader::Start()
{
    CrashConfigFile empty;
    CrashConfigFile& config = config_ != nullptr ? *config_ : empty;
    const String url = config.Get(String("BreakpadURL"));
    const String folder = config.Get(String("MinidumpDir"));
    const String id = config.Get(String("MinidumpID"));

    form_ = UploadForm();
    // Server parameters are entered after these, so one called Version replaces the value from
    // BreakpadVersion but keeps its place.
    const std::pair<const char*, const char*> fixed[] = {{"CrashTime", "BreakpadProcessCrashTime"},
                                                         {"StartupTime", "BreakpadProcStartTime"},
                                                         {"Version", "BreakpadVersion"},
                                                         {"ProductName", "BreakpadProduct"}};
    for (const auto& [field, key] : fixed) {
        const String value = config.Get(String(key));
        if (!value.IsNull())
            form_.Enter(String(field), value);
    }
    // Every server parameter, also those the crash window only looked up: they go empty.
    config.ForEachServerParameter(
        [this](const String& name, const String& value) { form_.Enter(name, value.IsNull() ? String("") : value); });
    if (!comments_.IsEmpty())
        form_.Enter(String("Comments"), comments_);
    if (!email_.IsEmpty())
        form_.Enter(String("Email"), email_);

    // Ends an earlier post before the new sender exists, so its outcome cannot arrive as this
    // one's.
    sender_.reset();
    sender_ = std::make_unique<CrashReportSenderThread>(this, url, form_, folder, id, settings_);
    sender_->Start();
    return true;
}

void CrashReportUploader::OnSent(const std::vector<uint8_t>& reply)
{
    const String id = ReadCrashId(reply);
    // A reply without an id still counts as accepted.
    if (!id.IsNull())
        crashId_ = id;
    Result(kAccepted, String(""));
}

void CrashReportUploader::ReportFailure(const String& text)
{
    Result(kFailed, text);
}

} // namespace Crash
