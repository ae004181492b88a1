/*
 * Reads one crash dump from disk and posts it with the form's fields on a worker thread, then
 * reports the outcome from a timer callback. The worker writes the reply, the failure text and the
 * result flags without a lock; the poll reads them only once the worker has stopped running. The
 * cancel flag goes the other way, from the destructor into the post.
 */
#include "crashreporter/CrashReportSenderThread.h"

#include "crashreporter/CrashReply.h"
#include "crashreporter/CrashReportUploader.h"

#include "ui/platform/SimpleTimer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Crash {

namespace {

constexpr uint32_t kPollMs = 100;
constexpr uint64_t kMaxDumpBytes = 64ull * 1024 * 1024;
constexpr const char* kFailure = "A network failure occurred.";

// What the crash helper names its dumps: letters, digits and dashes.
bool IsDumpId(const std::string& id)
{
    // With neither slash nor dot allowed, an id cannot lead to another folder once it is joined to
    // the path.
    if (id.empty() || id.size() > 64)
        return false;
    for (const char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
            return false;
    return true;
}

std::string RealFolder(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

} // namespace

void UploadForm::Enter(const String& name, const String& value)
{
    for (auto& field : fields_)
        if (field.first == name) {
            field.second = value;
            return;
        }
    fields_.emplace_back(name, value);
}

CrashReportSenderThread::CrashReportSenderThread(CrashReportUploader* uploader, const String& url, UploadForm form,
                                                 const String& dumpFolder, const String& dumpId, SendSettings settings)
    : Util::Thread(String("CrashReporter HTTP Thread"), Util::Thread::Normal, false), uploader_(uploader),
      url_(url.CStr()), form_(std::move(form)), dumpFolder_(dumpFolder.CStr()), dumpId_(dumpId.CStr()),
      settings_(std::move(settings))
{
    pollTimer_ = std::make_unique<UI::SimpleTimer>([this] { Poll(); }, kPollMs, false, nullptr,
                                                   UI::SimpleTimer::kNormalPriority);
}

CrashReportSenderThread::~CrashReportSenderThread()
{
    // The timer goes first so that no later tick polls during teardown. The wait must end before
    // the members are destroyed, since the worker still uses them.
    pollTimer_.reset();
    cancelled_ = true;
    Wait();
}

// The dump the configuration names, only from inside the dump folder: a configuration file can
// come from anyone, and must not send another file of the user's.
bool CrashReportSenderThread::ReadDump(std::vector<uint8_t>& bytes) const
{
    if (!IsDumpId(dumpId_))
        return false;
    const std::string folder = RealFolder(dumpFolder_);
    const std::string allowed = RealFolder(settings_.dumpFolder.CStr());
    // A path that cannot be resolved gives an empty string, so two failures would compare equal;
    // the empty check refuses that case.
    if (folder.empty() || folder != allowed)
        return false;
    // A link as the last path component fails to open, and a pipe does not hold up the open until
    // a writer appears.
    const int fd = ::open((folder + "/" + dumpId_ + ".dmp").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    // Checked on the open descriptor, so type and size belong to the very file that is read.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= kMaxDumpBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // A file that shrank after its size was taken ends the loop early and counts as
        // unreadable; an empty one passes with no bytes.
        ok = got == bytes.size();
    }
    ::close(fd);
    return ok;
}

void CrashReportSenderThread::Run()
{
    Platform::Http::Session::FormFile file;
    file.field = "upload_file_minidump";
    file.fileName = dumpId_ + ".dmp";
    if (!ReadDump(file.bytes)) {
        failure_ = "the dump the configuration names could not be read from the crash reports folder";
    } else {
        std::vector<Platform::Http::Session::FormField> fields;
        for (const auto& [name, value] : form_.Fields())
            fields.push_back({name.CStr(), value.CStr()});
        Platform::Http::Session session("Tolvane", settings_.http);
        const auto outcome = session.PostForm(
            url_, fields, file, kMaxReplyBytes, [this] { return cancelled_.load(); }, reply_);
        succeeded_ = outcome == Platform::Http::Outcome::Done;
        failure_ = session.LastFailure();
    }
    done_ = true;
}

void CrashReportSenderThread::Poll()
{
    if (!pollTimer_ || IsRunning())
        return;
    // The result goes out once.
    pollTimer_.reset();
    // A worker that ended without setting the done flag counts as failed.
    if (done_ && succeeded_) {
        uploader_->OnSent(reply_);
        return;
    }
    // The user sees one sentence; the log keeps why.
    std::fprintf(stderr, "Crash report not sent: %s\n", failure_.empty() ? kFailure : failure_.c_str());
    uploader_->ReportFailure(String(kFailure));
}

} // namespace Crash
