/*
 * Runs one update check on a worker thread: fetch the versions list, read the installed products
 * from the settings, compare the two and keep the newer entries. Run fills updates_, result_ and
 * resultText_ without the lock, so they may be read only after the thread has ended; GetUpdates
 * tests IsRunning first for that reason. Only cancelled_ crosses threads during the run, and both
 * its accessors take the lock.
 */
#include "updater/UpdaterThread.h"

#include "updater/UpdaterSettings.h"
#include "updater/VersionsList.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace Updater {

Platform::Http::Session::Options UpdaterThread::DefaultHttpOptions()
{
    Platform::Http::Session::Options options;
    options.secureOnly = true;
    options.bodyWithoutLength = true;
    return options;
}

UpdaterThread::UpdaterThread(const String& name, const String& versionsUrl, bool dontStore, uint32_t priority, int com,
                             Timing timing, Platform::Http::Session::Options http)
    : Util::Thread(name, priority, com != 0), versionsUrl_(versionsUrl), dontStore_(dontStore),
      settings_(MakeSettings()),
      lock_(std::make_shared<Atomic::CriticalSection>(String("UpdaterThread Critical Section"))), timing_(timing),
      http_(std::move(http))
{
}

UpdaterThread::~UpdaterThread()
{
    // A worker still waiting on the server must not outlive the object it writes into.
    Cancel();
    // The wait belongs in this destructor, because the members Run uses are destroyed as soon as
    // this body returns.
    Wait();
}

void UpdaterThread::Cancel()
{
    Atomic::ScopedLock guard(*lock_);
    cancelled_ = true;
}

bool UpdaterThread::IsCancelled() const
{
    Atomic::ScopedLock guard(*lock_);
    return cancelled_;
}

bool UpdaterThread::GetUpdates(std::vector<std::shared_ptr<UpdateEntry>>& updates)
{
    // A cancelled check found nothing: it must not read as "nothing newer".
    if (IsRunning() || !result_ || IsCancelled())
        return false;
    // result_ starts out true, so a call before the thread was started gets an empty list and
    // true.
    updates = updates_;
    return true;
}

void UpdaterThread::SetResult(bool ok, const String& text)
{
    result_ = ok;
    resultText_ = text;
    // With dontStore_ set the outcome stays in the object and the settings are left untouched.
    if (!dontStore_)
        settings_->SetString(String("LastResult"), text);
}

void UpdaterThread::Run()
{
    // Stamped before the fetch, so a failed or cancelled check also counts as the last one and the
    // next waits a full interval.
    if (!dontStore_)
        settings_->SetUInt(String("LastUpdateCheckTime"), static_cast<uint32_t>(std::time(nullptr)));
    query_ = std::make_shared<Network::HttpQuery>();
    std::vector<uint8_t> bytes;
    String error;
    switch (FetchBytes(
        *query_, versionsUrl_, timing_, http_, [this] { return IsCancelled(); }, bytes, error)) {
    case FetchEnd::Cancelled:
        // No result is set here: result_ is still true, and GetUpdates relies on the cancel flag
        // to return false.
        return;
    case FetchEnd::Failed: {
        // The window shows one sentence; the log keeps why.
        const std::string reason = query_->GetFailureReason();
        std::fprintf(stderr, "Update check failed: %s\n", reason.empty() ? error.CStr() : reason.c_str());
        SetResult(false, error);
        return;
    }
    case FetchEnd::Done:
        break;
    }
    const std::string body(bytes.begin(), bytes.end());
    if (body.empty()) {
        std::fprintf(stderr, "Update check failed: the server answered with an empty versions list\n");
        SetResult(false, String("Update file empty."));
        return;
    }
    std::vector<String> names;
    settings_->ListKeys(names, String("InstalledProducts"));
    std::vector<InstalledProduct> installed;
    for (const String& name : names)
        installed.push_back(
            {name, settings_->GetString(String("%1/%2/CurrentVersion").ArgCString("InstalledProducts").Arg(name),
                                        String(""))});
    VersionsComparison comparison = CompareVersions(body, installed);
    // Each error overwrites the previous result, so this loop leaves the last one. When the list
    // held a version line, the success set below replaces it too, and these errors remain only on
    // stderr.
    for (const String& error : comparison.errors) {
        std::fprintf(stderr, "Update check: %s\n", error.CStr());
        SetResult(false, error);
    }
    updates_ = std::move(comparison.updates);
    if (comparison.anyVersionLine) {
        SetResult(true, String(""));
    } else {
        std::fprintf(
            stderr, "Update check failed: no line of the %zu bytes received is a version line (name|version|address)\n",
            body.size());
        SetResult(false, String("Incorrectly formatted version line"));
    }
}

} // namespace Updater
