/*
 * Exercises the layout reader, which applies an XML layout to a window or to a whole frame,
 * creating windows and setting bounds, metrics and properties. Some tests parse a string and apply
 * it directly; the others write layout files and load them by name, which works only once the
 * override folder is switched on. The windows share a log of what happens to them, and that is how
 * the order of steps is checked. The later tests cover the limits that stop recursion, long
 * chains, huge layouts and unsuitable names or files.
 */
#include "ui/core/Layout.h"

#include "ui/core/LayoutFiles.h"

#include "LayoutTestWindows.h"

#include <gtest/gtest.h>

#include <tinyxml2.h>

namespace {

using LayoutTest::Box;

struct LayoutReader : ::testing::Test, LayoutTest::Fixture {
    // A null window applies the layout to the frame itself, where its children stand for top-level
    // windows. The return value is the reader's own verdict, separate from whether the text
    // parsed.
    bool Apply(const std::string& text, UI::Window* window)
    {
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
        return UI::Layout::ApplyDocument(String(), document, &frame, window);
    }
    std::string Caption(UI::Window* window) const
    {
        // A caption that was never set reads as empty, so the tests can't tell it from one set to
        // "".
        return window->GetProperty<String>("Caption").ValueOr(String()).CStr();
    }
};

struct ReaderCase {
    const char* what;
    const char* layout;
    UI::Rect rootBounds;      // Root starts at (1, 10, 1, 10)
    std::vector<int> metrics; // Root's metrics afterwards
    const char* aCaption;     // child "A"'s caption
};

TEST_F(LayoutReader, AppliesRootAttributesAndChildrenAsTheFileSays)
{
    // Bounds are listed as left, right, top, bottom. In the clamping case X stops at -16384 and
    // the width at 16384, so the right edge is -16384 + 16384 - 1 = -1; the height of -5 becomes
    // 0, which puts the bottom one above the top at 16383.
    const ReaderCase cases[] = {
        {"metrics stop at the first non-integer",
         R"(<KvCanvasLayout-1 Metric0="4" Metric1="x" Metric2="9"/>)",
         {1, 10, 1, 10},
         {4},
         ""},
        {"a non-numeric X counts as 0",
         R"(<KvCanvasLayout-1 X="left" Y="5" Width="20" Height="3"/>)",
         {0, 19, 5, 7},
         {},
         ""},
        {"geometry is clamped",
         R"(<KvCanvasLayout-1 X="-99999" Y="99999" Width="99999999" Height="-5"/>)",
         {-16384, -16384 + 16383, 16384, 16383},
         {},
         ""},
        {"another version applies nothing",
         R"(<KvCanvasLayout-2 X="5" Metric0="1"><Child Name="A"><Property Name="Caption" Type="String" Value="no"/></Child></KvCanvasLayout-2>)",
         {1, 10, 1, 10},
         {},
         ""},
        {"a Child without X keeps its bounds but gets its contents",
         R"(<KvCanvasLayout-1><Child Name="A" Metric0="3"><Property Name="Caption" Type="String" Value="yes"/></Child></KvCanvasLayout-1>)",
         {1, 10, 1, 10},
         {},
         "yes"},
        {"a name as text content",
         R"(<KvCanvasLayout-1><Child>A<Property Name="Caption" Type="String" Value="text"/></Child></KvCanvasLayout-1>)",
         {1, 10, 1, 10},
         {},
         "text"},
        {"a property without a type is skipped",
         R"(<KvCanvasLayout-1><Child Name="A"><Property Name="Caption" Value="x"/></Child></KvCanvasLayout-1>)",
         {1, 10, 1, 10},
         {},
         ""},
        {"an unknown type is skipped",
         R"(<KvCanvasLayout-1><Child Name="A"><Property Name="Caption" Type="FilePaths" Value="x"/></Child></KvCanvasLayout-1>)",
         {1, 10, 1, 10},
         {},
         ""},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Box* a = new Box(&frame, root, "A");
        a->SetBounds(2, 2, 4, 4);
        // SetBounds takes x, y, width and height, so this yields the edges 1 to 10 on both axes.
        root->SetBounds(1, 1, 10, 10);
        const bool accepted = Apply(c.layout, root);
        // Only the version in the root element decides acceptance; skipped properties and bad
        // numbers still count as success.
        EXPECT_EQ(accepted, std::string(c.layout).find("KvCanvasLayout-1") != std::string::npos);
        EXPECT_EQ(root->GetBounds().left, c.rootBounds.left);
        EXPECT_EQ(root->GetBounds().right, c.rootBounds.right);
        EXPECT_EQ(root->GetBounds().top, c.rootBounds.top);
        EXPECT_EQ(root->GetBounds().bottom, c.rootBounds.bottom);
        std::vector<int> metrics = root->GetMetrics();
        EXPECT_EQ(metrics, c.metrics);
        EXPECT_EQ(a->GetBounds().left, 2);
        // No case gives the child an X, and without it even its Metric0="3" goes unapplied, while
        // its properties are still read.
        EXPECT_TRUE(a->GetMetrics().empty());
        EXPECT_EQ(Caption(a), c.aCaption);
        delete a;
        delete root;
        // A new root for each case keeps metrics and captions from leaking into the next one.
        root = new Box(&frame, nullptr, "Root", &log);
    }
}

TEST_F(LayoutReader, PropertiesFollowChildrenInsideAnElementButInterleaveAtTheRoot)
{
    Box* a = new Box(&frame, root, "A");
    a->SetBounds(0, 0, 1, 1);
    // Drops whatever the set-up logged, so the comparison below sees only the reader's work.
    log.clear();
    EXPECT_TRUE(Apply(R"(<KvCanvasLayout-1>
        <Property Name="Caption" Type="String" Value="first"/>
        <Child Name="A" X="3" Y="4" Width="5" Height="6" Metric0="7">
          <Property Name="Caption" Type="String" Value="a"/>
          <NewChild Type="Box" Name="B"/>
          <NewChild Type="Unknown" Name="C"/>
        </Child>
        <Property Name="Caption" Type="String" Value="last"/>
        <Unknown/>
      </KvCanvasLayout-1>)",
                      root));
    // Inside the Child element B is created before A's caption is set, although the property
    // stands first in the text. At the root, document order holds, so "first" and "last" enclose
    // everything done to A. The unknown type and the unknown element leave no entry.
    EXPECT_EQ(log, (std::vector<std::string> {"Root: caption first", "A: metric 0=7", "A: child B", "B: loaded",
                                              "A: caption a", "A: loaded", "Root: caption last"}));
    // The right edge is X + Width - 1, here 3 + 5 - 1 = 7.
    EXPECT_EQ(a->GetLayoutBounds().right, 7);
    UI::Window* b = a->GetChild("B");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsDesignCreated());
    EXPECT_EQ(b->GetLayoutMode(), 0);
    EXPECT_EQ(a->GetChild("C"), nullptr);
}

TEST_F(LayoutReader, AFrameLayoutReachesTopLevelWindowsAndMakesNewOnes)
{
    EXPECT_TRUE(Apply(R"(<KvCanvasLayout-1><Property Name="Caption" Type="String" Value="ignored"/>
        <Child Name="Root" X="1" Y="2" Width="3" Height="4"/><NewChild Type="Box" Name="Top"/></KvCanvasLayout-1>)",
                      nullptr));
    // The existing window is found by its name and moved; the frame-level property touches no
    // window, as the empty caption shows.
    EXPECT_EQ(root->GetBounds().top, 2);
    EXPECT_EQ(Caption(root), "");
    UI::Window* made = nullptr;
    for (UI::Window* window : frame.GetTopLevelWindows())
        made = window->GetName() == "Top" ? window : made;
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsDesignCreated());
    // The new top-level window has no parent, so the test disposes of it itself.
    delete made;
}

TEST_F(LayoutReader, NestedLayoutsLoadOnceAndRefuseRecursionAndBadNames)
{
    // From here on, names are resolved to files in the override folder.
    UseOverride();
    WriteLayout("A", R"(<KvCanvasLayout-1 Layout="A"><NewChild Type="Box" Name="FromA"/></KvCanvasLayout-1>)");
    WriteLayout("B", R"(<KvCanvasLayout-1 Layout="C"><NewChild Type="Box" Name="FromB"/></KvCanvasLayout-1>)");
    WriteLayout("C", R"(<KvCanvasLayout-1 Layout="B"><NewChild Type="Box" Name="FromC"/></KvCanvasLayout-1>)");
    std::filesystem::create_directories(folder / "secret");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything tries to load it.
    std::ofstream(folder / "secret/x.layout")
        << R"(<KvCanvasLayout-1><NewChild Type="Box" Name="Escaped"/></KvCanvasLayout-1>)";

    EXPECT_TRUE(root->LoadLayout("A"));
    // Layout A names itself, yet its child is made only once. B and C name each other, and each
    // still contributes its own child.
    EXPECT_EQ(root->GetChildren().size(), 1u);
    EXPECT_TRUE(root->LoadLayout("B"));
    EXPECT_NE(root->GetChild("FromB"), nullptr);
    EXPECT_NE(root->GetChild("FromC"), nullptr);

    // The first name would lead from UI/Layout up to the file just written. Each name is tried
    // twice, as a direct load and as a nested Layout attribute.
    for (const char* name : {"../../secret/x", "..", ".", "a/b", "x\\y", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(root->LoadLayout(name));
        Apply(std::string(R"(<KvCanvasLayout-1 Layout=")") + name + R"("/>)", root);
        EXPECT_EQ(root->GetChild("Escaped"), nullptr);
    }

    // A missing nested layout still marks the window as having its own file.
    Box* child = new Box(&frame, root, "Child");
    EXPECT_TRUE(Apply(R"(<KvCanvasLayout-1><Child Name="Child" X="0" Layout="Missing"/></KvCanvasLayout-1>)", root));
    EXPECT_EQ(child->GetLayoutMode(), 2);
    EXPECT_EQ(child->GetLayoutName(), "Missing");
}

TEST_F(LayoutReader, DeepChainsStopAtSixteenLevels)
{
    UseOverride();
    // Named numbers: GCC 12 takes "x" + std::to_string(n) for an overlapping copy.
    for (int i = 0; i < 30; ++i) {
        const std::string self = std::to_string(i);
        const std::string next = std::to_string(i + 1);
        WriteLayout("L" + self, "<KvCanvasLayout-1 Layout=\"L" + next + "\"><NewChild Type=\"Box\" Name=\"N" + self +
                                    "\"/></KvCanvasLayout-1>");
    }
    // Thirty files are linked, but L0 to L15 make up the sixteen levels and L16 is not read.
    // Hitting the limit is not a failure: the load reports success with what it has built.
    EXPECT_TRUE(root->LoadLayout("L0"));
    EXPECT_NE(root->GetChild("N15"), nullptr);
    EXPECT_EQ(root->GetChild("N16"), nullptr);
}

TEST_F(LayoutReader, OneLoadMakesAtMostTenThousandWindows)
{
    std::string text = "<KvCanvasLayout-1>";
    // Five more than the limit; the surplus is dropped and the load still succeeds.
    for (int i = 0; i < 10005; ++i)
        text += "<NewChild Type=\"Box\" Name=\"W" + std::to_string(i) + "\"/>";
    text += "</KvCanvasLayout-1>";
    EXPECT_TRUE(Apply(text, root));
    EXPECT_EQ(root->GetChildren().size(), 10000u);
    UI::Window::DeleteDesignCreatedChildren(root);
}

TEST_F(LayoutReader, OverrideFileFirstThenTheArchive)
{
    // Without the override the archive has no layouts: nothing loads.
    EXPECT_FALSE(root->LoadLayout("Main"));
    WriteLayout("Main", R"(<KvCanvasLayout-1 X="1" Y="1" Width="4" Height="4"/>)");
    // The file exists now, but until the override is enabled it is not looked at.
    EXPECT_FALSE(root->LoadLayout("Main"));
    UseOverride();
    log.clear();
    EXPECT_TRUE(root->LoadLayout("Main"));
    EXPECT_EQ(root->Width(), 4);
    // The loaded notice has to come last, after the bounds have been applied.
    EXPECT_EQ(log.back(), "Root: loaded");

    // A folder given explicitly is read as a file; a missing file falls through to the archive
    // lookup, which the resource manager answers from its override folder.
    EXPECT_TRUE(UI::LoadLayoutWithOverride(Folder(), "UI/Layout/Main.layout", &frame, root));
    EXPECT_FALSE(UI::LoadLayoutWithOverride(Folder(), "UI/Layout/None.layout", &frame, root));
    WriteLayout("Empty", "");
    EXPECT_FALSE(UI::Layout::LoadFromFile(Folder() + "/UI/Layout/Empty.layout", &frame, root));
    WriteLayout("Broken", "<KvCanvasLayout-1><Child>");
    EXPECT_FALSE(UI::Layout::LoadFromFile(Folder() + "/UI/Layout/Broken.layout", &frame, root));
    // A well-formed layout padded with spaces to just over 4 MiB, so its size is the reason it is
    // refused, not its content.
    WriteLayout("Big", "<KvCanvasLayout-1/>" + std::string(4u << 20, ' '));
    EXPECT_FALSE(UI::Layout::LoadFromFile(Folder() + "/UI/Layout/Big.layout", &frame, root));
    EXPECT_FALSE(UI::Layout::LoadFromFile(Folder() + "/UI/Layout", &frame, root)); // a folder
}

} // namespace
