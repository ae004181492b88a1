/*
 * Runs the search for a free file name against real files in a folder of each test's own. A search
 * creates the file it settles on, so a result is both a name and a claim that later searches have
 * to respect. The tests set up taken names first, then vary the reclaim flag, the number of
 * attempts and the random suffix. Failure comes back as a null string.
 */
#include "kvbase/util/io/UniqueFileName.h"

#include "support/TextForm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Std(const String& s)
{
    return s.Data() ? std::string(s.Data(), s.Length()) : std::string();
}

class UniqueFileNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the path, so tests running side by side do not share files.
        folder = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "UniqueFileNameTest" / info->name();
        // Clears what an aborted run may have left; a stale take.wav would shift every expected
        // counter.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string In(const std::string& name) const { return (folder / name).string(); }

    // A file made by someone else.
    void Put(const std::string& name, const std::string& content = "theirs") const
    {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the search starts.
        std::ofstream(folder / name) << content;
    }
    std::string Content(const std::string& name) const
    {
        std::ifstream in(folder / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder;
};

TEST_F(UniqueFileNameTest, FreeNameComesBackAndIsClaimed)
{
    const std::string result = Std(Util::Path::MakeUniquePath(In("take.wav").c_str(), false, 256, false));
    EXPECT_EQ(result, In("take.wav"));
    EXPECT_TRUE(fs::exists(result));
    EXPECT_EQ(fs::file_size(result), 0u);

    // A second search does not hand out the claimed name again.
    EXPECT_EQ(Std(Util::Path::MakeUniquePath(In("take.wav").c_str(), false, 256, false)), In("take 2.wav"));
}

TEST_F(UniqueFileNameTest, CounterSkipsTakenNames)
{
    Put("take.wav");
    Put("take 2.wav");
    EXPECT_EQ(Std(Util::Path::MakeUniquePath(In("take.wav").c_str(), false, 256, false)), In("take 3.wav"));
}

TEST_F(UniqueFileNameTest, NameWithoutExtensionEndsInDot)
{
    EXPECT_EQ(Std(Util::Path::MakeUniquePath(In("notes").c_str(), false, 256, false)), In("notes."));
}

TEST_F(UniqueFileNameTest, PercentInNameIsKept)
{
    // "%2 " would read as a conversion if the name were ever used as a format string.
    EXPECT_EQ(Std(Util::Path::MakeUniquePath(In("100%2 mix.wav").c_str(), false, 256, false)), In("100%2 mix.wav"));
}

TEST_F(UniqueFileNameTest, RandomSuffixOnEveryCandidate)
{
    const std::string result = Std(Util::Path::MakeUniquePath(In("take.wav").c_str(), false, 256, true));
    TestSupport::TextForm form(result);
    const bool taken = form.Take(In("take"));
    // The suffix follows the stem directly, one to four uppercase hex digits long, as in
    // "take3F.wav".
    const size_t suffix = form.TakeRun(TestSupport::TextForm::IsUpperHexDigit);
    EXPECT_TRUE(taken && suffix >= 1 && suffix <= 4 && form.Take(".wav") && form.AtEnd()) << result;
    EXPECT_TRUE(fs::exists(result));
}

TEST_F(UniqueFileNameTest, RandomSuffixesDifferWithinOneSecond)
{
    // A generator seeded from the clock in seconds would give every search the same first suffix.
    std::set<std::string> names;
    for (int i = 0; i < 16; ++i) {
        // With a single attempt the result is the first suffix drawn, not one reached by retrying.
        const std::string result = Std(Util::Path::MakeUniquePath(In("take.wav").c_str(), false, 1, true));
        ASSERT_FALSE(result.empty());
        names.insert(result);
        // Frees the name again, so a repeated suffix shows up as a duplicate in the set instead of
        // as a failed search.
        fs::remove(result);
    }
    EXPECT_GT(names.size(), 1u);
}

TEST_F(UniqueFileNameTest, ReclaimNeverDeletesAFileThisProcessDidNotCreate)
{
    Put("take.wav", "someone's recording");
    // The test process wrote this file itself, but not through MakeUniquePath, and only that
    // counts: even with reclaim on, the search moves to the next name.
    EXPECT_EQ(Std(Util::Path::MakeUniquePath(In("take.wav").c_str(), true, 256, false)), In("take 2.wav"));
    EXPECT_EQ(Content("take.wav"), "someone's recording");
}

TEST_F(UniqueFileNameTest, ReclaimTakesBackAnEarlierResultOfThisProcess)
{
    const std::string first = Std(Util::Path::MakeUniquePath(In("take.wav").c_str(), false, 256, false));
    ASSERT_EQ(first, In("take.wav"));
    // Writing to the claimed file does not end the claim. The empty content checked below shows
    // that the reclaimed file starts afresh.
    std::ofstream(first) << "previous render";
    EXPECT_EQ(Std(Util::Path::MakeUniquePath(In("take.wav").c_str(), true, 256, false)), In("take.wav"));
    EXPECT_EQ(Content("take.wav"), "");
}

TEST_F(UniqueFileNameTest, AttemptsRunOut)
{
    Put("take.wav");
    Put("take 2.wav");
    EXPECT_TRUE(Util::Path::MakeUniquePath(In("take.wav").c_str(), false, 0, false).IsNull());
    // The plain name counts as the first attempt: two attempts cover take.wav and take 2.wav, both
    // taken, and the third reaches take 3.wav.
    EXPECT_TRUE(Util::Path::MakeUniquePath(In("take.wav").c_str(), false, 2, false).IsNull());
    EXPECT_EQ(Std(Util::Path::MakeUniquePath(In("take.wav").c_str(), false, 3, false)), In("take 3.wav"));
}

TEST_F(UniqueFileNameTest, MissingFolderGivesNull)
{
    EXPECT_TRUE(Util::Path::MakeUniquePath(In("absent/take.wav").c_str(), true, 4, false).IsNull());
}

} // namespace
