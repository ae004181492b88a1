/*
 * Exercises the design tool panel that a canvas holds, with its window tree, window maker, pixel
 * zoom and property editor, under a headless window system. The fixture opens a host window,
 * builds a small window tree and turns design mode on with a toggled lock key and one tick, so a
 * test starts with an active design linked to the panel. Tests then change the design and read the
 * panel's controls, or work the controls and read the design. A lock key counts at the next tick,
 * and answers to dialogs and menus must be in place before the call that asks for them.
 */
#include "ui/design/DesignAid.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/TestFonts.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/Messages.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/composite/TreeList.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"
#include "ui/core/WindowFactory.h"
#include "ui/design/Design.h"
#include "ui/design/PixelZoom.h"
#include "ui/design/WindowMaker.h"
#include "ui/design/WindowTree.h"
#include "ui/dialogs/FileDialogWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Platform::Window::VK_CAPITAL;
using Platform::Window::VK_CONTROL;
using Platform::Window::VK_MENU;

// A designed frame under a headless window system whose design took the canvas's design aid at
// its switch-on: a panel at (20, 10) with two children of widths 10 and 6.
struct Aid : ::testing::Test, TestHive::Private {
    // Runs once before the first test of the suite, so the font configuration is set before the
    // fixture builds a canvas.
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }
    void SetUp() override
    {
        // The canvas is a member and already exists when SetUp runs, so the setting is written
        // first and then read in by the reload.
        Util::ConfigFile("SOFTWARE/Tolvane").SetInt("RuntimeDesignEnable", 1);
        canvas.ReloadDesignSettings();
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Host", nullptr, nullptr);
        // Rectangles are given as left, right, top, bottom with both ends included: {0, 99, 0, 59}
        // is a client area of 100 x 60.
        host->OpenAt(0, 0, "Host", {0, 99, 0, 59}, false, true, {}, false);
        panel = new UI::Window(&Frame(), nullptr, "Panel");
        // SetBounds takes left, top, width, height in the parent's coordinates. The panel covers x
        // 20 to 59 and y 10 to 39 of the frame, so First at local (2, 3) starts at frame (22, 13)
        // and its bounds read {2, 11, 3, 10}.
        panel->SetBounds(20, 10, 40, 30);
        first = new UI::Window(&Frame(), panel, "First");
        first->SetBounds(2, 3, 10, 8);
        second = new UI::Window(&Frame(), panel, "Second");
        second->SetBounds(20, 15, 6, 4);
        // Has to come before the tick below: the design links to the aid while it switches on,
        // which the last assertion checks. Until then the name text reports that no frame is being
        // designed.
        canvas.EnsureDesignAid();
        ASSERT_NE(canvas.GetDesignAid(), nullptr);
        EXPECT_EQ(Name(), "No live design frame is active");
        // The second argument is the held state and the third the toggled state. Design mode goes
        // by the toggled one, and the frame looks at it in Tick.
        windows->SetKeyState(VK_CAPITAL, false, true);
        Frame().Tick();
        ASSERT_TRUE(design().IsActive());
        ASSERT_EQ(design().GetDesignAid(), canvas.GetDesignAid());
    }
    // Goes through the host on each call, so neither this nor design() may be used once a test has
    // reset the host.
    UI::Frame& Frame() const { return *host->GetFrame(); }
    UI::Design& design() const { return Frame().GetDesign(); }
    UI::DesignAid& aid() const { return *canvas.GetDesignAid(); }
    std::string Name() const { return aid().GetNameText().GetLabelText().CStr(); }
    std::string Field(size_t i) const { return aid().GetGeometryField(i).GetText().CStr(); }
    // Stands for a user's edit: SetText fills the field and TextEdited makes the aid act on it. To
    // change two fields in one edit, a test fills the first with SetText alone and the last with
    // this.
    void Type(size_t i, const char* text)
    {
        aid().GetGeometryField(i).SetText(text);
        aid().GetGeometryField(i).TextEdited();
    }

    // Members are destroyed in reverse order, so the host and its frame go first, then the canvas,
    // and the headless window system last.
    HeadlessWindows windows;
    UI::Canvas canvas {"AidTest"};
    std::unique_ptr<UI::Native::HostWindow> host;
    // The fixture never deletes these windows. A test that deletes one must not use the pointer
    // afterwards.
    UI::Window* panel = nullptr;
    UI::Window* first = nullptr;
    UI::Window* second = nullptr;
};

TEST_F(Aid, TheReadOutNamesTheSelectionOrTheSelectedGuides)
{
    // The expected name, left and width for each kind of selection. First and Second have lefts 2
    // and 20, so the smaller, 2, is shown whichever was selected first. Their widths 10 and 6
    // differ, so the field shows a placeholder but can still be edited.
    const struct Case {
        std::vector<UI::Window*> windows;
        std::vector<int32_t> vertical, horizontal;
        const char* name;
        const char* x;
        const char* width;
        bool widthEnabled;
    } cases[] = {
        {{}, {}, {}, "No selection", "", "", false},
        {{first, second}, {}, {}, "2 windows selected", "2", "[...]", true},
        {{second, first}, {}, {}, "2 windows selected", "2", "[...]", true},
        {{}, {30}, {}, "One vertical guide selected", "30", "", false},
        {{}, {}, {12, 40, 7}, "3 horizontal guides selected", "", "", false},
        {{}, {30}, {12}, "2 guides selected", "30", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        design().ClearSelection();
        // Guides are added selected, by the third argument of AddGuide, so deleting the selected
        // ones removes what the previous case left behind.
        design().DeleteSelectedGuides();
        for (const int32_t p : c.vertical)
            design().AddGuide(0, p, true);
        for (const int32_t p : c.horizontal)
            design().AddGuide(1, p, true);
        if (!c.windows.empty())
            design().SelectWindows(c.windows);
        // Nothing is ticked or refreshed between the selection and these checks, so the read-out
        // has to be updated by the selection calls themselves.
        EXPECT_EQ(Name(), c.name);
        EXPECT_EQ(Field(0), c.x);
        EXPECT_EQ(Field(2), c.width);
        EXPECT_EQ(aid().GetGeometryField(2).IsEnabled(), c.widthEnabled);
        // The address belongs to a single window, and no case here selects exactly one.
        EXPECT_EQ(std::string(aid().GetPointerField().GetText().CStr()), "");
    }
    // The selection of the last case still stands after the loop, with its horizontal guide at 12.
    EXPECT_EQ(Field(1), "12") << "the lowest horizontal guide";
}

TEST_F(Aid, OneWindowShowsItsWholeAddressAndAFixedWidthStaysShownButLocked)
{
    // First is 10 wide already, so the call changes no size. It locks the width, which is what
    // disables the field below.
    first->SetWidth(10); // fixed by its code
    design().SelectWindow(first);
    EXPECT_EQ(Name(), "First");
    const std::string pointer = aid().GetPointerField().GetText().CStr();
    // Two digits for each byte after the "0x", so leading zeros are kept: 18 characters where a
    // pointer has 8 bytes.
    ASSERT_EQ(pointer.size(), 2u + 2 * sizeof(uintptr_t)) << pointer;
    EXPECT_EQ(pointer.substr(0, 2), "0x");
    // Parsing starts behind the two prefix characters and must give back the very address of the
    // window.
    EXPECT_EQ(std::strtoull(pointer.c_str() + 2, nullptr, 16), reinterpret_cast<uintptr_t>(first));
    EXPECT_EQ(pointer.find_first_of("abcdef"), std::string::npos) << "upper-case digits";
    EXPECT_EQ(Field(2), "10");
    EXPECT_FALSE(aid().GetGeometryField(2).IsEnabled());

    aid().GetPointerField().SetText("typed");
    aid().GetPointerField().TextEdited();
    EXPECT_EQ(std::string(aid().GetPointerField().GetText().CStr()), pointer) << "the field only shows the address";
}

TEST_F(Aid, TypedGeometryMovesTheGroupAndIsOneUndoStep)
{
    design().SelectWindows({first, second});
    // Text only, not yet applied: the TextEdited inside Type takes this field and the width
    // together, which is why one undo covers both.
    aid().GetGeometryField(0).SetText("5");
    Type(2, "12");
    // The left goes from 2 to 5, a move of 3, so Second goes from 20 to 23. The width of 12 then
    // puts the right edges at 5 + 11 = 16 and 23 + 11 = 34, while the tops and heights stay.
    EXPECT_EQ(first->GetBounds(), (UI::Rect {5, 16, 3, 10}));
    EXPECT_EQ(second->GetBounds(), (UI::Rect {23, 34, 15, 18})) << "moved by the same amount";

    Frame().DispatchKeyEvent(0, 'Z', 0, 0, false); // plain Z does nothing
    Frame().DispatchKeyEvent(0, 'Z', 0, UI::MouseFlag::kCtrl, false);
    // A single undo restores the position and the width of both windows, although two fields were
    // changed.
    EXPECT_EQ(first->GetBounds(), (UI::Rect {2, 11, 3, 10}));
    EXPECT_EQ(second->GetBounds(), (UI::Rect {20, 25, 15, 18}));

    // Text that is no number leaves the position alone without stopping the edit: the height of 4
    // typed next still applies, giving First the rows 3 to 6.
    aid().GetGeometryField(0).SetText("left");
    Type(3, "4");
    EXPECT_EQ(first->GetBounds(), (UI::Rect {2, 11, 3, 6})) << "letters give no move; the height is given to both";
    EXPECT_EQ(second->GetBounds().Height(), 4);
}

TEST_F(Aid, TheOverrideFieldDrivesTheResourceManagerTheSettingAndTheSaveAllButton)
{
    ScratchFolder scratch {"aid-override"};
    const String typed = String((scratch.path.string() + "/res").c_str());
    UI::SimpleEdit& field = aid().GetOverrideField();
    // Unlike the geometry fields, this one needs no TextEdited call: setting its text is enough to
    // reach the resource manager and the settings.
    field.SetText(typed);
    // The two places keep different forms: the resource manager holds the path as a folder, the
    // setting holds the text without that change. The setting's key ends in the name the canvas
    // was built with.
    EXPECT_EQ(Util::ResourceManager::Instance().GetOverrideFolder(), Util::Path::AsFolder(typed));
    EXPECT_EQ(canvas.GetSettings()->GetString("ResourceOverridePath.AidTest", String()), typed) << "as typed";
    design().SelectWindow(first); // the read-out enables every button first
    EXPECT_TRUE(aid().GetCommandButton(1).IsEnabled());

    aid().ClearOverrideFolder();
    // The default "x" would come back if the setting were missing, so this tells a cleared setting
    // from an absent one.
    EXPECT_EQ(canvas.GetSettings()->GetString("ResourceOverridePath.AidTest", String("x")), "");
    EXPECT_FALSE(aid().GetCommandButton(1).IsEnabled());
    // A new selection refreshes the read-out, which enables the buttons. The save-all button has
    // to end up disabled all the same while no override folder is set.
    design().SelectWindow(second);
    EXPECT_FALSE(aid().GetCommandButton(1).IsEnabled()) << "applied after the read-out's enabling";
}

TEST_F(Aid, TheBrowseButtonPutsTheChosenFolderInTheField)
{
    // A presenter that opens no dialog: it notes the title it was asked with and hands back the
    // answer prepared by the test.
    struct Chooser : UI::Native::FileDialogPresenter {
        UI::Native::FileDialogAnswer Present(const UI::Native::FileDialogSetup& setup) override
        {
            title = setup.title.CStr();
            return answer;
        }
        // As constructed, the answer counts as cancelled, so the first browse leaves the field
        // empty.
        UI::Native::FileDialogAnswer answer;
        std::string title;
    } chooser;
    aid().SetFolderPresenter(&chooser);
    aid().BrowseOverrideFolder();
    EXPECT_EQ(chooser.title, "Select Resource Directory");
    EXPECT_TRUE(aid().GetOverrideField().GetText().IsEmpty()) << "cancelled";

    // Accepted, with one path. The path has no trailing slash, and the aid adds it before the text
    // goes into the field.
    chooser.answer = {true, {String("/tmp/chosen")}, 0};
    aid().BrowseOverrideFolder();
    EXPECT_EQ(std::string(aid().GetOverrideField().GetText().CStr()), "/tmp/chosen/");
    EXPECT_EQ(Util::ResourceManager::Instance().GetOverrideFolder(), "/tmp/chosen/");
    // The resource manager is shared by the whole process, so the override folder is taken back
    // before the test ends.
    aid().ClearOverrideFolder();
}

// As installed on a canvas, the aid's folder chooser and the pixel zoom's "Save zoom area as a
// PNG", which writes the zoom's area of the frame where the user said ("zoom" typed: "zoom.png").
// Both ask through the presenter the canvas holds when they ask, which the program installs (the
// editor's own dialogs); with none they ask nothing and save nothing.
TEST_F(Aid, TheAidChoosesFoldersAndSavesTheZoomAreaThroughItsCanvassPresenter)
{
    ScratchFolder scratch {"aid-save"};
    // The area that the zoom saves: 20 x 10 pixels at the frame's top left corner.
    Frame().GetDesign().SetCaptureRect({0, 19, 0, 9});
    // A frame that has painted, as a shown one has.
    Frame().SetPaintEnabled(true);
    panel->InvalidateAll();
    windows->PumpPending();
    // No presenter is installed yet, so both requests must come back without writing a file or
    // filling the field.
    aid().GetPixelZoom().SaveAreaRequested(&Frame());
    aid().BrowseOverrideFolder();
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path)) << "saved with no presenter to ask";
    EXPECT_EQ(std::string(aid().GetOverrideField().GetText().CStr()), "");

    UI::Native::DrawnFileDialogPresenter drawn(&canvas);
    // Installed after the aid was made and already used, which shows that the aid asks the canvas
    // for its presenter at each request.
    canvas.SetFileDialogPresenter(&drawn);
    std::string title;
    // Answers the dialog from inside the call that opened it, so the file can be checked as soon
    // as SaveAreaRequested returns. The title is read from the dialog's host window, with empty
    // text if there is none.
    drawn.onShown = [&](UI::Native::FileDialogWindow& dialog) {
        title = dialog.GetFrame() != nullptr && dialog.GetFrame()->GetHostWindow() != nullptr
                    ? dialog.GetFrame()->GetHostWindow()->GetTitle().CStr()
                    : "";
        dialog.GoToFolder(String(scratch.path.string().c_str()));
        dialog.GetNameEdit()->SetText("zoom");
        dialog.Accept();
    };
    aid().GetPixelZoom().SaveAreaRequested(&Frame());
    EXPECT_EQ(title, "Save Screenshot");
    EXPECT_TRUE(std::filesystem::exists(scratch.path / "zoom.png")) << "the zoom area was not saved";

    // Choosing a folder needs no name: going to the folder and accepting is enough, and the field
    // gets the folder with a slash at its end.
    drawn.onShown = [&](UI::Native::FileDialogWindow& dialog) {
        dialog.GoToFolder(String(scratch.path.string().c_str()));
        dialog.Accept();
    };
    aid().BrowseOverrideFolder();
    EXPECT_EQ(std::string(aid().GetOverrideField().GetText().CStr()), scratch.path.string() + "/");
    aid().ClearOverrideFolder();
    // The presenter is a local variable and the canvas outlives it, so the canvas must let go of
    // the pointer before the test returns.
    canvas.SetFileDialogPresenter(nullptr);
}

TEST_F(Aid, TheSnapSettingIsSharedByTheKeyAndTheCheckBoxAndTheForceBoxKeepsDesignOn)
{
    // The starting value is read and not assumed, so the test holds whichever way the setting
    // starts.
    const bool before = aid().IsSnapToGuides();
    Frame().DispatchKeyEvent(0, 'G', 0, 0, false);
    EXPECT_NE(aid().IsSnapToGuides(), before);
    EXPECT_EQ(aid().GetSnapCheckBox().IsChecked(), aid().IsSnapToGuides());
    // The key, the check box and the stored value must agree after one key press, with no tick in
    // between.
    EXPECT_EQ(Util::ConfigFile("SOFTWARE/Tolvane").GetInt("DesignSnapToGuides", 2) != 0, aid().IsSnapToGuides());

    // Forced before the lock key is switched off. In the other order the tick could leave design
    // mode before the force setting counts.
    aid().ToggleDesignForced();
    windows->SetKeyState(VK_CAPITAL, false, false);
    Frame().Tick();
    EXPECT_TRUE(design().IsActive()) << "forced on without a lock key";
    // With the force setting off again, the next tick finds no lock key and ends design mode.
    aid().ToggleDesignForced();
    Frame().Tick();
    EXPECT_FALSE(design().IsActive());
}

TEST_F(Aid, WindowTreeRowsAreColouredByStateAndTheLayoutNameWins)
{
    // One state for each row, and a last row in which the window is hidden, disabled and created
    // in design mode at once. There the layout colour must win over the other three.
    struct Case {
        const char* name;
        bool visible, enabled, created;
        const char* layout;
        std::optional<uint32_t> colour;
    };
    const Case cases[] = {
        {"plain", true, true, false, "", std::nullopt},
        {"hidden", false, true, false, "", UI::WindowTree::kHidden},
        {"disabled", true, false, false, "", UI::WindowTree::kDisabled},
        {"made", true, true, true, "", UI::WindowTree::kCreated},
        {"hidden with a layout", false, false, true, "Own", UI::WindowTree::kHasLayout},
    };
    std::vector<UI::Window*> made;
    for (const Case& c : cases) {
        auto* window = new UI::Window(&Frame(), panel, c.name);
        if (!c.visible)
            window->Hide();
        window->SetEnabled(c.enabled);
        window->SetDesignCreated(c.created);
        window->SetLayoutName(c.layout);
        made.push_back(window);
    }
    // Shown after the windows were made, so the rows come from building the tree and not from
    // later updates.
    aid().ShowWindowTree();
    UI::WindowTree* tree = aid().GetWindowTree();
    ASSERT_NE(tree, nullptr);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(UI::WindowTree::RowColour(*made[i]), cases[i].colour);
        // Row numbers start above 0, and 0 means that the window has no row.
        const unsigned row = tree->RowOf(made[i]);
        ASSERT_NE(row, 0u);
        // A plain window has no colour of its own, so there is nothing to compare in its row.
        if (cases[i].colour) {
            EXPECT_EQ(tree->GetList().GetItem(row)->GetColorProperty(), *cases[i].colour);
        }
    }
    EXPECT_TRUE(tree->GetFrame()->IsDesignExcluded());
}

TEST_F(Aid, WindowTreeSelectionFollowsTheDesignBothWaysAndADestroyedParentTakesItsRows)
{
    aid().ShowWindowTree();
    UI::WindowTree* tree = aid().GetWindowTree();
    ASSERT_NE(tree, nullptr);
    // Reads the selection from the list's nodes, so it shows what the tree displays and not what
    // the design holds.
    const auto selectedRows = [tree] {
        std::vector<unsigned> rows;
        for (const auto& node : tree->GetList().CollectAllNodes())
            if (node->selected)
                rows.push_back(node->id);
        return rows;
    };
    design().SelectWindow(second);
    EXPECT_EQ(selectedRows(), (std::vector<unsigned> {tree->RowOf(second)}));

    // Calls the list's handler directly, as a change of selected rows would. The design takes the
    // windows in the order given, First before Panel.
    tree->GetList().SelectionChanged({tree->RowOf(first), tree->RowOf(panel)});
    EXPECT_EQ(design().GetSelection(), (std::vector<UI::Window*> {first, panel}));

    // Takes First and Second along with the panel. Their pointers keep the old values and serve
    // from here on as keys for RowOf, not as windows to use.
    delete panel;
    panel = nullptr;
    EXPECT_EQ(tree->RowOf(first), 0u);
    EXPECT_EQ(tree->RowOf(second), 0u);
    for (const auto& node : tree->GetList().CollectAllNodes())
        EXPECT_STRNE(node->text.CStr(), "First");
}

TEST_F(Aid, TurningTheLineageOnEmptiesAndDisablesTheSearch)
{
    aid().ShowWindowTree();
    UI::WindowTree* tree = aid().GetWindowTree();
    ASSERT_NE(tree, nullptr);
    // Text is put in first, so that the emptiness checked below is the work of SetLineage.
    tree->GetSearchEdit().SetText("fir");
    tree->SetLineage(true);
    EXPECT_TRUE(tree->GetSearchEdit().GetText().IsEmpty());
    EXPECT_FALSE(tree->GetSearchEdit().IsEnabled());
    EXPECT_NE(Util::ConfigFile("SOFTWARE/Tolvane").GetInt("WindowTreeShowSelectionOnly", 0), 0);
    tree->SetLineage(false);
    EXPECT_TRUE(tree->GetSearchEdit().IsEnabled());
    EXPECT_TRUE(tree->GetSearchEdit().GetText().IsEmpty()) << "the old text stays gone";
}

TEST_F(Aid, AltFFreezesTheZoomOnlyOnceThePanelWasShownAndWhileItIsShown)
{
    UI::Frame& aidFrame = *aid().GetFrame();
    // The lock key goes off first because an active design would handle the frame's keys itself.
    windows->SetKeyState(VK_CAPITAL, false, false);
    Frame().Tick(); // design mode off: keys reach the aid through any frame
    // Sends the key to the designed frame and not to the panel's own, and returns whether anything
    // handled it.
    const auto altF = [&] { return Frame().DispatchKeyEvent(0, 'F', 0, UI::MouseFlag::kAlt, false); };
    EXPECT_FALSE(altF()) << "never shown";
    EXPECT_FALSE(aid().GetPixelZoom().IsFrozen());
    aid().Show();
    ASSERT_TRUE(aid().IsShown());
    EXPECT_TRUE(altF());
    EXPECT_TRUE(aid().GetPixelZoom().IsFrozen());
    aid().Hide();
    EXPECT_FALSE(altF()) << "hidden";
    // Hiding the panel does not unfreeze the zoom, and the refused key press before this line did
    // not toggle it.
    EXPECT_TRUE(aid().GetPixelZoom().IsFrozen());
    EXPECT_FALSE(Frame().DispatchKeyEvent(0, 'F', 0, 0, false)) << "F alone";
    EXPECT_EQ(aidFrame.GetHostWindow()->GetClientRect().Width(), 250);
}

// A type whose own size is larger than an example may show.
struct Wide : UI::Window {
    // 300 x 80 is over the limit for examples in both directions, so the width and the height are
    // each cut.
    Wide(UI::Frame* frame, UI::Window* parent, const String& name) : UI::Window(frame, parent, name)
    {
        SetBounds(0, 0, 300, 80);
    }
};
struct Small : UI::Window {
    // 8 x 6 lies under the limits, so the example keeps its size and the item's minimum height
    // takes effect.
    Small(UI::Frame* frame, UI::Window* parent, const String& name) : UI::Window(frame, parent, name)
    {
        SetBounds(0, 0, 8, 6);
    }
};

TEST_F(Aid, TheWindowMakerExplainsAnEmptyRegistry)
{
    aid().ShowWindowMaker();
    UI::WindowMaker* maker = aid().GetWindowMaker();
    ASSERT_NE(maker, nullptr);
    // This test registers no type, and the maker must say so in the text that otherwise names the
    // parent.
    ASSERT_TRUE(canvas.GetWindowFactory().GetTypeNames().empty());
    EXPECT_EQ(std::string(maker->GetParentText().GetLabelText().CStr()),
              "No window factory classes have been registered.");
    EXPECT_FALSE(maker->GetNameEdit().IsEnabled());
    EXPECT_EQ(maker->GetFrame()->GetHostWindow()->GetClientRect().Width(), 300);
}

// The fields take the sizes the maker gives them, the list follows the window, and the texts are
// black on the tool's light grey.
TEST_F(Aid, TheWindowMakerLaysOutItsFieldsAndListInBlack)
{
    canvas.GetWindowFactory().Register<Small>("Small");
    aid().ShowWindowMaker();
    UI::WindowMaker* maker = aid().GetWindowMaker();
    ASSERT_NE(maker, nullptr);
    // Both fields are 180 x 18 and share the left edge 49. The name field begins 20 pixels below
    // the type combo.
    EXPECT_EQ(maker->GetNameEdit().GetBounds(), (UI::Rect {49, 228, 50, 67}));
    EXPECT_EQ(maker->GetTypeCombo().GetBounds(), (UI::Rect {49, 228, 30, 47}));
    // The list keeps 10 pixels free at the left, right and bottom and starts at y 105. For 300 x
    // 150 that gives {10, 289, 105, 139}, for 420 x 333 it gives {10, 409, 105, 322}.
    for (const UI::Size size : {UI::Size {300, 150}, UI::Size {420, 333}}) {
        maker->SetBounds(0, 0, size.width, size.height);
        EXPECT_EQ(maker->GetItemView().GetBounds(), (UI::Rect {10, size.width - 11, 105, size.height - 11}))
            << size.width << " x " << size.height;
    }
    EXPECT_EQ(maker->GetTypeCombo().GetColorProperty(), 0xFF000000u);
    ASSERT_NE(maker->GetTypeCombo().GetLabelWindow(), nullptr);
    EXPECT_EQ(maker->GetTypeCombo().GetLabelWindow()->GetColorProperty(), 0xFF000000u);
}

TEST_F(Aid, TheWindowMakerShowsClampedExamplesAndPlacesTheNewWindowUnderTheSelectedParent)
{
    canvas.GetWindowFactory().Register<Small>("Small");
    canvas.GetWindowFactory().Register<Wide>("Wide");
    aid().ShowWindowMaker();
    UI::WindowMaker* maker = aid().GetWindowMaker();
    ASSERT_NE(maker, nullptr);
    // One item for each registered type, Small at index 0 and Wide at index 1. The combo uses the
    // same indexes.
    ASSERT_EQ(maker->GetItems().size(), 2u);
    const UI::ExampleWindowItem& small = *maker->GetItems()[0];
    const UI::ExampleWindowItem& wide = *maker->GetItems()[1];
    EXPECT_EQ(small.Height(), 20) << "at least 20";
    ASSERT_NE(wide.GetExample(), nullptr);
    // Each side is cut on its own, 300 to 100 and 80 to 25, so the proportions are not kept. The
    // item is 10 higher than its example, 25 + 10 = 35. Small's 6 + 10 = 16 would be too low and
    // becomes 20.
    EXPECT_EQ(wide.GetExample()->Width(), 100);
    EXPECT_EQ(wide.GetExample()->Height(), 25);
    EXPECT_EQ(wide.Height(), 35);

    // Chooses Wide, and that choice is still in force when Create runs further down.
    maker->OnItemClicked(maker->GetItems()[1]);
    EXPECT_EQ(maker->GetTypeCombo().GetSelection(), 1u) << "the combo follows the clicked example";
    EXPECT_TRUE(wide.IsHighlighted());
    EXPECT_FALSE(small.IsHighlighted());

    // Two selected windows leave the choice of a parent open, so the maker takes none.
    design().SelectWindows({first, second});
    EXPECT_EQ(std::string(maker->GetParentText().GetLabelText().CStr()),
              "No parent (select one window to use it as a parent)");
    EXPECT_EQ(maker->GetChosenParent(), nullptr);
    maker->GetNameEdit().SetText("");
    maker->GetNameEdit().TextEdited();
    EXPECT_FALSE(maker->GetCreateButton().IsEnabled()) << "an empty name";

    design().SelectWindow(panel);
    maker->GetNameEdit().SetText("Fresh");
    maker->GetNameEdit().TextEdited();
    ASSERT_TRUE(maker->GetCreateButton().IsEnabled());
    // Creates nothing yet: it starts a prompt in the design that waits for a click in the frame,
    // and the name is locked meanwhile.
    maker->Create();
    EXPECT_EQ(design().GetPrompt(), 5);
    EXPECT_FALSE(maker->GetNameEdit().IsEnabled());
    // Frame (25, 15) is (5, 5) inside the panel. A Wide window of 300 x 80 does not fit there, so
    // it is cut to the panel's 40 x 30 and moved to its corner.
    Frame().DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftDown, {25, 15}));
    Frame().DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, {25, 15}));
    ASSERT_EQ(design().GetSelection().size(), 1u);
    UI::Window* made = design().GetSelection().front();
    EXPECT_EQ(made->GetName(), String("Fresh"));
    EXPECT_EQ(made->GetParent(), panel);
    EXPECT_TRUE(made->IsDesignCreated());
    EXPECT_EQ(made->GetBounds(), (UI::Rect {0, 39, 0, 29})) << "pulled inside the 40 x 30 parent";
    EXPECT_TRUE(maker->GetNameEdit().IsEnabled()) << "the prompt ended";
    // The name is used up by the new window, so the next one starts from an empty field.
    EXPECT_TRUE(maker->GetNameEdit().GetText().IsEmpty());
}

TEST_F(Aid, TheOptionsMenuGreysWhatTheSelectionCannotTake)
{
    // Gives Second exactly one child, for the case of a selected window without siblings.
    auto* only = new UI::Window(&Frame(), second, "Only");
    only->SetBounds(0, 0, 2, 2);
    // Turns the menu into one character for each item in menu order, so a whole state compares as
    // a string.
    const auto enabled = [this] {
        std::string marks;
        for (const UI::DesignAid::OptionItem& item : aid().OptionItems())
            marks += item.enabled ? '+' : '-';
        return marks;
    };
    const struct Case {
        const char* name;
        std::vector<UI::Window*> windows;
        bool guide;
        const char* marks; // items 1 to 29, grouped by the spaces
    } cases[] = {
        {"nothing selected", {}, false, "----- ++++ -- + - +++ --- -- ++++++++"},
        {"a guide only", {}, true, "+---- ++++ -+ + - +++ --- -- ++++++++"},
        {"one window whose parent has one child", {only}, false, "++--- ++++ ++ + - +++ --- -- ++++++++"},
        {"two windows", {first, second}, false, "++++- ++++ ++ + - +++ +++ -- ++++++++"},
    };
    // Selecting two siblings adds items 3 and 4 and items 17 to 19 to what a lone child allows. A
    // guide alone enables items 1 and 11, while items 20 and 21 stay grey in the four cases
    // because no geometry was changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        design().ClearSelection();
        design().DeleteSelectedGuides();
        if (c.guide)
            design().AddGuide(0, 10, true);
        if (!c.windows.empty())
            design().SelectWindows(c.windows);
        std::string expected = c.marks;
        expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
        EXPECT_EQ(enabled(), expected);
    }
    const std::vector<UI::DesignAid::OptionItem> items = aid().OptionItems();
    ASSERT_EQ(items.size(), 29u);
    EXPECT_EQ(std::string(items[0].text.CStr()), "Deselect (ctrl+D)");
    EXPECT_EQ(std::string(items[20].text.CStr()), "Redo most recent geometry change (shift+ctrl+Z)");
    EXPECT_TRUE(items[5].ticked) << "selection frames are shown";
    // Collects 1-based item numbers. These groups are the menu's own and differ from the spaces in
    // the table, which merely make the marks readable.
    std::vector<size_t> separators;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].separatorAfter)
            separators.push_back(i + 1);
    EXPECT_EQ(separators, (std::vector<size_t> {11, 12, 13, 16, 19, 24, 28}));
}

TEST_F(Aid, TheOptionsMenuRunsTheChosenItemAndNothingWhenDismissed)
{
    using Platform::Window::DeviceEvent;
    design().SelectWindows({first, second});
    // The keys are queued before the menu opens, since ShowOptionsMenu returns only after the menu
    // was left.
    windows->Script(
        {DeviceEvent::KeyDown(Platform::Window::VK_ESCAPE), DeviceEvent::KeyUp(Platform::Window::VK_ESCAPE)});
    aid().ShowOptionsMenu();
    EXPECT_EQ(design().GetSelection().size(), 2u) << "dismissed";
    // Down to the first item, "Deselect".
    windows->Script({DeviceEvent::KeyDown(Platform::Window::VK_DOWN), DeviceEvent::KeyUp(Platform::Window::VK_DOWN),
                     DeviceEvent::KeyDown(Platform::Window::VK_RETURN),
                     DeviceEvent::KeyUp(Platform::Window::VK_RETURN)});
    aid().ShowOptionsMenu();
    EXPECT_TRUE(design().GetSelection().empty());
}

TEST_F(Aid, ThePropertyEditorSettingOpensItOnlyAtASwitchIntoDesignMode)
{
    aid().TogglePropertyEditor();
    // The host window of the property editor exists only after the editor was first shown, which
    // the fresh aid below relies on.
    ASSERT_NE(aid().GetPropertyEditorHost(), nullptr);
    EXPECT_TRUE(aid().GetPropertyEditorHost()->IsVisible());
    EXPECT_NE(Util::ConfigFile("SOFTWARE/Tolvane").GetInt("DesignAidPropertyEditorVisible", 0), 0);
    // Hides the window directly and not through the aid, so the stored setting stays on.
    aid().GetPropertyEditorHost()->Hide();

    UI::DesignAid fresh(aid().GetFrame()); // reads the stored "on" and opens nothing
    EXPECT_EQ(fresh.GetPropertyEditorHost(), nullptr);
    EXPECT_NE(Util::ConfigFile("SOFTWARE/Tolvane").GetInt("DesignAidPropertyEditorVisible", 0), 0);
    // The call that turns the stored setting into a visible window. It works here although the
    // editor was hidden behind the aid's back.
    aid().ApplyPropertyEditorVisibility(); // what a switch-on does
    EXPECT_TRUE(aid().GetPropertyEditorHost()->IsVisible());
}

// Leaving design mode hides the tools but keeps their stored visibility, so the property editor
// comes back with the next switch-on.
TEST_F(Aid, LeavingDesignModeHidesThePropertyEditorUntilTheNextSwitchOn)
{
    aid().TogglePropertyEditor();
    if (aid().GetPropertyEditorHost() == nullptr || !aid().GetPropertyEditorHost()->IsVisible())
        aid().TogglePropertyEditor(); // it was stored as shown
    ASSERT_NE(aid().GetPropertyEditorHost(), nullptr);
    ASSERT_TRUE(aid().GetPropertyEditorHost()->IsVisible());
    windows->SetKeyState(VK_CAPITAL, false, false);
    Frame().Tick();
    ASSERT_FALSE(design().IsActive());
    EXPECT_FALSE(aid().GetPropertyEditorHost()->IsVisible());
    // The setting must survive the hiding, or the switch-on below would find nothing to bring
    // back.
    EXPECT_NE(Util::ConfigFile("SOFTWARE/Tolvane").GetInt("DesignAidPropertyEditorVisible", 0), 0);
    windows->SetKeyState(VK_CAPITAL, false, true);
    Frame().Tick();
    ASSERT_TRUE(design().IsActive());
    EXPECT_TRUE(aid().GetPropertyEditorHost()->IsVisible());
}

TEST_F(Aid, TheZoomTargetsTheFrameTheMouseEnteredUntilThatFrameGoes)
{
    Frame().OnMouseEnteredNative();
    EXPECT_EQ(aid().GetPixelZoom().GetTargetFrame(), &Frame());
    // Entering the panel to work the zoom keeps the previous target, or the zoom would show its
    // own panel.
    aid().GetFrame()->OnMouseEnteredNative();
    EXPECT_EQ(aid().GetPixelZoom().GetTargetFrame(), &Frame()) << "the panel's own frame is never a target";
    {
        // The new frame becomes the target while it lives. When it is destroyed at the end of the
        // block the target is empty, and the zoom does not return to the earlier frame.
        UI::Frame passing(&canvas);
        passing.OnMouseEnteredNative();
        EXPECT_EQ(aid().GetPixelZoom().GetTargetFrame(), &passing);
    }
    EXPECT_EQ(aid().GetPixelZoom().GetTargetFrame(), nullptr);
    // Destroys the designed frame while the aid lives on with the canvas, so the aid must drop its
    // pointer to it.
    host.reset();
    EXPECT_EQ(aid().GetDesignFrame(), nullptr) << "the designed frame went";
}

} // namespace
