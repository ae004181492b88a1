#pragma once

#include "updater/Fetch.h"
#include "updater/UpdateEntry.h"

#include "kvbase/network/HttpQuery.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/threads/Thread.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Updater {

// The update check: fetches the versions list, compares each line with the installed products'
// versions and keeps an entry for each newer one. Started once by the UI thread and polled
// there; the cancel flag under the lock is the only value shared while the worker runs.
class UpdaterThread : public Util::Thread {
public:
    using Timing = UpdateCheckTiming;
    // https only (plain http to loopback only), certificates checked; a body without a length taken.
    static Platform::Http::Session::Options DefaultHttpOptions();

    UpdaterThread(const String& name, const String& versionsUrl, bool dontStore, uint32_t priority, int com,
                  Timing timing = {}, Platform::Http::Session::Options http = DefaultHttpOptions());
    // Cancels a check under way and waits for it.
    ~UpdaterThread() override;

    // Any thread.
    void Cancel();
    bool IsCancelled() const;
    // False while running, after a failure or a cancel; else the list (possibly empty) and true.
    bool GetUpdates(std::vector<std::shared_ptr<UpdateEntry>>& updates);
    // The failure text; empty after success. Read only once the thread has ended.
    String GetResultText() const { return resultText_; }

protected:
    void Run() override;

private:
    void SetResult(bool ok, const String& text);

    String versionsUrl_;
    bool cancelled_ = false;
    bool result_ = true;
    bool dontStore_;
    String resultText_;
    std::shared_ptr<Network::HttpQuery> query_;
    std::shared_ptr<Util::ConfigFile> settings_;
    std::shared_ptr<Atomic::CriticalSection> lock_;
    std::vector<std::shared_ptr<UpdateEntry>> updates_;
    Timing timing_;
    Platform::Http::Session::Options http_;
};

} // namespace Updater
