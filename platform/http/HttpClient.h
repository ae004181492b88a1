#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform::Http {

// How a GET ended.
enum class Outcome {
    Done,       // a 2xx response whose whole announced body was read
    NoSession,  // the client could not be set up
    NoResponse, // no usable response: address, connection, certificate, redirect or non-2xx status
    NoLength,   // the response announced no content length
    ReadFailed, // the body broke off, came shorter than announced, or exceeds the cap
    Stopped,    // the stop test answered true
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

    // One text field of a form, sent as UTF-8.
    struct FormField {
        std::string name;
        std::string value;
    };
    // The file part of a form: its bytes, sent as application/octet-stream under the file name.
    struct FormFile {
        std::string field;
        std::string fileName;
        std::vector<uint8_t> bytes;
    };
    // Posts a multipart form (the fields in order, then the file) to url and reads the reply
    // into reply, which never grows beyond maxReplyBytes; a reply without a length is read to
    // its end. Only a 2xx status is Done. The connection may take connectSeconds, the whole
    // exchange transferSeconds.
    Outcome PostForm(const std::string& url, const std::vector<FormField>& fields, const FormFile& file,
                     size_t maxReplyBytes, const std::function<bool()>& shouldStop, std::vector<uint8_t>& reply,
                     long connectSeconds = 30, long transferSeconds = 300);

    // Why the last request did not end Done, in words fit for a log: addresses in it keep
    // only their scheme, host and path (no user, password, query or fragment). Empty after Done.
    const std::string& LastFailure() const { return failure_; }

    // True for http://127.x.x.x, [::1] and localhost addresses.
    static bool IsLoopbackHttp(const std::string& url);
    // The text with every address in it cut to its scheme, host, port and path.
    static std::string WithoutSecrets(const std::string& text);

private:
    // What a request of either kind shares: the address rules, certificates, redirects, the
    // reply's reading and its outcome. prepare sets what the kind adds.
    Outcome Perform(const std::string& url, size_t maxBodyBytes, bool lengthOptional,
                    const std::function<bool()>& shouldStop, std::vector<uint8_t>& body,
                    const std::function<bool(void* handle)>& prepare);

    bool ready_;
    std::string userAgent_;
    Options options_;
    std::string failure_;
};

} // namespace Platform::Http
