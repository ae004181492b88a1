#include "ui/composite/FileExplorer.h"

#include "Canvas/UI/support/FileTree.h"
#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

String S(const std::string& text)
{
    return Bytes(text);
}
using Tree = FileTree;

// The rows as "depth name", folders marked with "/" and "+" when expanded.
Strings Shown(const UI::FileExplorer& model)
{
    std::vector<UI::FileExplorerRow> rows;
    model.BuildRows(rows);
    Strings out;
    for (const auto& row : rows)
        out.push_back(std::to_string(row.depth) + " " + row.displayName.CStr() +
                      (row.folder ? (row.expanded ? "/+" : "/") : ""));
    return out;
}

} // namespace

TEST(FileExplorerNames, NaturalOrderComparesDigitRunsByValueAndOtherBytesSigned)
{
    struct Case {
        std::string a, b;
    } ascending[] = {
        {"Take 2", "Take 10"},
        {"file7", "file07"}, // equal value: fewer leading zeros first
        {"file07", "file8"},
        {"file9", "file10"},
        {"a", "a1"},
        {"a1", "a2"},
        {"a2", "a10"},
        {"a10", "b"},
        {"1x", "x"},       // a digit run before any other run
        {"B", "a"},        // bytes, no case folding
        {"\xC3\xA9", "e"}, // bytes from 0x80 sort before ASCII
        {"", "a"},
        {"ab", "ab\x80"}, // a prefix run is smaller
        {"0", "00"},
        {"x\xB2", "x3"},     // the Latin-1 superscript two is a digit byte, and signed
        {"x9", "x\xB2\xB3"}, // one digit before two
    };
    for (const Case& c : ascending) {
        SCOPED_TRACE(c.a + " < " + c.b);
        EXPECT_TRUE(UI::FileExplorer::NaturalLess(S(c.a), S(c.b)));
        EXPECT_FALSE(UI::FileExplorer::NaturalLess(S(c.b), S(c.a)));
        EXPECT_FALSE(UI::FileExplorer::NaturalLess(S(c.a), S(c.a)));
    }
    EXPECT_FALSE(UI::FileExplorer::NaturalLess(String(), String("")));
}

TEST(FileExplorerNames, SplitAndTrailingSeparator)
{
    struct SplitCase {
        const char* text;
        Strings fields;
    } splits[] = {
        {"a,b", {"a", "b"}}, {",a,,", {"", "a", "", ""}}, {"abc", {"abc"}}, {",", {"", ""}}, {"", {}},
    };
    for (const SplitCase& c : splits) {
        SCOPED_TRACE(c.text);
        Strings got;
        for (const String& field : UI::FileExplorer::Split(',', String(c.text)))
            got.push_back(field.CStr());
        EXPECT_EQ(got, c.fields);
    }
    struct StripCase {
        const char* path;
        const char* stripped;
    } strips[] = {{"/a/b/", "/a/b"}, {"/a/b//", "/a/b/"}, {"/a/b", "/a/b"}, {"/", "/"}, {"", ""}};
    for (const StripCase& c : strips)
        EXPECT_EQ(std::string(UI::FileExplorer::StripTrailingBackslash(String(c.path)).CStr()), c.stripped) << c.path;
}

TEST(FileExplorerModel, FoldersByBytesFilesLowerCasedAndFiltersByteExact)
{
    Tree tree({"beta/", "Alpha/", "alpha2/", ".cache/", "Kick 10.wav", "kick 2.wav", "Kick 1.wav", "LOOP.WAV",
               ".hidden.wav", "notes.txt"});
    UI::FileExplorer model;
    model.options.hideHiddenFiles = true;
    model.SetFilters({String(".wav")});
    model.SetRootFolder(tree.Root());
    // A hidden folder stays; a hidden file and a file whose extension differs in case do not.
    EXPECT_EQ(Shown(model),
              (Strings {"1 .cache/", "1 Alpha/", "1 alpha2/", "1 beta/", "1 Kick 1", "1 kick 2", "1 Kick 10"}));

    UI::FileExplorer all;
    all.SetFilters({});
    all.SetRootFolder(tree.Root());
    EXPECT_EQ(Shown(all), (Strings {"1 .cache/", "1 Alpha/", "1 alpha2/", "1 beta/", "1 .hidden.wav", "1 Kick 1.wav",
                                    "1 kick 2.wav", "1 Kick 10.wav", "1 LOOP.WAV", "1 notes.txt"}));
    // A name that starts with its only dot shows nothing once extensions are hidden.
    Tree dots({".wav", "two.dots.wav"});
    UI::FileExplorer dotted;
    dotted.SetFilters({String(".wav")});
    dotted.SetRootFolder(dots.Root());
    EXPECT_EQ(Shown(dotted), (Strings {"1 ", "1 two.dots"}));
}

TEST(FileExplorerModel, TheRootIsReadOnceAndPathsCollapseSeparators)
{
    Tree tree({"a/"});
    UI::FileExplorer model;
    model.SetRootFolder(tree.Root() + "/");
    fs::create_directories(tree.path / "b");
    model.SetRootFolder(tree.Root()); // the same folder form: nothing read again
    EXPECT_EQ(Shown(model), (Strings {"1 a/"}));
    EXPECT_EQ(std::string(model.GetRootFolder().CStr()), tree.Root().CStr() + std::string("/"));

    UI::FileExplorer doubled;
    // Built by appending: GCC 12 takes an insert of a literal for an overlapping copy.
    const std::string path = tree.path.string();
    const size_t slash = path.rfind('/');
    const std::string spelled = std::string("//").append(path, 0, slash).append("/").append(path, slash);
    doubled.SetRootFolder(S(spelled)); // "///scratch//file-explorer-..."
    ASSERT_EQ(doubled.GetRootNode().GetChildren().size(), 2u);
    EXPECT_EQ(std::string(doubled.GetRootNode().GetChildren()[0].GetPath()->CStr()), tree.At("a"));
    EXPECT_EQ(std::string(doubled.GetRootNode().GetPath()->CStr()), tree.path.string());
    // An unset root names no folder at all.
    EXPECT_EQ(std::string(UI::FileExplorer().GetRootFolder().CStr()), "");
}

TEST(FileExplorerModel, DepthLimitListingCapAndRowCapBoundTheWork)
{
    Tree tree({"d1/d2/d3/d4/d5/d6/", "big/"});
    // A link back up the tree ends at the depth limit instead of looping.
    fs::create_directory_symlink(tree.path, tree.path / "d1" / "loop");
    UI::FileExplorer model;
    model.maximumDepth = 3;
    model.SetRootFolder(tree.Root());
    std::vector<String> opened;
    // Opened as far down as the limit lets the tree go: d5 is never read.
    EXPECT_FALSE(model.OpenTo(S(tree.At("d1/d2/d3/d4/d5")), opened));
    EXPECT_EQ(opened.size(), 4u);
    int levels = 0;
    for (const UI::FileExplorerNode* node = &model.GetRootNode(); node != nullptr; ++levels) {
        const UI::FileExplorerNode* next = nullptr;
        for (const UI::FileExplorerNode& child : node->GetChildren())
            if (child.GetName().CStr()[0] == 'd')
                next = &child;
        node = next;
    }
    EXPECT_EQ(levels - 1, 4); // d1 to d4 below the root

    // 10,000 reads per refresh: the 10,000th name is not taken.
    for (int i = 0; i < 10005; ++i)
        std::ofstream(tree.path / "big" / (std::string("f").append(std::to_string(i)).append(".xml"))).put('x');
    UI::FileExplorer capped;
    capped.SetRootFolder(S(tree.At("big")));
    EXPECT_EQ(capped.GetRootNode().GetFiles().size(), 9999u);
    EXPECT_EQ(capped.listingCount, UI::FileExplorer::kListingCap);
}

TEST(FileExplorerModel, PastTheRowCapFurtherFoldersAddNoRows)
{
    Tree tree({"many/", "next/n.xml", "top.xml"});
    for (int i = 0; i < 3005; ++i)
        std::ofstream(tree.path / "many" / (std::string("f").append(std::to_string(i)).append(".xml"))).put('x');
    UI::FileExplorer model;
    model.SetRootFolder(tree.Root());
    model.GetRootNode().ApplyExpandedList({S(tree.At("many")), S(tree.At("next"))});
    std::vector<UI::FileExplorerRow> rows;
    model.BuildRows(rows);
    // "many" and its 3,005 files; "next" checks after 3,000 and adds nothing; the root checked
    // before its children and keeps its file.
    ASSERT_EQ(rows.size(), 1u + 3005u + 1u);
    EXPECT_EQ(std::string(rows.back().displayName.CStr()), "top");
}

TEST(FileExplorerModel, RevealAndExpansionFlags)
{
    Tree tree({"a/b/", "a/b/hit.xml", "c/", "c/other.xml", "e/f/"});
    UI::FileExplorer model;
    model.SetRootFolder(tree.Root());
    model.RevealFiles({});
    // Every folder with sub-folders opens; the others stay closed.
    EXPECT_EQ(Shown(model), (Strings {"1 a/+", "2 b/", "1 c/", "1 e/+", "2 f/"}));
    model.RevealFiles({S(tree.At("a/b/hit.xml"))});
    EXPECT_EQ(Shown(model), (Strings {"1 a/+", "2 b/+", "3 hit", "1 c/", "1 e/+", "2 f/"}));
    // Expanding a folder by its path takes its whole subtree and lists every path.
    std::vector<String> listed;
    model.GetRootNode().ApplyExpandedList({});
    model.SetExpanded(S(tree.At("a")), true, listed);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(std::string(listed[1].CStr()), tree.At("a/b"));
    EXPECT_EQ(Shown(model)[1], "2 b/+");
    EXPECT_TRUE(model.ToggleExpanded(S(tree.At("c"))));
    EXPECT_FALSE(model.ToggleExpanded(S(tree.At("c/")))); // byte for byte
    EXPECT_TRUE(model.ToggleExpanded(tree.Root()));       // the root stays open
    EXPECT_TRUE(model.GetRootNode().IsExpanded());
}

TEST(FileExplorerModel, PinnedEntriesLeadTheRowsAndLendTheirIcons)
{
    Tree tree({"a/", "x.xml"});
    UI::FileExplorer model;
    EXPECT_EQ(model.GetEntryIcons(String("Favourites")).first, nullptr); // no entries: no icons
    auto star = UI::DIBits::Create(8, 8, 0xFFFFFF00u, true);
    auto dot = UI::DIBits::Create(8, 8, 0xFF808080u, true);
    auto ring = UI::DIBits::Create(8, 8, 0xFF00FFFFu, true);
    model.GetPinnedEntries().push_back({String("Favourites"), star, dot});
    model.GetPinnedEntries().push_back({String("Recent"), ring, ring});
    model.SetRootFolder(tree.Root());
    std::vector<UI::FileExplorerRow> rows;
    model.BuildRows(rows);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].pinned);
    EXPECT_EQ(rows[1].path, String("Recent"));
    EXPECT_EQ(rows[1].depth, 1);
    EXPECT_TRUE(rows[2].folder);
    EXPECT_EQ(model.GetEntryIcons(String("Recent")).first, ring);
    EXPECT_EQ(model.GetEntryIcons(String("Other")).first, star); // the first entry's
    EXPECT_EQ(model.GetEntryIcons(String("Other")).second, dot);
}

// Only opened folders are read: a deep tree, a link loop among them, costs what the user opens.
TEST(FileExplorerModel, FoldersAreReadWhenTheyAreOpened)
{
    Tree tree({"a/b/c/d/e/f/g/h/i/j/k/deep.xml", "a/b/side.xml", "z/", "top.xml"});
    fs::create_directory_symlink(tree.path, tree.path / "a" / "b" / "up");
    UI::FileExplorer model;
    model.maximumDepth = 64; // no limit needed when nothing is read ahead
    model.SetRootFolder(tree.Root());
    // The root's two folders and its file; nothing below is read.
    EXPECT_EQ(model.listingCount, 3u);
    ASSERT_EQ(model.GetRootNode().GetChildren().size(), 2u);
    const UI::FileExplorerNode& a = model.GetRootNode().GetChildren()[0];
    EXPECT_FALSE(a.IsRead());
    EXPECT_TRUE(a.GetChildren().empty());
    // A closed folder still shows whether it can be opened.
    std::vector<UI::FileExplorerRow> closed;
    model.BuildRows(closed);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_TRUE(closed[0].hasContent);
    EXPECT_FALSE(closed[1].hasContent);

    EXPECT_TRUE(model.ToggleExpanded(S(tree.At("a"))));
    EXPECT_TRUE(model.GetRootNode().GetChildren()[0].IsRead());
    EXPECT_EQ(model.listingCount, 1u) << "one folder read, its own count";
    EXPECT_EQ(Shown(model), (Strings {"1 a/+", "2 b/", "1 z/", "1 top"}));

    // Opening down to a folder reads each on the way, and names those that were closed.
    std::vector<String> opened;
    EXPECT_TRUE(model.OpenTo(S(tree.At("a/b/c/d/e/f/g/h/i/j/k") + "/"), opened));
    ASSERT_EQ(opened.size(), 10u);
    EXPECT_EQ(std::string(opened.front().CStr()), tree.At("a/b"));
    const Strings rows = Shown(model);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "12 deep"), rows.end()) << "past the old depth limit";
    // The link loop is listed but not followed.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "3 up/"), rows.end());
    // A name that merely starts like a folder's is not below it; a folder outside is not found.
    opened.clear();
    EXPECT_FALSE(model.OpenTo(S(tree.At("a/bx")), opened));
    EXPECT_FALSE(model.OpenTo(String("/nowhere"), opened));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(model.OpenTo(tree.Root(), opened)); // the root itself
}

// A folder opened from the view's list of open folders is read again after a rescan, and a
// refresh of the files leaves the folders never opened unread.
TEST(FileExplorerModel, RescanReadsTheOpenFoldersAgain)
{
    Tree tree({"a/one.xml", "b/two.xml"});
    UI::FileExplorer model;
    model.SetRootFolder(tree.Root());
    model.ToggleExpanded(S(tree.At("a")));
    std::ofstream(tree.path / "a" / "new.xml").put('x');
    model.listingCount = 0;
    model.GetRootNode().Refresh(false, false, false);
    EXPECT_EQ(Shown(model), (Strings {"1 a/", "1 b/"})) << "new nodes start closed";
    model.GetRootNode().ApplyExpandedList({S(tree.At("a"))});
    EXPECT_EQ(Shown(model), (Strings {"1 a/+", "2 new", "2 one", "1 b/"}));
    model.GetRootNode().RefreshFiles(false, std::nullopt);
    EXPECT_FALSE(model.GetRootNode().GetChildren()[1].IsRead());
    EXPECT_TRUE(model.GetRootNode().GetChildren()[1].GetFiles().empty());
}
