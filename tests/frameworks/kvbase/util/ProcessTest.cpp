#include "kvbase/util/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Util {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Strings(const std::vector<String>& texts)
{
    std::vector<std::string> out;
    for (const auto& t : texts)
        out.emplace_back(t.IsEmpty() ? "" : std::string(t.Data(), t.Length()));
    return out;
}

TEST(SplitCommandLineTest, SplitsAsTheWindowsRuntimeDoes)
{
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"-silent", {"-silent"}},
        {"a  b\tc", {"a", "b", "c"}},
        {"\"/opt/x y/app\" \"/tmp/crash config\"", {"/opt/x y/app", "/tmp/crash config"}},
        {"\"\"", {""}},
        {"a\"b c\"d", {"ab cd"}},
        {R"(a\\b)", {R"(a\\b)"}},
        {R"(\"quoted\")", {"\"quoted\""}},
        {R"("a\\" b)", {R"(a\)", "b"}},
        {R"("say ""hi""")", {"say \"hi\""}},
        {"$(rm -rf ~) ; `x` | y", {"$(rm", "-rf", "~)", ";", "`x`", "|", "y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Strings(SplitCommandLine(String(c.line))), c.arguments) << c.line;
}

// A program of the test's own that writes the arguments it got, one a line.
class LaunchProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        folder_ = fs::path(tmp ? tmp : "/tmp") /
                  ("process-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        program_ = folder_ / "print args";
        output_ = folder_ / "args.txt";
        std::ofstream(program_) << "#!/bin/sh\n"
                                << "out='" << output_.string() << "'\n"
                                << ": > \"$out.partial\"\n"
                                << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.partial\"; done\n"
                                << "if [ -e /proc/self/fd/" << kProbeFd
                                << " ]; then echo fd-open >> \"$out.partial\"; fi\n"
                                << "mv \"$out.partial\" \"$out\"\n";
        fs::permissions(program_, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<std::string> Output() const
    {
        std::ifstream in(output_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static constexpr int kProbeFd = 57;
    fs::path folder_;
    fs::path program_;
    fs::path output_;
};

TEST_F(LaunchProcessTest, PassesTheCommandLineAsArgumentsWithoutAShell)
{
    struct Case {
        std::string line;
        std::vector<std::string> arguments;
    };
    // Named strings rather than temporaries: GCC 12 takes "x" + a temporary for an overlapping copy.
    const std::string program = program_.string();
    const std::string pwned = (folder_ / "pwned").string();
    const Case cases[] = {
        {"-silent", {"-silent"}},
        {"", {}},
        {"\"" + program + "\" \"/tmp/crash config.txt\"", {"/tmp/crash config.txt"}},
        {"x; touch '" + pwned + "'", {"x;", "touch", "'" + pwned + "'"}},
        {"$(id) `id` $HOME", {"$(id)", "`id`", "$HOME"}},
    };
    for (const auto& c : cases) {
        fs::remove(output_);
        ASSERT_TRUE(LaunchProcess(String(program_.c_str()), true, String(c.line.c_str()))) << c.line;
        EXPECT_EQ(Output(), c.arguments) << c.line;
    }
    EXPECT_FALSE(fs::exists(folder_ / "pwned"));
}

TEST_F(LaunchProcessTest, TheChildGetsNoDescriptorOfOurs)
{
    const int file = ::open(program_.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::dup2(file, kProbeFd), kProbeFd);
    ASSERT_TRUE(LaunchProcess(String(program_.c_str()), true, String("x")));
    ::close(kProbeFd);
    ::close(file);
    EXPECT_EQ(Output(), (std::vector<std::string> {"x"}));
}

TEST_F(LaunchProcessTest, WithoutWaitItReturnsAndTheProgramStillRuns)
{
    ASSERT_TRUE(LaunchProcess(String(program_.c_str()), false, String("later")));
    for (int i = 0; i < 500 && !fs::exists(output_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Output(), (std::vector<std::string> {"later"}));
}

TEST_F(LaunchProcessTest, AMissingProgramIsNotStarted)
{
    EXPECT_FALSE(LaunchProcess(String((folder_ / "none").c_str()), true, String("-silent")));
    EXPECT_FALSE(LaunchProcess(String(), true, String("-silent")));
    // Programs are never looked up in PATH.
    EXPECT_FALSE(LaunchProcess(String("sh"), true, String("-c true")));
}

} // namespace
} // namespace Util
