// Test labels: threaded
#include "crashreporter/CrashReportUploader.h"
#include "crashreporter/CrashConfigFile.h"
#include "crashreporter/CrashReply.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "support/Eventually.h"
#include "support/ScratchFolder.h"
#include "support/WebServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Crash::CrashReportUploader;

// Writes one configuration record: Record("A", "xyz") gives "A\n3\nxyz\n". The length counts
// bytes, not characters, and an empty value gives length 0, which the reader drops.
std::string Record(const std::string& key, const std::string& value)
{
    return key + "\n" + std::to_string(value.size()) + "\n" + value + "\n";
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The parts of a multipart body: name, file name (empty for text), type and bytes.
struct Part {
    std::string name, fileName, type, bytes;
};
// Walks from one boundary to the next and takes what lies between as a part. The closing boundary
// has none after it, which ends the loop; a body with no boundary gives no parts. The boundary
// must be unquoted and the last thing in the content type.
std::vector<Part> FormParts(const std::string& contentType, const std::string& body)
{
    const std::string boundary = "--" + contentType.substr(contentType.find("boundary=") + 9);
    std::vector<Part> parts;
    size_t at = body.find(boundary);
    while (at != std::string::npos) {
        // The 2 skips the line break after the boundary.
        const size_t start = at + boundary.size() + 2;
        const size_t next = body.find(boundary, start);
        if (next == std::string::npos)
            break;
        // The line break before the next boundary belongs to the boundary, so two bytes are taken
        // off; otherwise each part would end in a stray CR LF.
        const std::string part = body.substr(start, next - start - 2);
        const size_t split = part.find("\r\n\r\n");
        const std::string head = part.substr(0, split);
        Part p;
        // The first blank line ends the headers. The four bytes of "\r\n\r\n" are skipped and
        // everything after them is kept, zero bytes included.
        p.bytes = part.substr(split + 4);
        // Returns the text between the quotes after key=, or an empty string if the key is absent.
        // Searching for name=" would also match inside filename=", so this relies on the name
        // coming first in the header. The offset key.size() + 2 covers the key, the equals sign
        // and the opening quote, which is 6 for "name".
        const auto quoted = [&](const std::string& key) {
            const size_t k = head.find(key + "=\"");
            return k == std::string::npos
                       ? std::string()
                       : head.substr(k + key.size() + 2, head.find('"', k + key.size() + 2) - k - key.size() - 2);
        };
        p.name = quoted("name");
        p.fileName = quoted("filename");
        // "Content-Type: " is 14 characters long. As the last header it has no line break after
        // it, because the head was cut at the blank line, and then the rest of the head is taken.
        const size_t t = head.find("Content-Type: ");
        p.type = t == std::string::npos
                     ? ""
                     : head.substr(t + 14, head.find("\r\n", t) == std::string::npos ? std::string::npos
                                                                                     : head.find("\r\n", t) - t - 14);
        parts.push_back(p);
        // The boundary that ends this part also opens the next one.
        at = next;
    }
    return parts;
}

// A dump in a crash reports folder, a configuration naming it and a TLS server of the test's own.
class CrashReportUploaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.IsUp())
            GTEST_SKIP() << "no local web server";
        fs::create_directories(dumps);
        // The length 7 is given because the literal holds a zero byte. That byte and the two after
        // it are not text, so a dump treated as text on the way would not compare equal.
        dump = std::string("MDMP\0\x01\xff", 7) + std::string(3000, 'd');
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything is sent.
        std::ofstream(dumps / "dump-1.dmp", std::ios::binary) << dump;
        settings.dumpFolder = String(dumps.string().c_str());
        // The server's own authority has to be named, or its certificate would not verify over
        // TLS.
        settings.http.caFile = server.CaFile();
        settings.http.secureOnly = true;
    }
    // The records are not in the order in which the form fields are expected, so that order has to
    // come from the uploader. The address, folder and id are parameters so that a test can spoil
    // one at a time.
    std::string Config(const std::string& url, const std::string& folder, const std::string& id) const
    {
        return Record("BreakpadProduct", "Vesk2") + Record("BreakpadVersion", "2.01b363") +
               Record("BreakpadProcessCrashTime", "1767000000") + Record("BreakpadProcStartTime", "1766990000") +
               Record("BreakpadURL", url) + Record("MinidumpDir", folder) + Record("MinidumpID", id) +
               Record("BreakpadServerParameterPrefix_GitHead", "0123456789abcdef0123456789abcdef01234567");
    }
    // A kind of -1 means that no result came. The id stays nullopt when the uploader has none,
    // which differs from an empty id.
    struct Outcome {
        int kind = -1;
        std::string text;
        std::optional<std::string> id;
    };
    // Sends as the crash window does: the address, the comment, the configuration (the window
    // looked the reference number up), then waits for the one result.
    Outcome Send(const std::string& config, const std::string& comments, const std::string& email)
    {
        Crash::CrashConfigFile file;
        EXPECT_TRUE(file.LoadBytes(reinterpret_cast<const uint8_t*>(config.data()), config.size()));
        // The returned value is not needed. Asking enters the name with a null value, which is
        // what puts an empty REFCON_ID field in the form.
        file.GetServerParameter(String("REFCON_ID"));
        CrashReportUploader uploader;
        uploader.SetSendSettings(settings);
        uploader.SetEmail(String(email.c_str()));
        uploader.SetComments(String(comments.c_str()));
        // Passed by pointer; the file is declared before the uploader and so outlives it.
        uploader.SetConfig(&file);
        Outcome outcome;
        int results = 0;
        uploader.Result.connect([&](int kind, const String& text) {
            ++results;
            outcome.kind = kind;
            outcome.text = text.CStr();
        });
        EXPECT_TRUE(uploader.Start());
        // Poll is called by hand until the handler has run, since no window loop is turning here
        // to do it.
        EXPECT_TRUE(TestSupport::Eventually([&] {
            uploader.Poll();
            return results > 0;
        }));
        // Later ticks deliver nothing more.
        uploader.Poll();
        uploader.Poll();
        EXPECT_EQ(results, 1);
        if (!uploader.GetCrashId().IsNull())
            outcome.id = uploader.GetCrashId().CStr();
        return outcome;
    }
    // Gives paths such as root/post-1.body. The tests must set root before calling this, as it
    // starts out empty.
    fs::path Posted(int n, const char* what) const { return root / ("post-" + std::to_string(n) + "." + what); }

    HeadlessWindows windows;
    Testing::WebServer server {true};
    ScratchFolder scratch {"crash-upload"};
    // Built from scratch, so it must stay declared after it: members are initialized in
    // declaration order.
    fs::path dumps = scratch.path / "CrashReports";
    fs::path root;
    std::string dump;
    Crash::SendSettings settings;
};

TEST_F(CrashReportUploaderTest, OneReportWithTheFieldsInOrderAndTheDump)
{
    server.Put("submit", "x\nCrashID=bp-42\n");
    // The folder ends in a slash here and not in the other tests, so both forms must work. The
    // comment text is split before its last letter because "e" is a hex digit and would otherwise
    // be read as part of the \x9f escape.
    const Outcome outcome = Send(Config(server.Url("/submit"), dumps.string() + "/", "dump-1"),
                                 "Gr\xc3\xbc\xc3\x9f"
                                 "e",
                                 "a@b.c");
    EXPECT_EQ(outcome.kind, CrashReportUploader::kAccepted);
    EXPECT_EQ(outcome.text, "");
    EXPECT_EQ(outcome.id, "bp-42");
    ASSERT_EQ(server.Requests().size(), 1u);
    // The recorded requests are read from a folder named root beside the server's certificate
    // file.
    root = fs::path(server.CaFile()).parent_path() / "root";
    const auto parts = FormParts(ReadAll(Posted(1, "type")), ReadAll(Posted(1, "body")));
    // The times come first, then version and product, then the server parameters without their
    // prefix, then what the user typed, and the dump last. The empty REFCON_ID is the null entry
    // made by the look-up in Send.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CrashTime", "1767000000"},
        {"StartupTime", "1766990000"},
        {"Version", "2.01b363"},
        {"ProductName", "Vesk2"},
        {"GitHead", "0123456789abcdef0123456789abcdef01234567"},
        {"REFCON_ID", ""},
        {"Comments", "Gr\xc3\xbc\xc3\x9f"
                     "e"},
        {"Email", "a@b.c"},
        {"upload_file_minidump", dump}};
    // Fatal on a mismatch, because the loop below indexes both lists by the same number.
    ASSERT_EQ(parts.size(), expected.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].name, expected[i].first);
        EXPECT_EQ(parts[i].bytes, expected[i].second) << parts[i].name;
    }
    EXPECT_EQ(parts.back().fileName, "dump-1.dmp");
    EXPECT_EQ(parts.back().type, "application/octet-stream");
}

TEST_F(CrashReportUploaderTest, NoCommentOrAddressSendsNeither)
{
    server.Put("submit", "CrashID=bp-43\n");
    Send(Config(server.Url("/submit"), dumps.string(), "dump-1"), "", "");
    root = fs::path(server.CaFile()).parent_path() / "root";
    // An empty comment or address leaves its field out altogether, unlike REFCON_ID, which is sent
    // empty.
    for (const Part& part : FormParts(ReadAll(Posted(1, "type")), ReadAll(Posted(1, "body"))))
        EXPECT_TRUE(part.name != "Comments" && part.name != "Email") << part.name;
}

// Every way the send can fail ends in the same text, and nothing is sent that should not be.
TEST_F(CrashReportUploaderTest, FailuresSayANetworkFailureOccurred)
{
    const fs::path elsewhere = scratch.path / "elsewhere";
    fs::create_directories(elsewhere);
    // A real file is put at the outside path, so those cases are refused for where the dump lies
    // and not because it is missing.
    std::ofstream(elsewhere / "dump-1.dmp") << "not a dump of ours";
    // The link itself lies inside the dump folder; only its target is outside.
    fs::create_symlink(elsewhere / "dump-1.dmp", dumps / "linked.dmp");
    server.Put("submit", "CrashID=bp-44\n");
    // Names under .invalid are reserved and do not resolve, so no real host is involved.
    const std::string plainHttp = "http://crash.example.invalid/submit";
    // Each row spoils one of the address, the folder or the id and leaves the other two good, so
    // its failure has a single cause.
    struct Case {
        const char* name;
        std::string url, folder, id;
        size_t requests; // that reached the server
    } const table[] = {
        {"a 404", server.Url("/gone"), dumps.string(), "dump-1", 1},
        {"no dump", server.Url("/submit"), dumps.string(), "dump-2", 0},
        {"plain http off this machine", plainHttp, dumps.string(), "dump-1", 0},
        {"a dump outside the folder", server.Url("/submit"), elsewhere.string(), "dump-1", 0},
        {"an id climbing out", server.Url("/submit"), dumps.string(), "../elsewhere/dump-1", 0},
        {"a link to a dump", server.Url("/submit"), dumps.string(), "linked", 0},
    };
    // The server keeps its list across the rows, so the expected number is a running total: 1
    // after the 404 row and still 1 at the end.
    size_t requests = 0;
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Send(Config(c.url, c.folder, c.id), "", "");
        EXPECT_EQ(outcome.kind, CrashReportUploader::kFailed);
        EXPECT_EQ(outcome.text, "A network failure occurred.");
        requests += c.requests;
        EXPECT_EQ(server.Requests().size(), requests);
    }
}

TEST_F(CrashReportUploaderTest, DestroyedWhileTheServerHoldsThePostDeliversNothing)
{
    // Makes the server keep the request open without answering it.
    server.Put("submit.hold", "");
    Crash::CrashConfigFile file;
    const std::string config = Config(server.Url("/submit"), dumps.string(), "dump-1");
    ASSERT_TRUE(file.LoadBytes(reinterpret_cast<const uint8_t*>(config.data()), config.size()));
    // Declared outside the block, since the handler writes to it and it must outlive the uploader.
    int results = 0;
    {
        CrashReportUploader uploader;
        uploader.SetSendSettings(settings);
        uploader.SetConfig(&file);
        uploader.Result.connect([&](int, const String&) { ++results; });
        uploader.Start();
        // Waits until the request has reached the server, so the destructor at the end of the
        // block runs in the middle of the send.
        ASSERT_TRUE(TestSupport::Eventually([&] { return server.Requests().size() == 1; }));
    }
    EXPECT_EQ(results, 0);
}

// Whatever the server puts on its "CrashID=" line is its id: the user is shown it and copies it.
TEST(CrashReplyTest, TheIdIsTheRestOfItsLine)
{
    // The marker is case-sensitive and its line must end in a newline, or there is no id. A
    // carriage return before that newline is cut off, and nothing after the equals sign gives an
    // empty id, not a null one. Control characters, UTF-8, blanks and 129 characters all pass
    // unchanged. In the last row a zero byte before the marker hides it; the length 15 keeps that
    // byte in the string.
    const std::pair<std::string, std::optional<std::string>> table[] = {
        {"x\nCrashID=bp-42\n", "bp-42"},
        {"CrashID=bp-42\r\nmore\n", "bp-42"},
        {"CrashID=bp-42", std::nullopt},
        {"crashid=bp-42\n", std::nullopt},
        {"CrashID=\n", ""},
        {"CrashID=bp\00142\n", "bp\00142"}, // \001 before "42"
        {"CrashID=b\xC3\xA9-42 x\n", "b\xC3\xA9-42 x"},
        {"CrashID=" + std::string(129, 'a') + "\n", std::string(129, 'a')},
        {std::string("\0CrashID=bp-42\n", 15), std::nullopt},
    };
    for (const auto& [reply, id] : table) {
        const String read = Crash::ReadCrashId(std::vector<uint8_t>(reply.begin(), reply.end()));
        // Null is mapped to nullopt first, so that the empty id and the missing id are told apart.
        EXPECT_EQ(read.IsNull() ? std::nullopt : std::optional<std::string>(read.CStr()), id) << reply;
    }
}

} // namespace
