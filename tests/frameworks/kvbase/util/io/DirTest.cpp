/*
 * Runs the folder functions of Dir against real folders on disk and checks what they return, list
 * or throw. Each test works in its own ScratchFolder, which it fills through the standard library
 * or WriteFileBytes, so the setup does not rest on the functions under test. Expected failures go
 * through ExpectFolderError, which runs a call and checks the fields of the FileIO it throws. The
 * listing tests share a fixture whose names are chosen to tell apart case, prefix, suffix and
 * folder matches.
 */
#include "kvbase/util/io/Dir.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/Path.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Util;
using FileTestSupport::ScopedCurrentFolder;
using FileTestSupport::ScratchFolder;
using FileTestSupport::WriteFileBytes;
using Util::Exception::FileIO;

using Names = std::vector<String>;

// Folder errors carry the caller's folder in the detail and no path.
void ExpectFolderError(const std::function<void()>& call, const char* message, const String& folder, int code,
                       int cError)
{
    try {
        call();
        // Reached only when the call returned normally. ADD_FAILURE records the failure without
        // throwing, so the rest of the test still runs.
        ADD_FAILURE() << "no FileIO for " << message;
    } catch (const FileIO& e) {
        EXPECT_EQ(e.Message(), message);
        EXPECT_EQ(e.Detail(), folder) << message;
        EXPECT_TRUE(e.Path().IsNull()) << message;
        EXPECT_EQ(e.Code(), code) << message;
        EXPECT_EQ(e.CError(), cError) << message;
        // The error has to be raised in Dir.cpp itself; the same text thrown from another source
        // file does not pass.
        EXPECT_TRUE(e.SourceFile().EndsWith(String("Dir.cpp")));
    }
}

TEST(DirTest, Exists)
{
    ScratchFolder scratch;
    WriteFileBytes(scratch.Std("file.bin"), "x");
    EXPECT_FALSE(Dir::Exists(String()));
    EXPECT_TRUE(Dir::Exists(scratch.Str()));
    EXPECT_TRUE(Dir::Exists(scratch.Str() + "/"));
    EXPECT_TRUE(Dir::Exists(String("/")));
    // A lone backslash counts as the root, just like the slash above.
    EXPECT_TRUE(Dir::Exists(String("\\")));
    // A regular file exists on disk but is not a folder, so the answer is false.
    EXPECT_FALSE(Dir::Exists(scratch.Str("file.bin")));
    EXPECT_FALSE(Dir::Exists(scratch.Str("missing")));
}

TEST(DirTest, CreateOneLevel)
{
    ScratchFolder scratch;
    const String folder = scratch.Str("one/");
    EXPECT_TRUE(Dir::Create(folder, false));
    EXPECT_TRUE(Dir::Exists(folder));
    // The result tells whether something was made: an existing folder gives false and no
    // exception.
    EXPECT_FALSE(Dir::Create(folder, false));
    const String nested = scratch.Str("missing/child/");
    // Without the recursive flag the parent has to exist already. Here "missing" does not, so the
    // system call fails with ENOENT.
    ExpectFolderError([&] { Dir::Create(nested, false); }, "_wmkdir() failed", nested, FileIO::WriteError, ENOENT);
}

TEST(DirTest, CreateRecursiveMakesEveryLevel)
{
    ScratchFolder scratch;
    const String folder = scratch.Str("a/b/");
    EXPECT_TRUE(Dir::Create(folder, true));
    EXPECT_TRUE(Dir::Exists(scratch.Str("a")));
    EXPECT_TRUE(Dir::Exists(folder));
    EXPECT_FALSE(Dir::Create(folder, true));

    // The last level is made too when the path does not end with a separator.
    EXPECT_TRUE(Dir::Create(scratch.Str("c/d"), true));
    EXPECT_TRUE(Dir::Exists(scratch.Str("c/d")));
    EXPECT_FALSE(Dir::Create(scratch.Str("c/d"), true));

    // The path mixes a doubled separator, backslashes and a trailing separator. The doubled one
    // must not count as an empty level, so the result is plain e/f/g.
    const String backslashed = Path::ToBackslashes(scratch.Str("e//f/g\\"));
    EXPECT_TRUE(Dir::Create(backslashed, true));
    EXPECT_TRUE(Dir::Exists(scratch.Str("e/f/g")));

    // A relative path starts at the current folder, its first level included.
    ScopedCurrentFolder current(scratch.Get());
    // Only the current folder ties this path to the scratch folder, so the result is looked up by
    // its full path.
    EXPECT_TRUE(Dir::Create(String("r1/r2/"), true));
    EXPECT_TRUE(Dir::Exists(scratch.Str("r1/r2")));

    EXPECT_TRUE(Dir::Create(String("/"), true)); // nothing to make
}

TEST(DirTest, CreateRecursiveFailures)
{
    ScratchFolder scratch;
    WriteFileBytes(scratch.Std("file.bin"), "x");
    struct Case {
        String path;
        const char* message;
    };
    // Each case expects C error 0, the failed _wmkdir() included, while the one-level Create
    // reports ENOENT. The last path fails because file.bin is a regular file and cannot hold a
    // folder. The detail is the whole path as passed in, not the level that failed.
    const Case cases[] = {
        {String("\\\\server"), "Create(true) failed.  Input looks like a malformed UNC path"},
        {String("//server/share"), "Create(true) failed.  Input looks like a malformed UNC path"},
        {String("name"), "path parsing failed"},
        {scratch.Str("file.bin/sub/"), "_wmkdir() failed"},
    };
    for (const auto& c : cases)
        ExpectFolderError([&] { Dir::Create(c.path, true); }, c.message, c.path, FileIO::WriteError, 0);
}

class DirListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A.wav.bak contains ".wav" without ending in it, and ab.wav shares only its first letter
        // with A.wav, so loose matching shows up as extra names.
        for (const char* name : {"b.wav", "A.wav", "c.txt", "A.wav.bak", "ab.wav"})
            WriteFileBytes(scratch.Std(name), "x");
        // A folder whose name fits a file pattern: it may appear among files only when folders are
        // asked for.
        std::filesystem::create_directories(scratch.Std("d.wav"));
        // A link to a folder counts as a folder, so listings of plain files must leave it out.
        std::filesystem::create_directory_symlink(scratch.Std("d.wav"), scratch.Std("linked"));
    }
    ScratchFolder scratch;
};

TEST_F(DirListingTest, PatternsAndKinds)
{
    struct Case {
        const char* pattern;
        bool includeFolders;
        Names expected;
    };
    // Expected names stand in sorted order because the lists are compared element by element.
    // Matching ignores case, so "*.WAV" takes A.wav, and an empty pattern takes every file. In
    // "a*.wav" the star may also stand for nothing, which is why A.wav fits.
    const Case cases[] = {
        {"*.WAV", false, {String("A.wav"), String("ab.wav"), String("b.wav")}},
        {"*.WAV", true, {String("A.wav"), String("ab.wav"), String("b.wav"), String("d.wav")}},
        {"*.*", false, {}}, // the suffix is compared literally
        {"", false, {String("A.wav"), String("A.wav.bak"), String("ab.wav"), String("b.wav"), String("c.txt")}},
        {"*",
         true,
         {String("A.wav"), String("A.wav.bak"), String("ab.wav"), String("b.wav"), String("c.txt"), String("d.wav"),
          String("linked")}},
        {"a*", false, {String("A.wav"), String("A.wav.bak"), String("ab.wav")}},
        {"C.TXT", false, {String("c.txt")}},
        // A name is matched whole: neither a longer name nor one sharing only the start.
        {"a.wav", false, {String("A.wav")}},
        {"a*.wav", false, {String("A.wav"), String("ab.wav")}},
        {"a.wav.bak", false, {String("A.wav.bak")}},
    };
    for (const auto& c : cases) {
        // The old entry must vanish, since a listing without append replaces the list.
        Names out {String("stale")};
        Dir::ListFiles(scratch.Str(), out, String(c.pattern), false, c.includeFolders);
        EXPECT_EQ(out, c.expected) << c.pattern << " folders " << c.includeFolders;
        Names native;
        // The filtered form gets the folder already converted to native form and has to return the
        // same names.
        Dir::ListFilesFiltered(Path::ToNativeFolder(scratch.Str()), native, String(c.pattern), false, c.includeFolders);
        EXPECT_EQ(native, c.expected) << c.pattern;
    }

    Names folders;
    Dir::ListFolders(scratch.Str(), folders);
    EXPECT_EQ(folders, (Names {String("d.wav"), String("linked")}));
    // The same list is passed again without append, so "linked" has to drop out.
    Dir::ListFoldersFiltered(scratch.Str(), folders, String("*.wav"));
    EXPECT_EQ(folders, (Names {String("d.wav")}));
}

TEST_F(DirListingTest, AppendSortsTheWholeList)
{
    Names out {String("zzz"), String("B")};
    Dir::ListFiles(scratch.Str(), out, String("*.txt"), true);
    EXPECT_EQ(out, (Names {String("B"), String("c.txt"), String("zzz")}));

    // Appending from a missing folder adds nothing and throws nothing; the three earlier entries
    // stay.
    Dir::ListFiles(scratch.Str("missing"), out, String(), true);
    EXPECT_EQ(out.size(), 3u);
    // Without append the list is emptied even though the folder is missing.
    Dir::ListFiles(scratch.Str("missing"), out);
    EXPECT_TRUE(out.empty());
    // A folder that cannot be walked leaves earlier entries as they were, unsorted.
    out = {String("kept"), String("b")};
    Dir::ListFilesFiltered(scratch.Str("missing"), out, String(), true);
    EXPECT_EQ(out, (Names {String("kept"), String("b")}));
    // A regular file given as the folder is treated like a missing one.
    Dir::ListFoldersFiltered(scratch.Str("b.wav"), out, String(), true);
    EXPECT_EQ(out, (Names {String("kept"), String("b")}));
}

TEST_F(DirListingTest, OnePassListsTheSameKindsAsThePatternListings)
{
    // The link's target does not exist, so it cannot be resolved to a folder and is counted as a
    // file.
    std::filesystem::create_symlink(scratch.Std("gone"), scratch.Std("dangling"));
    Names folders, files;
    EXPECT_TRUE(Dir::ListEntries(Path::ToNative(scratch.Str()), &folders, &files));
    // Both lists are sorted before the comparison, so the test does not depend on the order in
    // which ListEntries fills them.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    Names listedFolders, listedFiles;
    Dir::ListFoldersFiltered(Path::ToNativeFolder(scratch.Str()), listedFolders);
    Dir::ListFilesFiltered(Path::ToNativeFolder(scratch.Str()), listedFiles);
    EXPECT_EQ(folders, listedFolders); // the link to a folder among them
    EXPECT_EQ(files, listedFiles);     // the dangling link among them
    // Without lists: is there a folder at all?
    EXPECT_TRUE(Dir::ListEntries(Path::ToNative(scratch.Str()), nullptr, nullptr));
    // d.wav is an empty folder, so there is no folder inside it to report.
    EXPECT_FALSE(Dir::ListEntries(Path::ToNative(scratch.Str("d.wav")), nullptr, nullptr));
    EXPECT_FALSE(Dir::ListEntries(Path::ToNative(scratch.Str("missing")), &folders, &files));
}

TEST(DirTest, Remove)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.Std("empty"));
    std::filesystem::create_directories(scratch.Std("full/inner"));
    Dir::Remove(scratch.Str("empty/"));
    EXPECT_FALSE(Dir::Exists(scratch.Str("empty")));
    // Removing a folder that is already gone passes quietly.
    Dir::Remove(scratch.Str("empty"));
    const String full = scratch.Str("full");
    // Remove does not descend: a folder with contents stays, and the system's ENOTEMPTY is passed
    // on.
    ExpectFolderError([&] { Dir::Remove(full); }, "_wrmdir() failed", full, FileIO::RemoveError, ENOTEMPTY);
    EXPECT_TRUE(Dir::Exists(scratch.Str("full/inner")));
}

} // namespace
