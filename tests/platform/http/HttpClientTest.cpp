// Test labels: threaded
#include "platform/http/HttpClient.h"

#include "support/LoopbackServer.h"
#include "support/WebServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Platform::Http {
namespace {

// Builds a whole 200 response by hand. Each line in headers must bring its own \r\n, because the
// text is placed directly in front of Content-Length. That length is taken from body, so a client
// can tell where the body ends even while the connection stays open.
std::string Answer(const std::string& headers, const std::string& body)
{
    return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// One session asked again and again, against a server that would keep each connection open.
TEST(HttpClientTest, EveryRequestOfASessionStartsAfresh)
{
    // Declared before the server, whose handler holds it by reference, so it outlives the handler.
    int served = 0;
    Testing::LoopbackServer server(
        [&](const std::string&) {
            ++served;
            // The first answer carries folded and broken header lines; none of it may reach the next.
            if (served == 1)
                return Answer("X-Folded: one\r\n  two\r\n\tthree\r\n : \r\nX-Broken\r\n", "first");
            return Answer("", "answer " + std::to_string(served));
        },
        /*keepOpen=*/true);
    Session session("Tolvane");
    ASSERT_TRUE(session.IsValid());
    std::vector<uint8_t> body;
    const auto never = [] { return false; };
    // The folded lines may be taken or refused; either way the session goes on.
    const Outcome first = session.Get(server.Url("/"), 1024, never, body);
    EXPECT_TRUE(first == Outcome::Done || first == Outcome::NoResponse);
    // Counting starts at 2 because the first request already took served to 1. The texts match
    // only if each Get reaches the handler exactly once; a silent repeat would make the second
    // answer read "answer 3".
    for (int i = 2; i <= 4; ++i) {
        ASSERT_EQ(session.Get(server.Url("/"), 1024, never, body), Outcome::Done) << i;
        EXPECT_EQ(Text(body), "answer " + std::to_string(i));
    }
    // One request before the loop and three in it, each on a connection of its own although the
    // server offers to keep them open.
    EXPECT_EQ(server.Connections(), 4) << "a connection was carried from one request to the next";
}

TEST(HttpClientTest, OnlyLoopbackAddressesCountAsLocalPlainHttp)
{
    const struct {
        const char* url;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8080/versions.txt", true},
        {"http://127.1.2.3/", true},
        {"http://localhost/", true},
        {"http://[::1]:80/", true},
        {"https://127.0.0.1/", false},
        {"http://128.0.0.1/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://127.0.0.1@example.com/", false},
        {"http://example.com/?127.0.0.1", false},
        {"127.0.0.1", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Session::IsLoopbackHttp(c.url), c.loopback) << c.url;
}

// A local https server with a throwaway certificate, and what each option lets through.
TEST(HttpClientTest, OptionsSetTrustSchemesAndBodiesWithoutALength)
{
    Testing::WebServer secure(true);
    Testing::WebServer plain(false);
    ASSERT_TRUE(secure.IsUp());
    ASSERT_TRUE(plain.IsUp());
    // The suffix of a stored name picks how it is served and is not part of the address:
    // "open.nolength" is fetched as /open, and "down.redirect" as /down, where the stored text is
    // the address to go to.
    secure.Put("list", "over tls");
    secure.Put("open.nolength", "no length given");
    secure.Put("down.redirect", plain.Url("/list"));
    secure.Put("up.redirect", secure.Url("/list"));
    plain.Put("list", "plain");

    // strict and open are copies of trusted made after caFile is set, so each differs from it by
    // one flag and a different outcome can be put down to that flag.
    Session::Options trusted;
    trusted.caFile = secure.CaFile();
    Session::Options strict = trusted;
    strict.secureOnly = true;
    Session::Options open = trusted;
    open.bodyWithoutLength = true;
    // With secureOnly, plain http to loopback is allowed when asked for directly, yet a redirect
    // from https to that same plain server is refused. The pair of /down rows shows that it is the
    // flag that stops it, since trusted follows the redirect and gets "plain".
    const struct {
        const char* what;
        std::string url;
        Session::Options options;
        Outcome outcome;
        const char* body;
    } cases[] = {
        {"trusted through the CA file", secure.Url("/list"), trusted, Outcome::Done, "over tls"},
        {"not trusted by the system", secure.Url("/list"), {}, Outcome::NoResponse, ""},
        {"https only", secure.Url("/list"), strict, Outcome::Done, "over tls"},
        {"plain http to loopback", plain.Url("/list"), strict, Outcome::Done, "plain"},
        // Refused before any connection is made.
        {"plain http elsewhere", "http://192.0.2.1/list", strict, Outcome::NoResponse, ""},
        {"redirect to https", secure.Url("/up"), strict, Outcome::Done, "over tls"},
        {"no redirect down to http", secure.Url("/down"), strict, Outcome::NoResponse, ""},
        {"redirect down without the rule", secure.Url("/down"), trusted, Outcome::Done, "plain"},
        {"no length refused", secure.Url("/open"), trusted, Outcome::NoLength, ""},
        {"no length taken", secure.Url("/open"), open, Outcome::Done, "no length given"},
    };
    const auto never = [] { return false; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A session per case, so that options and connections of one row cannot influence the
        // next.
        Session session("Tolvane", c.options);
        std::vector<uint8_t> body;
        EXPECT_EQ(session.Get(c.url, 1024, never, body), c.outcome);
        // The body is compared for Done alone; the empty texts in the failing rows are fillers.
        if (c.outcome == Outcome::Done) {
            EXPECT_EQ(Text(body), c.body);
        }
    }
    // The cap holds for a body of no length too.
    Session session("Tolvane", open);
    // "no length given" is 15 bytes against a cap of 4. With no length announced, the excess shows
    // up only while reading, hence ReadFailed and not NoLength, and at most 4 bytes may have been
    // stored by then.
    std::vector<uint8_t> body;
    EXPECT_EQ(session.Get(secure.Url("/open"), 4, never, body), Outcome::ReadFailed);
    EXPECT_LE(body.size(), 4u);
}

// Why a request failed, as a log gets it: the failure's own words, and no secret of the address.
TEST(HttpClientTest, AFailureNamesItsReasonWithoutTheAddresssSecrets)
{
    Testing::WebServer secure(true);
    ASSERT_TRUE(secure.IsUp());
    secure.Put("list", "over tls");
    // Two bodies of 100 bytes, one announced and one not, run into the limit of 10 by different
    // routes and so give different reasons.
    secure.Put("big", std::string(100, 'x'));
    secure.Put("big-open.nolength", std::string(100, 'x'));
    Session::Options trusted;
    trusted.caFile = secure.CaFile();
    Session::Options open = trusted;
    open.bodyWithoutLength = true;
    // Every path carries a token in its query, so each kind of failure also proves that the query
    // stays out of the message.
    const struct {
        const char* what;
        std::string path;
        Session::Options options;
        const char* reason;
    } cases[] = {
        {"an untrusted certificate", "/list?token=s3cret", {}, "certificate"},
        {"a missing file", "/missing?token=s3cret", trusted, "status 404"},
        {"an announced length over the cap", "/big?token=s3cret", trusted, "100 bytes, over the limit of 10"},
        {"a body without a length over the cap", "/big-open?token=s3cret", open, "exceeds the limit of 10 bytes"},
    };
    const auto never = [] { return false; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session session("Tolvane", c.options);
        std::vector<uint8_t> body;
        // The outcomes differ from row to row, so just "not Done" is asked here; the reason text
        // tells the failures apart.
        EXPECT_NE(session.Get(secure.Url(c.path), 10, never, body), Outcome::Done);
        EXPECT_NE(session.LastFailure().find(c.reason), std::string::npos) << session.LastFailure();
        EXPECT_EQ(session.LastFailure().find("s3cret"), std::string::npos) << session.LastFailure();
        // Done clears it.
        EXPECT_EQ(session.Get(secure.Url("/list"), 1024, never, body),
                  c.options.caFile.empty() ? Outcome::NoResponse : Outcome::Done);
        // Without the CA file the second request fails on the certificate as well, so there a
        // reason is still expected to stand.
        if (!c.options.caFile.empty()) {
            EXPECT_EQ(session.LastFailure(), "");
        }
    }
}

TEST(HttpClientTest, AddressesInATextKeepOnlySchemeHostAndPath)
{
    // User info, query and fragment go; scheme, host, port and path stay, along with the text
    // around the address. An address ends at a space or a closing quote, a query may follow the
    // host without any path, and several addresses in one text are each cut. The scheme need not
    // be http, but a bare "://" or a host name without a scheme is left alone.
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {"Could not resolve host: example.com", "Could not resolve host: example.com"},
        {"failed at https://user:pw@example.com:8443/submit?token=abc#x now",
         "failed at https://example.com:8443/submit now"},
        {"'http://a.example/p?q=1' and http://b.example?k=2", "'http://a.example/p' and http://b.example"},
        {"ftp://x@y", "ftp://y"},
        {"no address ://", "no address ://"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Session::WithoutSecrets(c.text), c.kept) << c.text;
}

} // namespace
} // namespace Platform::Http
