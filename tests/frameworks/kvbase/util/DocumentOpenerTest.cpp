/*
 * Tests opening of web addresses and documents by placing a fake xdg-open in PATH and reading back
 * the arguments it was given. Each test gets its own folder with sample files, the script and a
 * log path. After a successful open, Opened() waits for the log, returns its text and deletes it,
 * which readies the fixture for the next open. Refused targets are expected to return false and
 * leave no log.
 */
#include "kvbase/util/DocumentOpener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace Util {
namespace {

namespace fs = std::filesystem;

// A stand-in desktop opener first in PATH that writes the arguments it got.
class DocumentOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        // The test name and process id keep tests that run at the same time out of each other's
        // folder.
        folder_ = fs::path(tmp ? tmp : "/tmp") /
                  ("opener-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "bin");
        fs::create_directories(folder_ / "Help Files");
        log_ = folder_ / "opened.txt";
        const fs::path opener = folder_ / "bin" / "xdg-open";
        // The script prints the argument count and then each argument, each followed by '|', so
        // one argument "x" gives "1|x|". It writes to a partial file and renames it, so a waiting
        // test never reads half a log. The full path to mv is needed because PATH no longer holds
        // the system folders.
        std::ofstream(opener) << "#!/bin/sh\n"
                              << "out='" << log_.string() << "'\n"
                              << "printf '%s|' \"$#\" \"$@\" > \"$out.partial\"\n"
                              << "/bin/mv \"$out.partial\" \"$out\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        // Kept for TearDown. The new PATH has just two entries, a relative one that does not exist
        // and the test's bin folder, so the search has to get past the first to find the fake.
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", ("relative/bin:" + (folder_ / "bin").string()).c_str(), 1);

        for (const char* name :
             {"Help Files/Manual.html", "Help Files/Guide.PDF", "page.htm", "script.sh", "notes.txt"})
            std::ofstream(folder_ / name) << "x";
        // A folder with a web page ending, to show that the name alone is not enough.
        fs::create_directories(folder_ / "folder.html");
    }
    void TearDown() override
    {
        ::setenv("PATH", savedPath_.c_str(), 1);
        fs::remove_all(folder_);
    }

    // What the opener got ("count|arg|"), once it has run.
    std::string Opened()
    {
        // The opener is a separate process and may finish after the call returns. The wait ends
        // after 500 times 10 ms, about 5 seconds, and then gives an empty string, which fails the
        // comparison.
        for (int i = 0; i < 500 && !fs::exists(log_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(log_);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Without this the next call would find the old log and return at once.
        fs::remove(log_);
        return text;
    }

    std::string In(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
    fs::path log_;
    std::string savedPath_;
};

TEST_F(DocumentOpenerTest, OpensWebAddressesAndDocumentsAsOneArgument)
{
    // In the URL form the space in the folder name is written as %20.
    const std::string manualUrl = "file://" + folder_.string() + "/Help%20Files/Manual.html";
    // Targets must arrive unchanged: "$(id)" is not expanded, the upper-case scheme keeps its
    // case, and a path with a space still counts as one argument.
    const std::pair<std::string, std::string> cases[] = {
        {"https://example.com/a?b=1&c=$(id)", "https://example.com/a?b=1&c=$(id)"},
        {"HTTP://example.com/", "HTTP://example.com/"},
        {In("Help Files/Manual.html"), In("Help Files/Manual.html")},
        {In("Help Files/Guide.PDF"), In("Help Files/Guide.PDF")},
        {manualUrl + "#filters", manualUrl + "#filters"},
        {"file://" + In("page.htm") + "?x=1", "file://" + In("page.htm") + "?x=1"},
    };
    for (const auto& [target, argument] : cases) {
        EXPECT_TRUE(CanShellOpen(String(target.c_str()))) << target;
        ASSERT_TRUE(ShellOpen(String(target.c_str()))) << target;
        EXPECT_EQ(Opened(), "1|" + argument + "|") << target;
    }
}

TEST_F(DocumentOpenerTest, ARelativePathIsOpenedAbsolute)
{
    const auto previous = fs::current_path();
    fs::current_path(folder_);
    const bool opened = ShellOpen(String("page.htm"));
    // Restored before the assertion, because a failed ASSERT leaves the function and would keep
    // the wrong current folder for later tests.
    fs::current_path(previous);
    ASSERT_TRUE(opened);
    EXPECT_EQ(Opened(), "1|" + In("page.htm") + "|");
}

TEST_F(DocumentOpenerTest, RefusesEverythingElse)
{
    const std::string refused[] = {
        "",
        "ftp://example.com/file",
        "javascript:alert(1)",
        "mailto:someone@example.com",
        "https://",
        "https://example.com/\nsecond line",
        In("script.sh"),
        In("notes.txt"),
        In("missing.html"),
        In("folder.html"),
        "file://" + In("script.sh"),
        "file:///etc/passwd",
        "file://" + In("missing.html") + "#x",
        "FILE://" + In("page.htm"),
        "-" + In("page.htm"),
        "/etc/passwd",
    };
    for (const auto& target : refused) {
        EXPECT_FALSE(CanShellOpen(String(target.c_str()))) << target;
        EXPECT_FALSE(ShellOpen(String(target.c_str()))) << target;
    }
    EXPECT_FALSE(fs::exists(log_));
}

TEST_F(DocumentOpenerTest, WithoutAnOpenerNothingOpens)
{
    ::setenv("PATH", "/nonexistent", 1);
    // An address of this kind opens in the other tests, so the failure here comes from finding no
    // opener.
    EXPECT_FALSE(ShellOpen(String("https://example.com/")));
}

TEST_F(DocumentOpenerTest, OpenDocumentAddsTheHelpContextAnchorToWebPages)
{
    // For context 7 the first of the two entries wins. Context 9 has an empty anchor and 42 has no
    // entry, so both give the plain URL, as does an unset context. The 4 passed with the table is
    // its number of entries.
    const HelpContext table[] = {{3, "#oscillators"}, {7, "#filters"}, {7, "#second"}, {9, ""}};
    const std::string manual = In("Help Files/Manual.html");
    const std::string url = "file://" + folder_.string() + "/Help%20Files/Manual.html";
    struct Case {
        checked_value<uint32_t> context;
        std::string argument;
    };
    const Case cases[] = {
        {7u, url + "#filters"}, {3u, url + "#oscillators"}, {9u, url}, {42u, url}, {{}, url},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(OpenDocument(String(manual.c_str()), c.context, 4, table));
        EXPECT_EQ(Opened(), "1|" + c.argument + "|");
    }
    // Backslash separators are accepted on input.
    std::string backslashed = manual;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    ASSERT_TRUE(OpenDocument(String(backslashed.c_str()), 7u, 4, table));
    EXPECT_EQ(Opened(), "1|" + url + "#filters|");
}

TEST_F(DocumentOpenerTest, OpenDocumentOpensPdfsAndRefusesCompiledHelp)
{
    // Unlike a web page, a PDF is passed on as a plain path, without the file scheme or an anchor.
    ASSERT_TRUE(OpenDocument(String(In("Help Files/Guide.PDF").c_str())));
    EXPECT_EQ(Opened(), "1|" + In("Help Files/Guide.PDF") + "|");
    EXPECT_FALSE(OpenDocument(String(In("Help Files/Manual.chm").c_str()), 15u));
    // SetUp does not create this file, so the right ending and a context number do not help.
    EXPECT_FALSE(OpenDocument(String(In("Help Files/Missing.html").c_str()), 7u));
    EXPECT_FALSE(fs::exists(log_));
}

} // namespace
} // namespace Util
