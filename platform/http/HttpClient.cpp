/*
 * Runs blocking GET and multipart form requests through libcurl and reduces each to an Outcome
 * plus a reason fit for a log. Both request kinds go through one shared routine, which decides the
 * allowed schemes, sets the options and runs the transfer; a callback supplies what the kind adds.
 * While libcurl runs, its body and progress callbacks share a Transfer record, where they enforce
 * the size cap and the stop test and note why they broke off. After the transfer that note is read
 * before libcurl's own result, and the status and length are checked again for answers that
 * brought no body.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Platform::Http {

namespace {

// libcurl's process-wide set-up, done once and kept until the process ends.
bool InitialiseLibrary()
{
    // The result of the one attempt is kept: after a failure every later call answers false
    // without trying again. call_once also makes threads that arrive meanwhile wait until ok is
    // written.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

// State of one request, living on the stack of Perform and handed to both callbacks as their
// context pointer. The pointers are borrowed from the caller and must outlast curl_easy_perform.
struct Transfer {
    CURL* handle = nullptr;
    size_t maxBodyBytes = 0;
    const std::function<bool()>* shouldStop = nullptr;
    std::vector<uint8_t>* body = nullptr;
    bool bodyStarted = false;
    bool lengthOptional = false;
    Outcome failure = Outcome::Done; // set by a callback that ends the transfer
    std::string why;                 // and its reason
};

// A callback can only tell libcurl to break off, which comes back as a general write or abort
// error; the real outcome is left here for Perform to pick up.
void EndTransfer(Transfer& transfer, Outcome outcome, std::string why)
{
    transfer.failure = outcome;
    transfer.why = std::move(why);
}

std::string StatusText(long status)
{
    return "the server answered with status " + std::to_string(status);
}

std::string TooLarge(size_t limit)
{
    return "the answer exceeds the limit of " + std::to_string(limit) + " bytes";
}

// A 3xx that libcurl does not follow, such as 304, counts as a failure too.
bool IsSuccessStatus(long status)
{
    return status >= 200 && status <= 299;
}

// An empty std::function means the request cannot be stopped; it is tested first because calling
// an empty one throws.
bool StopRequested(const Transfer& transfer)
{
    return *transfer.shouldStop && (*transfer.shouldStop)();
}

// libcurl's write callback, called for each piece of the body. Returning anything but the number
// of bytes offered makes libcurl end the transfer, so every refusal returns 0 after noting its
// outcome.
size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    // Status and length are known once the first piece arrives, so an answer that will not be used
    // is dropped before any of it is stored.
    if (!transfer.bodyStarted) {
        transfer.bodyStarted = true;
        long status = 0;
        curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
        if (!IsSuccessStatus(status)) {
            EndTransfer(transfer, Outcome::NoResponse, StatusText(status));
            return 0;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length < 0 && !transfer.lengthOptional) {
            EndTransfer(transfer, Outcome::NoLength, "the answer announced no length");
            return 0;
        }
        // Checked before the reserve below, so that a huge announced length cannot cause a huge
        // allocation.
        if (length >= 0 && uint64_t(length) > transfer.maxBodyBytes) {
            EndTransfer(transfer, Outcome::ReadFailed,
                        "the answer announced " + std::to_string(length) + " bytes, over the limit of " +
                            std::to_string(transfer.maxBodyBytes));
            return 0;
        }
        if (length >= 0)
            transfer.body->reserve(size_t(length));
    }
    if (StopRequested(transfer)) {
        EndTransfer(transfer, Outcome::Stopped, "stopped");
        return 0;
    }
    // Compares with the room left instead of adding, which could overflow; the subtraction cannot
    // wrap because the body never passes the cap. With a cap of 1000 and 900 bytes held, a piece
    // of 200 exceeds the 100 left and ends the transfer. This also holds back answers that
    // announced no length or too small a one.
    if (bytes > transfer.maxBodyBytes - transfer.body->size()) {
        EndTransfer(transfer, Outcome::ReadFailed, TooLarge(transfer.maxBodyBytes));
        return 0;
    }
    transfer.body->insert(transfer.body->end(), data, data + bytes);
    return bytes;
}

// Asks the stop test also while no data flows, as during connecting or a stalled read, when OnBody
// is not called. A non-zero answer aborts the transfer.
int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(context);
    if (StopRequested(transfer)) {
        EndTransfer(transfer, Outcome::Stopped, "stopped");
        return 1;
    }
    return 0;
}

// The scheme and host of an address as libcurl will read it; empty on an address it refuses.
std::pair<std::string, std::string> SchemeAndHost(const std::string& url)
{
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    // With no flags set, an address without a scheme is refused instead of being given a guessed
    // one.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {};
    char* scheme = nullptr;
    char* host = nullptr;
    std::pair<std::string, std::string> parts;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK)
        parts = {scheme, host};
    // Both strings belong to the caller even when only the first was fetched; curl_free accepts
    // null.
    curl_free(scheme);
    curl_free(host);
    return parts;
}

bool IsHttps(const std::string& url)
{
    return SchemeAndHost(url).first == "https";
}

// The cast keeps bytes above 127 from reaching isalnum as negative values, which is undefined.
bool IsSchemeCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool EndsAddress(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '>';
}

} // namespace

// Finds each "://", walks back over the scheme and forward to the end of the address, then copies
// the text between addresses unchanged. What follows the mark is cut down: "u:p@h:81/a?k=1"
// becomes "h:81/a".
std::string Session::WithoutSecrets(const std::string& text)
{
    std::string out;
    size_t done = 0;
    for (size_t mark = text.find("://"); mark != std::string::npos; mark = text.find("://", done)) {
        size_t start = mark;
        // Stops at done, so a scheme never reaches back into an address already written out.
        while (start > done && IsSchemeCharacter(text[start - 1]))
            --start;
        size_t end = mark + 3;
        while (end < text.size() && !EndsAddress(text[end]))
            ++end;
        const std::string rest = text.substr(mark + 3, end - mark - 3);
        // The authority is split off first, so that an "@" in the path or query is not taken for
        // the end of a user name.
        const size_t pathAt = std::min(rest.find_first_of("/?#"), rest.size());
        std::string authority = rest.substr(0, pathAt);
        // A user name and password come before the last "@" of the authority.
        if (const size_t at = authority.rfind('@'); at != std::string::npos)
            authority.erase(0, at + 1);
        const std::string tail = rest.substr(pathAt);
        const std::string path = tail.substr(0, std::min(tail.find_first_of("?#"), tail.size()));
        out += text.substr(done, start - done) + text.substr(start, mark + 3 - start) + authority + path;
        done = end;
    }
    return out + text.substr(done);
}

bool Session::IsLoopbackHttp(const std::string& url)
{
    // Static, so it may run before any Session exists and has to set the library up itself.
    if (!InitialiseLibrary())
        return false;
    const auto [scheme, host] = SchemeAndHost(url);
    if (scheme != "http")
        return false;
    // libcurl hands out an IPv6 host with its brackets.
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8 in dotted form only: four numbers, the first 127.
    unsigned parts[4];
    char end = 0;
    return std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &end) == 4 &&
           parts[0] == 127 && parts[1] < 256 && parts[2] < 256 && parts[3] < 256;
}

// A failed set-up does not throw; it shows in IsValid, and every request then ends with NoSession.
Session::Session(const std::string& userAgent, Options options)
    : ready_(InitialiseLibrary()), userAgent_(userAgent), options_(std::move(options))
{
}

Session::~Session() = default;

Outcome Session::Get(const std::string& url, size_t maxBodyBytes, const std::function<bool()>& shouldStop,
                     std::vector<uint8_t>& body)
{
    // Sets no time limit of its own, unlike PostForm, so a caller that must be able to give up
    // needs a shouldStop.
    return Perform(url, maxBodyBytes, options_.bodyWithoutLength, shouldStop, body,
                   [](void* handle) { return curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L) == CURLE_OK; });
}

Outcome Session::PostForm(const std::string& url, const std::vector<FormField>& fields, const FormFile& file,
                          size_t maxReplyBytes, const std::function<bool()>& shouldStop, std::vector<uint8_t>& reply,
                          long connectSeconds, long transferSeconds)
{
    // Declared outside the callback because libcurl reads the form during the transfer; it is
    // freed only after Perform has returned and released the handle.
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> form(nullptr, &curl_mime_free);
    return Perform(url, maxReplyBytes, true, shouldStop, reply, [&](void* handle) {
        form.reset(curl_mime_init(handle));
        if (!form)
            return false;
        // Values are passed with their size, so they may contain zero bytes. Any failing step
        // answers false, and Perform then sends nothing.
        for (const FormField& field : fields) {
            curl_mimepart* part = curl_mime_addpart(form.get());
            if (part == nullptr || curl_mime_name(part, field.name.c_str()) != CURLE_OK ||
                curl_mime_data(part, field.value.data(), field.value.size()) != CURLE_OK ||
                curl_mime_type(part, "text/plain; charset=utf-8") != CURLE_OK)
                return false;
        }
        curl_mimepart* part = curl_mime_addpart(form.get());
        return part != nullptr && curl_mime_name(part, file.field.c_str()) == CURLE_OK &&
               curl_mime_filename(part, file.fileName.c_str()) == CURLE_OK &&
               curl_mime_data(part, reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()) == CURLE_OK &&
               curl_mime_type(part, "application/octet-stream") == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_MIMEPOST, form.get()) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectSeconds) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_TIMEOUT, transferSeconds) == CURLE_OK;
    });
}

Outcome Session::Perform(const std::string& url, size_t maxBodyBytes, bool lengthOptional,
                         const std::function<bool()>& shouldStop, std::vector<uint8_t>& body,
                         const std::function<bool(void* handle)>& prepare)
{
    // Cleared before the first possible return, so neither an earlier body nor an earlier reason
    // survives into this request.
    body.clear();
    failure_.clear();
    if (!ready_) {
        failure_ = "the HTTP library could not be set up";
        return Outcome::NoSession;
    }
    // A handle of its own for every request: a reused one keeps its connection and parser
    // state, and a malformed answer could then reach into the next transfer.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> owner(curl_easy_init(), &curl_easy_cleanup);
    CURL* const curl = owner.get();
    if (!curl) {
        failure_ = "the HTTP library could not be set up";
        return Outcome::NoSession;
    }

    Transfer transfer;
    transfer.handle = curl;
    transfer.maxBodyBytes = maxBodyBytes;
    transfer.shouldStop = &shouldStop;
    transfer.body = &body;
    transfer.lengthOptional = lengthOptional;

    // With secureOnly, a loopback http address may start the request, but a redirect from it must
    // still lead to https. Any other address must be https from the start.
    const bool plainAllowed = !options_.secureOnly || IsLoopbackHttp(url);
    if (options_.secureOnly && !plainAllowed && !IsHttps(url)) {
        failure_ = "the address is neither https nor plain http to this machine";
        return Outcome::NoResponse;
    }
    const char* protocols = plainAllowed ? "http,https" : "https";
    const char* redirects = options_.secureOnly ? "https" : "http,https";

    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    // A form goes at once, without first asking the server whether it wants it.
    headers = curl_slist_append(headers, "Expect:");

    // The chain stops at the first option that fails. prepare runs before the protocol, redirect,
    // certificate and callback options, so these have the last word over anything it sets.
    // NOSIGNAL keeps libcurl from using signals for timeouts, which would disturb a process with
    // threads, and OnProgress is only called because NOPROGRESS is switched off.
    bool configured = headers != nullptr && curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent_.c_str()) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers) == CURLE_OK && prepare(curl) &&
                      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, redirects) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK &&
                      curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
                      (options_.caFile.empty() ||
                       curl_easy_setopt(curl, CURLOPT_CAINFO, options_.caFile.c_str()) == CURLE_OK);
    // Starts out empty, so a first character of 0 later means that libcurl wrote no message.
    char curlError[CURL_ERROR_SIZE] = {};
    configured = configured && curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError) == CURLE_OK;
    if (!configured) {
        curl_slist_free_all(headers);
        failure_ = "the request could not be set up";
        return Outcome::NoSession;
    }

    const CURLcode result = curl_easy_perform(curl);
    // libcurl keeps only pointers to the header list and the error buffer. They are detached here
    // because the list is freed next and the buffer goes out of scope before the handle is cleaned
    // up.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);

    // Comes before the libcurl result, which would report a stop or an exceeded cap merely as a
    // failed write or an abort.
    if (transfer.failure != Outcome::Done) {
        failure_ = transfer.why;
        return transfer.failure;
    }
    // OnBody may never have run: a 404 with an empty body arrives here as CURLE_OK, so status and
    // length are judged again.
    if (result == CURLE_OK) {
        long status = 0;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (!IsSuccessStatus(status)) {
            failure_ = StatusText(status);
            return Outcome::NoResponse;
        }
        if (length < 0) {
            if (!lengthOptional)
                failure_ = "the answer announced no length";
            return lengthOptional ? Outcome::Done : Outcome::NoLength;
        }
        // The cast is sound because negative lengths have returned above. An announced length of 0
        // with an empty body is Done.
        if (uint64_t(length) != body.size()) {
            failure_ = "the answer came shorter than announced (" + std::to_string(body.size()) + " of " +
                       std::to_string(length) + " bytes)";
            return Outcome::ReadFailed;
        }
        return Outcome::Done;
    }
    // libcurl's own words, which may name the address.
    failure_ = WithoutSecrets(curlError[0] != 0 ? std::string(curlError) : std::string(curl_easy_strerror(result)));
    // A connection lost or timed out in mid-body is ReadFailed; one refused before any body
    // arrived is NoResponse.
    if (result == CURLE_PARTIAL_FILE || transfer.bodyStarted)
        return Outcome::ReadFailed;
    return Outcome::NoResponse;
}

} // namespace Platform::Http
