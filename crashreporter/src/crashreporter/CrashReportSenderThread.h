#pragma once

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/Thread.h"
#include "platform/http/HttpClient.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UI {
class SimpleTimer;
}

namespace Crash {

class CrashReportUploader;

// The upload's text fields in the order they were entered; entering a name again replaces its
// value in place.
class UploadForm {
public:
    void Enter(const String& name, const String& value);
    const std::vector<std::pair<String, String>>& Fields() const { return fields_; }

private:
    std::vector<std::pair<String, String>> fields_;
};

// Where a report goes and what it may send: the dump folder a dump must lie in, and the
// connection's options (certificates; only https, plain http only to this machine).
struct SendSettings {
    String dumpFolder;
    Platform::Http::Session::Options http;
};

// Posts one crash report off the UI thread and brings the outcome back to it: a 100 ms timer
// polls, and the first poll after the post ended hands the reply (or the failure) to the
// uploader, once. The worker holds copies of everything it sends.
class CrashReportSenderThread : public Util::Thread {
public:
    CrashReportSenderThread(CrashReportUploader* uploader, const String& url, UploadForm form, const String& dumpFolder,
                            const String& dumpId, SendSettings settings);
    // Cancels a post under way and waits for the worker: no result is delivered afterwards.
    ~CrashReportSenderThread() override;

    // UI thread, each tick.
    void Poll();

protected:
    void Run() override;

private:
    bool ReadDump(std::vector<uint8_t>& bytes) const;

    CrashReportUploader* uploader_;
    std::string url_;
    UploadForm form_;
    std::string dumpFolder_;
    std::string dumpId_;
    SendSettings settings_;
    std::atomic<bool> cancelled_ {false};
    bool succeeded_ = false;
    std::string failure_;
    bool done_ = false;
    std::vector<uint8_t> reply_;
    std::unique_ptr<UI::SimpleTimer> pollTimer_;
};

} // namespace Crash
