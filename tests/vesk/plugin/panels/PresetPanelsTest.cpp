/*
 * Drives the windows for choosing, saving, importing, exporting and previewing patches and
 * samples, with the real controllers and a small library on disk. The base fixture builds that
 * library, answers file dialogs from a queue and message boxes with one flag, and keeps what was
 * shown, so the tests can compare both the effect and the wording. Further fixtures add an empty
 * home folder or skin pictures that give the dialog its size. Mouse and key input goes straight to
 * the windows' handlers or enters at the frame. The last helpers run the preview element block by
 * block to measure what it plays.
 */
#include "support/PngFixture.h"
#include "ui/composite/WindowStack.h"
#include "ui/controls/PushButton.h"
#include "vesk/panels/AboutPopup.h"
#include "vesk/panels/MacroView.h"
#include "vesk/panels/PatchBrowser.h"
#include "vesk/panels/PatchNames.h"
#include "vesk/panels/PopupManagerBase.h"
#include "vesk/panels/PresetDialog.h"
#include "vesk/panels/PresetView.h"
#include "vesk/panels/SampleBrowser.h"
#include "vesk/panels/SampleBrowserView.h"
#include "vesk/panels/SamplePoolView.h"
#include "vesk/panels/SavePreset.h"
#include "vesk/panels/VeskPresetControl.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/Preview.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskEditBox.h"
#include "vesk/widgets/VeskMultiListBox.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperPushButton.h"
#include "vesk/widgets/VeskProperTab.h"

#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/plugin/controllers/ControllerFixture.h"
#include "vesk/plugin/widgets/DropDownPick.h"

#include "Canvas/UI/support/TestFonts.h"
#include "support/ScratchFolder.h"

#include "ui/composite/Edit.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Font.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/VirtualKeys.h"

#include "kvbase/util/SystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Canvas/UI/support/MouseEvents.h"
#include "ui/core/DragDrop.h"

namespace {

namespace fs = std::filesystem;

// Answers every dialog with the next queued path (cancel when none) and keeps what it was shown.
class QueuedDialogs : public UI::Native::FileDialogPresenter {
public:
    // The setup is recorded before the answer is chosen, so a cancelled dialog counts in `shown`
    // too. Each accepted dialog uses up the front path: a test that queues three paths gets its
    // fourth dialog cancelled.
    UI::Native::FileDialogAnswer Present(const UI::Native::FileDialogSetup& setup) override
    {
        shown.push_back(setup);
        UI::Native::FileDialogAnswer answer;
        if (!paths.empty()) {
            answer.accepted = true;
            answer.paths = {paths.front()};
            paths.erase(paths.begin());
        }
        return answer;
    }
    std::vector<String> paths;
    std::vector<UI::Native::FileDialogSetup> shown;
};

// Stands in as the controller's root view with a working popup manager, in which dialogs register
// themselves. Sample drags and drops are only written down, for comparison of points and paths.
class PopupManagerView : public ControllerTest::FakeView {
public:
    using ControllerTest::FakeView::FakeView;
    UI::PopupManagerBase* GetPopupManager() const override { return &manager; }
    UI::Frame* GetViewFrame() const override { return viewFrame; }
    void ShowSampleDropTarget(const UI::Point& point) override { dragPoints.push_back(point); }
    void DropSampleFiles(const std::vector<String>& paths) override { drops.push_back(paths); }
    mutable UI::BasicPopupManager manager;
    // Null until a test sets it; FileDragsOfABrowserReachTheRootViewInItsFrame covers null, the
    // browser's own frame and another one.
    UI::Frame* viewFrame = nullptr;
    std::vector<UI::Point> dragPoints;
    std::vector<std::vector<String>> drops;
};

// The real element set with a library {Bass: Deep, Sub; Lead: Saw; Pads: empty}, a frame whose
// canvas has DejaVu Sans Mono at 11 to 14 pixels as fonts 11 to 14, and message boxes written
// down and answered with `answer`.
struct PresetPanelsTest : ControllerTest::Fixture {
    void SetUp() override
    {
        Fixture::SetUp();
        // The folders have to be there before Presets().Initialize(), and their names give the
        // category indices the tests use: Bass 0, Lead 1 and Pads 2.
        fs::create_directories(library.path / "Patches" / "Bass");
        fs::create_directories(library.path / "Patches" / "Lead");
        fs::create_directories(library.path / "Patches" / "Pads");
        fs::create_directories(library.path / "Samples" / "Sub");
        store.DeleteValue(String("SubPath"));
        store.SetString(String("Library"), String(library.path.string().c_str()));
        Build();
        Controller().SetView(&popupView);
        Controller().SetFileDialogPresenter(&dialogs);
        Presets().Initialize();
        // Saving writes into the selected category, so each round selects it and refreshes the
        // list first. With an empty argument the refresh leaves no preset selected and takes the
        // names from the category's folder.
        for (const auto& [category, name] : {std::pair {0u, "Deep"}, {0u, "Sub"}, {1u, "Saw"}}) {
            Presets().SelectCategory(category);
            Presets().RefreshPresetList({});
            ASSERT_TRUE(Presets().SaveAsNew(String(name)));
        }
        Presets().RescanCategories();
        // A save selects what it wrote, so the selection is cleared to let the tests start with
        // neither category nor preset.
        Presets().SelectCategory({});
        Presets().SelectPreset({});
        // Font index and pixel size agree, so GetFontIndex() in the tests reads as a size.
        for (unsigned i = 11; i <= 14; ++i) {
            UI::FontDescription mono("", float(i), 0);
            mono.filePath = TestFonts::DejaVu("DejaVuSansMono.ttf").c_str();
            canvas.SetFont(i, std::make_shared<UI::Font>(&canvas, mono));
        }
        // The factory is shared by the whole process and this function captures the fixture, so
        // TearDown() has to take it away again.
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
            [this](const UI::Native::MessageBoxRequest& request) {
                boxes.push_back(Narrow(request.caption) + ": " + Narrow(request.text));
                icons.push_back(request.iconKind);
                return answer;
            });
    }
    // The root window goes first, while the frame, the canvas and the controllers still exist,
    // because the windows under it refer to them.
    void TearDown() override
    {
        delete root;
        root = nullptr;
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        store.DeleteValue(String("Library"));
        Fixture::TearDown();
    }
    // Enough for comparing ASCII wording: each UTF-16 unit of 0x80 or above becomes one question
    // mark, so a surrogate pair gives two.
    static std::string Narrow(const std::u16string& text)
    {
        std::string out;
        for (char16_t c : text)
            out += c < 0x80 ? char(c) : '?';
        return out;
    }
    UI::PresetController& Presets() { return *Controller().GetPresetController(); }
    // A left press and release in the middle of a row of a list box, as the user gives them.
    static void ClickRow(UI::VeskMultiListBox& list, size_t column, size_t row)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(list.GetRow(column, row), nullptr);
        const UI::Rect r = list.GetRow(column, row)->GetFrameRect();
        const UI::Point origin = list.GetAbsolutePosition();
        // Row rectangles are in frame coordinates while the list takes points relative to itself,
        // so its own position is subtracted.
        const UI::Point at {(r.left + r.right) / 2 - origin.x, (r.top + r.bottom) / 2 - origin.y};
        list.OnMouseDown(TestMouse::Down(at));
        list.OnMouseUp(TestMouse::Up(at));
    }
    // A press and release (and with `twice` a double click) on the explorer row showing `name`.
    static void Press(UI::VeskFileExplorerView& view, const char* name, bool twice = false)
    {
        const std::vector<UI::FileExplorerView::Row>& rows = view.GetRows();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.displayName == name; });
        ASSERT_NE(row, rows.end()) << name;
        // Counted from the first visible row: row 3 of a list scrolled by one, with rows 16 high,
        // is pressed at 2 * 16 + 8 = 40. The helper does not scroll, so the row has to be in
        // sight.
        const int shown = int(row - rows.begin()) - int(view.GetFirstVisibleRow());
        const UI::Point at {view.Width() / 2, shown * view.rowHeight + view.rowHeight / 2};
        view.OnMouseDown(TestMouse::Down(at));
        view.OnMouseUp(TestMouse::Up(at));
        // The double click follows a finished single click, so the row has already been pressed
        // once when it arrives.
        if (twice)
            view.OnDoubleClick(TestMouse::DoubleClick(at));
    }
    static std::vector<String> Labels(const UI::MultiListBoxColumn& column)
    {
        std::vector<String> labels;
        for (size_t i = 0; i < column.GetRowCount(); ++i)
            labels.push_back(column.GetRow(i)->GetLabel());
        return labels;
    }
    int Width(unsigned font, const String& text) { return canvas.GetFont(font, true)->GetStringWidth(text); }

    ScratchFolder library {"presetpanels-library"};
    UI::Canvas canvas {"PresetPanels", 0, 0, String(), "UI/Layout"};
    UI::MemoryDrawContext surface {"PresetPanels"};
    // The number 7 is the native window by which a later test places this frame on the screen.
    UI::Frame frame {&canvas, 7, &surface, {}, {0, 999, 0, 999}};
    // A plain pointer, as TearDown() deletes the window before the members it depends on go.
    UI::Window* root = new UI::Window(&frame, nullptr, String("Root"));
    PopupManagerView popupView {log};
    QueuedDialogs dialogs;
    std::vector<std::string> boxes;
    std::vector<int> icons;
    // True accepts a question such as an overwrite, false declines it.
    bool answer = true;
};

TEST_F(PresetPanelsTest, TheStripNamesTheSelectionWithinItsWidth)
{
    UI::VeskPresetControl strip(&frame, root, String("Preset Control"));
    const auto shown = [&](bool modified) {
        strip.UpdatePresetText(Controller().GetPresetController(), modified);
        return std::string(strip.GetDisplayText().CStr());
    };
    // Nothing selected: the unsaved new patch is named, and a category never stands alone.
    EXPECT_EQ(shown(false), "New Patch");
    EXPECT_EQ(shown(true), "* New Patch");

    Presets().SelectCategory(0u);
    Presets().RefreshPresetList({});
    EXPECT_EQ(shown(false), "Bass - New Patch");
    Presets().RefreshPresetList({});
    Presets().SelectPreset(1u);
    EXPECT_EQ(shown(false), "Bass - Sub");
    EXPECT_EQ(strip.GetFontIndex(), 14); // fits at the largest size
    EXPECT_EQ(shown(true), "* Bass - Sub");

    // Too wide at every size: font 12, the category dropped, the name elided below 180 pixels.
    const fs::path longCategory = library.path / "Patches" / std::string(40, 'C');
    fs::create_directories(longCategory);
    Presets().RescanCategories();
    Presets().SelectCategory(uint32_t(Presets().GetCategories().size() - 1));
    Presets().RefreshPresetList({String(std::string(40, 'n').c_str())});
    Presets().SelectPreset(0u);
    const std::string text = shown(false);
    EXPECT_EQ(strip.GetFontIndex(), 12);
    EXPECT_EQ(text.substr(text.size() - 3), "...");
    EXPECT_EQ(text.find('C'), std::string::npos);
    EXPECT_LT(Width(12, String(text.c_str())), 180);

    // Multi-byte names are cut between characters only.
    std::string accents;
    // Each of these letters takes two bytes, so an odd number of bytes before the dots would mean
    // a letter cut in half.
    for (int i = 0; i < 40; ++i)
        accents += "\xC3\xA9";
    Presets().RefreshPresetList({String(accents.c_str())});
    const std::string cut = shown(false);
    ASSERT_EQ(cut.substr(cut.size() - 3), "...");
    const std::string head = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(accents.compare(0, head.size(), head), 0);
    EXPECT_EQ(head.size() % 2, 0u) << "no broken character";
}

TEST_F(PresetPanelsTest, TheStripsArrowsFireTheirOwnSignals)
{
    UI::VeskPresetControl strip(&frame, root, String("Preset Control"));
    std::vector<std::string> fired;
    strip.PreviousClicked.connect([&] { fired.push_back("previous"); });
    strip.NextClicked.connect([&] { fired.push_back("next"); });
    strip.PresetButtonClicked.connect([&] { fired.push_back("preset"); });
    strip.GetNextButton()->Clicked();
    strip.GetPreviousButton()->Clicked();
    EXPECT_EQ(fired, (std::vector<std::string> {"next", "previous"}));
    std::map<int, UI::Window*> order;
    // Takes the places 200, 201 and 202 from the given start, so the caller's next window can
    // begin at 203.
    strip.AddToTabOrder(order, 200);
    EXPECT_EQ(order, (std::map<int, UI::Window*> {{200, static_cast<UI::Window*>(strip.GetPresetButton())},
                                                  {201, static_cast<UI::Window*>(strip.GetPreviousButton())},
                                                  {202, static_cast<UI::Window*>(strip.GetNextButton())}}));
}

TEST_F(PresetPanelsTest, SavingChecksTheNameAndAsksBeforeReplacing)
{
    auto* dialog = new UI::SavePreset(&frame, root, &Controller());
    // The dialog has put itself into the root view's popup manager while it was constructed.
    EXPECT_EQ(popupView.manager.GetPopup(UI::SavePreset::kIndex), dialog);
    // The empty category Pads is offered too, since a save may write its first patch.
    ASSERT_EQ(dialog->GetCategoryBox()->GetItemCount(), 3u);
    bool saved = false;
    dialog->Saved.connect([&] { saved = true; });

    // No preset selected: the field starts empty and a blank name is refused.
    dialog->Prepare();
    EXPECT_EQ(std::string(dialog->GetNameBox()->GetText().CStr()), "");
    dialog->GetNameBox()->SetText(String("   "));
    dialog->Save();
    EXPECT_EQ(boxes, (std::vector<std::string> {"Patch Name: Please enter a name for your patch."}));

    // Typed illegal characters are reported and dropped.
    boxes.clear();
    dialog->GetNameBox()->SetText(String("Mid/Range:\tOne"));
    // SetText() alone reports nothing, so the signal of a finished edit is fired by hand. The
    // slash, the colon and the tab are dropped, which leaves MidRangeOne.
    dialog->GetNameBox()->TextEdited(); // an accepted in-line edit
    EXPECT_EQ(boxes, (std::vector<std::string> {
                         "Illegal Characters: The characters < > : \" / \\ | ? * are not allowed in patch names."}));
    EXPECT_EQ(std::string(dialog->GetNameBox()->GetText().CStr()), "MidRangeOne");

    // A dot-only name is no name.
    boxes.clear();
    // The storable form of two dots is empty, so this is refused like the blanks.
    dialog->GetNameBox()->SetText(String(".."));
    dialog->Save();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(saved);

    // With no category chosen the save writes to the selected one, and the question comes.
    Presets().SelectCategory(0u);
    Presets().RefreshPresetList({});
    dialog->GetCategoryBox()->Select(std::nullopt);
    boxes.clear();
    answer = false;
    // The slash is dropped without a notice this time, and what is left, Sub, exists in Bass, so
    // the question names the cleaned text.
    dialog->GetNameBox()->SetText(String("Sub/"));
    dialog->Save();
    EXPECT_EQ(boxes, (std::vector<std::string> {
                         "Confirm overwrite: Are you sure you want to overwrite the existing patch named 'Sub'?"}));
    EXPECT_FALSE(saved);

    answer = true;
    boxes.clear();
    // Entry 1 is Lead, which overrules the selected Bass. The trailing dot is cut, and as Lead
    // holds only Saw nothing is asked.
    dialog->GetCategoryBox()->Select(1u);
    dialog->GetNameBox()->SetText(String("Bright."));
    dialog->Save();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(saved);
    EXPECT_TRUE(fs::exists(library.path / "Patches" / "Lead" / "Bright.vesk"));
    EXPECT_EQ(std::string(Presets().GetSelectedPresetName().CStr()), "Bright");
}

TEST_F(PresetPanelsTest, ANewLibraryEmptiesTheCategoryChoice)
{
    auto* dialog = new UI::SavePreset(&frame, root, &Controller());
    // Entry 2 exists only in the old library; the new one has a single category, so a kept index
    // would point past the list.
    dialog->GetCategoryBox()->Select(2u);
    const ScratchFolder other {"presetpanels-other"};
    fs::create_directories(other.path / "Patches" / "Keys");
    Presets().SetLibraryFolder(String(other.path.string().c_str()));
    EXPECT_EQ(dialog->GetCategoryBox()->GetItemCount(), 1u);
    EXPECT_FALSE(dialog->GetCategoryBox()->GetSelection());
}

TEST_F(PresetPanelsTest, TheAboutBoxNamesTheVersionAndThePlatform)
{
    auto* about = new UI::AboutPopup(&frame, root, String("About Popup"), &Controller());
    EXPECT_EQ(popupView.manager.GetPopup(27), about);
    // The system's version is asked for at run time, so the expected text holds on whatever Linux
    // the test runs.
    EXPECT_EQ(std::string(about->GetVersionMultiText()->GetText().CStr()),
              "Vesk2 v2.01.363\nApp Linux (" + std::string(Util::GetOSVersionString().CStr()) + ")");
}

TEST_F(PresetPanelsTest, ExportAddsTheExtensionAndReportsAFailure)
{
    auto* browser = new UI::PatchBrowser(&frame, root, String("Patch Browser"), &Controller());
    const ScratchFolder out {"presetpanels-out"};
    // A plain file where a bundle, which is a folder, would have to go.
    std::ofstream(out.path / "Taken.vesk") << "not a bundle";
    // Three answers for the first three exports; the fourth finds the queue empty.
    dialogs.paths = {String((out.path / "Mine").string().c_str()), String((out.path / "Taken.VESK").string().c_str()),
                     String((out.path / "Taken.vesk").string().c_str())};
    browser->ExportPatch();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Export Location");
    EXPECT_EQ(std::string(dialogs.shown[0].folder.CStr()), (library.path / "Patches").string() + "/");
    // The given path had no extension, so .vesk is added; the bundle is a folder with the patch in
    // Content.veskpatch.
    EXPECT_TRUE(fs::exists(out.path / "Mine.vesk" / "Content.veskpatch"));
    EXPECT_TRUE(boxes.empty());

    // Any case of the extension is kept; "Taken.VESK" is another name than the file here.
    browser->ExportPatch();
    EXPECT_TRUE(fs::is_directory(out.path / "Taken.VESK"));
    EXPECT_TRUE(boxes.empty());

    // The overwrite is confirmed, as `answer` is true, but the plain file in the way makes the
    // export fail. Both boxes come from one call, and the question names the patch without its
    // extension.
    browser->ExportPatch();
    EXPECT_EQ(boxes, (std::vector<std::string> {
                         "Confirm overwrite: Are you sure you want to overwrite the existing preset named 'Taken'?",
                         "Export Failed: The patch could not be exported."}));
    EXPECT_EQ(icons.back(), 1);

    boxes.clear();
    browser->ExportPatch(); // cancelled
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PresetPanelsTest, ImportTakesTheChosenFileAndShowsItInTheLists)
{
    auto* browser = new UI::PatchBrowser(&frame, root, String("Patch Browser"), &Controller());
    const ScratchFolder downloads {"presetpanels-downloads"};
    // The folder's first content file is another patch than the chosen one.
    ASSERT_TRUE(Presets().ExportPatch(String((downloads.path / "Aaa.vesk").string().c_str())));
    // Both loose files are copies of the exported patch, so only the name tells which one was
    // imported. Acid and the Aaa bundle come before Pluck in name order.
    fs::copy_file(downloads.path / "Aaa.vesk" / "Content.veskpatch", downloads.path / "Acid.veskpatch");
    fs::copy_file(downloads.path / "Aaa.vesk" / "Content.veskpatch", downloads.path / "Pluck.veskpatch");
    // Queued twice, because the second import has to meet the name the first one created.
    dialogs.paths = {String((downloads.path / "Pluck.veskpatch").string().c_str()),
                     String((downloads.path / "Pluck.veskpatch").string().c_str())};
    Presets().SelectCategory(0u);
    browser->ImportPatch();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(std::string(dialogs.shown[0].folder.CStr()), (library.path / "Patches").string() + "/");
    // The imported patch goes into a category of its own and gets the name of the chosen file, not
    // that of the folder it lay in.
    EXPECT_TRUE(fs::exists(library.path / "Patches" / "Imported" / "Pluck.vesk"));
    EXPECT_FALSE(fs::exists(library.path / "Patches" / "Imported" / "presetpanels-downloads.vesk"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(browser->GetCategories()->GetRowCount(), 4u);
    ASSERT_TRUE(browser->GetItems()->GetSelection());
    EXPECT_EQ(browser->GetItems()->GetRow(*browser->GetItems()->GetSelection())->GetLabel(), "Pluck");

    browser->ImportPatch(); // the same name again
    EXPECT_EQ(boxes, (std::vector<std::string> {"Import error: The preset import failed. Check to see if a preset "
                                                "with the same name already exists."}));
}

TEST_F(PresetPanelsTest, ChoosingAPatchLoadsItAndFailuresAreShown)
{
    auto* browser = new UI::PatchBrowser(&frame, root, String("Patch Browser"), &Controller());
    browser->SetBounds(0, 0, UI::PatchBrowser::kPageWidth, UI::PatchBrowser::kPageHeight);
    UI::VeskMultiListBox& list = *browser->GetList();
    // Reads the arrow of each category row, in row order, from the row's named child window.
    const auto arrows = [&] {
        std::vector<bool> shown;
        for (size_t i = 0; i < browser->GetCategories()->GetRowCount(); ++i)
            shown.push_back(browser->GetCategories()->GetRow(i)->GetChild(String("Selector Arrow"))->IsVisible());
        return shown;
    };
    EXPECT_EQ(arrows(), (std::vector<bool> {false, false, false}));
    ClickRow(list, 0, 0);
    EXPECT_EQ(Labels(*browser->GetItems()), (std::vector<String> {String("Deep"), String("Sub")}));
    EXPECT_EQ(arrows(), (std::vector<bool> {true, false, false}));
    // Column 1 lists the patches, so this is Sub, the second one; the click loads it through the
    // preset controller.
    ClickRow(list, 1, 1);
    EXPECT_EQ(std::string(Presets().GetSelectedCategory().CStr()) + "/" + Presets().GetSelectedPresetName().CStr(),
              "Bass/Sub");
    EXPECT_TRUE(boxes.empty());
    // The patch list only chooses: the controller's answer marks the row.
    EXPECT_FALSE(browser->GetItems()->GetSelection());
    // Called by hand here: it brings the controller's selection into the list, which marks row 1.
    browser->SyncSelection();
    EXPECT_EQ(browser->GetItems()->GetSelection(), std::optional<size_t>(1u));

    // The chosen category again rebuilds nothing and keeps the marked patch.
    ClickRow(list, 0, 0);
    EXPECT_EQ(browser->GetItems()->GetSelection(), std::optional<size_t>(1u));

    // A patch list of another category than the controller's shows no selected patch.
    ClickRow(list, 0, 1);
    EXPECT_FALSE(browser->GetItems()->GetSelection());
    EXPECT_EQ(arrows(), (std::vector<bool> {false, true, false}));

    // A bundle that no longer reads.
    ClickRow(list, 0, 0);
    // The bundle folder stays, so the row is still listed and the failure appears only when it is
    // loaded.
    fs::remove(library.path / "Patches" / "Bass" / "Deep.vesk" / "Content.veskpatch");
    ClickRow(list, 1, 0);
    EXPECT_EQ(boxes, (std::vector<std::string> {"Preset Error: The selected patch could not be loaded."}));
}

// From the keyboard: Down walks the categories, Right enters the patches, where Down only moves
// the cursor and Enter loads; back on the categories the patch cursor goes.
TEST_F(PresetPanelsTest, TheKeysWalkTheCategoriesAndEnterLoadsAPatch)
{
    auto* browser = new UI::PatchBrowser(&frame, root, String("Patch Browser"), &Controller());
    browser->SetBounds(0, 0, UI::PatchBrowser::kPageWidth, UI::PatchBrowser::kPageHeight);
    UI::VeskMultiListBox& list = *browser->GetList();
    ClickRow(list, 0, 1);
    list.OnKeyDown(UI::VirtualKey::kUp, 0, 0);
    EXPECT_EQ(Labels(*browser->GetItems()), (std::vector<String> {String("Deep"), String("Sub")}));
    list.OnKeyDown(UI::VirtualKey::kRight, 0, 0);
    // Right had put the cursor on Deep, the first patch, so one step reaches Sub.
    list.OnKeyDown(UI::VirtualKey::kDown, 0, 0);
    EXPECT_FALSE(Presets().GetSelectedPresetIndex()) << "the cursor moved, nothing loaded";
    list.OnKeyDown(0x0D, 0, 0);
    EXPECT_EQ(std::string(Presets().GetSelectedCategory().CStr()) + "/" + Presets().GetSelectedPresetName().CStr(),
              "Bass/Sub");
    list.OnKeyDown(UI::VirtualKey::kLeft, 0, 0);
    EXPECT_FALSE(browser->GetItems()->IsCursorShown());
    EXPECT_TRUE(boxes.empty());
}

// Both columns, their cell widths and the selected category's arrow follow half the width change,
// rounded toward zero, both ways.
TEST_F(PresetPanelsTest, ThePatchColumnsShareTheWidthChange)
{
    auto* browser = new UI::PatchBrowser(&frame, root, String("Patch Browser"), &Controller());
    browser->SetBounds(0, 0, UI::PatchBrowser::kPageWidth, UI::PatchBrowser::kPageHeight);
    ClickRow(*browser->GetList(), 0, 1);
    const UI::Window* arrow = browser->GetCategories()->GetRow(1)->GetChild(String("Selector Arrow"));
    // Half of 11 is 5 and half of -11 is -5, not -6. For 11 the categories become 113 wide, and
    // the patches start at 120 and are 166 wide.
    const struct {
        int dW, half;
    } cases[] = {{0, 0}, {11, 5}, {-10, -5}, {-11, -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dW);
        // Each size is set from the page's own size while the browser still has that of the last
        // case, so rounding may not add up from one resize to the next. The change in height is
        // passed on in full.
        browser->SetBounds(0, 0, UI::PatchBrowser::kPageWidth + c.dW, UI::PatchBrowser::kPageHeight + 3);
        const UI::Rect categories = browser->GetCategories()->GetBounds();
        const UI::Rect items = browser->GetItems()->GetBounds();
        EXPECT_EQ((std::vector<int> {categories.Width(), items.left, items.Width(), items.Height()}),
                  (std::vector<int> {108 + c.half, 115 + c.half, 161 + c.half, 145 + 3}));
        EXPECT_EQ(browser->GetItems()->GetCellWidth(), 161 + c.half);
        EXPECT_EQ(arrow->GetBounds().left, 87 + c.half);
    }
}

// No library anywhere: the import starts in the home folder.
struct NoLibraryTest : PresetPanelsTest {
    // The folders are redirected before the base set-up runs, because it already builds
    // controllers. Build() is then run again with a stored library that does not exist, and the
    // view, the dialogs and the factory folder are set afresh on the controller.
    void SetUp() override
    {
        ::setenv("HOME", home.path.c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (home.path / "NoDocuments").c_str(), 1);
        PresetPanelsTest::SetUp();
        Presets().SetFactoryLibraryFolder(String((home.path / "NoFactory").string().c_str()));
        store.SetString(String("Library"), String((home.path / "Gone").string().c_str()));
        Build();
        Controller().SetView(&popupView);
        Controller().SetFileDialogPresenter(&dialogs);
        Controller().GetPresetController()->SetFactoryLibraryFolder(String((home.path / "NoFactory").string().c_str()));
    }
    void TearDown() override
    {
        PresetPanelsTest::TearDown();
        if (oldHome)
            ::setenv("HOME", oldHome->c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
    }
    ScratchFolder home {"presetpanels-home"};
    // Read while the fixture is constructed, before SetUp() changes HOME, and copied because the
    // pointer from getenv may not survive setenv.
    std::optional<std::string> oldHome = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME"))
                                                             : std::nullopt;
};

TEST_F(NoLibraryTest, ImportStartsInTheHomeFolder)
{
    ASSERT_EQ(std::string(Presets().GetPatchesFolder().CStr()), "");
    auto* browser = new UI::PatchBrowser(&frame, root, String("Patch Browser"), &Controller());
    browser->ImportPatch();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(std::string(dialogs.shown[0].folder.CStr()), home.path.string() + "/");
    EXPECT_TRUE(boxes.empty()); // cancelled: nothing said
}

TEST_F(PresetPanelsTest, APoolStripLoadsTheFileOfTheChosenEntry)
{
    FileTestSupport::ScratchFolder folder;
    // All four hold sample data, the text file too, so its absence from the list comes from the
    // extension and not from the content.
    for (const char* name : {"b.wav", "a.wav", "a.aif", "notes.txt"})
        SampleTest::WriteWav(folder, name, {std::vector<float>(1000, 0.25f)}, 44100);
    UI::SamplePoolView strip(&frame, root, String("Sample0 Pool View"), &Controller(), 0);
    UI::VeskDropDown& list = *strip.GetDropDown();
    // An empty pool knows no folder, so only the three commands are listed.
    EXPECT_EQ(DropDownPick::Rows(list, 1), (std::vector<std::string> {"<Load...>", "<Clear>", "<Clear All>"}));
    EXPECT_EQ(strip.GetSampleNameLabel()->GetToolTip(), "Currently loaded sample");

    // Loading b.wav makes its folder the strip's folder: after Refresh() the three commands are
    // followed by its sample files in name order.
    Controller().LoadPoolSampleFile(folder.Str("b.wav"), 0);
    strip.Refresh();
    EXPECT_EQ(DropDownPick::Rows(list, 1),
              (std::vector<std::string> {"<Load...>", "<Clear>", "<Clear All>", "a.aif", "a.wav", "b.wav"}));
    EXPECT_EQ(strip.GetSampleNameLabel()->GetToolTip(), folder.Str("b.wav"));
    EXPECT_EQ(strip.GetSampleNameLabel()->GetParent(), list.GetButton());

    // Each entry loads its own file, and the face keeps the strip's labels, not the entry.
    ASSERT_TRUE(DropDownPick::Choose(list, String("a.aif")));
    EXPECT_EQ(*Element().GetPoolFilePath(0), folder.Str("a.aif"));
    ASSERT_TRUE(DropDownPick::Choose(list, String("a.wav")));
    EXPECT_EQ(*Element().GetPoolFilePath(0), folder.Str("a.wav"));
    EXPECT_FALSE(list.IsOpen());
    EXPECT_EQ(list.GetShownLabel(), String());
    // The arrows step through the folder instead of the list.
    list.GetDownArrow()->Clicked();
    EXPECT_EQ(*Element().GetPoolFilePath(0), folder.Str("b.wav"));
    // Down went from a.wav to b.wav in name order; up returns.
    list.GetUpArrow()->Clicked();
    EXPECT_EQ(*Element().GetPoolFilePath(0), folder.Str("a.wav"));

    // A file gone since the list was built, or an entry past it, loads nothing.
    strip.Refresh();
    std::filesystem::remove(folder.Str("b.wav").CStr());
    // The list has the commands at 0 to 2 and the files at 3 to 5, so 5 is the deleted b.wav and 9
    // lies past the end.
    strip.OnItemChosen(5);
    strip.OnItemChosen(9);
    EXPECT_EQ(*Element().GetPoolFilePath(0), folder.Str("a.wav"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PresetPanelsTest, ClearingAllOfAnEmptyPoolAsksAboutTheSettingsOnly)
{
    UI::SamplePoolView strip(&frame, root, String("Sample1 Pool View"), &Controller(), 1);
    answer = false;
    // Entry 2 is <Clear All>. Pool 1 holds no sample, so the question speaks of the settings
    // alone; it is answered with no.
    strip.OnItemChosen(2);
    EXPECT_EQ(boxes,
              (std::vector<std::string> {"Confirm Clear: This will reset all of this sample's control, "
                                         "envelope, filter and LFO settings. Are you sure you want to do this?"}));
}

// Adds the two background pictures, whose widths of 646 and 874 become the dialog's widths in
// simple and full mode. The stored tab and mode are removed before and after each test, so that
// none starts from what another left.
struct PresetDialogTest : PresetPanelsTest {
    void SetUp() override
    {
        PresetPanelsTest::SetUp();
        Put("UI/png/Skin/Preset/simpleview_background.png", 646, 284);
        Put("UI/png/Skin/Preset/fullview_background.png", 874, 284);
        store.DeleteValue(String("PresetViewTab"));
        store.DeleteValue(String("PresetViewFullMode"));
    }
    void TearDown() override
    {
        store.DeleteValue(String("PresetViewTab"));
        store.DeleteValue(String("PresetViewFullMode"));
        PresetPanelsTest::TearDown();
    }
    void Put(const std::string& name, int width, int height)
    {
        std::filesystem::create_directories((skins.path / name).parent_path());
        skins.Put(name, PngFixture::Write(PngFixture::Rgba(
                            width, height, std::vector<uint32_t>(size_t(width * height), 0xFF101010u))));
    }
    ScratchFolder skins {"presetpanels-skins", true};
};

TEST_F(PresetDialogTest, TheStoredModeAndTabChooseTheBackgroundAndPage)
{
    // Full mode restores the stored tab 2. Simple mode has only the patch page, so it shows tab 0
    // and stores 0 in place of the 2.
    const struct {
        bool full;
        int tab;
        int width;
        unsigned shownTab;
    } cases[] = {{true, 2, 874, 2}, {false, 2, 646, 0}};
    for (const auto& c : cases) {
        store.SetBool(String("PresetViewFullMode"), c.full);
        store.SetInt(String("PresetViewTab"), c.tab);
        auto* dialog = new UI::PresetDialog(&frame, root, &Controller());
        EXPECT_EQ(dialog->Width(), c.width);
        EXPECT_EQ(dialog->Height(), 284);
        UI::PresetView* view = dialog->GetView();
        // Rectangles are given as left, right, top, bottom with both edges inside, hence the -1:
        // in full mode the view is 874 - 23 = 851 wide and runs from 13 to 863.
        EXPECT_EQ(view->GetBounds(), (UI::Rect {13, 13 + c.width - 23 - 1, 31, 31 + 284 - 46 - 1}));
        // 9 is no tab, so a missing selection cannot pass for one of the expected values.
        EXPECT_EQ(view->GetSelectedTab().value_or(9), c.shownTab);
        EXPECT_EQ(store.GetInt(String("PresetViewTab"), -1), int(c.shownTab));
        EXPECT_FALSE(dialog->GetCloseButton()->IsVisible());
        // Gone before the next round makes a dialog for the same popup number and reads the stored
        // values anew.
        delete dialog;
    }
}

TEST_F(PresetDialogTest, SwitchingModesMovesTheStackAndButtonsAndResizesTheDialog)
{
    auto* dialog = new UI::PresetDialog(&frame, root, &Controller());
    UI::PresetView* view = dialog->GetView();
    std::vector<bool> modes;
    view->ModeChanged.connect([&](bool full) { modes.push_back(full); });
    EXPECT_EQ(view->GetStack()->GetBounds().top, 6);
    const auto shown = [&] {
        return std::vector<bool> {view->GetPatchBrowser()->IsVisible(), view->GetSampleBrowser()->IsVisible(),
                                  view->GetOscBrowser()->IsVisible()};
    };
    EXPECT_EQ(shown(), (std::vector<bool> {true, false, false}));
    // Kept to compare with full mode, where the button moves by the difference of the two widths,
    // 874 - 646 = 228.
    const int closeSimple = view->GetButton("Close Button")->GetBounds().left;
    view->SetFullMode(true);
    EXPECT_EQ(dialog->Width(), 874);
    EXPECT_EQ(view->GetStack()->GetBounds().top, 25);
    EXPECT_EQ(view->GetButton("Close Button")->GetBounds().left, closeSimple + 228);
    const auto active = [&] {
        return std::vector<bool> {view->GetTab(0)->IsActive(), view->GetTab(1)->IsActive(),
                                  view->GetTab(2)->IsActive()};
    };
    EXPECT_EQ(active(), (std::vector<bool> {true, false, false}));
    view->GetTab(1)->Click();
    EXPECT_EQ(shown(), (std::vector<bool> {false, true, false}));
    EXPECT_EQ(active(), (std::vector<bool> {false, true, false}));
    EXPECT_TRUE(view->GetPreviewButton()->IsVisible());
    EXPECT_EQ(store.GetInt(String("PresetViewTab"), -1), 1);

    // Leaving full mode while the sample page shows has to return to the patches, as the tabs are
    // hidden then, and to store that tab.
    view->SetFullMode(false);
    EXPECT_EQ(dialog->Width(), 646);
    EXPECT_EQ(view->GetStack()->GetBounds().top, 6);
    EXPECT_EQ(view->GetSelectedTab().value_or(9), 0u);
    EXPECT_EQ(active(), (std::vector<bool> {true, false, false}));
    EXPECT_FALSE(view->GetTab(0)->IsVisible());
    EXPECT_EQ(store.GetInt(String("PresetViewTab"), -1), 0);
    EXPECT_FALSE(view->GetPreviewButton()->IsVisible());
    // The mode is simple already, so no further ModeChanged follows and `modes` ends with two
    // entries.
    view->SetFullMode(false);
    view->SelectTab(2); // nothing in simple mode
    EXPECT_EQ(view->GetSelectedTab().value_or(9), 0u);
    EXPECT_EQ(modes, (std::vector<bool> {true, false}));
    // The default given is true, so false can only come from the store.
    EXPECT_FALSE(store.GetBool(String("PresetViewFullMode"), true));
}

TEST_F(PresetDialogTest, ALargerViewGrowsTheBrowsersAndASmallerOneNeverShrinksThem)
{
    UI::PresetView view(&frame, root, String("Preset View"), &Controller());
    view.SetFullMode(true);
    // 856 by 250 is the size at which the full layout keeps its own measures. The patch browser
    // takes the extra 40 and 10, while the pool strips and the macro view move right by 40.
    view.SetBounds(0, 0, 856 + 40, 250 + 10);
    EXPECT_EQ(view.GetPatchBrowser()->Width(), 303 + 40);
    EXPECT_EQ(view.GetPatchBrowser()->Height(), 176 + 10);
    EXPECT_EQ(view.GetPoolView(0)->GetBounds().left, 317 + 40);
    EXPECT_EQ(view.GetMacroView()->GetBounds().left, 534 + 40);
    // Each column takes half of the growth, its rows too.
    EXPECT_EQ(view.GetPatchBrowser()->GetCategories()->GetCellWidth(), 108 + 20);
    EXPECT_EQ(view.GetPatchBrowser()->GetItems()->GetCellWidth(), 161 + 20);
    // Far below the layout's size: the pages stop at 303 by 176 instead of shrinking with the
    // view.
    view.SetBounds(0, 0, 500, 200);
    EXPECT_EQ(view.GetPatchBrowser()->Width(), 303);
    EXPECT_EQ(view.GetPatchBrowser()->Height(), 176);
    // Back at the page size the layout was made for, whatever size the pages had first (the
    // view is built at the full width in simple mode): the columns where the layout put them.
    const auto at = [](const UI::Window* w) {
        const UI::Rect b = w->GetBounds();
        return std::vector<int> {b.left, b.Width(), b.Height()};
    };
    EXPECT_EQ(at(view.GetPatchBrowser()->GetCategories()), (std::vector<int> {0, 108, 145}));
    EXPECT_EQ(at(view.GetPatchBrowser()->GetItems()), (std::vector<int> {115, 161, 145}));
    EXPECT_EQ(at(view.GetSampleBrowser()->GetFileExplorer()), (std::vector<int> {150, 140, 142}));
    EXPECT_EQ(at(view.GetOscBrowser()->GetFileExplorer()), (std::vector<int> {129, 153, 142}));
}

TEST_F(PresetDialogTest, RemoveAndExportNeedASelectedPreset)
{
    UI::PresetView view(&frame, root, String("Preset View"), &Controller());
    view.SetFullMode(true);
    // Without a selected patch both buttons stay off on all three pages.
    for (unsigned tab = 0; tab < 3; ++tab) {
        view.SelectTab(tab);
        EXPECT_FALSE(view.GetButton("Remove Button")->IsEnabled());
        EXPECT_FALSE(view.GetButton("Export Preset Button")->IsEnabled());
    }
    Presets().BrowseCategory(0u);
    ASSERT_TRUE(Presets().SelectByIndices(0u, 0u));
    // The loop ended on tab 2, so it is the selected patch and not the patch page that enables the
    // button.
    EXPECT_TRUE(view.GetButton("Remove Button")->IsEnabled());
}

TEST_F(PresetDialogTest, ADropLoadsTheFirstLocalFileIntoThePoolUnderTheMouse)
{
    FileTestSupport::ScratchFolder folder;
    SampleTest::WriteWav(folder, "kick.wav", {std::vector<float>(1000, 0.25f)}, 44100);
    SampleTest::WriteWav(folder, "snare.wav", {std::vector<float>(1000, 0.25f)}, 44100);
    UI::PresetView view(&frame, root, String("Preset View"), &Controller());
    // Simple mode takes no drop, even over a strip.
    const UI::Rect simple = view.GetPoolView(2)->GetDropRect();
    view.DropFileOnPool({simple.left + 5, simple.top + 5}, folder.Str("kick.wav"));
    EXPECT_FALSE(Element().GetPoolFilePath(2));
    view.SetFullMode(true);
    // Drop areas are in the view's own coordinates, and a point 5 pixels inside keeps clear of the
    // edge.
    const UI::Rect pool2 = view.GetPoolView(2)->GetDropRect();
    const UI::Point inPool2 {pool2.left + 5, pool2.top + 5};
    view.HighlightPoolUnder(inPool2);
    EXPECT_TRUE(view.GetPoolView(2)->GetDragHighlight()->IsVisible());
    EXPECT_FALSE(view.GetPoolView(1)->GetDragHighlight()->IsVisible());

    // OnFilesDropped() gets no point with the paths; the pool is found from the cursor position
    // the platform reports.
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {inPool2.x, inPool2.y});
    view.OnFilesDropped({folder.Str(""), folder.Str("kick.wav")}); // a folder first: nothing
    EXPECT_FALSE(Element().GetPoolFilePath(2));
    // Only the first path counts, so snare.wav is loaded here, while in the call before the folder
    // in front kept kick.wav out too.
    view.OnFilesDropped({folder.Str("snare.wav"), folder.Str("kick.wav")});
    ASSERT_TRUE(Element().GetPoolFilePath(2));
    EXPECT_EQ(*Element().GetPoolFilePath(2), folder.Str("snare.wav"));
    EXPECT_FALSE(Element().GetPoolFilePath(1));
    EXPECT_FALSE(view.GetPoolView(2)->GetDragHighlight()->IsVisible());
}

TEST_F(PresetDialogTest, AFileDragThroughTheFrameLightsOnlyThePoolUnderThePointer)
{
    // The events enter at the frame and reach the view through its parent, which therefore needs
    // an area that covers it.
    root->SetBounds(0, 0, 1000, 1000);
    UI::PresetView view(&frame, root, String("Preset View"), &Controller());
    view.SetFullMode(true);
    auto* data = new UI::Native::DataObject;
    UI::Native::DataObjectDragInfo files(data, 1, {String("FilePaths")});
    data->Release();
    const UI::Rect at = view.GetFrameRect();
    // Drop areas count from the view's corner, but the frame dispatches in its own coordinates, so
    // the view's place is added.
    const auto over = [&](uint32_t pool) {
        const UI::Rect r = view.GetPoolView(pool)->GetDropRect();
        return UI::Point {at.left + r.left + 5, at.top + r.top + 5};
    };
    // Lists the lit strips among all four, so a light left on by an earlier step shows as an extra
    // entry.
    const auto lit = [&] {
        std::vector<uint32_t> pools;
        for (uint32_t pool = 0; pool < 4; ++pool)
            if (view.GetPoolView(pool)->GetDragHighlight()->IsVisible())
                pools.push_back(pool);
        return pools;
    };
    unsigned effect = 0;
    ASSERT_TRUE(frame.DispatchDragEnter(over(1), files, effect));
    EXPECT_EQ(lit(), std::vector<uint32_t> {1});
    ASSERT_TRUE(frame.DispatchDragOver(over(3), files, effect));
    EXPECT_EQ(lit(), std::vector<uint32_t> {3});
    // A spot in the view but outside the strips: the drag is still accepted, but the light of pool
    // 3 goes out.
    ASSERT_TRUE(frame.DispatchDragOver({at.left + 2, at.top + 2}, files, effect));
    EXPECT_EQ(lit(), std::vector<uint32_t> {});
    ASSERT_TRUE(frame.DispatchDragOver(over(0), files, effect));
    EXPECT_TRUE(frame.DispatchDragLeave());
    EXPECT_EQ(lit(), std::vector<uint32_t> {});
    // In simple mode the strips are hidden and nothing lights.
    view.SetFullMode(false);
    ASSERT_TRUE(frame.DispatchDragEnter(over(2), files, effect));
    EXPECT_EQ(lit(), std::vector<uint32_t> {});
    frame.DispatchDragLeave();
}

TEST_F(PresetPanelsTest, ASampleBrowserLoadsActivatedFilesAndSharesGrowthBetweenItsColumns)
{
    FileTestSupport::ScratchFolder folder;
    SampleTest::WriteWav(folder, "kick.wav", {std::vector<float>(1000, 0.25f)}, 44100);
    // Placed in the library because the folder tree starts at its Samples folder.
    fs::copy_file(folder.Str("kick.wav").CStr(), library.path / "Samples" / "Sub" / "kick.wav");
    std::ofstream(library.path / "Samples" / "Sub" / "notes.txt") << "not a sample";
    UI::SampleBrowser samples(&frame, root, String("Sample Browser"), &Controller());
    UI::SampleBrowser waves(&frame, root, String("OSC Browser"), &Controller(), UI::SampleBrowser::Kind::Oscillators);
    samples.SetBounds(0, 0, 303, 176);
    const std::string sub = (library.path / "Samples" / "Sub").string() + "/";
    EXPECT_EQ(std::string(samples.GetFolderExplorer()->GetRootFolder().CStr()),
              (library.path / "Samples").string() + "/");
    EXPECT_EQ(std::string(samples.GetFileExplorer()->GetRootFolder().CStr()), "");
    // The oscillator page roots both sides at the sub-oscillator folder.
    EXPECT_EQ(std::string(waves.GetFileExplorer()->GetRootFolder().CStr()), sub);
    // The folder tree lists folders only; the file list the sample files of the folder chosen there.
    ASSERT_EQ(samples.GetFolderExplorer()->GetRows().size(), 1u);
    // A press on a folder gives the file list its root, which was empty until now.
    Press(*samples.GetFolderExplorer(), "Sub");
    EXPECT_EQ(std::string(samples.GetFileExplorer()->GetRootFolder().CStr()), sub);
    ASSERT_EQ(samples.GetFileExplorer()->GetRows().size(), 1u);
    EXPECT_EQ(samples.GetFileExplorer()->GetRows()[0].displayName, "kick");

    int loaded = 0;
    samples.SampleLoaded.connect([&] { ++loaded; });
    // Without a pool of its own the browser loads into the controller's selected pool.
    Controller().SelectPool(2);
    Press(*samples.GetFileExplorer(), "kick", true);
    ASSERT_TRUE(Element().GetPoolFilePath(2));
    EXPECT_EQ(std::string(Element().GetPoolFilePath(2)->CStr()), sub + "kick.wav");
    // From here the browser's own pool 1 takes precedence over the pool selected in the controller
    // before.
    samples.SetPool(1, true);
    Press(*samples.GetFileExplorer(), "kick", true);
    EXPECT_TRUE(Element().GetPoolFilePath(1));
    EXPECT_EQ(loaded, 2);

    samples.SetBounds(0, 0, 303, 176);
    const int folders = samples.GetFolderExplorer()->Width();
    const int files = samples.GetFileExplorer()->Width();
    const int filesLeft = samples.GetFileExplorer()->GetBounds().left;
    // Of the 11 extra pixels each column gets 5, the odd one goes to neither, and the file list
    // moves right by the 5 the folder tree has gained. The extra height of 4 goes to the file list
    // in full.
    samples.SetBounds(0, 0, 303 + 11, 176 + 4);
    EXPECT_EQ(samples.GetFolderExplorer()->Width(), folders + 5);
    EXPECT_EQ(samples.GetFileExplorer()->Width(), files + 5);
    EXPECT_EQ(samples.GetFileExplorer()->GetBounds().left, filesLeft + 5);
    EXPECT_EQ(samples.GetFileExplorer()->Height(), 142 + 4);
}

TEST_F(PresetPanelsTest, TheSampleBrowserDialogClosesOnceAFileIsLoadedFromIt)
{
    FileTestSupport::ScratchFolder folder;
    SampleTest::WriteWav(folder, "kick.wav", {std::vector<float>(1000, 0.25f)}, 44100);
    fs::copy_file(folder.Str("kick.wav").CStr(), library.path / "Samples" / "Sub" / "kick.wav");
    auto* dialog = new UI::SampleBrowserDialog(&frame, root, String("Sample Browser Dialog"), &Controller(), 1, 13);
    auto* compact = new UI::SampleBrowserDialog(&frame, root, String("Compact Browser"), &Controller(), 0, 14);
    EXPECT_EQ(dialog->Width(), 349);
    EXPECT_EQ(dialog->Height(), 258);
    EXPECT_EQ(dialog->GetView()->GetBounds().top, 31);
    // Moves the view up by 15, from 31 to 16. The second dialog gets the same call and keeps its
    // 31.
    dialog->SetPlacement(true);
    EXPECT_EQ(dialog->GetView()->GetBounds().top, 16);
    EXPECT_EQ(dialog->GetCloseButton()->GetBounds().top, 20);
    compact->SetPlacement(true);
    EXPECT_EQ(compact->GetView()->GetBounds().top, 31);

    UI::SampleBrowserView* view = dialog->GetView();
    EXPECT_TRUE(view->GetSampleBrowser()->IsVisible());
    EXPECT_FALSE(view->GetOscBrowser()->IsVisible());
    // Later loads go to pool 3, and dragging files out is switched off on the sample page with it.
    view->SetPool(3, true);
    EXPECT_FALSE(view->GetSampleBrowser()->GetFileExplorer()->IsDragEnabled());
    popupView.manager.ShowPopup(13);
    ASSERT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(view->GetTab(0)->IsActive());
    view->GetTab(1)->Click();
    EXPECT_FALSE(view->GetSampleBrowser()->IsVisible());
    EXPECT_TRUE(view->GetOscBrowser()->IsVisible());
    EXPECT_TRUE(view->GetTab(1)->IsActive());
    EXPECT_FALSE(view->GetTab(0)->IsActive());
    // The oscillator page lists the folder Sub from the start, so no folder has to be chosen
    // before the double click.
    Press(*view->GetOscBrowser()->GetFileExplorer(), "kick", true);
    EXPECT_TRUE(Element().GetPoolFilePath(3));
    EXPECT_FALSE(dialog->IsVisible());

    // The preview switch drives both pages.
    view->GetPreviewButton()->SetOn(true);
    EXPECT_TRUE(view->GetSampleBrowser()->IsPreviewEnabled());
    EXPECT_TRUE(view->GetOscBrowser()->IsPreviewEnabled());
}

TEST_F(PresetDialogTest, TheDockButtonTakesTheBrowserOutAndBackWithoutTheFocus)
{
    root->SetBounds(0, 0, 1000, 1000);
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    platform.SetFocus(frame.GetNativeWindow()); // the editor's window has the keyboard
    auto* dialog = new UI::PresetDialog(&frame, root, &Controller());
    UI::OnOffButton* dock = dialog->GetView()->GetDockButton();
    ASSERT_TRUE(Controller().IsPresetBrowserDocked());
    popupView.manager.ShowPopup(UI::PresetDialog::kIndex);
    // The focus is checked between press and release as well as after the click, because the press
    // is where a window would take it.
    const auto click = [&] {
        const UI::Point middle {dock->Width() / 2, dock->Height() / 2};
        EXPECT_TRUE(dock->OnMouseDown(TestMouse::Down(middle, 1)));
        EXPECT_NE(frame.GetFocusWindow(), dock);
        dock->OnMouseUp(TestMouse::Up(middle, 1));
    };
    click();
    EXPECT_FALSE(Controller().IsPresetBrowserDocked());
    EXPECT_TRUE(Controller().IsUndockedPresetBrowserVisible());
    // Undocking closes the popup, as the browser shows on its own from then on.
    EXPECT_FALSE(popupView.manager.IsPopupVisible(UI::PresetDialog::kIndex));
    EXPECT_TRUE(dock->IsOn());
    EXPECT_NE(frame.GetFocusWindow(), dock);
    click();
    EXPECT_TRUE(Controller().IsPresetBrowserDocked());
    EXPECT_TRUE(popupView.manager.IsPopupVisible(UI::PresetDialog::kIndex));
    EXPECT_FALSE(dock->IsOn());
    EXPECT_NE(frame.GetFocusWindow(), dock);
    // The platform object outlives the test, so the focus is not left on a window that is about to
    // go.
    platform.SetFocus(0);
}

TEST_F(PresetDialogTest, ImportAndExportGoThroughTheCommandsTheViewRegisters)
{
    std::vector<std::string> seen;
    // Runs after the view's own handler, which was connected earlier, so `handled` tells whether
    // the view has taken the command.
    const auto record = [&](const Command::CommandInvocation& invocation, bool& handled) {
        seen.push_back(std::string(invocation.name.CStr()) + (handled ? " handled" : " open"));
    };
    Command::CommandManager& commands = canvas.GetCommandManager();
    {
        UI::PresetView view(&frame, root, String("Preset View"), &Controller());
        // Declared after the view and scoped, so both connections end before the view does; the
        // check behind the block then finds no handler of either kind.
        const boost::signals2::scoped_connection importSeen =
            commands.Register(String("Import Preset"), String(), true).connect(record);
        const boost::signals2::scoped_connection exportSeen =
            commands.Register(String("Export Preset"), String(), true).connect(record);
        view.SetFullMode(true);
        // The button posts a command and does not call the browser directly, which is why `seen`
        // gets an entry for it. The queue is empty, so both dialogs are cancelled.
        view.GetButton("Import App Presets Button")->Clicked();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].title, "Import Preset");
        // Any window may post the command: it reaches the view's patch browser.
        EXPECT_TRUE(canvas.HandleCommand(Command::CommandInvocation(String("Export Preset"), root)));
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[1].title, "Export Location");
        EXPECT_EQ(seen, (std::vector<std::string> {"Import Preset handled", "Export Preset handled"}));
    }
    // A view gone leaves no handler behind.
    EXPECT_FALSE(canvas.HandleCommand(Command::CommandInvocation(String("Import Preset"), root)));
    EXPECT_EQ(dialogs.shown.size(), 2u);

    // The import dialog's title follows the editor's language.
    Language::Translator& translator = canvas.GetTranslator();
    translator.AddTranslations(String("Import Preset"), {String("Import Preset"), String("Preset importieren")});
    translator.SetLanguage(1);
    UI::PresetView view(&frame, root, String("Preset View"), &Controller());
    view.GetPatchBrowser()->ImportPatch();
    translator.SetLanguage(0);
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].title, "Preset importieren");
}

TEST_F(PresetPanelsTest, FileDragsOfABrowserReachTheRootViewInItsFrame)
{
    UI::MemoryDrawContext otherSurface {"PresetPanelsOther"};
    // A second frame on native window 8, so that the two can be given different places on the
    // screen.
    UI::Frame editor {&canvas, 8, &otherSurface, {}, {0, 999, 0, 999}};
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    platform.SetClientScreenOrigin(7, {300, 200});
    platform.SetClientScreenOrigin(8, {100, 50});
    UI::SampleBrowser samples(&frame, root, String("Sample Browser"), &Controller());
    const String kick("/samples/kick.wav");
    // First row: (5, 6) in the browser's frame is (305, 206) on the screen, and less the other
    // frame's origin (100, 50) that is (205, 156). With the same frame or none the point stays as
    // it is; with dragging off nothing arrives.
    const struct {
        UI::Frame* viewFrame;
        bool drag;
        std::vector<UI::Point> points;
    } cases[] = {
        {&editor, true, {{205, 156}}}, // the undocked browser's frame lies elsewhere on the screen
        {&frame, true, {{5, 6}}},
        {nullptr, true, {{5, 6}}},
        {&editor, false, {}},
    };
    for (const auto& c : cases) {
        popupView.viewFrame = c.viewFrame;
        popupView.dragPoints.clear();
        popupView.drops.clear();
        samples.SetDragEnabled(c.drag);
        // The explorer's signals are fired by hand, so only their way to the root view is tested,
        // not the mouse handling.
        samples.GetFileExplorer()->dragMoved(UI::Point {5, 6});
        samples.GetFileExplorer()->dropped(UI::Point {5, 6}, kick);
        EXPECT_EQ(popupView.dragPoints, c.points);
        EXPECT_EQ(popupView.drops,
                  c.drag ? std::vector<std::vector<String>> {{kick}} : std::vector<std::vector<String>> {});
    }
    // The origins live in the shared platform object and would shift points in later tests.
    platform.SetClientScreenOrigin(7, {0, 0});
    platform.SetClientScreenOrigin(8, {0, 0});
}

// What the preview element adds to silence over frames, in blocks as the engine runs it.
std::vector<float> PreviewOutput(DSP::Vesk::Preview& preview, size_t frames)
{
    // Whole blocks of 32 are run until enough is there, so the result can be longer than asked;
    // 2048 is exactly 64 blocks.
    std::vector<float> out;
    std::vector<float> left(32), right(32);
    while (out.size() < frames) {
        // Process() adds to the buffers, so they are cleared before each block or the last output
        // would be counted again.
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        float* channels[2] = {left.data(), right.data()};
        preview.Process(0, 32, channels);
        // Only the left channel is kept, which is enough to measure a level.
        out.insert(out.end(), left.begin(), left.end());
        preview.ServiceUICommands();
    }
    return out;
}

// Takes absolute values, so a negative peak counts as much as a positive one; an empty signal
// gives 0.
float PeakOf(const std::vector<float>& y)
{
    float peak = 0.0f;
    for (float v : y)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

TEST_F(PresetPanelsTest, ThePreviewPlaysTheSelectedFileOnlyWhilePreviewingIsOn)
{
    host.SetForcedRunning(true);
    FileTestSupport::ScratchFolder folder;
    SampleTest::WriteWav(folder, "quiet.wav", {std::vector<float>(8820, 0.1f)}, 44100);
    SampleTest::WriteWav(folder, "loud.wav", {std::vector<float>(8820, 0.5f)}, 44100);
    // Has the name and the first letters of a sample file but no data to read.
    std::ofstream(folder.Str("broken.wav").CStr()) << "RIFF, but nothing after it";
    UI::SampleBrowser samples(&frame, root, String("Sample Browser"), &Controller());
    const std::shared_ptr<DSP::Vesk::Preview> preview = Controller().GetPreviewElement();
    ASSERT_TRUE(preview);

    samples.SetBounds(0, 0, 303, 176);
    UI::VeskFileExplorerView& files = *samples.GetFileExplorer();
    files.SetRootFolder(folder.Str("")); // as the folder tree does
    Press(files, "loud");
    EXPECT_LT(PeakOf(PreviewOutput(*preview, 2048)), 1e-6f) << "previewing is off";

    // Chosen while previewing is off, so the switch in the next line has to start it itself.
    Press(files, "quiet");
    samples.SetPreviewEnabled(true); // plays what is selected now
    const float quiet = PeakOf(PreviewOutput(*preview, 2048));
    Press(files, "loud");
    const float loud = PeakOf(PreviewOutput(*preview, 2048));
    // The levels are compared as a ratio because the preview's own gain is not known here: 0.5 /
    // 0.1 = 5, whatever factor applies to both.
    EXPECT_GT(quiet, 0.02f);
    EXPECT_NEAR(loud / quiet, 5.0f, 0.5f) << "the second file's level, not the first's";

    // An unreadable file stops what played and plays nothing.
    Press(files, "broken");
    // The output is dropped on purpose. Since loud.wav was chosen, 2048 + 4096 + 2048 = 8192
    // frames are run, which at the file's own rate is less than its 8820, so the silence measured
    // next comes from the stop and not from the file's end.
    PreviewOutput(*preview, 4096); // the stop's fade
    EXPECT_LT(PeakOf(PreviewOutput(*preview, 2048)), 1e-6f);
    Press(files, "loud");
    EXPECT_GT(PeakOf(PreviewOutput(*preview, 2048)), 0.1f);
    samples.SetPreviewEnabled(false);
    PreviewOutput(*preview, 4096); // the stop's fade
    EXPECT_LT(PeakOf(PreviewOutput(*preview, 2048)), 1e-6f);
}

} // namespace
