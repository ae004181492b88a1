/*
 * Runs the drawn file and folder dialogs against real files in a scratch folder and checks the
 * paths they return. A test fills in a request and sets a callback that plays the user while the
 * dialog is up: it clicks rows, types names and presses a button that closes the dialog, after
 * which the call returns. Clicks are sent as mouse events through the dialog's frame. Message
 * boxes are collected as text by the fixture, and automation records show that a dialog was opened
 * and dismissed.
 */
#include "ui/dialogs/FileDialogWindow.h"

#include "Canvas/UI/support/AutomationRecorder.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "ui/composite/FileExplorerView.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using UI::Native::DrawnFileDialogPresenter;
using UI::Native::FileDialogRequest;
using UI::Native::FileDialogWindow;
using UI::Native::MessageBoxRequest;
using UI::Native::PlatformSupportFactory;

String Str(const fs::path& path)
{
    return String(path.string().c_str());
}

// A scratch folder with three samples, a text file and a sub-folder, a canvas for the dialog's
// host window, and a recording automation session.
struct DrawnDialog : ::testing::Test, TestHive::Private {
    DrawnDialog()
    {
        // Makes the scratch folder itself as well, so the files below can be written into it.
        fs::create_directories(root / "Drums");
        // The endings differ in letter case and kind so that a filter has something to match and
        // something to leave out.
        for (const char* name : {"a.wav", "B.WAV", "c.aif", "notes.txt"})
            std::ofstream(root / name) << "x";
        // Message boxes are answered at once and their text is kept. The function holds a pointer
        // to the fixture, so the destructor has to take it out again.
        PlatformSupportFactory::Instance().SetMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(std::string(String::FromWide(request.text.c_str()).CStr()));
            return true;
        });
        AutomationTesting::SetActive(true);
    }
    ~DrawnDialog() override
    {
        // The automation session and the message box presenter are shared beyond this fixture, so
        // both are reset before the next test can meet them.
        AutomationTesting::SetActive(false);
        PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        fs::remove_all(root);
    }

    // A left click on a widget of the dialog, through its frame, at the widget's point.
    static void Click(UI::Window& widget, UI::Point at, unsigned modifiers = 0)
    {
        UI::Frame* frame = widget.GetFrame();
        const UI::Point p {widget.GetAbsolutePosition().x + at.x, widget.GetAbsolutePosition().y + at.y};
        frame->DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftDown, p, UI::MouseModifiers::FromBits(1 | modifiers)));
        frame->DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftUp, p, UI::MouseModifiers::FromBits(modifiers)));
    }
    // Finds the row by its path and clicks 5 pixels below its top, halfway across. With row 4 as
    // the first visible one, row 7 is hit at 3 * rowHeight + 5. The row must be scrolled into view
    // first, or the point falls outside the list.
    static void ClickRow(FileDialogWindow& dialog, const fs::path& path, unsigned modifiers = 0)
    {
        UI::FileExplorerView& view = *dialog.GetView();
        const auto row = view.FindRow(Str(path));
        ASSERT_TRUE(row.has_value()) << path;
        Click(view, {view.Width() / 2, static_cast<int>(*row - view.GetFirstVisibleRow()) * view.rowHeight + 5},
              modifiers);
    }
    static void ClickButton(UI::Window& button) { Click(button, {button.Width() / 2, button.Height() / 2}); }
    std::vector<std::string> Names(const UI::Native::FileDialogWindow& dialog) const
    {
        std::vector<std::string> names;
        for (const auto& row : dialog.GetView()->GetRows())
            names.push_back(row.displayName.CStr());
        return names;
    }

    // Stands first among the members so that the window system exists before the canvas and
    // outlives it.
    HeadlessWindows windows;
    // The process number in the name keeps test programs that run at the same time out of each
    // other's folder.
    fs::path root = fs::path(std::getenv("VESK_TEST_TMP") ? std::getenv("VESK_TEST_TMP") : "/tmp") /
                    ("dialog-" + std::to_string(::getpid()));
    UI::Canvas canvas {"Vesk2"};
    DrawnFileDialogPresenter presenter {&canvas};
    std::vector<std::string> boxes;
};

TEST_F(DrawnDialog, ThreeFilesChosenByClicksComeBackAsThreePaths)
{
    FileDialogRequest request;
    request.title = "Load Samples";
    request.startFolder = Str(root);
    // Descriptions and patterns are two lists split at line breaks and matched by position; a
    // semicolon separates patterns within one filter. "Audio files" therefore goes with *.wav and
    // *.aif.
    request.filterDescriptions = "Audio files\nAll files";
    request.filterPatterns = "*.wav;*.aif\n*";
    std::vector<String> results;
    request.results = &results;
    std::vector<std::string> listed;
    // Called while the dialog is up, so what it captures is filled before the run call returns.
    presenter.onShown = [&](FileDialogWindow& dialog) {
        listed = Names(dialog);
        ClickRow(dialog, root / "a.wav");
        // The modifier 0x8 adds the row to the ones already chosen; the first click without it
        // starts a new choice.
        ClickRow(dialog, root / "B.WAV", 0x8);
        ClickRow(dialog, root / "c.aif", 0x8);
        // Several names are written in quotes with spaces between them, in the order they were
        // clicked.
        EXPECT_EQ(dialog.GetNameEdit()->GetText(), "\"a.wav\" \"B.WAV\" \"c.aif\"");
        ClickButton(*dialog.GetOkButton());
    };
    // With three files chosen the returned path is empty, and the paths come back through the
    // results list.
    EXPECT_EQ(UI::Native::RunFileDialog(request, presenter), "");
    // The filter ignores case and leaves the text file out; the folder is listed.
    EXPECT_EQ(listed, (std::vector<std::string> {"Drums", "a.wav", "B.WAV", "c.aif"}));
    EXPECT_EQ(results, (std::vector<String> {Str(root / "a.wav"), Str(root / "B.WAV"), Str(root / "c.aif")}));
    std::vector<AutomationTesting::Record> records;
    // The session may record other kinds of events as well, so the two about the dialog are picked
    // out before counting.
    for (const auto& record : AutomationTesting::GetRecords())
        if (record.kind == "Dialog" || record.kind == "DLOG Dismissed")
            records.push_back(record);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, "Dialog");
    // The title is the caption in the opening record but the text in the dismissal record.
    EXPECT_EQ(records[0].caption, "Load Samples");
    EXPECT_EQ(records[1].kind, "DLOG Dismissed");
    EXPECT_EQ(records[1].text, "Load Samples");
}

TEST_F(DrawnDialog, TypedNamesFoldersAndCancel)
{
    FileDialogRequest request;
    request.startFolder = Str(root);
    presenter.onShown = [&](FileDialogWindow& dialog) {
        dialog.GetNameEdit()->SetText("missing.wav");
        ClickButton(*dialog.GetOkButton()); // not there: the dialog stays
        EXPECT_FALSE(dialog.IsDone());
        dialog.GetNameEdit()->SetText("Drums");
        ClickButton(*dialog.GetOkButton()); // a folder: the dialog goes there
        EXPECT_EQ(dialog.GetFolder(), Str(root / "Drums") + "/");
        // The name is resolved from the folder the dialog has moved to. From Drums, "../c.aif"
        // leads back to the scratch folder, and the returned path no longer contains the "..".
        dialog.GetNameEdit()->SetText("../c.aif");
        ClickButton(*dialog.GetOkButton());
    };
    EXPECT_EQ(UI::Native::RunFileDialog(request, presenter), Str(root / "c.aif"));

    // The same request is used again; cancelling gives an empty path.
    presenter.onShown = [&](FileDialogWindow& dialog) { ClickButton(*dialog.GetCancelButton()); };
    EXPECT_EQ(UI::Native::RunFileDialog(request, presenter), "");

    String folder;
    presenter.onShown = [&](FileDialogWindow& dialog) {
        // The start folder is opened and chosen; its sub-folder shows below it, and no file does.
        EXPECT_EQ(dialog.GetView()->GetSelectedFolder(), std::optional<String>(Str(root)));
        const auto start = dialog.GetView()->FindRow(Str(root));
        ASSERT_TRUE(start.has_value());
        // Makes sure that the row after the start folder exists before it is read below.
        ASSERT_GT(dialog.GetView()->GetRows().size(), *start + 1);
        EXPECT_EQ(dialog.GetView()->GetRows()[*start + 1].path, Str(root / "Drums"));
        EXPECT_EQ(dialog.GetView()->FindRow(Str(root / "a.wav")), std::nullopt);
        ClickRow(dialog, root / "Drums");
        ClickButton(*dialog.GetOkButton());
    };
    // A chosen folder comes back with a slash at its end, unlike a chosen file.
    EXPECT_EQ(UI::Native::BrowseForFolder(folder, Str(root), "Choose", 0, presenter), Str(root / "Drums") + "/");
}

// A fresh home holds no visible folder: the chooser still lists the file system from its top, so
// that the user opens folders down to any other and chooses it.
TEST_F(DrawnDialog, TheFolderChooserReachesAnyFolderFromAFreshHome)
{
    const fs::path home = root / "home";
    const fs::path target = root / "elsewhere" / "x";
    fs::create_directories(home);
    fs::create_directories(target);
    const char* const oldHome = std::getenv("HOME");
    // The text is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string keptHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    String folder;
    presenter.onShown = [&](FileDialogWindow& dialog) {
        UI::FileExplorerView& view = *dialog.GetView();
        // No start folder is given, so the chooser begins at the home folder set above.
        EXPECT_EQ(view.GetSelectedFolder(), std::optional<String>(Str(home)));
        EXPECT_TRUE(view.FindRow(String("/tmp")).has_value()) << "the top of the file system is listed";
        // Down from the top as a user goes: each folder scrolled to and opened by its arrow.
        fs::path at = "/";
        // relative_path drops the leading slash, so the parts are added to "/" one at a time. A
        // target of /tmp/d/elsewhere/x is reached by way of /tmp, /tmp/d and /tmp/d/elsewhere.
        for (const fs::path& part : target.relative_path()) {
            at /= part;
            // Rows further down may lie outside the view, and a click can reach only what is
            // visible.
            view.EnsureRowVisible(Str(at));
            const auto row = view.FindRow(Str(at));
            ASSERT_TRUE(row.has_value()) << at;
            // The target itself is not opened, just clicked afterwards, and a folder that is
            // already open is left as it is.
            if (at != target && !view.GetRows()[*row].expanded) {
                const UI::Rect arrow = view.GetArrowRect(*row);
                Click(view, {(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2});
                // The row is looked up again by path, because opening a folder changes the list of
                // rows.
                ASSERT_TRUE(view.GetRows()[*view.FindRow(Str(at))].expanded) << at;
            }
        }
        ClickRow(dialog, target);
        ClickButton(*dialog.GetOkButton());
    };
    // The result is kept until HOME has been put back, and only then compared.
    const String chosen = UI::Native::BrowseForFolder(folder, String(), "Choose", 0, presenter);
    ::setenv("HOME", keptHome.c_str(), 1);
    EXPECT_EQ(chosen, Str(target) + "/");
}

// A file picked in an opened sub-folder is named from the folder shown, so that Open finds it.
TEST_F(DrawnDialog, AFileOfAnOpenedSubFolderIsNamedFromTheFolderShown)
{
    std::ofstream(root / "Drums" / "kick.wav") << "x";
    FileDialogRequest request;
    request.startFolder = Str(root);
    presenter.onShown = [&](FileDialogWindow& dialog) {
        // Opens the sub-folder within the list and reads the rows again. The folder shown remains
        // the scratch folder, so the name typed for the user has to carry "Drums/".
        dialog.GetView()->AddExpandedPath(Str(root / "Drums"));
        dialog.GetView()->Rescan();
        ClickRow(dialog, root / "Drums" / "kick.wav");
        EXPECT_EQ(dialog.GetNameEdit()->GetText(), "Drums/kick.wav");
        ClickButton(*dialog.GetOkButton());
    };
    EXPECT_EQ(UI::Native::RunFileDialog(request, presenter), Str(root / "Drums" / "kick.wav"));
}

TEST_F(DrawnDialog, ADeletedRecentFolderIsReportedAndTheJumpKeepsTheTypedName)
{
    // "Gone" is never created, while "Drums" is made by the fixture.
    UI::Native::RecentFolders recent {{Str(root / "Gone"), Str(root / "Drums")}};
    FileDialogRequest request;
    request.startFolder = Str(root);
    request.defaultFileName = "Pad.vess";
    request.recentFolders = &recent;
    // Starts at -1 so that the 0 expected at the end must have been written by the dialog.
    int32_t chosenFilter = -1;
    request.chosenFilterIndex = &chosenFilter;
    presenter.onShown = [&](FileDialogWindow& dialog) {
        UI::ComboBox& combo = *dialog.GetRecentCombo();
        // The start folder is not among the recent ones, so no entry is selected.
        EXPECT_EQ(combo.GetSelection(), std::nullopt);
        combo.ChooseItem(0);
        EXPECT_EQ(boxes, std::vector<std::string> {"This folder is no longer accessible."});
        EXPECT_EQ(combo.GetItemCount(), 1u);
        EXPECT_EQ(dialog.GetFolder(), Str(root) + "/"); // where it was
        // The first entry was removed when its folder could not be opened, so item 0 is now Drums.
        combo.ChooseItem(0);
        EXPECT_EQ(dialog.GetFolder(), Str(root / "Drums") + "/");
        EXPECT_EQ(combo.GetSelection(), std::optional<unsigned>(0));
        EXPECT_EQ(dialog.GetNameEdit()->GetText(), "Pad.vess");
        ClickButton(*dialog.GetOkButton());
    };
    // The file does not exist in Drums, yet its path is returned, whereas RunFileDialog stays open
    // for a missing name.
    EXPECT_EQ(UI::Native::ShowFileDialog(request, presenter), Str(root / "Drums" / "Pad.vess"));
    // The caller's own list loses the folder that is gone.
    EXPECT_EQ(recent.folders, std::vector<String> {Str(root / "Drums")});
    EXPECT_EQ(chosenFilter, 0);
}

// The dialog comes up centred on its owner's client area, inside the work area, and until it
// closes no window takes input, its owner included: nothing but the presenter disables an owner.
TEST_F(DrawnDialog, TheDialogIsCentredOnItsOwnerWhichTakesNoInputUntilItCloses)
{
    // Edges are included, so the work area is 1280 by 800 pixels.
    windows->SetWorkArea({0, 1279, 0, 799});
    const auto nothing = [](Platform::Window::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; };
    // The dialog is 520 wide, so on an owner 1080 wide it stands (1080 - 520) / 2 = 280 in from
    // the left. Centred on the third owner it would start at 1000 + 40 = 1040 and end past 1280,
    // so it is moved back to 1280 - 520 = 760.
    const struct {
        const char* name;
        std::optional<Platform::Window::Rect> owner;
        int left, top;
    } cases[] = {
        {"no owner: where it always came", std::nullopt, 200, 150},
        {"an editor of 1080 x 630", Platform::Window::Rect {100, 1179, 100, 729}, 100 + 280, 100 + 115},
        {"an owner past the right edge: moved in", Platform::Window::Rect {1000, 1599, 300, 699}, 1280 - 520, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::Window::Handle owner = 0;
        if (c.owner) {
            Platform::Window::WindowDescription description;
            description.rect = *c.owner;
            owner = windows->CreateWindow(description, nothing);
        }
        FileDialogRequest request;
        request.startFolder = Str(root);
        request.owner = owner;
        // The checks on the placement sit in the callback; this flag catches a run in which the
        // callback is not called.
        bool shown = false;
        presenter.onShown = [&](FileDialogWindow& dialog) {
            shown = true;
            const Platform::Window::Rect placed = windows->GetClientRect(dialog.GetFrame()->GetNativeWindow());
            EXPECT_EQ(placed.left, c.left);
            EXPECT_EQ(placed.top, c.top);
            EXPECT_EQ(placed.right - placed.left + 1, FileDialogWindow::kWidth);
            // Looked at while the dialog is still up; after the run the owner must take input
            // again.
            if (owner != 0) {
                EXPECT_FALSE(windows->IsWindowEnabled(owner)) << "the owner takes input under its dialog";
            }
            ClickButton(*dialog.GetCancelButton());
        };
        EXPECT_EQ(UI::Native::RunFileDialog(request, presenter), "");
        EXPECT_TRUE(shown);
        if (owner != 0) {
            EXPECT_TRUE(windows->IsWindowEnabled(owner)) << "the owner stays disabled";
            // Each case makes its own owner, so this one is removed before the next begins.
            windows->DestroyWindow(owner);
        }
    }
}

TEST_F(DrawnDialog, Screenshot)
{
    UI::Native::RecentFolders recent {{Str(root)}};
    UI::Native::FileDialogSetup setup;
    setup.title = "Load Sample";
    setup.folder = Str(root) + "/";
    setup.filters = UI::Native::ParseFilters("Audio files\nAll files", "*.wav;*.aif\n*");
    setup.recentFolders = &recent;
    setup.fileName = "a.wav";
    UI::MemoryDrawContext surface {"Dialog"};
    surface.SetSize({FileDialogWindow::kWidth, FileDialogWindow::kHeight});
    // This frame draws straight into the memory surface, with no host window and no presenter
    // running the dialog.
    UI::Frame frame {&canvas, 5, &surface, {}, {0, FileDialogWindow::kWidth - 1, 0, FileDialogWindow::kHeight - 1}};
    auto* dialog = new FileDialogWindow(&frame, setup);
    frame.SetRootWindow(dialog);
    ClickRow(*dialog, root / "a.wav");
    frame.SetPaintEnabled(true);
    // Marks the whole frame as needing a redraw, so that the paint call covers the full picture.
    frame.Invalidate(frame.GetFrameRect(), true);
    frame.Paint();
    const uint32_t* drawn = surface.GetSurface()->Pixels();
    const int stride = surface.GetSurface()->Stride();
    std::vector<uint32_t> pixels;
    // Copies row by row because the surface's stride may be larger than the dialog's width, while
    // the picture is handed on without gaps.
    for (int y = 0; y < FileDialogWindow::kHeight; ++y)
        pixels.insert(pixels.end(), drawn + y * stride, drawn + y * stride + FileDialogWindow::kWidth);
    // An empty result from the writer counts as a failure.
    EXPECT_FALSE(
        WriteScreenshotPng(pixels, FileDialogWindow::kWidth, FileDialogWindow::kHeight, "file-dialog.png").empty());
    // The selected row is filled; a row below the list is not.
    const UI::FileExplorerView& view = *dialog->GetView();
    const int x = view.GetAbsolutePosition().x + view.Width() - 30;
    // The first visible row is not subtracted here, so this holds while the list is unscrolled.
    // The point lies 9 pixels below the row's top.
    const int y = view.GetAbsolutePosition().y + static_cast<int>(*view.FindRow(Str(root / "a.wav"))) * view.rowHeight +
                  9;
    EXPECT_NE(pixels[static_cast<size_t>(y) * FileDialogWindow::kWidth + x],
              pixels[static_cast<size_t>(y + view.rowHeight * 4) * FileDialogWindow::kWidth + x]);
}

} // namespace
