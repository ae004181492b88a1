// Test labels: threaded
#include "kvbase/network/HttpQuery.h"

#include "kvbase/util/Exception.h"

#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn below so that child
// processes inherit the environment.
extern char** environ;

namespace Network {
namespace {

using Testing::LoopbackServer;

using namespace std::chrono_literals;

// Each line in headers has to bring its own CRLF, because the Connection line follows directly and
// the blank line after it ends the header block.
std::string Response(const std::string& statusLine, const std::string& headers, const std::string& body)
{
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

// The length is counted in bytes of the std::string, so a body with embedded 0 bytes is announced
// in full.
std::string WithLength(const std::string& body, const std::string& status = "200 OK")
{
    return Response(status, "Content-Length: " + std::to_string(body.size()) + "\r\n", body);
}

// Copies by length, so a 0 byte inside the text would show up in a comparison. An empty String is
// handled first, without touching its data pointer.
std::string Text(const String& s)
{
    return s.IsEmpty() ? std::string() : std::string(s.Data(), s.Length());
}

// Polls as the updater does, every 10 ms, giving up after a bound of the test's own.
bool PollUntilOver(HttpQuery& query, std::chrono::milliseconds bound = 20s)
{
    // A steady clock keeps the bound intact when the system time is changed. The default 20 s is
    // shorter than the 60000 ms most tests request, so a hang fails here before the query's own
    // timeout can end it.
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        // True means the request is over, whether with a result or an error; callers look at
        // GetError to tell which.
        if (query.Poll())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The environment is changed before a test starts its server or a query, since setenv and unsetenv
// must not run while other threads read it. Nothing is restored, so the settings stay for the rest
// of the process.
class HttpQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loopback traffic only, never through a proxy of the environment.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(name);
        ::setenv("no_proxy", "*", 1);
    }
};

TEST_F(HttpQueryTest, FetchesTheBodyWithOurAgentAndNoCaching)
{
    LoopbackServer server([](const std::string&) { return WithLength("1.2.3|Vesk 2|https://x/y\n"); });
    HttpQuery query;
    query.Request(String(server.Url("/versions.txt").c_str()), 60000);
    ASSERT_TRUE(PollUntilOver(query));
    EXPECT_EQ(Text(query.GetError()), "");
    EXPECT_EQ(Text(query.GetResult()), "1.2.3|Vesk 2|https://x/y\n");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(requests[0].rfind("GET /versions.txt HTTP/1.1\r\n", 0), 0u) << requests[0];
    // The CRLF on both sides ties the match to one complete header line, so a longer agent name
    // would not pass.
    EXPECT_NE(requests[0].find("\r\nUser-Agent: Tolvane\r\n"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("\r\nPragma: no-cache\r\n"), std::string::npos) << requests[0];
}

TEST_F(HttpQueryTest, ResponsesAndTheirOutcomes)
{
    struct Case {
        const char* what;
        std::string response;
        const char* error;
        std::string result;
    };
    // The status is judged first: 304 has no length either, yet it reports the handle error and
    // not the size error. Then a length is required, which a chunked reply lacks, and last the
    // announced bytes have to arrive. On failure the result stays empty, even when part of the
    // body came in, as with "abcd". The std::string for the 0 byte row is given its length,
    // because a plain literal would end after "ab".
    const Case cases[] = {
        {"empty body", WithLength(""), "", ""},
        {"text ends at a 0 byte", WithLength(std::string("ab\0cd", 5)), "", "ab"},
        {"other 2xx", WithLength("made", "201 Created"), "", "made"},
        {"no content length", Response("200 OK", "", "body until close"), "Unable to query size information.", ""},
        {"chunked", Response("200 OK", "Transfer-Encoding: chunked\r\n", "4\r\nbody\r\n0\r\n\r\n"),
         "Unable to query size information.", ""},
        {"not found", WithLength("<html>missing</html>", "404 Not Found"), "Unable to obtain internet file handle.",
         ""},
        {"server error, empty", WithLength("", "500 Internal Server Error"), "Unable to obtain internet file handle.",
         ""},
        {"not modified", Response("304 Not Modified", "", ""), "Unable to obtain internet file handle.", ""},
        {"short body", Response("200 OK", "Content-Length: 10\r\n", "abcd"), "Unable to read data from the server.",
         ""},
        {"announced beyond the cap",
         Response("200 OK", "Content-Length: " + std::to_string(HttpHelper::kMaxResponseBytes + 1) + "\r\n",
                  std::string(1000, 'x')),
         "Unable to read data from the server.", ""},
        {"garbage", "SSH-2.0-OpenSSH_9.2\r\n\r\n", "Unable to obtain internet file handle.", ""},
    };
    for (const auto& c : cases) {
        LoopbackServer server([&](const std::string&) { return c.response; });
        // Declared after the server and therefore destroyed before it, so the query is gone by the
        // time the server shuts down.
        HttpQuery query;
        query.Request(String(server.Url("/").c_str()), 60000);
        ASSERT_TRUE(PollUntilOver(query)) << c.what;
        EXPECT_EQ(Text(query.GetError()), c.error) << c.what;
        EXPECT_EQ(Text(query.GetResult()), c.result) << c.what;
    }
}

TEST_F(HttpQueryTest, ABodyOfExactlyTheCapIsRead)
{
    // The cap itself is still accepted; the table above covers one byte more.
    const std::string body(HttpHelper::kMaxResponseBytes, 'v');
    LoopbackServer server([&](const std::string&) { return WithLength(body); });
    HttpQuery query;
    query.Request(String(server.Url("/big").c_str()), 60000);
    ASSERT_TRUE(PollUntilOver(query));
    EXPECT_EQ(Text(query.GetError()), "");
    EXPECT_EQ(query.GetResult().Length(), body.size());
}

TEST_F(HttpQueryTest, RedirectsAreFollowedToHttpOnly)
{
    // The handler holds this by reference, so it is declared before the server and outlives it. It
    // is set before each request goes out and is read only when that request is answered.
    std::string target;
    LoopbackServer server([&](const std::string& request) {
        // The space after the path keeps longer paths with the same beginning from matching.
        if (request.rfind("GET /moved ", 0) == 0)
            return Response("302 Found", "Location: " + target + "\r\nContent-Length: 0\r\n", "");
        return WithLength("arrived");
    });
    struct Case {
        std::string location;
        const char* error;
        const char* result;
    };
    // The ftp target names the port of the running server, so a client that followed it would find
    // somebody listening; the refusal has to come from the scheme.
    const Case cases[] = {
        {server.Url("/final"), "", "arrived"},
        {"ftp://127.0.0.1:" + std::to_string(server.Port()) + "/final", "Unable to obtain internet file handle.", ""},
        {"file:///etc/passwd", "Unable to obtain internet file handle.", ""},
    };
    for (const auto& c : cases) {
        target = c.location;
        HttpQuery query;
        query.Request(String(server.Url("/moved").c_str()), 60000);
        ASSERT_TRUE(PollUntilOver(query)) << c.location;
        EXPECT_EQ(Text(query.GetError()), c.error) << c.location;
        EXPECT_EQ(Text(query.GetResult()), c.result) << c.location;
    }
}

TEST_F(HttpQueryTest, UnusableAddressesFailToOpen)
{
    int port = 0;
    {
        LoopbackServer closed([](const std::string&) { return std::string("x"); });
        // The server ends with this block, which leaves a port number that was free a moment ago.
        port = closed.Port();
    }
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(port) + "/", // nobody listens any more
        "ftp://127.0.0.1:" + std::to_string(port) + "/",  "file:///etc/hostname", "not a url", "",
    };
    for (const auto& url : urls) {
        HttpQuery query;
        // A malformed or empty address must not throw here; it is reported later through Poll and
        // GetError, just like a refused connection.
        query.Request(String(url.c_str()), 60000);
        ASSERT_TRUE(PollUntilOver(query)) << url;
        EXPECT_EQ(Text(query.GetError()), "Unable to obtain internet file handle.") << url;
    }
}

TEST_F(HttpQueryTest, ASilentServerEndsInTimeoutAndTheWorkerStops)
{
    LoopbackServer server([](const std::string& request) {
        // An empty answer stands for a server that accepts the request and never replies.
        return request.rfind("GET /silent ", 0) == 0 ? std::string() : WithLength("second");
    });
    HttpQuery query;
    query.Request(String(server.Url("/silent").c_str()), 200);
    ASSERT_TRUE(PollUntilOver(query));
    EXPECT_EQ(Text(query.GetError()), "HTTP Timeout");
    EXPECT_EQ(Text(query.GetResult()), "");
    // The outcome is kept: polling again after the end still returns true.
    EXPECT_TRUE(query.Poll());

    // The worker has ended: the query takes a new request.
    query.Request(String(server.Url("/next").c_str()), 60000);
    ASSERT_TRUE(PollUntilOver(query));
    // The new request has to clear the earlier timeout text, otherwise a success would still read
    // as a failure.
    EXPECT_EQ(Text(query.GetError()), "");
    EXPECT_EQ(Text(query.GetResult()), "second");
}

TEST_F(HttpQueryTest, ZeroTimeoutExpiresAtTheFirstPollAfterATick)
{
    LoopbackServer server([](const std::string&) { return std::string(); });
    HttpQuery query;
    query.Request(String(server.Url("/").c_str()), 0);
    // Lets the clock move on, so that more than zero time has passed at the single Poll below.
    std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(query.Poll());
    EXPECT_EQ(Text(query.GetError()), "HTTP Timeout");
}

TEST_F(HttpQueryTest, NegativeTimeoutNeverExpires)
{
    LoopbackServer server([](const std::string&) { return std::string(); });
    HttpQuery query;
    query.Request(String(server.Url("/").c_str()), -1);
    // Thirty polls 10 ms apart cover about 300 ms, longer than the 200 ms that end a request in
    // the silent server test.
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(query.Poll());
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(Text(query.GetError()), "");
    // Ending the query stops its worker.
}

TEST_F(HttpQueryTest, ASecondRequestWhileTheFirstRunsIsRefused)
{
    LoopbackServer server([](const std::string& request) {
        return request.rfind("GET /silent ", 0) == 0 ? std::string() : WithLength("done");
    });
    HttpQuery query;
    // Without a timeout the first request cannot end by itself, so it is certain to be pending
    // when the second one arrives.
    query.Request(String(server.Url("/silent").c_str()), -1);
    try {
        query.Request(String(server.Url("/other").c_str()), 60000);
        // Reached only when Request did not throw.
        FAIL() << "no exception";
    } catch (const Exception::ConnectionError& e) {
        EXPECT_EQ(Text(e.Message()), "Request already pending.");
        EXPECT_GT(e.Line(), 0);
    }
    // Stop ends the pending request, after which the same object accepts a new one.
    query.Stop();
    query.Request(String(server.Url("/other").c_str()), 60000);
    ASSERT_TRUE(PollUntilOver(query));
    EXPECT_EQ(Text(query.GetResult()), "done");
}

TEST_F(HttpQueryTest, AFreshQueryIsIdle)
{
    HttpQuery query;
    // False also means that nothing was requested, so a loop waiting for true would not end on an
    // idle query.
    EXPECT_FALSE(query.Poll());
    EXPECT_EQ(Text(query.GetError()), "");
    EXPECT_EQ(Text(query.GetResult()), "");
    // With no worker running, Stop still has to return.
    query.Stop();
}

// https against a loopback TLS server whose certificate nobody vouches for. Its
// page has no content length, so had the certificate been accepted the error
// would read "Unable to query size information." instead.
TEST_F(HttpQueryTest, HttpsRefusesAnUntrustedCertificate)
{
    const char* openssl = "/usr/bin/openssl";
    if (::access(openssl, X_OK) != 0)
        GTEST_SKIP() << "no openssl program for a TLS peer";
    const char* tmp = std::getenv("VESK_TEST_TMP");
    // The process id keeps test processes that run side by side out of each other's folder.
    const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") /
                                         ("https-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string key = (folder / "key.pem").string();
    const std::string certificate = (folder / "cert.pem").string();

    // Starts openssl and returns its process id, or -1 on failure. With wait set it returns only
    // after the child has ended, and a non-zero exit status counts as failure too. Without it the
    // child keeps running and the caller has to end and reap it. The arguments are taken by value
    // because argv points into their buffers, which must stay alive until the spawn is done.
    auto run = [&](std::vector<std::string> arguments, bool wait) {
        std::vector<char*> argv;
        for (auto& a : arguments)
            argv.push_back(a.data());
        // The argument list must end in a null pointer.
        argv.push_back(nullptr);
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Input and both outputs go to /dev/null, so the child neither waits for input nor writes
        // into the test log.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // Reports failure through its return value, not through errno. The path is used as given,
        // without a search through PATH.
        const int rc = posix_spawn(&pid, openssl, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return pid_t(-1);
        if (wait) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? pid : pid_t(-1);
        }
        return pid;
    };
    ASSERT_GT(run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days", "1", "-keyout", key,
                   "-out", certificate},
                  true),
              0);

    // A free port: taken from the system, released, handed to the TLS server.
    int port = 0;
    {
        LoopbackServer probe([](const std::string&) { return std::string("x"); });
        port = probe.Port();
    }
    const pid_t tls = run({"openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                           certificate, "-key", key, "-www"},
                          false);
    ASSERT_GT(tls, 0);
    bool listening = false;
    // The spawn returns before the server listens, so the port is tried up to 200 times with 20 ms
    // between attempts, about 4 s of waiting. Each attempt uses a new socket, because a socket
    // whose connect failed cannot be reused portably.
    for (int i = 0; i < 200 && !listening; ++i) {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        listening = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (!listening)
            std::this_thread::sleep_for(20ms);
    }

    HttpQuery query;
    query.Request(String(("https://127.0.0.1:" + std::to_string(port) + "/").c_str()), 60000);
    // The outcome is stored and asserted only after the cleanup. ASSERT leaves the function at
    // once, which here would leave the TLS server running and the folder in place. The waitpid
    // after the signal reaps the child.
    const bool over = PollUntilOver(query);
    ::kill(tls, SIGTERM);
    ::waitpid(tls, nullptr, 0);
    std::filesystem::remove_all(folder);
    // Checked before the error text: if the server had never listened, the query would report this
    // same error for a refused connection.
    ASSERT_TRUE(listening);
    ASSERT_TRUE(over);
    EXPECT_EQ(Text(query.GetError()), "Unable to obtain internet file handle.");
    EXPECT_EQ(Text(query.GetResult()), "");
}

} // namespace
} // namespace Network
