/*
 * Checks the path text functions as they behave on a POSIX system, where both "/" and "\" are read
 * as separators. Tests mostly run a table of inputs against expected texts and stream the input
 * into the failure message, so a failing row can be identified. HOME and the current folder are
 * replaced through the scoped helpers, which keeps results independent of the account and folder
 * the tests run in. Relative paths, home expansion, simplifying, splitting into names and file
 * URLs are covered in turn, with null, empty and root inputs among the cases.
 */
#include "kvbase/util/io/Path.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Util;
using FileTestSupport::ScopedCurrentFolder;
using FileTestSupport::ScopedEnv;
using FileTestSupport::ScratchFolder;

// One row of a text-to-text table; the tests add what the rows share, such as the current folder
// in front of the expected text.
struct TextCase {
    const char* input;
    const char* expected;
};

TEST(PathTest, IsRelativeFollowsPosixRules)
{
    struct Case {
        const char* path;
        bool relative;
    };
    // The empty path counts as not relative although it has no leading separator, and "~/x" counts
    // as relative because the home folder is not expanded here.
    const Case cases[] = {
        {"", false},     {"a", true},      {"presets/a.xml", true},
        {"~/x", true},   {"/data", false}, // a leading separator is absolute here
        {"/", false},    {"\\x", false},   {"\\\\srv\\s", false},
        {"\\\\", false}, {"C:", true}, // a drive letter means nothing here
        {"C:/x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Path::IsRelative(String(c.path)), c.relative) << c.path;
}

TEST(PathTest, HomeExpandsFromTheEnvironment)
{
    {
        ScopedEnv home("HOME", std::string("/home/me"));
        // AsFolder expands "~" as ExpandHome does, and the result ends with a separator.
        EXPECT_EQ(Path::AsFolder(String("~")), "/home/me/");
        EXPECT_EQ(Path::ExpandHome(String("~")), "/home/me/");
        EXPECT_EQ(Path::ExpandHome(String("~/a/b.wav")), "/home/me/a/b.wav");
        // A backslash after "~" is accepted too and gives a single "/" in the result.
        EXPECT_EQ(Path::ExpandHome(String("~\\a")), "/home/me/a");
    }
    {
        // Without HOME the home folder is "/". "~/a" must then give "/a"; "//a" would read as a
        // network root.
        ScopedEnv home("HOME", std::nullopt);
        EXPECT_EQ(Path::AsFolder(String("~")), "/");
        EXPECT_EQ(Path::ExpandHome(String("~/a")), "/a");
    }
}

TEST(PathTest, RelativePathsAreMadeAbsoluteAgainstTheCurrentFolder)
{
    // Declared before the folder override, so it is destroyed after it: the process leaves the
    // scratch folder before that folder is deleted.
    ScratchFolder scratch;
    ScopedCurrentFolder current(scratch.Get());
    ScopedEnv home("HOME", std::string("/home/me"));
    // ScratchFolder stores its canonical path, so this text matches what the system reports as the
    // current folder even when the temporary folder is reached through a link.
    const std::string cwd = scratch.Std();

    // The expected texts are what follows the current folder. Backslashes inside a relative path
    // stay as they are: "D:\x" becomes the current folder plus "/D:\x".
    const TextCase normalized[] = {
        {"presets/a.xml", "/presets/a.xml"},
        {"~user/x", "/~user/x"}, // only "~" and "~/" mean the home folder
        {"D:\\x", "/D:\\x"},
    };
    for (const auto& c : normalized)
        EXPECT_EQ(Path::Normalize(String(c.input)), String((cwd + c.expected).c_str())) << c.input;

    EXPECT_EQ(Path::Normalize(String("/data/x")), "/data/x"); // left alone: already absolute
    EXPECT_EQ(Path::Normalize(String("\\data\\x")), "\\data\\x");
    // Blank or null text gives a null String, not the current folder.
    EXPECT_TRUE(Path::Normalize(String("   ")).IsNull());
    EXPECT_TRUE(Path::Normalize(String()).IsNull());
    EXPECT_TRUE(Path::AsFolder(String(" \t")).IsNull());
    // A trailing backslash already counts as the closing separator, so no "/" is added.
    EXPECT_EQ(Path::AsFolder(String("/a\\")), "/a\\");
    EXPECT_EQ(Path::AsFolder(String("/a")), "/a/");

    // The flag asks for the folder form. Empty text stays empty even with the flag set, where
    // Simplify would turn it into "/".
    EXPECT_TRUE(Path::ValueFromText(String(), false).IsEmpty());
    EXPECT_TRUE(Path::ValueFromText(String(""), true).IsEmpty());
    EXPECT_EQ(Path::ValueFromText(String("/a"), false), "/a");
    EXPECT_EQ(Path::ValueFromText(String("/a"), true), "/a/");
}

TEST(PathTest, CombineConcatenatesWithoutASeparator)
{
    EXPECT_EQ(Path::Combine(String("/a/"), String("b.wav")), "/a/b.wav");
    // The caller has to pass a folder that already ends in a separator; otherwise the two names
    // run together.
    EXPECT_EQ(Path::Combine(String("/a"), String("b.wav")), "/ab.wav");
}

TEST(PathTest, SlashConversions)
{
    // Separators are converted wherever they stand, the leading one included, and those already in
    // the wanted form stay.
    EXPECT_EQ(Path::ToBackslashes(String("/a/b\\c")), "\\a\\b\\c");
    EXPECT_EQ(Path::ToForwardSlashes(String("\\a\\b/c")), "/a/b/c");
    EXPECT_TRUE(Path::ToForwardSlashes(String()).IsEmpty());
}

TEST(PathTest, ResolveDotDot)
{
    // Each ".." removes the name before it. In "/a/b/../../../x" the first two take back b and a,
    // the third finds the root and does nothing, leaving "/x". "a/.." gives "." because empty text
    // would be taken for the root by Simplify and IsRoot. In "//a/../?/x", dropping "a" would
    // leave "//?/x", which starts like the long-path prefix, so "./" is put in between.
    const TextCase cases[] = {
        {"C:/a/b/../c", "C:/a/c"},
        {"C:/a/./b", "C:/a/./b"},
        {"..\\x", "../x"},
        {"\\\\server\\share\\x", "//server/share/x"},
        {"C:/a//b///", "C:/a/b"},
        {"\\\\?\\C:\\a", "C:/a"},
        {"/a/b/../c/", "/a/c"},
        {"///", "/"},
        // The root stays: ".." at the root is the root.
        {"/a/..", "/"},
        {"/..", "/"},
        {"/a/b/../../../x", "/x"},
        {"//srv/a/../..", "/"},
        // ".." only takes back a name.
        {"../..", "../.."},
        {"a/../..", ".."},
        {"a/./..", "a/./.."},
        {"a/..", "."},
        // Kept as written: "." is not walked over, so "a/./../b" keeps naming what it names
        // (not "a/b"), and leading ".." stay.
        {"a/./../b", "a/./../b"},
        {"../../x", "../../x"},
        // The long-path prefix alone is text, not the root, in every separator spelling.
        {"\\\\?\\", "//?"},
        {"//?/", "//?"},
        {"/\\?/", "//?"},
        {"\\\\?\\/", "/"},
        // Three separators are the root, never a network root.
        {"///?/x", "/?/x"},
        {"///srv/a", "/srv/a"},
        // Nor does a result start with the prefix, which would change what it names when read again.
        {"//a/../?/x", "//./?/x"},
        {"\\\\?\\\\\\?\\x", "//./?/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Path::ResolveDotDot(String(c.input)), c.expected) << c.input;
    EXPECT_TRUE(Path::ResolveDotDot(String()).IsEmpty());
}

TEST(PathTest, SimplifyEndsWithExactlyOneSeparator)
{
    // Same clean-up as ResolveDotDot, then one closing separator: "\a\b\..\" resolves to "/a" and
    // ends as "/a/". Empty text becomes the root.
    const TextCase cases[] = {
        {"", "/"}, {"/", "/"}, {"a", "a/"}, {"/a//", "/a/"}, {"\\a\\b\\..\\", "/a/"}, {"//srv", "//srv/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Path::Simplify(String(c.input)), c.expected) << c.input;
}

TEST(PathTest, NativeAndCanonicalForms)
{
    // Both functions share the table because they give the same results here. The closing
    // separator is dropped except on "/"; "C:/" loses it, since a drive is an ordinary name in
    // this respect.
    const TextCase native[] = {
        {"/", "/"}, // the root keeps its separator
        {"/a/b/", "/a/b"}, {"\\tmp\\x\\..\\y", "/tmp/y"}, {"\\\\?\\/tmp/x", "/tmp/x"}, {"C:/", "C:"}, {"", ""},
    };
    for (const auto& c : native) {
        EXPECT_EQ(Path::ToNative(String(c.input)), c.expected) << c.input;
        EXPECT_EQ(Path::ToCanonical(String(c.input)), c.expected) << c.input;
    }
    EXPECT_EQ(Path::ToNativeFolder(String("C:/music")), "C:/music/");
    // The folder form must not double the separator of the root.
    EXPECT_EQ(Path::ToNativeFolder(String("/")), "/");
    EXPECT_EQ(Path::ToCanonicalFolder(String("\\a\\b")), "/a/b/");
}

TEST(PathTest, GetLongPathKeepsAMissingPathAsGiven)
{
    ScratchFolder scratch;
    // The added separator lets the next check show that an existing folder comes back without it.
    const std::string existing = scratch.Std() + "/";
    EXPECT_EQ(Path::GetLongPath(String(existing.c_str())), String(scratch.Std().c_str()));
    // A path that does not exist keeps its backslashes and trailing separator; the network path
    // below is simplified all the same.
    EXPECT_EQ(Path::GetLongPath(String("\\no\\such\\folder\\")), "\\no\\such\\folder\\");
    EXPECT_EQ(Path::GetLongPath(String("\\\\srv\\share\\")), "//srv/share");
    EXPECT_EQ(Path::GetLongPath(String("/")), "/");
}

TEST(PathTest, IsSameComparesSimplifiedFormsWithCase)
{
    // Both sides simplify to "/a/c/", so separator style, ".." and a trailing separator make no
    // difference.
    EXPECT_TRUE(Path::IsSame(String("/a/b/../c"), String("\\a\\c\\")));
    EXPECT_TRUE(Path::IsSame(String("/x//y/"), String("/x/y")));
    EXPECT_FALSE(Path::IsSame(String("/Music/a.wav"), String("/music/a.wav"))); // distinct files here
    EXPECT_FALSE(Path::IsSame(String("/a"), String("/b")));
}

TEST(PathTest, GetParent)
{
    // The cut is made at the last separator of either kind, and "C:\a" keeps its own style in
    // "C:\". A drive does act as a root here: "C:name" has the parent "C:/". Roots are their own
    // parent, and a bare name lies in ".".
    const TextCase cases[] = {
        {"C:/a/b/", "C:/a"}, {"C:/a", "C:/"}, {"C:\\a", "C:\\"},   {"C:/", "C:/"}, {"C:name", "C:/"},
        {"/a", "/"},         {"name", "."},   {"/a/b\\c", "/a/b"}, {"/", "/"},     {"///", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Path::GetParent(String(c.input)), c.expected) << c.input;
    EXPECT_EQ(Path::GetParentFolder(String("/a/b.wav")), "/a/");
    EXPECT_TRUE(Path::GetParentFolder(String()).IsNull());
}

TEST(PathTest, NamesAndExtensions)
{
    struct Case {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* extension;
    };
    // A trailing separator is ignored when the name is taken. The last dot of the name splits it,
    // so "archive.tar.gz" has the base "archive.tar", and ".hidden" has an empty base. Dots in
    // folder names do not count.
    const Case cases[] = {
        {"C:/music/loops/", "loops", "loops", ""}, {"/x/take.WAV", "take.WAV", "take", "WAV"},
        {"noext", "noext", "noext", ""},           {"C:/x/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
        {"C:/x/.hidden", ".hidden", "", "hidden"}, {"/dir.d/file", "file", "file", ""},
        {"C:name.txt", "name.txt", "name", "txt"}, {"\\a\\b.c", "b.c", "b", "c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Path::GetFileName(String(c.path)), c.fileName) << c.path;
        EXPECT_EQ(Path::GetBaseName(String(c.path)), c.baseName) << c.path;
        EXPECT_EQ(Path::GetExtension(String(c.path)), c.extension) << c.path;
    }
    // A name without an extension gives empty text, not null.
    EXPECT_FALSE(Path::GetExtension(String("noext")).IsNull());
    EXPECT_EQ(Path::StripExtension(String("a.b.c")), "a.b");
}

TEST(PathTest, RootsAndDisplayNames)
{
    struct Case {
        const char* path;
        bool root;
    };
    // "C:" and "C:/" count as roots here although IsRelative calls them relative.
    const Case roots[] = {
        {"", true},
        {"/", true},
        {"//", true},
        {"\\", true},
        {"C:/", true},
        {"C:", true},
        // three characters once simplified, yet a folder
        {"/a", false},
        {"//x/", false},
        {"/a/b", false},
        // the long-path prefix alone
        {"\\\\?\\", false},
        {"//?/", false},
        {"\\/?\\", false},
    };
    for (const auto& c : roots)
        EXPECT_EQ(Path::IsRoot(String(c.path)), c.root) << c.path;

    EXPECT_TRUE(Path::GetDisplayName(String()).IsNull());
    EXPECT_EQ(Path::GetDisplayName(String("/")), "/");
    EXPECT_TRUE(Path::GetDisplayName(String("C:/")).IsNull()); // a relative name here
    EXPECT_EQ(Path::GetDisplayName(String("/music/loops/")), "loops");
}

TEST(PathTest, FileUrls)
{
    // Space, "#" and "%" are percent-encoded while "/" stays. Other bytes are encoded one by one,
    // so the two UTF-8 bytes of one letter become "%C3%A9".
    EXPECT_EQ(Path::ToFileUrl(String("/a b/c#1%.wav")), "file:///a%20b/c%231%25.wav");
    EXPECT_EQ(Path::ToFileUrl(String("\\tmp\\x")), "file:///tmp/x");
    EXPECT_EQ(Path::ToFileUrl(String("/\xC3\xA9")), "file:///%C3%A9");
    EXPECT_TRUE(Path::ToFileUrl(String("relative/x")).IsNull());
    EXPECT_TRUE(Path::ToFileUrl(String()).IsNull());
    const std::string longest = "/" + std::string(2084 - 8, 'a');
    EXPECT_EQ(Path::ToFileUrl(String(longest.c_str())).Length(), 2084u);
    EXPECT_TRUE(Path::ToFileUrl(String((longest + "a").c_str())).IsNull());
}

} // namespace
