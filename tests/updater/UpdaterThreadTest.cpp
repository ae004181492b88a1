// Test labels: threaded
#include "updater/UpdaterThread.h"
#include "updater/UpdaterSettings.h"
#include "updater/VersionsList.h"

#include "support/Eventually.h"
#include "support/TestHive.h"
#include "support/WebServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace Updater {
namespace {

std::vector<std::string> Texts(const std::vector<String>& strings)
{
    std::vector<std::string> texts;
    for (const String& s : strings)
        texts.emplace_back(s.CStr());
    return texts;
}

TEST(VersionsList, EachNewerLineOfAnInstalledProductGivesAnEntry)
{
    const struct {
        const char* what;
        const char* installed; // Vesk2's version
        std::string body;
        std::vector<std::string> available; // one per entry
        std::vector<std::string> errors;
    } cases[] = {
        {"equal", "1.0", "Vesk2|1.0|u", {}, {}},
        {"newer", "1.0", "Vesk2|1.01|u", {"1.01"}, {}},
        {"numbers, not text", "1.9", "Vesk2|1.10|u", {}, {}},
        {"2 is 2.0", "2.0", "Vesk2|2|u", {}, {}},
        {"older", "1.03", "Vesk2|1.02|u", {}, {}},
        {"white space around", " 1.0 ", "Vesk2| 1.5 |u", {" 1.5 "}, {}},
        {"each line its own entry", "1.0", "Vesk2|1.1|u\nVesk2|1.2|v", {"1.1", "1.2"}, {}},
        {"letter case differs", "1.0", "vesk2|9|u", {}, {}},
        {"other products", "1.0", "Other|9|u\nVesk|9|u\nVesk2x|9|u", {}, {}},
        {"installed missing", "", "Vesk2|2|u", {}, {"Incorrectly formatted version for Vesk2  2"}},
        {"three-part version", "1.0", "Vesk2|1.0.5|u", {}, {"Incorrectly formatted version for Vesk2 1.0 1.0.5"}},
        {"short lines",
         "1.0",
         "Vesk2|2\n\nVesk2|3|u\n",
         {"3"},
         {"Incorrectly formatted version line", "Incorrectly formatted version line",
          "Incorrectly formatted version line"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const VersionsComparison result = CompareVersions(c.body, {{String("Vesk2"), String(c.installed)}});
        std::vector<std::string> available;
        for (const auto& entry : result.updates)
            available.emplace_back(entry->availableVersion.CStr());
        EXPECT_EQ(available, c.available);
        EXPECT_EQ(Texts(result.errors), c.errors);
    }
}

TEST(VersionsList, FieldsOfAnEntry)
{
    const VersionsComparison result = CompareVersions(
        "A|2|https://x/a\r\nB|2|https://x/b|one,,two\r\nC|2|u|l|text|more\r\n",
        {{String("C"), String("1")}, {String("A"), String("1")}, {String("B"), String("1")}});
    ASSERT_EQ(result.updates.size(), 3u);
    const UpdateEntry& a = *result.updates[0];
    EXPECT_STREQ(a.productName.CStr(), "A");
    EXPECT_STREQ(a.installedVersion.CStr(), "1");
    EXPECT_STREQ(a.downloadUrl.CStr(), "https://x/a"); // the CR of the line end removed
    EXPECT_TRUE(a.list.empty());
    EXPECT_TRUE(a.text.IsEmpty());
    const UpdateEntry& b = *result.updates[1];
    EXPECT_EQ(Texts(b.list), (std::vector<std::string> {"one", "", "two\r"}));
    const UpdateEntry& c = *result.updates[2];
    EXPECT_EQ(Texts(c.list), (std::vector<std::string> {"l"}));
    EXPECT_STREQ(c.text.CStr(), "text");
    EXPECT_TRUE(result.anyVersionLine);
    EXPECT_EQ(Texts(result.errors),
              (std::vector<std::string> {"Incorrectly formatted version line"})); // the last, empty line
}

TEST(VersionsList, OnlyAbsoluteWebAddressesWithoutBlanksOpen)
{
    const struct {
        std::string address;
        bool opens;
    } cases[] = {
        {"https://example.com/dl", true},
        {"HTTP://example.com", true},
        {"http://x", true},
        {"https://", false},
        {"https:///path", false},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"-silent", false},
        {"https://example.com/a b", false},
        {"https://example.com/\tb", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/" + std::string(2048 - 20, 'a'), true},
        {"https://example.com/" + std::string(2048 - 19, 'a'), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenableLink(String(c.address.c_str())), c.opens)
            << c.address.size() << " " << c.address.substr(0, 40);
}

// A scratch hive with the installed products a test names, a local https server with the
// versions list, and one check run to its end.
struct UpdateCheck : testing::Test, TestHive::Private {
    UpdateCheck()
    {
        Clear();
        server.Put("versions.txt", "");
    }
    ~UpdateCheck() override { Clear(); }
    void Clear()
    {
        std::vector<String> names;
        settings->ListKeys(names, String("InstalledProducts"));
        for (const String& name : names) {
            settings->DeleteValue(String("InstalledProducts/") + name + "/CurrentVersion");
            settings->DeleteKey(String("InstalledProducts/") + name);
        }
        settings->DeleteKey(String("InstalledProducts"));
        settings->DeleteValue(String("LastResult"));
        settings->DeleteValue(String("LastUpdateCheckTime"));
    }
    void Install(const char* product, const char* version)
    {
        settings->SetString(String("InstalledProducts/") + product + "/CurrentVersion", String(version));
    }
    Platform::Http::Session::Options Http() const
    {
        Platform::Http::Session::Options options = UpdaterThread::DefaultHttpOptions();
        options.caFile = server.CaFile();
        return options;
    }
    std::unique_ptr<UpdaterThread> Run(const std::string& url, bool dontStore = false,
                                       UpdaterThread::Timing timing = {})
    {
        auto thread = std::make_unique<UpdaterThread>(String("Updater Thread"), String(url.c_str()), dontStore, 2, 0,
                                                      timing, Http());
        thread->Start();
        EXPECT_TRUE(thread->Wait(60000u));
        return thread;
    }
    std::string LastResult() const { return settings->GetString(String("LastResult"), String("(none)")).CStr(); }

    Testing::WebServer server {true};
    std::shared_ptr<Util::ConfigFile> settings = MakeSettings();
};

TEST_F(UpdateCheck, ListsTheNewerVersionsOfInstalledProducts)
{
    ASSERT_TRUE(server.IsUp());
    const std::string download = server.Url("/dl");
    server.Put("versions.txt", "Vesk2|2.02|" + download + "|a,b|note\nVesk2|2.01|x\r\nOther|9|y\n");
    Install("Vesk2", "2.01");
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    const auto thread = Run(server.Url("/versions.txt"));
    std::vector<std::shared_ptr<UpdateEntry>> updates;
    ASSERT_TRUE(thread->GetUpdates(updates));
    ASSERT_EQ(updates.size(), 1u);
    const UpdateEntry& entry = *updates[0];
    EXPECT_EQ((std::vector<std::string> {entry.productName.CStr(), entry.installedVersion.CStr(),
                                         entry.availableVersion.CStr(), entry.downloadUrl.CStr(), entry.text.CStr()}),
              (std::vector<std::string> {"Vesk2", "2.01", "2.02", download, "note"}));
    EXPECT_EQ(Texts(entry.list), (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(LastResult(), "");
    const uint32_t checked = settings->GetUInt(String("LastUpdateCheckTime"), 0);
    EXPECT_GE(checked, before);
    EXPECT_LE(checked, static_cast<uint32_t>(std::time(nullptr)));
    EXPECT_EQ(server.Requests(), (std::vector<std::string> {"/versions.txt"}));
}

TEST_F(UpdateCheck, FailuresAndTheirTexts)
{
    ASSERT_TRUE(server.IsUp());
    Install("Vesk2", "1.0");
    Testing::WebServer plain(false);
    server.Put("empty.txt", "");
    server.Put("portal.html", "<html><body>Sign in to the network|please</body></html>\n");
    server.Put("open.txt.nolength", "Vesk2|2|u\n");
    server.Put("down.txt.redirect", plain.Url("/versions.txt"));
    plain.Put("versions.txt", "Vesk2|2|u\n");
    const struct {
        const char* what;
        std::string url;
        bool ok;
        const char* text;
        size_t updates;
    } cases[] = {
        {"empty body", server.Url("/empty.txt"), false, "Update file empty.", 0},
        {"missing", server.Url("/none.txt"), false, "Unable to obtain internet file handle.", 0},
        {"a page without a version line", server.Url("/portal.html"), false, "Incorrectly formatted version line", 0},
        {"a body without a length", server.Url("/open.txt"), true, "", 1},
        {"redirected to plain http", server.Url("/down.txt"), false, "Unable to obtain internet file handle.", 0},
        {"plain http on loopback", plain.Url("/versions.txt"), true, "", 1},
        {"plain http elsewhere", "http://192.0.2.1/versions.txt", false, "Unable to obtain internet file handle.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto thread = Run(c.url);
        std::vector<std::shared_ptr<UpdateEntry>> updates;
        EXPECT_EQ(thread->GetUpdates(updates), c.ok);
        EXPECT_EQ(updates.size(), c.updates);
        EXPECT_STREQ(thread->GetResultText().CStr(), c.text);
        EXPECT_EQ(LastResult(), c.text);
    }
}

TEST_F(UpdateCheck, WithoutInstalledProductsNothingIsNewer)
{
    server.Put("versions.txt", "Vesk2|9|u\n");
    const auto thread = Run(server.Url("/versions.txt"));
    std::vector<std::shared_ptr<UpdateEntry>> updates {std::make_shared<UpdateEntry>()};
    EXPECT_TRUE(thread->GetUpdates(updates));
    EXPECT_TRUE(updates.empty());
}

TEST_F(UpdateCheck, TheDontStoreFlagLeavesTheSettingsAlone)
{
    settings->SetString(String("LastResult"), String("kept"));
    settings->SetUInt(String("LastUpdateCheckTime"), 7);
    server.Put("versions.txt", "broken\n");
    const auto thread = Run(server.Url("/versions.txt"), true);
    EXPECT_STREQ(thread->GetResultText().CStr(), "Incorrectly formatted version line");
    EXPECT_EQ(LastResult(), "kept");
    EXPECT_EQ(settings->GetUInt(String("LastUpdateCheckTime"), 0), 7u);
}

TEST_F(UpdateCheck, TheServersTimeOutEndsTheCheck)
{
    server.Put("held.txt.hold", "");
    const auto thread = Run(server.Url("/held.txt"), false, {300, 10});
    std::vector<std::shared_ptr<UpdateEntry>> updates;
    EXPECT_FALSE(thread->GetUpdates(updates));
    EXPECT_STREQ(thread->GetResultText().CStr(), "HTTP Timeout");
}

TEST_F(UpdateCheck, CancelEndsTheRunWhileTheServerHoldsTheRequest)
{
    server.Put("held.txt.hold", "");
    UpdaterThread thread(String("Updater Thread"), String(server.Url("/held.txt").c_str()), false, 2, 0, {}, Http());
    thread.Start();
    ASSERT_TRUE(TestSupport::Eventually([&] { return !server.Requests().empty(); }));
    thread.Cancel();
    ASSERT_TRUE(thread.Wait(60000u));
    EXPECT_TRUE(thread.IsCancelled());
    std::vector<std::shared_ptr<UpdateEntry>> updates;
    EXPECT_FALSE(thread.GetUpdates(updates)); // a cancelled check is no "nothing newer"
    EXPECT_EQ(LastResult(), "(none)");
    EXPECT_NE(settings->GetUInt(String("LastUpdateCheckTime"), 0), 0u); // written first
}

TEST_F(UpdateCheck, DestroyingARunningCheckStopsItsWorker)
{
    server.Put("held.txt.hold", "");
    {
        UpdaterThread thread(String("Updater Thread"), String(server.Url("/held.txt").c_str()), false, 2, 0, {},
                             Http());
        thread.Start();
        ASSERT_TRUE(TestSupport::Eventually([&] { return !server.Requests().empty(); }));
    }
    // A worker let go would write its result into the freed object (AddressSanitizer) or the hive.
    EXPECT_EQ(LastResult(), "(none)");
}

} // namespace
} // namespace Updater
