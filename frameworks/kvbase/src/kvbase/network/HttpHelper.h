#pragma once

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/threads/Thread.h"
#include "platform/http/HttpClient.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Network {

// What one request shares between its query and its worker. The worker's run
// holds it too, so a run that outlives its query writes into nothing freed.
struct HttpExchange {
    HttpExchange() : lock(String("HTTP Query")) {}

    // Guards error, reason, done and data.
    Atomic::CriticalSection lock;
    // Set by the owner; the worker looks at it between steps and while it waits.
    std::atomic<bool> stop {false};
    bool done = false;
    String error;
    // Why it failed, for a log (the error is the sentence the user may see).
    std::string reason;
    std::shared_ptr<std::vector<uint8_t>> data;
};

// The worker thread ("HTTP Helper Thread") of one HTTP GET. The response is read
// whole into memory, at most kMaxResponseBytes. Failures become the exchange's
// error text; nothing is thrown out of the thread.
class HttpHelper : public Util::Thread {
public:
    static constexpr size_t kMaxResponseBytes = 16u * 1024u * 1024u;
    static constexpr const char* kUserAgent = "Tolvane";

    // Owner thread.
    HttpHelper(const String& url, std::shared_ptr<HttpExchange> exchange,
               Platform::Http::Session::Options options = {});
    // Owner thread; stops nothing itself: the owner stops and waits first.
    ~HttpHelper() override;

protected:
    // The worker thread.
    void Run() override;

private:
    String url_;
    std::shared_ptr<HttpExchange> exchange_;
    Platform::Http::Session::Options options_;
};

} // namespace Network
