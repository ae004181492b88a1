/*
 * Builds a UI::TreeList, feeds it nodes, clicks and filters, and checks which rows show, where
 * they sit and which selections are announced. A node is known by an id, counted up from 1, and by
 * a key window through which later nodes name their parent. CollectVisibleNodes tells what the
 * filters and collapsed nodes let through, while Placed reads the rows as they sit in the scroll
 * view. Clicks and SelectAdjacent add to the emitted list; SelectIds and DeselectIds do not. Two
 * tests draw into memory and check pixels.
 */
#include "ui/composite/TreeList.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "platform/window/Messages.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/DIBSection.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PropertyTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TreeListTest : TextFixture::Canvas {
    TreeListTest()
    {
        tree.SetBounds(0, 0, 300, 200);
        tree.SelectionChanged.connect([this](const std::vector<unsigned>& ids) { emitted.push_back(ids); });
    }
    // a, b under the root and c under a: ids 1, 2, 3.
    void AddABC()
    {
        // Only the last call passes true, so the rows are laid out once, after all three nodes
        // exist. The parent has to come before its child, because an unknown parent key makes
        // AddItem fail.
        tree.AddItem("a", false, nullptr, &kA);
        tree.AddItem("b", false, nullptr, &kB);
        tree.AddItem("c", true, &kA, &kC);
    }
    std::vector<std::string> Visible() const
    {
        std::vector<std::string> texts;
        for (const auto& node : tree.CollectVisibleNodes())
            texts.push_back(node->text.CStr());
        return texts;
    }
    // Where each shown row sits in the scroll view's content, the overlay left out.
    std::vector<std::pair<std::string, int>> Placed() const
    {
        std::vector<std::pair<std::string, int>> rows;
        for (const UI::ScrollView::Entry& e : tree.GetScrollView()->GetEntries())
            if (auto* row = dynamic_cast<UI::TreeListItem*>(e.window))
                rows.emplace_back(row->GetNode()->text.CStr(), e.y);
        return rows;
    }
    std::vector<unsigned> Selected() const
    {
        // Takes hidden nodes in as well and goes in tree order, not id order: with c under a,
        // selecting everything gives 1, 3, 2.
        std::vector<unsigned> ids;
        for (const auto& node : tree.CollectAllNodes())
            if (node->selected)
                ids.push_back(node->id);
        return ids;
    }
    void Click(unsigned id, unsigned modifiers = 0)
    {
        // Column 200 is well right of the expander box and 9 is the middle of an 18-pixel row, so
        // this is a click on the row itself.
        tree.GetItem(id)->OnMouseDown(TestMouse::Down({200, 9}, modifiers));
    }
    void ClickExpander(unsigned id)
    {
        UI::TreeListItem* row = tree.GetItem(id);
        const UI::Rect box = row->GetExpanderRect();
        row->OnMouseDown(TestMouse::Down({box.right, box.bottom})); // the edge counts
    }

    HeadlessWindows windows;
    // The keys: windows, as the list reads them for layout names and property values.
    UI::Window kA {&frame, nullptr, "A"}, kB {&frame, nullptr, "B"}, kC {&frame, nullptr, "C"},
        kD {&frame, nullptr, "D"}, kE {&frame, nullptr, "E"};
    // Declared after the key windows, so it is destroyed before them and its nodes do not outlive
    // the windows their keys point to.
    UI::TreeList tree {&frame, nullptr, "Tree"};
    std::vector<std::vector<unsigned>> emitted;
};

using Rows = std::vector<std::pair<std::string, int>>;

// Rows are 18 pixels high and stacked in pre-order. While a is collapsed, b sits at 18; opening a
// puts c there and pushes b to 36, and the content grows to 3 * 18 = 54.
TEST_F(TreeListTest, RowsStartCollapsedAndExpandInPreOrder)
{
    EXPECT_EQ(tree.GetScrollView()->GetName(), String("Scroll View"));
    EXPECT_EQ(tree.GetScrollView()->GetBounds(), tree.LocalBounds());
    EXPECT_EQ(tree.GetLineOverlay()->GetName(), String("Line Overlay"));
    AddABC();
    const std::vector<std::shared_ptr<UI::TreeNode>> all = tree.CollectAllNodes();
    ASSERT_EQ(all.size(), 3u);
    const std::pair<unsigned, unsigned> idDepth[] = {{1, 1}, {3, 2}, {2, 1}}; // pre-order: a, c, b
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->id, idDepth[i].first);
        EXPECT_EQ(all[i]->depth, idDepth[i].second);
    }
    EXPECT_EQ(tree.GetItem(3)->GetName(), String("Tree List Item 'c' (ID 3)"));
    EXPECT_EQ(tree.GetItem(3)->Width(), 600);
    EXPECT_EQ(tree.GetItem(3)->Height(), 18);
    EXPECT_EQ(Placed(), (Rows {{"a", 0}, {"b", 18}}));
    EXPECT_FALSE(tree.GetItem(3)->IsVisible());

    // A click beside the box of a childless row is a plain click.
    ClickExpander(2);
    EXPECT_EQ(emitted, (std::vector<std::vector<unsigned>> {{2}}));
    ClickExpander(1);
    EXPECT_EQ(Placed(), (Rows {{"a", 0}, {"c", 18}, {"b", 36}}));
    EXPECT_EQ(tree.GetScrollView()->GetContentSize().height, 54);
    EXPECT_EQ(tree.GetScrollView()->GetEntries().front().window, tree.GetLineOverlay());
    EXPECT_EQ(emitted.size(), 1u); // the expander emits nothing
    ClickExpander(1);
    EXPECT_EQ(Placed(), (Rows {{"a", 0}, {"b", 18}}));
}

// A failed add uses up no id: after three nodes and one orphan, d gets 4. Neither removing b nor
// Clear sets the count back, so e gets 5.
TEST_F(TreeListTest, IdsAreNeverReusedAndUnknownParentsChangeNothing)
{
    AddABC();
    EXPECT_FALSE(tree.AddItem("orphan", true, &kD, &kE));
    EXPECT_EQ(tree.CollectAllNodes().size(), 3u);
    tree.RemoveItem(2);
    EXPECT_EQ(tree.AddItem("d", true, nullptr, &kD), std::optional<unsigned>(4u));
    tree.Clear();
    EXPECT_TRUE(tree.CollectAllNodes().empty());
    EXPECT_TRUE(tree.GetScrollView()->GetEntries().empty());
    EXPECT_EQ(tree.GetItem(1), nullptr);
    EXPECT_FALSE(tree.AddItem("under a", true, &kA, &kE)); // keys are forgotten too
    EXPECT_EQ(tree.AddItem("e", true, nullptr, &kE), std::optional<unsigned>(5u));
    tree.RemoveItem(99);
    EXPECT_EQ(Visible(), (std::vector<std::string> {"e"}));
}

// Removing c takes d with it, so the two slots at 18 and 36 go: b moves from 54 to 18 and e from
// 72 to 36. The content size stays as it was, since only a layout computes it anew. Node 4 leaves
// the selection and its key no longer names a parent.
TEST_F(TreeListTest, RemovingTakesTheSubtreeAndMovesLaterRowsUpWithoutRelayout)
{
    AddABC();
    tree.AddItem("d", false, &kC, &kD);
    tree.AddItem("e", true, nullptr, &kE);
    tree.SelectIds({1, 4});
    tree.RevealSelection(); // d's ancestors a and c expanded: a, c, d, b, e
    ASSERT_EQ(Placed(), (Rows {{"a", 0}, {"c", 18}, {"d", 36}, {"b", 54}, {"e", 72}}));
    const UI::Size content = tree.GetScrollView()->GetContentSize();
    tree.RemoveItem(3);
    EXPECT_EQ(tree.GetItem(3), nullptr);
    EXPECT_EQ(tree.GetItem(4), nullptr);
    EXPECT_EQ(Placed(), (Rows {{"a", 0}, {"b", 18}, {"e", 36}})) << "each removed row's followers move up one slot";
    EXPECT_EQ(tree.GetScrollView()->GetContentSize(), content);
    EXPECT_EQ(Selected(), (std::vector<unsigned> {1}));
    EXPECT_FALSE(tree.AddItem("under d", true, &kD, nullptr));
    EXPECT_TRUE(tree.GetRoot()->children.front()->children.empty());
}

// Removal has to follow the child links, not look children up by key. The null key now leads to
// node 5 and kC to node 6, so a lookup would delete those two and leave the real children, 2 and
// 4, behind.
TEST_F(TreeListTest, RemovingTakesChildrenWhoseKeysNameOtherNodes)
{
    tree.AddItem("a", false, nullptr, &kA);
    tree.AddItem("keyless child", false, &kA, nullptr); // 2
    tree.AddItem("b", false, nullptr, &kB);
    tree.AddItem("shared child", false, &kB, &kC);          // 4
    tree.AddItem("keyless other", false, nullptr, nullptr); // 5: the null key's newest node
    tree.AddItem("c again", true, nullptr, &kC);            // 6: the key's newest node
    tree.RemoveItem(1);
    tree.RemoveItem(3);
    EXPECT_EQ(tree.GetItem(2), nullptr);
    EXPECT_EQ(tree.GetItem(4), nullptr);
    EXPECT_EQ(Visible(), (std::vector<std::string> {"keyless other", "c again"}));
    EXPECT_NE(tree.GetItem(6), nullptr);
    for (const UI::ScrollView::Entry& e : tree.GetScrollView()->GetEntries()) {
        if (auto* row = dynamic_cast<UI::TreeListItem*>(e.window)) {
            EXPECT_TRUE(row->GetNode()) << "no row outlives its node";
        }
    }
}

// Removing the newer node drops the key altogether: it does not fall back to "old", which stays in
// the list but can no longer be named as a parent.
TEST_F(TreeListTest, AKeyAddedTwicePointsAtTheNewerNode)
{
    tree.AddItem("old", false, nullptr, &kA);
    tree.AddItem("new", false, nullptr, &kA);
    EXPECT_EQ(tree.AddItem("child", false, &kA, &kB), std::optional<unsigned>(3u));
    EXPECT_EQ(tree.CollectAllNodes()[2]->parent->text, String("new"));
    tree.RemoveItem(2);
    EXPECT_FALSE(tree.AddItem("again", false, &kA, &kC));
    EXPECT_NE(tree.GetItem(1), nullptr);
}

// Row centres are at 9, 27 and 45, and the lines are dotted, one pixel in two. That gives 9 dots
// across at y = 27 and 10 down at x = 16; they share the corner (16, 27), so 18 pixels are
// expected. The white ground makes everything drawn stand out.
TEST_F(TreeListTest, LineOverlayJoinsAParentToItsChildren)
{
    AddABC();
    ClickExpander(1);
    UI::MemoryDrawContext context("Overlay");
    context.SetSize({64, 54});
    context.SetClipRect({0, 63, 0, 53});
    context.DrawRect({0, 63, 0, 53}, 1, 0xFFFFFFFFu, 255);
    tree.GetLineOverlay()->Draw(context);
    std::set<std::pair<int, int>> black;
    const uint32_t* pixels = context.GetSurface()->Pixels();
    const int stride = context.GetSurface()->Stride();
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 64; ++x)
            if ((pixels[y * stride + x] & 0xFFFFFFu) == 0)
                black.insert({x, y});
    std::set<std::pair<int, int>> expected;
    for (int x = 16; x <= 32; x += 2)
        expected.insert({x, 27}); // to c's centre
    for (int y = 9; y <= 27; y += 2)
        expected.insert({16, y}); // from a's centre down to its last child's
    EXPECT_EQ(black, expected);
}

// The typed text is trimmed and lowercased before it is stored. For "c", a stays as the way to the
// match and x stays because it lies below it. A name match does not open its ancestors: with a
// collapsed, only a shows.
TEST_F(TreeListTest, NameFilterKeepsAncestorsAndIsDroppedBelowAMatch)
{
    AddABC();
    tree.AddItem("x", true, &kC, &kD); // under c, no match of its own
    struct Case {
        const char* typed;
        const char* stored;
        std::vector<std::string> collapsed; // a collapsed
        std::vector<std::string> expanded;  // a and c expanded
    } cases[] = {
        {"  C ", "c", {"a"}, {"a", "c", "x"}},
        {"A", "a", {"a"}, {"a", "c", "x"}},
        {"b", "b", {"b"}, {"b"}},
        {"zz", "zz", {}, {}},
        {"", "", {"a", "b"}, {"a", "c", "x", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Expansion outlasts a filter change, so each case first closes what the one before
        // opened. This reaches filtered-out nodes too: a and c are closed while "zz" still hides
        // them, and the last case then shows only a and b.
        tree.SelectIds({1, 3});
        tree.SetSelectedExpanded(false); // a and c collapsed
        tree.SelectIds({});
        tree.SetNameFilter(c.typed);
        EXPECT_EQ(tree.GetNameFilter(), String(c.stored));
        EXPECT_EQ(Visible(), c.collapsed);
        tree.SelectIds({1, 3});
        tree.SetSelectedExpanded(true);
        EXPECT_EQ(Visible(), c.expanded);
        tree.SelectIds({});
    }
}

// With c selected, a shows only as its ancestor and b drops out. With a selected, c comes along
// although it is not selected itself. The selection calls lay the list out again on their own, as
// Placed shows, and emit nothing.
TEST_F(TreeListTest, SelectedOnlyShowsTheSubtreeOfASelectedNode)
{
    AddABC();
    tree.SelectIds({1});
    tree.SetSelectedExpanded(true);
    tree.SelectIds({3});
    tree.SetShowSelectedOnly(true);
    tree.Relayout();
    EXPECT_EQ(Visible(), (std::vector<std::string> {"a", "c"}));
    tree.SelectIds({1});
    EXPECT_EQ(Placed(), (Rows {{"a", 0}, {"c", 18}})) << "a selected parent brings its subtree";
    tree.DeselectIds({1});
    EXPECT_TRUE(Placed().empty());
    EXPECT_TRUE(emitted.empty());
}

// Plain clicks replace the selection, Shift adds to it and Ctrl toggles one row. The emitted lists
// are whole selections in tree order, hence {1, 3, 2} after the Shift click on c.
TEST_F(TreeListTest, ClicksSelectToggleAndAdd)
{
    AddABC();
    Click(1);
    Click(2, UI::MouseFlag::kShift);
    Click(1, UI::MouseFlag::kCtrl);
    Click(1, UI::MouseFlag::kCtrl);
    Click(3, UI::MouseFlag::kShift); // hidden rows still take clicks
    Click(2);
    const std::vector<std::vector<unsigned>> expected {{1}, {1, 2}, {2}, {1, 2}, {1, 3, 2}, {2}};
    EXPECT_EQ(emitted, expected);
    EXPECT_EQ(Selected(), (std::vector<unsigned> {2}));
}

// The move starts from the outermost selected row in its direction: from {2, 4}, down starts at 4
// and gives 5, up starts at 2 and gives 1. At either end the selection stays, and with nothing
// selected down takes the first row and up the last.
TEST_F(TreeListTest, SelectAdjacentMovesPastTheOuterSelectedRow)
{
    struct Case {
        std::vector<unsigned> before;
        bool down;
        std::vector<unsigned> after;
    } cases[] = {
        {{2, 4}, true, {5}},
        {{2, 4}, false, {1}},
        {{5}, true, {5}},
        {{1}, false, {1}},
        {{3}, true, {4}},
        {{}, true, {1}},
        {{}, false, {5}},
        // Without a row outside the selection each selected row keeps its place.
        {{1, 2, 3, 4, 5}, true, {1, 2, 3, 4, 5}},
    };
    UI::Window* keys[] = {&kA, &kB, &kC, &kD, &kE};
    for (int i = 0; i < 5; ++i)
        tree.AddItem(String("row %1").ArgInt(i + 1), false, nullptr, keys[i]);
    tree.Relayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "down " << c.down << " from " << c.before.size());
        tree.SelectIds(c.before);
        emitted.clear();
        tree.SelectAdjacent(c.down);
        EXPECT_EQ(Selected(), c.after);
        // One list with a single id comes out even when nothing changes: with all five rows
        // selected, {1} is emitted and the five stay selected.
        EXPECT_EQ(emitted, (std::vector<std::vector<unsigned>> {{c.after.front()}}));
    }
}

TEST_F(TreeListTest, AnEmptyListMovesNothingAndEmitsNothing)
{
    tree.SelectNext();
    tree.SelectPrevious();
    tree.RevealSelection();
    EXPECT_TRUE(emitted.empty());
    EXPECT_TRUE(tree.CollectVisibleNodes().empty());
}

// The list is 60 pixels high, little more than three rows, so most rows start out of view. The ten
// fillers take ids 4 to 13, which makes "deep" 14; showing it means opening both a and c.
TEST_F(TreeListTest, RevealSelectionExpandsAncestorsAndScrollsToTheFirst)
{
    tree.SetBounds(0, 0, 300, 60);
    AddABC();
    for (int i = 0; i < 10; ++i)
        tree.AddItem(String("filler %1").ArgInt(i), false, nullptr, nullptr);
    tree.AddItem("deep", true, &kC, &kD); // id 14
    tree.SelectIds({14});
    tree.RevealSelection();
    EXPECT_FALSE(tree.GetRoot()->children.front()->collapsed);
    EXPECT_EQ(Visible()[2], "deep");
    tree.GetScrollView()->ScrollTo({0, 200});
    tree.SelectIds({2});
    tree.RevealSelection();
    // Below a, c and deep, b is the fourth row and ends at 4 * 18 = 72, so a list still scrolled
    // near its bottom fails here.
    EXPECT_LE(tree.GetScrollView()->GetScrollPosition().y, 4 * 18);
}

// Values are read from the windows used as keys. A property whose type is not known shows as "--"
// rather than as missing, while a window without the property gives no value at all. The value
// filter "2" then leaves only quiet, as neither "11" nor "--" matches.
TEST_F(TreeListTest, PropertyFilterReadsTheKeyWindows)
{
    UI::Window loud {&frame, nullptr, "Loud"};
    UI::Window quiet {&frame, nullptr, "Quiet"};
    UI::Window bare {&frame, nullptr, "Bare"};
    UI::Window odd {&frame, nullptr, "Odd"};
    loud.AddProperty<String>("Level", UI::PropertyType::kString, String("11"));
    quiet.AddProperty<String>("Level", UI::PropertyType::kString, String("2"));
    odd.AddProperty<int>("Level", "No Such Type", 5);
    loud.SetLayoutName("LoudLayout");
    tree.AddItem("bare", false, nullptr, &bare);
    tree.AddItem("loud", false, &bare, &loud);
    tree.AddItem("quiet", false, nullptr, &quiet);
    tree.AddItem("odd", true, nullptr, &odd);
    EXPECT_EQ(tree.CollectVisibleNodes()[0]->GetPropertyValueText(), std::nullopt);
    tree.SetPropertyName("Level");
    // bare lacks the property but stays for its child, and opens for it.
    EXPECT_EQ(Visible(), (std::vector<std::string> {"bare", "loud", "quiet", "odd"}));
    const auto nodes = tree.CollectVisibleNodes();
    EXPECT_EQ(nodes[1]->GetPropertyValueText(), std::optional<String>("11"));
    EXPECT_EQ(nodes[3]->GetPropertyValueText(), std::optional<String>("--"));
    EXPECT_EQ(nodes[0]->GetPropertyValueText(), std::nullopt);
    EXPECT_EQ(nodes[1]->GetKeyLayoutName(), String("LoudLayout"));
    tree.SetPropertyValueFilter(true, "2");
    EXPECT_EQ(Visible(), (std::vector<std::string> {"quiet"}));
    tree.SetPropertyValueFilter(false, "2");
    tree.SetPropertyName("");
    EXPECT_EQ(Visible(), (std::vector<std::string> {"bare", "loud", "quiet", "odd"})) << "the expansion stays";
}

TEST_F(TreeListTest, Screenshot)
{
    UI::Window keyed {&frame, nullptr, "Keyed"};
    keyed.SetLayoutName("Panel");
    keyed.AddProperty<String>("Level", UI::PropertyType::kString, String("7"));
    tree.AddItem("Oscillators", false, nullptr, &kA);
    tree.AddItem("Sine", false, &kA, &kB);
    tree.AddItem("Saw", false, &kA, &keyed);
    tree.AddItem("Filters", false, nullptr, &kC);
    tree.AddItem("Low pass", false, &kC, &kD);
    tree.AddItem("Effects", false, nullptr, &kE);
    for (unsigned id = 1; id <= 6; ++id)
        tree.GetItem(id)->SetColor(0xFF000000u);
    // Opens Oscillators before the filters are set, so row 0 is drawn expanded with its children
    // below it.
    tree.SelectIds({1, 3});
    tree.SetSelectedExpanded(true);
    tree.SelectIds({2});
    tree.SetNameFilter("s");
    tree.SetPropertyName("Level");
    tree.SetPropertyName("");
    UI::MemoryDrawContext context("Tree surface");
    context.SetSize({300, 200});
    context.SetClipRect({0, 299, 0, 199});
    context.DrawRect({0, 299, 0, 199}, 1, 0xFFFFFFFFu, 255);
    tree.Draw(context);
    const uint32_t* pixels = context.GetSurface()->Pixels();
    const int stride = context.GetSurface()->Stride();
    // Row 0 (Oscillators, expanded): its box's frame at depth 1, centre line inside.
    const int inset = tree.GetScrollView()->GetInset();
    EXPECT_EQ(pixels[(inset + 5) * stride + inset + 12] & 0xFFFFFFu, 0u);
    EXPECT_EQ(pixels[(inset + 9) * stride + inset + 14] & 0xFFFFFFu, 0u);
    EXPECT_NE(WriteScreenshotPng({pixels, pixels + stride * 200}, stride, 200, "tree-list.png"), "");
}

} // namespace

// A cleared list keeps its rows for the next additions: each comes back as a new row would, with
// the new node's name, no colour of its old node, and clicks reaching its new node.
TEST_F(TreeListTest, RowsOfAClearedListComeBackForNewNodes)
{
    AddABC();
    ClickExpander(1);
    tree.GetItem(3)->SetColor(0xff0000ffu);
    // Kept as addresses only, to tell after Clear whether a row window is one of the old ones.
    const std::set<UI::Window*> before {tree.GetItem(1), tree.GetItem(2), tree.GetItem(3)};
    tree.Clear();
    EXPECT_TRUE(Placed().empty());

    tree.AddItem("d", false, nullptr, &kD);
    tree.AddItem("e", true, &kD, &kE);
    for (const unsigned id : {4u, 5u}) {
        EXPECT_TRUE(before.count(tree.GetItem(id)) == 1) << id;
        EXPECT_EQ(tree.GetItem(id)->GetColorProperty(), 0u) << id;
    }
    EXPECT_EQ(tree.GetItem(5)->GetName(), String("Tree List Item 'e' (ID 5)"));
    EXPECT_EQ(Placed(), (Rows {{"d", 0}}));
    // The row now stands for node 4, so the emitted id proves that no link to its old node is
    // left.
    Click(4);
    EXPECT_EQ(emitted.back(), (std::vector<unsigned> {4}));
    ClickExpander(4);
    EXPECT_EQ(Placed(), (Rows {{"d", 0}, {"e", 18}}));
    // More nodes than spare rows: the rest are made new.
    tree.AddItem("f", true, nullptr, &kA);
    tree.AddItem("g", true, nullptr, &kB);
    // Three rows were spare; d, e and f use them up, so g needs a new one. The old rows still
    // exist, so the new window cannot have one of their addresses.
    EXPECT_EQ(before.count(tree.GetItem(7)), 0u);
    EXPECT_EQ(Placed(), (Rows {{"d", 0}, {"e", 18}, {"f", 36}, {"g", 54}}));
}
