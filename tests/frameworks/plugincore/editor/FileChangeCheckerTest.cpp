/*
 * Exercises a checker that reports files whose write time changes, appear again or go missing. The
 * fixture makes files in a scratch folder, builds a checker over their paths and gathers the paths
 * it signals in seen. The tests drive it by hand: they change a file, call Check and compare seen.
 * Files have to be touched before Watch, because paths missing at construction drop out of the
 * list.
 */
#include "plugincore/editor/FileChangeChecker.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

class FileChangeCheckerTest : public ::testing::Test {
protected:
    String PathOf(const std::string& name) const { return String((folder.path / name).string().c_str()); }

    // A write time a whole number of seconds away from now, so no two stamps share a second.
    void Touch(const std::string& name, int seconds) const
    {
        // Setting the write time of a missing file throws, so the file is made first; this also
        // brings a removed file back.
        if (!std::filesystem::exists(folder.path / name))
            folder.Put(name, {1});
        std::filesystem::last_write_time(folder.path / name,
                                         std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
    }

    std::unique_ptr<UI::FileChangeChecker> Watch(std::vector<std::string> names)
    {
        std::vector<String> paths;
        for (const auto& name : names)
            paths.push_back(PathOf(name));
        auto checker = std::make_unique<UI::FileChangeChecker>(100, paths);
        EXPECT_TRUE(paths.empty()) << "the checker takes the list over";
        // The callback captures this, so a checker must not outlive the fixture that holds seen.
        checker->ConnectChanged([this](const String& path) { seen.emplace_back(path.CStr()); });
        return checker;
    }

    ScratchFolder folder {"file-change-checker"};
    std::vector<std::string> seen;
};

TEST_F(FileChangeCheckerTest, MissingFilesAreDroppedAndAnEmptyListDoesNothing)
{
    Touch("first", -100);
    Touch("third", -100);
    const auto checker = Watch({"first", "second", "third"});
    ASSERT_EQ(checker->GetPaths().size(), 2u);
    EXPECT_EQ(std::string(checker->GetPaths()[0].CStr()), (folder.path / "first").string());
    EXPECT_EQ(std::string(checker->GetPaths()[1].CStr()), (folder.path / "third").string());

    // Created after construction: never watched.
    Touch("second", -50);
    checker->Check();
    EXPECT_TRUE(seen.empty());

    const auto empty = Watch({});
    empty->Check();
    EXPECT_TRUE(seen.empty());
}

TEST_F(FileChangeCheckerTest, EachChangeIsReportedOnceInListOrder)
{
    for (const char* name : {"a", "b", "c"})
        Touch(name, -100);
    const auto checker = Watch({"a", "b", "c"});
    const std::string a = (folder.path / "a").string(), b = (folder.path / "b").string(),
                      c = (folder.path / "c").string();

    // Moving b from 100 to 90 seconds ago gives it a new stamp; the second Check finds that stamp
    // unchanged and adds nothing.
    Touch("b", -90);
    checker->Check();
    checker->Check();
    EXPECT_EQ(seen, std::vector<std::string> {b});

    seen.clear();
    // c changes first, yet a is expected first: reports follow the list, not the time of change.
    Touch("c", -80);
    Touch("a", -80);
    checker->Check();
    EXPECT_EQ(seen, (std::vector<std::string> {a, c}));

    // A file that goes reports once; coming back reports again.
    seen.clear();
    std::filesystem::remove(folder.path / "a");
    checker->Check();
    checker->Check();
    Touch("a", -70);
    checker->Check();
    EXPECT_EQ(seen, (std::vector<std::string> {a, a}));
    EXPECT_EQ(UI::FileChangeChecker::StampOf(PathOf("gone")), -1);
}

} // namespace
