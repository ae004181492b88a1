/*
 * Builds small window trees, saves them through Layout::SaveToFile or a window's SaveLayout, and
 * compares the XML text that lands in the scratch folder. Layout modes, design-created windows,
 * dialogs and unregistered types decide which elements appear, and a window with a layout name
 * moves its children into a file of that name. The later tests load a saved file into a fresh
 * window and save again, expecting identical text. Saving through a window needs the override
 * folder to be set first, while SaveToFile takes its folder as an argument.
 */
#include "ui/core/Layout.h"

#include "ui/core/Dialog.h"
#include "ui/core/LayoutFiles.h"

#include "LayoutTestWindows.h"

#include <gtest/gtest.h>

namespace {

using LayoutTest::Box;

// Being a Dialog::Base as well is the one difference from Box, and it is enough to keep the window
// out of the saved layout.
struct DialogBox : Box, UI::Dialog::Base {
    using Box::Box;
};

struct LayoutWriter : ::testing::Test, LayoutTest::Fixture {
    // The target folder is passed in, so this works without UseOverride. The result is read back
    // with ReadLayout("Out").
    bool Save(UI::Window* window, bool rootGeometry)
    {
        return UI::Layout::SaveToFile(Folder(), "UI/Layout/Out.layout", &frame, window, rootGeometry);
    }
};

TEST_F(LayoutWriter, WritesTheDeclarationAndElementsByMode)
{
    root->SetBounds(5, 6, 70, 80);
    Box* panel = new Box(&frame, root, "Panel"); // mode 3 but written directly: full
    panel->SetBounds(1, 2, 3, 4);
    Box* bare = new Box(&frame, panel, "Bare"); // mode 3 with a written child: kept bare
    UI::Window* made = canvas.GetWindowFactory().Create("Box", &frame, bare, "Made");
    made->SetLayoutMode(3); // factory windows are always full
    made->SetBounds(7, 8, 9, 10);
    // This is the one caption that gets set, so Made is the one element with a Property below it;
    // the untouched captions of the others are not written.
    canvas.GetPropertySerializer().DeserializeProperty(*made, "Caption", "String", "hi");
    new Box(&frame, panel, "Empty");               // mode 3 and nothing below: dropped
    Box* hidden = new Box(&frame, root, "Hidden"); // mode 4: direct, so full without geometry
    hidden->SetLayoutMode(4);
    new Box(&frame, hidden, "Below"); // not written below mode 4
    UI::Window* unregistered = new LayoutTest::Stray(&frame, panel, "Unregistered");
    // Marking it as design-created would make it a NewChild, but its type has no factory name to
    // write. Its child Lost goes with it, since there is no element to hold it.
    unregistered->SetDesignCreated(true); // left out with its subtree
    new Box(&frame, unregistered, "Lost");
    new DialogBox(&frame, root, "Dialog");

    ASSERT_TRUE(Save(root, true));
    const std::string text = ReadLayout("Out");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" standalone=\"yes\"?>", 0), 0u) << text;
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    // Parsing and printing again in compact form drops the indentation, so the expected string
    // checks elements, attributes and their order but not whitespace. Printing from the root
    // element also leaves out the declaration, which was checked above.
    tinyxml2::XMLPrinter compact(nullptr, true);
    document.RootElement()->Accept(&compact);
    // Empty, Hidden (mode 4 without geometry or children), Dialog and Unregistered are gone.
    EXPECT_EQ(std::string(compact.CStr()),
              "<KvCanvasLayout-1 X=\"5\" Y=\"6\" Width=\"70\" Height=\"80\">"
              "<Child Name=\"Panel\" X=\"1\" Y=\"2\" Width=\"3\" Height=\"4\">"
              "<Child Name=\"Bare\">"
              "<NewChild Name=\"Made\" Type=\"Box\" X=\"7\" Y=\"8\" Width=\"9\" Height=\"10\">"
              "<Property Name=\"Caption\" Type=\"String\" Value=\"hi\"/>"
              "</NewChild></Child></Child></KvCanvasLayout-1>")
        << text;
}

TEST_F(LayoutWriter, ANamedLayoutGoesToItsOwnFile)
{
    Box* panel = new Box(&frame, root, "Panel");
    // Mode 2 together with a layout name splits the window: its geometry and a Layout attribute
    // stay in Out, while Inner goes to Panel.layout.
    panel->SetLayoutMode(2);
    panel->SetLayoutName("Panel");
    panel->SetBounds(1, 1, 2, 2);
    new Box(&frame, panel, "Inner");
    Box* evil = new Box(&frame, root, "Evil");
    // A name that climbs out of the layout folder must not show up in the written text as a
    // reference.
    evil->SetLayoutName("../../outside");
    evil->SetBounds(3, 3, 1, 1);
    ASSERT_TRUE(Save(root, false));
    EXPECT_NE(
        ReadLayout("Out").find("<Child Name=\"Panel\" X=\"1\" Y=\"1\" Width=\"2\" Height=\"2\" Layout=\"Panel\"/>"),
        std::string::npos)
        << ReadLayout("Out");
    EXPECT_NE(ReadLayout("Panel").find("<Child Name=\"Inner\""), std::string::npos) << ReadLayout("Panel");
    EXPECT_EQ(ReadLayout("Out").find("outside"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "../outside.layout"));
}

TEST_F(LayoutWriter, SaveNeedsTheOverrideFolderAndMakesTheFoldersBelowIt)
{
    root->SetLayoutName("Main");
    // Without an override folder there is nowhere to save, so this fails although the window has a
    // layout name.
    EXPECT_FALSE(root->SaveLayout(true));
    UseOverride();
    EXPECT_FALSE(frame.SaveLayout()); // frames have no layout name yet
    EXPECT_FALSE(frame.LoadLayout());
    // With the whole UI folder gone, the next save has to create UI/Layout again before it can
    // write Main.layout.
    std::filesystem::remove_all(folder / "UI");
    EXPECT_TRUE(root->SaveLayout(true));
    EXPECT_FALSE(ReadLayout("Main").empty());
    EXPECT_TRUE(UI::Layout::SaveToFile(Folder(), "more/folders/Main.layout", &frame, root, true));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "more/folders/Main.layout"));
    // Folders below the base are made on demand, but the base itself has to exist: the save fails
    // and leaves no "missing" folder behind.
    const String missing = String((folder.string() + "/missing/").c_str());
    EXPECT_FALSE(UI::Layout::SaveToFile(missing, "UI/Layout/Main.layout", &frame, root, true));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    // No file with the .writing suffix may be left beside the finished layout.
    EXPECT_FALSE(std::filesystem::exists(folder / "UI/Layout/Main.layout.writing"));
}

TEST_F(LayoutWriter, WhatIsSavedLoadsBackAsTheSameTree)
{
    UseOverride();
    // A's own properties come after its child B on purpose, so the loader must accept properties
    // and children in either order.
    const std::string layout = R"(<KvCanvasLayout-1 X="2" Y="3" Width="40" Height="50">
        <Property Name="Caption" Type="String" Value="root"/>
        <NewChild Type="Box" Name="A" X="1" Y="2" Width="3" Height="4">
          <NewChild Type="Box" Name="B" X="5" Y="6" Width="7" Height="8">
            <Property Name="ToolTip" Type="String" Value="tip &amp; more"/>
          </NewChild>
          <Property Name="Caption" Type="String" Value="a"/>
          <Property Name="Color" Type="Color" Value="102030.80"/>
        </NewChild>
      </KvCanvasLayout-1>)";
    WriteLayout("Main", layout);
    ASSERT_TRUE(root->LoadLayout("Main"));
    root->SetLayoutName("Main");
    ASSERT_TRUE(root->SaveLayout(true));
    // The first save is the reference text. The handwritten layout differs from it in form, so the
    // comparison below is between two saves.
    const std::string first = ReadLayout("Main");

    Box copy(&frame, nullptr, "Copy");
    ASSERT_TRUE(copy.LoadLayout("Main"));
    ASSERT_NE(copy.GetChild("A"), nullptr);
    UI::Window* b = copy.GetChild("A")->GetChild("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(b->GetToolTip().CStr()), "tip & more");
    // The right edge is inclusive: X 5 and Width 7 give 5 + 7 - 1 = 11.
    EXPECT_EQ(b->GetBounds().right, 11);
    EXPECT_EQ(copy.GetBounds().left, 2);
    copy.SetLayoutName("Main");
    ASSERT_TRUE(copy.SaveLayout(true));
    EXPECT_EQ(ReadLayout("Main"), first);
    EXPECT_NE(first.find("Value=\"102030.80\""), std::string::npos) << first;
}

TEST_F(LayoutWriter, ARootWithItsOwnLayoutKeepsTheReferenceSoASecondSaveIsTheSame)
{
    UseOverride();
    struct Case {
        const char* name;
        const char* other; // the referenced layout, or none
        bool self;         // the root names its own file
    };
    const Case cases[] = {
        {"referenced file there",
         R"(<KvCanvasLayout-1><NewChild Type="Box" Name="Knob" X="1" Y="1" Width="4" Height="4"/></KvCanvasLayout-1>)",
         false},
        {"referenced file missing", nullptr, false},
        {"referencing itself", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty folder, since the case before it left Start, Other, First
        // or Second behind.
        std::filesystem::remove_all(folder / "UI/Layout");
        std::filesystem::create_directories(folder / "UI/Layout");
        if (c.other != nullptr)
            WriteLayout("Other", c.other);
        const bool self = c.self;
        const std::string reference = self ? "Start" : "Other";
        WriteLayout("Start", "<KvCanvasLayout-1 Layout=\"" + reference + R"(" X="2" Y="3" Width="40" Height="50">
            <NewChild Type="Box" Name="A" X="1" Y="2" Width="3" Height="4"/></KvCanvasLayout-1>)");
        // Every pass uses a new window, so the second save can depend only on what the first one
        // left on disk. The Layout attribute in the file must also have switched the window to its
        // own-file mode.
        const auto loadAndSave = [this](const char* from, const char* to) {
            Box window(&frame, nullptr, "Window");
            EXPECT_TRUE(window.LoadLayout(from));
            EXPECT_EQ(window.GetLayoutMode(), UI::Window::kLayoutOwnFile);
            EXPECT_TRUE(UI::Layout::SaveToFile(Folder(), String("UI/Layout/") + to + ".layout", &frame, &window, true));
            return ReadLayout(to);
        };
        // Saved over itself, a self-referencing root keeps its children in its one file.
        const char* const saved[] = {self ? "Start" : "First", self ? "Start" : "Second"};
        // For the first case, Start brings A and its reference brings Knob. The save writes the
        // root element to First and both children to Other, so loading First finds them again and
        // Second comes out the same.
        const std::string first = loadAndSave("Start", saved[0]);
        EXPECT_NE(first.find("<KvCanvasLayout-1 Layout=\"" + reference + R"(" X="2" Y="3" Width="40" Height="50")"),
                  std::string::npos)
            << first;
        // The children are in the referenced file, once.
        const std::string children = ReadLayout(reference);
        EXPECT_NE(children.find("Name=\"A\""), std::string::npos) << children;
        // The first and the last match are at the same place exactly when the name occurs once. A
        // second copy would mean the child was written both from Start and from the reference.
        EXPECT_EQ(children.find("Name=\"A\""), children.rfind("Name=\"A\"")) << children;
        // Knob must be there in the one case that supplied an Other file and absent in the two
        // that did not.
        EXPECT_EQ(children.find("Name=\"Knob\"") != std::string::npos, c.other != nullptr) << children;
        EXPECT_EQ(loadAndSave(saved[0], saved[1]), first);
    }
}

} // namespace
