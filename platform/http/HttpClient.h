#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform::Http {

// How a GET ended.
enum class Outcome {
    Done,        // a 2xx response whose whole announced body was read
    NoSession,   // the client could not be set up
    NoResponse,  // no usable response: address, connection, certificate, redirect or non-2xx status
    NoLength,    // the response announced no content length
    ReadFailed,  // the body broke off, came shorter than announced, or exceeds the cap
    Stopped,     // the stop test answered true
};

struct SessionOptions {
    // A file of trusted certificates in place of the system's; empty: the system's.
    std::string caFile;
    // Only https is fetched, plain http only from a loopback address; redirects only to https.
    bool secureOnly = false;
    // A 2xx response without a content length is read to its end (the cap still holds).
    bool bodyWithoutLength = false;
};

// One blocking HTTP client with an agent name. It uses the proxy settings of
// the environment (http_proxy, https_proxy, no_proxy), checks certificates and
// host names on https, follows redirects only to http and https, keeps no cache
// and asks proxies not to answer from theirs. Every request starts afresh, on a
// new connection: nothing of one answer can reach the next.
// Used by one thread at a time; blocks; not real-time safe.
class Session {
public:
    using Options = SessionOptions;

    explicit Session(const std::string& userAgent, Options options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool IsValid() const { return ready_; }

    // Fetches url into body (replaced). The body never grows beyond maxBodyBytes,
    // whatever length the server announces. shouldStop is asked between reads and
    // while waiting (about once a second at the least); a true answer ends the
    // transfer with Stopped.
    Outcome Get(const std::string& url, size_t maxBodyBytes, const std::function<bool()>& shouldStop,
                std::vector<uint8_t>& body);

    // True for http://127.x.x.x, [::1] and localhost addresses.
    static bool IsLoopbackHttp(const std::string& url);

private:
    bool ready_;
    std::string userAgent_;
    Options options_;
};

} // namespace Platform::Http
