/*
 * Checks an editor that lists the properties of the selected windows as rows of text and writes
 * committed text back to them. The fixture opens a headless host window, lets its frame's design
 * become active, has the design aid create the editor, and replaces the file dialog by one that
 * answers with a preset path. Tests select windows, commit text or press buttons, then read the
 * windows' properties, layout names, files on disk or the aid's status line. An edit has two
 * steps: the editor remembers the windows to edit, then the text is committed, and a selection
 * changed in between cancels the write.
 */
#include "ui/design/PropertyEditor.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/TestFonts.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "platform/window/Messages.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "ui/composite/ColorPicker.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"
#include "ui/design/Design.h"
#include "ui/design/DesignAid.h"
#include "ui/platform/NativeMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Answers every dialog with one chosen path.
struct Chooser : UI::Native::FileDialogPresenter {
    // Keeps the setup so that a test can look at what the editor asked for. With an empty path the
    // answer's first field is false, as for a dialog that was not confirmed.
    UI::Native::FileDialogAnswer Present(const UI::Native::FileDialogSetup& setup) override
    {
        seen = setup;
        return {!path.empty(), {String(path.c_str())}, 0};
    }
    std::string path;
    UI::Native::FileDialogSetup seen;
};

// A designed frame under a headless window system whose design took the canvas's design aid, a
// panel with two children, and the property editor the aid made.
struct PropertyEditorTest : ::testing::Test, TestHive::Private {
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }
    void SetUp() override
    {
        // The canvas is a member and was built before this setting was written, so it has to load
        // the design settings again.
        Util::ConfigFile("SOFTWARE/Tolvane").SetInt("RuntimeDesignEnable", 1);
        canvas.ReloadDesignSettings();
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Host", nullptr, nullptr);
        host->OpenAt(0, 0, "Host", {0, 99, 0, 59}, false, true, {}, false);
        panel = new UI::Window(&Frame(), nullptr, "Panel");
        panel->SetBounds(20, 10, 40, 30);
        first = new UI::Window(&Frame(), panel, "First");
        second = new UI::Window(&Frame(), panel, "Second");
        canvas.EnsureDesignAid();
        // The aid exists and Caps Lock is set before the tick, after which the frame's design has
        // to be active. Without an active design the rest of the set-up has nothing to work on,
        // hence the assertion.
        windows->SetKeyState(Platform::Window::VK_CAPITAL, false, true);
        Frame().Tick();
        ASSERT_TRUE(Frame().GetDesign().IsActive());
        aid().TogglePropertyEditor();
        ASSERT_NE(aid().GetPropertyEditorHost(), nullptr);
        // The editor is the root window of the frame in the aid's host. The fixture keeps a plain
        // pointer and does not delete it.
        editor = dynamic_cast<UI::PropertyEditor*>(aid().GetPropertyEditorHost()->GetFrame()->GetRootWindow());
        ASSERT_NE(editor, nullptr);
        // From here on browsing asks the fixture's chooser, so no test waits for a real dialog.
        editor->SetFilePresenter(&chooser);
        editor->SetBounds(0, 0, 400, 600);
    }
    void TearDown() override { windows->SetKeyState(Platform::Window::VK_CAPITAL, false, false); }

    UI::Frame& Frame() const { return *host->GetFrame(); }
    UI::DesignAid& aid() const { return *canvas.GetDesignAid(); }
    void Select(const std::vector<UI::Window*>& selection) { Frame().GetDesign().SelectWindows(selection); }
    // The row of a property, or -1.
    int Row(const char* name) const
    {
        const auto& names = editor->GetRowNames();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    std::string RowText(const char* name) const
    {
        const int row = Row(name);
        return row < 0 ? "<none>" : editor->GetEdit(static_cast<size_t>(row)).GetText().CStr();
    }
    // Plays a user's edit: remember the selected windows, type, commit. The row must exist, since
    // -1 from the lookup would become a huge index.
    void Commit(const char* name, const char* text)
    {
        const size_t row = static_cast<size_t>(Row(name));
        editor->RememberWindowsToEdit();
        editor->GetEdit(row).SetText(text);
        editor->GetEdit(row).TextEdited();
    }

    // Declared first so that the headless window system is in place before the canvas and host are
    // built, and goes after them.
    HeadlessWindows windows;
    // The last argument is the resource folder whose path is cut off chosen files when no override
    // folder is set.
    UI::Canvas canvas {"PropertyEditorTest", 0, 0, "/Product/resources"};
    std::unique_ptr<UI::Native::HostWindow> host;
    UI::Window* panel = nullptr;
    UI::Window* first = nullptr;
    UI::Window* second = nullptr;
    UI::PropertyEditor* editor = nullptr;
    Chooser chooser;
};

TEST_F(PropertyEditorTest, OnlyPropertiesEveryWindowHasAlikeAreShownAndDifferingValuesAreMarked)
{
    // Both windows have a colour but with different values, so the row is kept and its text
    // becomes the marker.
    first->SetStoredValue("Color", std::any(0xFF102030u));
    second->SetStoredValue("Color", std::any(0xFF405060u));
    first->AddProperty<int>("Gap", "Int", 1);
    second->AddProperty<String>("Gap", "String", String("1")); // same name, another type
    second->AddProperty<int>("Extra", "Int", 2);               // the first window lacks it
    Select({first, second});
    EXPECT_EQ(RowText("Color"), "[...]");
    EXPECT_EQ(Row("Gap"), -1);
    EXPECT_EQ(Row("Extra"), -1);
    // Item 0 of the combo stands for the whole selection. With several windows the combo takes the
    // place of the plain text that names a single one.
    EXPECT_EQ(editor->GetSelectedWindowsCombo().GetItem(0), "All selected windows (2)");
    EXPECT_TRUE(editor->GetSelectedWindowsCombo().IsVisible());
    EXPECT_FALSE(editor->GetSelectedWindowText().IsVisible());

    Commit("Color", "[...]");
    EXPECT_EQ(first->GetColorProperty(), 0xFF102030u) << "the marker writes nothing";
    EXPECT_EQ(second->GetColorProperty(), 0xFF405060u);
    // Text other than the marker goes to both windows, even though the row stands for two separate
    // properties.
    Commit("ToolTip", "both");
    EXPECT_EQ(first->GetProperty<String>("ToolTip").ValueOr(String()), "both");
    EXPECT_EQ(second->GetProperty<String>("ToolTip").ValueOr(String()), "both");

    // The combo's second item edits the first selected window alone.
    editor->GetSelectedWindowsCombo().Select(1u);
    // With the first window alone its int "Gap" no longer clashes with the other window's text
    // property, so the row appears once the rows are refreshed.
    editor->RefreshRows();
    EXPECT_NE(Row("Gap"), -1);
    // Six digits are enough: the colour is stored fully opaque, as 0xFFFFFFFF. The second window
    // keeps its own value because the combo still points to the first.
    Commit("Color", "#FFFFFF");
    EXPECT_EQ(first->GetColorProperty(), 0xFFFFFFFFu);
    EXPECT_EQ(second->GetColorProperty(), 0xFF405060u);
}

// The picker waits hidden until a colour row asks for it.
TEST_F(PropertyEditorTest, OpeningTheEditorShowsNoColourPicker)
{
    ASSERT_NE(editor->GetColorPickerHost(), nullptr);
    EXPECT_FALSE(editor->GetColorPickerHost()->IsVisible());
}

TEST_F(PropertyEditorTest, AtMostSixtyFourRowsInNameOrder)
{
    // Numbers are padded to two digits, so that sorting by name is also sorting by number;
    // unpadded, P10 would come before P2.
    for (int i = 0; i < 70; ++i)
        first->AddProperty<int>(String("P%1").ArgInt(i, 10, 2u), "Int", i);
    Select({first});
    EXPECT_EQ(std::string(editor->GetSelectedWindowText().GetText().CStr()), "First  (Type: UI::Window)");
    ASSERT_EQ(editor->GetRowNames().size(), UI::PropertyEditor::kRows);
    EXPECT_EQ(editor->GetRowNames().front(), "Color");
    // One row for Color and 63 for P00 to P62 make 64. P63 to P69 and names sorting after them,
    // such as ToolTip, find no room.
    EXPECT_EQ(editor->GetRowNames().back(), "P62") << "Color, P00 ... P62";
    EXPECT_EQ(std::string(editor->GetLabel(1).GetText().CStr()), "P00 (Int)");
    EXPECT_EQ(std::string(editor->GetLabel(63).GetText().CStr()), "P62 (Int)");
}

TEST_F(PropertyEditorTest, ASelectionChangedDuringAnEditRefreshesInsteadOfWriting)
{
    Select({first});
    const size_t row = static_cast<size_t>(Row("ToolTip"));
    // The first window is remembered as the one to edit and the selection then moves on. The
    // commit notices the difference, so neither the old nor the new window receives the text.
    editor->RememberWindowsToEdit();
    Select({second});
    editor->GetEdit(row).SetText("stray");
    editor->GetEdit(row).TextEdited();
    EXPECT_EQ(first->GetProperty<String>("ToolTip").ValueOr(String()), "");
    EXPECT_EQ(second->GetProperty<String>("ToolTip").ValueOr(String()), "");
    // The typed text is gone from the row too, replaced by the second window's value.
    EXPECT_EQ(RowText("ToolTip"), "");
}

TEST_F(PropertyEditorTest, TheLayoutSectionFollowsTheParentsAndTheKey)
{
    // The panel is the first window's parent and has another parent itself, so there is no single
    // parent to offer. A layout key belongs to one window, so its edit is disabled.
    Select({panel, first});
    EXPECT_EQ(editor->GetParentButton().GetCaptionText(), "Multiple parents");
    EXPECT_FALSE(editor->GetLayoutKeyEdit().IsEnabled());
    EXPECT_EQ(editor->GetSaveToolTip(), "Cannot Save layout with multiple windows selected");

    Select({first});
    EXPECT_EQ(editor->GetParentButton().GetCaptionText(), "Select Parent: Panel");
    EXPECT_FALSE(editor->GetLoadButton().IsEnabled());
    // Two texts are told apart here: the editor's save tip speaks of the missing layout key, while
    // the button's own tip speaks of the override folder, which this test has not set.
    EXPECT_EQ(editor->GetSaveToolTip(), "Set Layout Key to save layout file");
    EXPECT_EQ(editor->GetSaveButton().GetProperty<String>("ToolTip").ValueOr(String()),
              "Set Resource Override Folder to specify where to save layout files");

    // The cases build on each other. "../x" is refused, so the name stays "Main" from the case
    // before it; the empty text then clears the name and returns the window to the full layout
    // mode.
    const struct Case {
        const char* typed;
        const char* key;
        int mode;
        bool load;
    } cases[] = {
        {"Main", "Main", UI::Window::kLayoutOwnFile, true},
        {"../x", "Main", UI::Window::kLayoutOwnFile, true}, // refused: it would leave the layout folder
        {"", "", UI::Window::kLayoutFull, false},
    };
    for (const Case& c : cases) {
        editor->RememberWindowsToEdit();
        editor->GetLayoutKeyEdit().SetText(c.typed);
        editor->OnLayoutKeyCommitted();
        EXPECT_EQ(std::string(first->GetLayoutName().CStr()), c.key) << c.typed;
        // The edit shows the name that is in force, so refused text does not stay in it.
        EXPECT_EQ(std::string(editor->GetLayoutKeyEdit().GetText().CStr()), c.key) << c.typed;
        EXPECT_EQ(first->GetLayoutMode(), c.mode) << c.typed;
        EXPECT_EQ(editor->GetLoadButton().IsEnabled(), c.load) << c.typed;
    }
}

TEST_F(PropertyEditorTest, SavingWritesTheNearestAncestorsLayoutIntoTheOverrideFolder)
{
    ScratchFolder scratch {"property-editor-save", true};
    const std::filesystem::path folder = scratch.path / "UI/Layout";
    // Tells the editor to look up the override folder again; layouts are then expected below the
    // scratch folder.
    editor->OnOverrideFolderChanged();
    const struct Case {
        const char* panelKey;
        const char* ownKey;
        std::vector<std::string> written;
    } cases[] = {
        {"", "", {}},
        {"", "Own", {"Own.layout"}},
        {"Panel", "", {"Panel.layout"}}, // the parent's, not the window's own
    };
    for (const Case& c : cases) {
        // The folder is emptied for each case, so files of the case before are not counted.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        panel->SetLayoutName(c.panelKey);
        first->SetLayoutName(c.ownKey);
        // The names were set on the windows directly. Selecting another window and coming back
        // makes the editor show the new state.
        Select({second});
        Select({first});
        // The button follows the window's own key, whereas saving looks at the ancestors first. In
        // the third case the button is disabled, yet the direct call below still writes the
        // panel's layout.
        EXPECT_EQ(editor->GetSaveButton().IsEnabled(), *c.ownKey != 0) << c.ownKey;
        editor->SaveLayout();
        std::vector<std::string> written;
        // The order of a directory listing is not defined, which does no harm here because a case
        // expects one file at most.
        for (const auto& file : std::filesystem::directory_iterator(folder))
            written.push_back(file.path().filename().string());
        EXPECT_EQ(written, c.written) << c.panelKey << " / " << c.ownKey;
    }
}

// A click on the save button in a fresh override folder makes its layout folder; when nothing can
// be written the aid's status line says so.
TEST_F(PropertyEditorTest, TheSaveButtonMakesTheLayoutFolderAndTheStatusLineTellsTheOutcome)
{
    ScratchFolder scratch {"property-editor-fresh", true};
    editor->OnOverrideFolderChanged();
    first->SetLayoutName("Own");
    Select({second});
    Select({first});
    UI::SimplePushButton& save = editor->GetSaveButton();
    ASSERT_TRUE(save.IsEnabled());
    // The click goes through the frame, so the host has to be large enough for the button to lie
    // inside it.
    aid().GetPropertyEditorHost()->SetWindowRect(0, 0, 400, 600); // as large as the editor
    UI::Frame& editorFrame = *aid().GetPropertyEditorHost()->GetFrame();
    const UI::Point at = save.GetAbsolutePosition();
    const UI::Point middle {at.x + save.Width() / 2, at.y + save.Height() / 2};
    // The press carries the left button bit and the release does not. Both hit the middle of the
    // button in frame coordinates.
    const auto click = [&] {
        editorFrame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftDown, middle, UI::MouseModifiers::FromBits(1)));
        editorFrame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, middle));
    };
    click();
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.path / "UI/Layout/Own.layout"));
    EXPECT_EQ(std::string(aid().GetStatusText().GetLabelText().CStr()), "Saved layout to Own.layout");

    std::filesystem::remove_all(scratch.path / "UI");
    // A plain file named UI stops the folder UI/Layout from being made, so saving must fail. The
    // temporary stream closes at the end of the statement, before the click.
    std::ofstream(scratch.path / "UI") << "in the way";
    click();
    EXPECT_EQ(std::string(aid().GetStatusText().GetLabelText().CStr()), "SaveLayout failed");
}

TEST_F(PropertyEditorTest, ChosenFilesCommitTheirPathBelowTheOverrideFolder)
{
    ScratchFolder scratch {"property-editor-browse", true};
    editor->OnOverrideFolderChanged();
    first->AddProperty<String>("Knob Image", "Image", String());
    Select({first});
    const size_t row = static_cast<size_t>(Row("Knob Image"));
    EXPECT_TRUE(editor->GetImageButton(row).IsVisible());
    // The test does not create this file; the commit works from the path's text. Cutting off the
    // scratch folder leaves "UI/png/knob.png".
    chooser.path = (scratch.path / "UI/png/knob.png").string();
    editor->BrowseImage(row);
    EXPECT_EQ(chooser.seen.title, "Select an image file");
    EXPECT_EQ(first->GetProperty<String>("Knob Image").ValueOr(String()), "UI/png/knob.png");

    // The layout folder is matched in its exact case; "ui/Layout/Main" is no layout name.
    chooser.path = (scratch.path / "ui/Layout/Main.layout").string();
    editor->BrowseLayoutFile();
    EXPECT_EQ(std::string(first->GetLayoutName().CStr()), "");
    EXPECT_EQ(std::string(editor->GetLayoutKeyEdit().GetText().CStr()), "");
    // From UI/Layout/Main.layout the folder and the ending are dropped, which leaves the key
    // "Main".
    chooser.path = (scratch.path / "UI/Layout/Main.layout").string();
    editor->BrowseLayoutFile();
    EXPECT_EQ(std::string(first->GetLayoutName().CStr()), "Main");
}

// Without an override folder the path is taken from below the program's resource folder, wherever
// the chosen file lies, in any letter case; outside it the path stays whole.
TEST_F(PropertyEditorTest, ChosenFilesCommitTheirPathBelowTheResourceFolder)
{
    first->AddProperty<String>("Knob Image", "Image", String());
    Select({first});
    const size_t row = static_cast<size_t>(Row("Knob Image"));
    // The first two paths contain the canvas's "/Product/resources" further inside, the second in
    // other letter case, and keep what follows it. The third does not contain it and is committed
    // whole.
    const struct {
        const char* chosen;
        const char* committed;
    } cases[] = {{"/home/dev/src/Product/resources/UI/png/knob.png", "UI/png/knob.png"},
                 {"/home/dev/src/product/Resources/UI/png/dial.png", "UI/png/dial.png"},
                 {"/home/dev/art/knob.png", "/home/dev/art/knob.png"}};
    for (const auto& c : cases) {
        chooser.path = c.chosen;
        editor->BrowseImage(row);
        EXPECT_EQ(std::string(first->GetProperty<String>("Knob Image").ValueOr(String()).CStr()), c.committed)
            << c.chosen;
    }
}

TEST_F(PropertyEditorTest, CancellingThePickerRestoresTheColourItOpenedWith)
{
    first->SetStoredValue("Color", std::any(0xFF112233u));
    Select({first});
    const size_t row = static_cast<size_t>(Row("Color"));
    // Clicking the swatch shows the picker and binds it to this row, with 112233 as the colour to
    // go back to.
    editor->OnColorSwatchClicked(row);
    ASSERT_NE(editor->GetColorPicker(), nullptr);
    EXPECT_TRUE(editor->GetColorPickerHost()->IsVisible());
    // The colour reaches the window while the picker is still open, so rejecting has to undo a
    // value already written.
    editor->GetColorPicker()->SetColor(0xFF445566u, true);
    EXPECT_EQ(first->GetColorProperty(), 0xFF445566u);
    EXPECT_EQ(RowText("Color"), "445566") << "as the registry writes it";
    editor->OnPickerRejected();
    EXPECT_EQ(first->GetColorProperty(), 0xFF112233u);
    EXPECT_EQ(RowText("Color"), "112233");

    editor->OnColorSwatchClicked(row);
    editor->GetColorPicker()->SetColor(0xFF778899u, true);
    editor->OnPickerAccepted();
    // After accepting, the picker still takes colours but they no longer reach the window, which
    // keeps 778899.
    editor->GetColorPicker()->SetColor(0xFF000000u, true);
    EXPECT_EQ(first->GetColorProperty(), 0xFF778899u) << "the binding ended with Accept";
}

// "level.gain" and "speed" lead to ints, "level.name" to a text, "empty" to an object holding
// no int.
struct Node : Controller::KeyValueCoding {
    std::map<String, std::any> values;
    // An unknown key gives an empty value instead of an error.
    std::any ValueForKey(const String& key) override
    {
        const auto found = values.find(key);
        return found != values.end() ? found->second : std::any();
    }
    // A std::set hands its keys out in sorted order, so walking the root meets "empty", "level"
    // and "speed" in that order.
    std::set<String> AllKeys() const override
    {
        std::set<String> keys;
        for (const auto& [key, value] : values)
            keys.insert(key);
        return keys;
    }
};

TEST_F(PropertyEditorTest, TheKeyPathMenuOffersEveryPathReachingTheRequiredTypeWhateverWindowsCarryIt)
{
    static int gain = 0, speed = 0;
    static String name;
    Node level, empty, root;
    level.values = {{"gain", &gain}, {"name", &name}};
    empty.values = {{"name", &name}};
    // The cast matters: std::any remembers the exact type put in, so a Node pointer could not be
    // read back as a pointer to the base class.
    root.values = {{"empty", static_cast<Controller::KeyValueCoding*>(&empty)},
                   {"level", static_cast<Controller::KeyValueCoding*>(&level)},
                   {"speed", &speed}};
    // Both windows need the property with the same type, or the row would not be shown for the
    // selection.
    for (UI::Window* window : {first, second}) {
        window->AddProperty<String>("Binding", "KeyPath", String());
        window->SetKeyPathTargetType("Binding", String(typeid(int*).name()));
    }
    Select({first, second});
    const size_t row = static_cast<size_t>(Row("Binding"));
    const auto menu = editor->BuildKeyPathMenu(&root, row, String());
    ASSERT_TRUE(menu);
    std::vector<std::string> labels;
    for (const auto& item : menu->GetItems())
        labels.emplace_back(item.label.CStr());
    // "empty" is left out because it leads to a text alone, and "level" stays because its gain is
    // an int. For the same reason its submenu holds one item and not two.
    EXPECT_EQ(labels, (std::vector<std::string> {"level", "speed"}));
    ASSERT_TRUE(menu->GetItems()[0].submenu);
    ASSERT_EQ(menu->GetItems()[0].submenu->GetItems().size(), 1u);
    (*menu->GetItems()[0].submenu->GetItems()[0].activated)();
    // Choosing the inner item commits the whole path from the root, not just "gain", and does so
    // for both selected windows.
    EXPECT_EQ(first->GetProperty<String>("Binding").ValueOr(String()), "level.gain");
    EXPECT_EQ(second->GetProperty<String>("Binding").ValueOr(String()), "level.gain");
}

} // namespace
