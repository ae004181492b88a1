/*
 * Checks ParseUriList, which turns a text list of URIs, one to a line, into the local file paths
 * they name. A table of small lists covers decoding and which entries are dropped, comparing whole
 * results so that order counts too. A second test steps just up to and just past the limits on
 * path length, entry count and total size.
 */
#include "platform/window/UriList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Platform::Window::ParseUriList;
using Paths = std::vector<std::string>;

TEST(UriList, LocalFileUrisBecomeDecodedPaths)
{
    struct Case {
        const char* name;
        std::string list;
        Paths expected;
    };
    // A refused entry drops out alone and its neighbours stay. The raw NUL row gives its length, 9
    // + 1 + 1 + 2 + 10 = 23, because a plain literal would end at the NUL.
    const Case cases[] = {
        {"two files",
         "file:///tmp/a.wav\r\nfile:///home/u/My%20Loops/b%2Ewav\r\n",
         {"/tmp/a.wav", "/home/u/My Loops/b.wav"}},
        {"bare LF, no last break", "file:///a\nfile:///b", {"/a", "/b"}},
        {"localhost and the short form", "FILE://LocalHost/l\r\nfile:/s", {"/l", "/s"}},
        {"comments and blanks", "# from a file manager\r\n\r\nfile:///c\r\n", {"/c"}},
        {"UTF-8 escapes", "file:///%C3%A9t%C3%A9", {"/\xC3\xA9t\xC3\xA9"}},
        {"query and fragment cut", "file:///q?x=1\r\nfile:///f#top", {"/q", "/f"}},
        {"other schemes left out", "http://x/y\r\nsmb://h/s\r\nfile:///k", {"/k"}},
        {"another machine", "file://server/share/x\r\nfile:///k", {"/k"}},
        {"relative", "file:relative\r\nfile://", {}},
        {"NUL refused", "file:///a%00b\r\nfile:///ok", {"/ok"}},
        {"raw NUL refused", std::string("file:///a\0b\r\nfile:///ok", 23), {"/ok"}},
        {"bad escapes", "file:///a%2\r\nfile:///b%zz\r\nfile:///c%", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseUriList(c.list), c.expected) << c.name;
}

TEST(UriList, BoundsOnPathsCountAndSize)
{
    const std::string longest = "/" + std::string(4095, 'p');
    EXPECT_EQ(ParseUriList("file://" + longest), Paths {longest});
    // An escape counts as the one byte it decodes to.
    EXPECT_EQ(ParseUriList("file://" + longest.substr(0, 4094) + "%41"), Paths {longest.substr(0, 4094) + "A"});
    // At 4097 bytes, one over the limit, only that entry is lost.
    EXPECT_EQ(ParseUriList("file://" + longest + "q\r\nfile:///k"), Paths {"/k"});

    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "file:///f\r\n";
    EXPECT_EQ(ParseUriList(many).size(), 100000u);
    // Entry 100001 empties the whole result instead of cutting it at 100000.
    EXPECT_TRUE(ParseUriList(many + "file:///g").empty());

    // Over 16 MiB in all, even of comments: nothing.
    std::string large = "file:///x\r\n#" + std::string((size_t {16} << 20) - 12, 'c');
    // The 12 bytes before the filler bring this to exactly 16 MiB, which still parses.
    EXPECT_EQ(ParseUriList(large), Paths {"/x"});
    EXPECT_TRUE(ParseUriList(large + "c").empty());
}
