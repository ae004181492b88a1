#pragma once

#include "kvbase/network/HttpHelper.h"
#include "kvbase/util/text/String.h"
#include "platform/http/HttpClient.h"

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Network {

// One HTTP GET at a time on a worker thread, polled by its owner with a
// time-out. Use: Request (url, 60000); Poll every 10 ms until true; then
// GetError, and GetResult when the error is empty. A request fails on any
// status outside 200-299, a missing content length (unless the options take a
// body without one), or a body that does not arrive whole. Everything runs on the owner's thread; none of it is
// real-time safe, and Poll, Stop and the destructor may block up to about five seconds while a worker ends.
class HttpQuery : private boost::noncopyable {
public:
    HttpQuery();
    ~HttpQuery();

    // Starts a GET of url; a negative time-out never expires. Throws
    // Network::Exception::ConnectionError "Request already pending." while
    // the previous request's worker still runs.
    void Request(const String& url, int32_t timeoutMs, const Platform::Http::Session::Options& options = {});
    // True once the request is over: finished, failed or timed out ("HTTP Timeout").
    bool Poll();
    // Empty while nothing failed.
    String GetError() const;
    // Why the request failed, in the words of the failure and without secrets (for a log);
    // empty while nothing failed.
    std::string GetFailureReason() const;
    // The response as text, ending at its first 0 byte.
    String GetResult();
    // The response's bytes, whole.
    std::vector<uint8_t> GetBytes() const;
    // Asks the worker to stop and waits for it.
    void Stop();

private:
    std::shared_ptr<HttpExchange> exchange_;
    String result_;
    int32_t timeoutMs_ = -1;
    uint32_t startTick_ = 0;
    std::unique_ptr<HttpHelper> worker_;
};

} // namespace Network
