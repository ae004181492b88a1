/*
 * Runs one request to its end on the calling thread by alternating short sleeps with polls, so a
 * cancel takes effect within about one poll interval instead of after the full timeout.
 */
#include "updater/Fetch.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/threads/Thread.h"

namespace Updater {

FetchEnd FetchBytes(Network::HttpQuery& query, const String& url, const UpdateCheckTiming& timing,
                    const Platform::Http::Session::Options& http, const std::function<bool()>& cancelled,
                    std::vector<uint8_t>& bytes, String& error)
{
    try {
        query.Stop(); // an earlier fetch's worker may still be returning
        query.Request(url, timing.timeoutMs, http);
        while (!query.Poll()) {
            if (cancelled())
                return FetchEnd::Cancelled;
            Util::Thread::Sleep(timing.pollMs);
        }
        // Asked once more because a cancel may arrive during the last poll; a cancelled fetch
        // leaves both bytes and error as the caller passed them.
        if (cancelled())
            return FetchEnd::Cancelled;
        error = query.GetError();
        if (!error.IsEmpty())
            return FetchEnd::Failed;
        bytes = query.GetBytes();
        return FetchEnd::Done;
    } catch (const Network::Exception::ConnectionError& exception) {
        error = String("Connection Error: %1").Arg(exception.Message());
        return FetchEnd::Failed;
    }
}

} // namespace Updater
