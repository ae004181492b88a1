/*
 * Runs one HTTP GET on a worker thread and leaves the outcome in an exchange shared with the
 * owner. Run picks up the exchange and its data buffer, opens a session, fetches the body into a
 * local vector, and then either records an error or publishes the body and sets done. A run that
 * notices a stop request ends with neither, so the owner must not wait for done after asking for
 * one.
 */
#include "kvbase/network/HttpHelper.h"

#include "platform/http/HttpClient.h"

#include <string>

namespace Network {

namespace {

// Without a reason the text serves for both, so a log entry is not left blank.
void SetError(HttpExchange& exchange, const char* text, const std::string& reason = {})
{
    Atomic::ScopedLock guard(exchange.lock);
    exchange.error = String(text);
    exchange.reason = reason.empty() ? std::string(text) : reason;
}

} // namespace

HttpHelper::HttpHelper(const String& url, std::shared_ptr<HttpExchange> exchange,
                       Platform::Http::Session::Options options)
    : Util::Thread(String("HTTP Helper Thread"), Util::Thread::Normal, false), url_(url),
      exchange_(std::move(exchange)), options_(std::move(options))
{
}

HttpHelper::~HttpHelper() = default;

void HttpHelper::Run()
{
    // Everything the run needs is taken here: should the owner give up on the
    // run, it must not reach back into this object.
    const std::shared_ptr<HttpExchange> exchange = exchange_;
    const std::string url = url_.IsEmpty() ? std::string() : std::string(url_.Data(), url_.Length());
    if (!exchange)
        return;
    std::shared_ptr<std::vector<uint8_t>> data;
    {
        Atomic::ScopedLock guard(exchange->lock);
        data = exchange->data;
    }
    if (!data) {
        SetError(*exchange, "Invalid request handle.");
        return;
    }
    if (exchange->stop)
        return;

    Platform::Http::Session session(kUserAgent, options_);
    if (!session.IsValid()) {
        SetError(*exchange, "Unable to obtain internet handle.");
        return;
    }
    std::vector<uint8_t> body;
    // The body goes to a local vector, so the lock is not held during the transfer and the owner
    // can keep polling.
    const auto outcome = session.Get(
        url, kMaxResponseBytes, [&exchange] { return exchange->stop.load(); }, body);
    switch (outcome) {
    case Platform::Http::Outcome::Stopped:
        return;
    case Platform::Http::Outcome::NoSession:
        SetError(*exchange, "Unable to obtain internet handle.", session.LastFailure());
        return;
    case Platform::Http::Outcome::NoResponse:
        SetError(*exchange, "Unable to obtain internet file handle.", session.LastFailure());
        return;
    case Platform::Http::Outcome::NoLength:
        SetError(*exchange, "Unable to query size information.", session.LastFailure());
        return;
    case Platform::Http::Outcome::ReadFailed:
        SetError(*exchange, "Unable to read data from the server.", session.LastFailure());
        return;
    case Platform::Http::Outcome::Done:
        break;
    }
    if (exchange->stop)
        return;
    // Body and done change under one lock, so an owner that sees done also sees the whole body.
    Atomic::ScopedLock guard(exchange->lock);
    *data = std::move(body);
    exchange->done = true;
}

} // namespace Network
