#include "kvbase/network/HttpQuery.h"

#include "kvbase/util/Exception.h"
#include "platform/os/Clock.h"

#include <cstring>
#include <string>

namespace Network {

namespace {

// How long Stop lets a worker end by itself.
constexpr unsigned kStopWaitMs = 5001;

} // namespace

HttpQuery::HttpQuery() : exchange_(std::make_shared<HttpExchange>())
{
}

HttpQuery::~HttpQuery()
{
    Stop();
    worker_.reset();
}

void HttpQuery::Request(const String& url, int32_t timeoutMs, const Platform::Http::Session::Options& options)
{
    if (worker_ && worker_->IsRunning())
        KV_THROW(Exception::ConnectionError(String("Request already pending.")));
    // A fresh exchange per request: a worker that was given up on can only
    // write into its own.
    auto exchange = std::make_shared<HttpExchange>();
    exchange->data = std::make_shared<std::vector<uint8_t>>();
    exchange_ = exchange;
    result_ = String();
    timeoutMs_ = timeoutMs;
    startTick_ = Platform::Os::TickCountMs();
    worker_ = std::make_unique<HttpHelper>(url, exchange, options);
    worker_->Start();
}

bool HttpQuery::Poll()
{
    {
        Atomic::ScopedLock guard(exchange_->lock);
        if (exchange_->error.IsEmpty() && exchange_->done)
            return true;
    }
    if (!GetError().IsEmpty()) {
        Stop();
        Atomic::ScopedLock guard(exchange_->lock);
        exchange_->done = true;
        return true;
    }
    if (timeoutMs_ < 0 || Platform::Os::TickCountMs() - startTick_ <= uint32_t(timeoutMs_))
        return false;
    Stop();
    Atomic::ScopedLock guard(exchange_->lock);
    if (exchange_->error.IsEmpty()) {
        exchange_->error = String("HTTP Timeout");
        exchange_->reason = "no answer within " + std::to_string(timeoutMs_) + " ms";
    }
    exchange_->done = true;
    return true;
}

String HttpQuery::GetError() const
{
    Atomic::ScopedLock guard(exchange_->lock);
    return exchange_->error;
}

String HttpQuery::GetResult()
{
    Atomic::ScopedLock guard(exchange_->lock);
    const auto& data = exchange_->data;
    if (!data || data->empty()) {
        result_ = String();
    } else {
        const char* text = reinterpret_cast<const char*>(data->data());
        const size_t length = strnlen(text, data->size());
        result_ = String(text, unsigned(length));
    }
    return result_;
}

std::string HttpQuery::GetFailureReason() const
{
    Atomic::ScopedLock guard(exchange_->lock);
    return exchange_->error.IsEmpty() ? std::string() : exchange_->reason;
}

std::vector<uint8_t> HttpQuery::GetBytes() const
{
    Atomic::ScopedLock guard(exchange_->lock);
    return exchange_->data ? *exchange_->data : std::vector<uint8_t>();
}

void HttpQuery::Stop()
{
    exchange_->stop = true;
    if (!worker_)
        return;
    if (!worker_->Wait(checked_value<unsigned>(kStopWaitMs))) {
        exchange_->stop = true;
        // The worker is not killed: it is let go and ends on its own, with its
        // own exchange, so this query's lock stays usable.
        worker_->Terminate();
    }
}

} // namespace Network
