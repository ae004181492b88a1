#include "platform/http/HttpClient.h"

#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Platform::Http {
namespace {

std::string Answer(const std::string& headers, const std::string& body)
{
    return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One session asked again and again, against a server that would keep each connection open.
TEST(HttpClientTest, EveryRequestOfASessionStartsAfresh)
{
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
    for (int i = 2; i <= 4; ++i) {
        ASSERT_EQ(session.Get(server.Url("/"), 1024, never, body), Outcome::Done) << i;
        EXPECT_EQ(Text(body), "answer " + std::to_string(i));
    }
    EXPECT_EQ(server.Connections(), 4) << "a connection was carried from one request to the next";
}

} // namespace
} // namespace Platform::Http
