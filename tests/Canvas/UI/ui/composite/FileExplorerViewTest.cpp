/*
 * Drives a file explorer view through synthetic mouse and key events, direct calls and real files,
 * then checks rows, selection, scrolling, drawing, renames and moves. A fixture builds a scratch
 * tree on disk, puts a recording view over it in a headless frame, and turns signals, hooks and
 * prompts into plain strings. Tests compare those strings with rows written in a compact notation.
 * Text for an inline edit is supplied before the call that opens the edit, and a change made to
 * the tree on disk shows in the rows after a rescan.
 */
#include "ui/composite/FileExplorerView.h"

#include "Canvas/UI/support/EditingFrame.h"
#include "Canvas/UI/support/FileTree.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "platform/window/Messages.h"
#include "ui/controls/ScrollBar.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/Font.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace Key = UI::VirtualKey;
using Strings = std::vector<std::string>;
constexpr unsigned kCtrl = UI::MouseFlag::kCtrl;
constexpr unsigned kShift = UI::MouseFlag::kShift;

std::shared_ptr<UI::DIBits> Square(int side, uint32_t color)
{
    return UI::DIBits::Create(side, side, color, true);
}

// Hooks recorded, as a subclass sees them.
struct RecordingView : UI::FileExplorerView {
    using UI::FileExplorerView::FileExplorerView;
    // The folder comes with a trailing separator, so opening `a` is recorded as the full path of
    // `a/` followed by " open".
    void OnFolderExpansionChanged(const String& folder, bool expanded) override
    {
        hooks.push_back(std::string(folder.CStr()) + (expanded ? " open" : " closed"));
    }
    Strings hooks;
};

// A 200 x 100 view (rows of 19 pixels) over a scratch tree, in a frame that can open the inline
// edit; prompts answered by `answer` and recorded.
struct FileExplorerViewTest : testing::Test {
    // The presenter is set on a shared platform instance and captures this fixture, so the
    // destructor has to take it off again.
    FileExplorerViewTest()
    {
        canvas.SetFont(0, std::make_shared<UI::Font>(&canvas, TextFixture::Mono()));
        platform.SetMessageBoxPresenter([this](const UI::Native::MessageBoxRequest& request) {
            prompts.push_back(std::string(String::FromWide(request.caption.c_str()).CStr()) + " " +
                              String::FromWide(request.text.c_str()).CStr());
            return answer;
        });
    }
    // The view goes first because its slots write to `log`, which is declared after `view` and
    // would be destroyed before it. Clearing the presenter then keeps the shared platform from
    // calling into a dead fixture.
    ~FileExplorerViewTest() override
    {
        view.reset();
        platform.SetMessageBoxPresenter(nullptr);
        windows->SetKeyState(Platform::Window::VK_MENU, false, false);
    }

    // Can be called again within a test: it replaces the tree and the view but keeps `log` and
    // `prompts`. Filters and slots are in place before the root is set, so the first listing is
    // already filtered and signals sent from then on are recorded.
    void Show(const Strings& entries, std::vector<String> filters = {})
    {
        tree = std::make_unique<FileTree>(entries);
        UI::FileExplorerView::Images images {Square(11, 0xFF808080u), Square(11, 0xFFA0A0A0u), Square(11, 0xFF60C060u),
                                             Square(11, 0xFF80E080u), Square(12, 0xFFC0A040u), Square(12, 0xFFE0C060u)};
        // The last argument chooses where the scroll bar lives: false here, true in the test that
        // looks for the bar in the parent.
        view = std::make_unique<RecordingView>(host.frame.get(), nullptr, "Files", 0, "", 0, images, false);
        view->SetBounds(0, 0, 200, 100);
        view->GetModel().SetFilters(filters);
        view->FileSelected.connect([this](const String& p, bool) { log.push_back("file " + Rel(p)); });
        view->FolderSelected.connect([this](const String& p, bool) { log.push_back("folder " + Rel(p)); });
        view->FileMoved.connect(
            [this](const String& a, const String& b) { log.push_back("moved " + Rel(a) + " " + Rel(b)); });
        view->FolderRenamed.connect(
            [this](const String& a, const String& b) { log.push_back("renamed " + Rel(a) + " " + Rel(b)); });
        view->FileActivated.connect([this](const String& p, bool) { log.push_back("activated " + Rel(p)); });
        view->SetRootFolder(tree->Root());
    }
    // A path relative to the tree ("a/x.xml").
    std::string Rel(const String& path) const
    {
        const std::string text = path.CStr();
        const std::string root = tree->path.string() + "/";
        // `rfind` from position 0 is a "starts with" test. A path outside the tree comes back
        // whole, as does the root itself, since `root` ends in a slash; an empty path stays empty.
        return text.rfind(root, 0) == 0 ? text.substr(root.size()) : text;
    }
    // The rows as "name" with "/" for folders and "+" when open; selected ones with "*".
    Strings Rows() const
    {
        // Top-level rows have depth 1 and get no indent; each level below adds one space. An open,
        // selected folder at depth 2 reads " Kicks/+*". A depth of 0 would ask for a string of
        // length -1.
        Strings out;
        for (const auto& row : view->GetRows())
            out.push_back(std::string(row.depth - 1, ' ') + row.displayName.CStr() + (row.folder ? "/" : "") +
                          (row.expanded ? "+" : "") +
                          (view->IsFileSelected(row.path) || view->IsFolderSelected(row.path) ? "*" : ""));
        return out;
    }
    // Folders are listed before files whatever the click order; within each kind the view's own
    // order is kept, so the tests also pin the order in which items were added.
    Strings Selected() const
    {
        Strings out;
        for (const String& p : view->GetSelectedFolders())
            out.push_back(Rel(p) + "/");
        for (const String& p : view->GetSelectedFiles())
            out.push_back(Rel(p));
        return out;
    }
    // Aims at the middle of a 19 pixel row, at an x to the right of the arrows. With no scrolling,
    // row 4 gives y = 4 * 19 + 9 = 85.
    UI::Point RowPoint(unsigned row) const
    {
        return {120, static_cast<int>(row - view->GetFirstVisibleRow()) * view->rowHeight + 9};
    }
    // Takes the view's own arrow rectangle, so deeper rows, whose arrows are indented, are hit as
    // well.
    UI::Point ArrowPoint(unsigned row) const
    {
        const UI::Rect r = view->GetArrowRect(row);
        return {r.left + 3, r.top + 9};
    }
    // Sends the release as well as the press, because with editing allowed a selection of several
    // files is only narrowed on the release.
    void Click(unsigned row, unsigned modifiers = 0)
    {
        view->OnMouseDown(TestMouse::Down(RowPoint(row), modifiers));
        view->OnMouseUp(TestMouse::Up(RowPoint(row), modifiers));
    }
    void ClickArrow(unsigned row, unsigned modifiers = 0)
    {
        view->OnMouseDown(TestMouse::Down(ArrowPoint(row), modifiers));
        view->OnMouseUp(TestMouse::Up(ArrowPoint(row), modifiers));
    }
    // A path without a row gives the largest unsigned value, which can't be mistaken for row 0.
    unsigned RowOf(const std::string& relative) const { return view->FindRow(tree->PathOf(relative)).value_or(~0u); }
    // A file that can't be opened reads as an empty string, so a missing file and an empty one
    // look the same here.
    std::string Contents(const std::string& relative) const
    {
        std::ifstream in(tree->At(relative));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Declaration order matters: `host` is built from `windows` and `canvas`, so both must come
    // before it and outlive it.
    HeadlessWindows windows;
    TestFonts::PrivateFolder fonts;
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    UI::Canvas canvas {"FileExplorerViewTest"};
    EditingFrame host {windows, canvas};
    std::unique_ptr<FileTree> tree;
    std::unique_ptr<RecordingView> view;
    Strings log;
    Strings prompts;
    // What the presenter returns for a prompt; false declines, and a test sets it before the call
    // that may ask.
    bool answer = false;
};

// Names run from f1 to f20 without padding. The tests rely on the view sorting them by number, so
// that f20 is the last row and not a neighbour of f2.
Strings Files(int count)
{
    Strings names;
    for (int i = 1; i <= count; ++i)
        names.push_back(std::string("f").append(std::to_string(i)));
    return names;
}

} // namespace

// Scrolling and geometry.

TEST_F(FileExplorerViewTest, PagesMoveByWholeRowsWhileDrawingAndHitsUseEveryPartialSlot)
{
    Show(Files(20));
    ASSERT_EQ(view->GetRows().size(), 20u);
    EXPECT_TRUE(view->GetScrollBar()->IsVisible());
    EXPECT_EQ(view->GetVisibleRowCount(), 6u); // ceil(100 / 19)
    // Slot 5 covers y 95 to 113 and still counts, though the view is only 100 pixels high; y 114
    // would begin a seventh slot, which isn't there.
    EXPECT_EQ(view->HitTestRow({10, 113}), 5u);
    EXPECT_EQ(view->HitTestRow({10, 114}), std::nullopt);
    // The width is 200, so x 200 is the first column outside.
    EXPECT_EQ(view->HitTestRow({200, 10}), std::nullopt);
    EXPECT_TRUE(view->OnKeyDown(Key::kPageDown, 0, 0)); // no current row: the first
    EXPECT_EQ(Selected(), (Strings {"f1"}));
    EXPECT_TRUE(view->OnKeyDown(Key::kPageDown, 0, 0)); // floor(100 / 19) = 5
    // Row 0 plus a page of 5 is row 5, named f6. Paging by the 6 partly visible slots would land
    // on f7.
    EXPECT_EQ(Selected(), (Strings {"f6"}));
    // The bar's position turns into rows rounding up, in single precision.
    view->GetScrollBar()->SetPositionAndNotify(40);
    // 40 / 19 is about 2.1, which rounds up to 3.
    EXPECT_EQ(view->GetFirstVisibleRow(), 3u);
    // Hit testing counts from the first visible row, so the top slot is row 3 now.
    EXPECT_EQ(view->HitTestRow({10, 0}), 3u);
    view->OnKeyDown(Key::kEnd, 0, 0);
    EXPECT_EQ(Selected(), (Strings {"f20"}));
    EXPECT_EQ(view->GetFirstVisibleRow(), 15u);                    // row 19 is the last of the 5 whole slots
    EXPECT_EQ(view->GetScrollBar()->GetPosition(), 20 * 19 - 100); // as far as the bar goes
    // Rows gone from the end: the first row follows the bar back, so rows still show.
    for (int i = 11; i <= 20; ++i)
        fs::remove(tree->path / std::string("f").append(std::to_string(i)));
    view->Rescan();
    // Ten rows are 190 pixels high, so the largest position falls from 280 to 90 and the bar is
    // pulled back to it.
    EXPECT_EQ(view->GetScrollBar()->GetPosition(), 10 * 19 - 100);
    EXPECT_EQ(view->GetFirstVisibleRow(), 5u); // ceil(90 / 19)
    // A tree shorter than the view hides the bar and starts at the first row again.
    for (int i = 4; i <= 10; ++i)
        fs::remove(tree->path / std::string("f").append(std::to_string(i)));
    view->Rescan();
    EXPECT_FALSE(view->GetScrollBar()->IsVisible());
    EXPECT_EQ(view->GetFirstVisibleRow(), 0u);
    // The wheel goes to the bar.
    Show(Files(20));
    EXPECT_TRUE(view->OnMouseWheel(TestMouse::Wheel({50, 50}, -120)));
    // One wheel notch, -120, moves the bar 40 pixels, which gives first row 3 as it did above.
    EXPECT_EQ(view->GetScrollBar()->GetPosition(), 40);
    EXPECT_EQ(view->GetFirstVisibleRow(), 3u);
}

TEST_F(FileExplorerViewTest, ABarInTheParentSitsBesideTheViewAndGoesWithIt)
{
    tree = std::make_unique<FileTree>(Files(20));
    UI::Window panel(host.frame.get(), nullptr, "Panel");
    panel.SetBounds(0, 0, 400, 200);
    // Declared after `panel`, so the parent outlives the view even if an assertion ends the test
    // early. The last argument, true, puts the bar in the panel.
    auto beside = std::make_unique<UI::FileExplorerView>(host.frame.get(), &panel, "Files", 0, "", 0,
                                                         UI::FileExplorerView::Images {}, true);
    beside->SetBounds(10, 20, 150, 100);
    beside->GetModel().SetFilters({});
    beside->SetRootFolder(tree->Root());
    UI::ScrollBar* bar = beside->GetScrollBar();
    ASSERT_EQ(bar->GetParent(), &panel);
    // The bar stands 3 pixels to the right of the view's right edge and shares its top and height,
    // in the parent's coordinates.
    EXPECT_EQ(bar->GetFrameRect().left, 10 + 150 + 3);
    EXPECT_EQ(bar->GetFrameRect().top, 20);
    EXPECT_EQ(bar->Height(), 100);
    EXPECT_TRUE(bar->IsVisible());
    beside.reset();
    // The panel is still alive here, so the view itself must have taken its bar out of the parent.
    EXPECT_EQ(panel.GetChild("Scroll Bar"), nullptr);
}

// Keys.

TEST_F(FileExplorerViewTest, WithoutACurrentRowEveryMovementKeySelectsTheFirstRow)
{
    Show({"a/", "x", "y"});
    for (const int key :
         {Key::kPageUp, Key::kPageDown, Key::kEnd, Key::kHome, Key::kLeft, Key::kUp, Key::kRight, Key::kDown}) {
        SCOPED_TRACE(key);
        // Both selections are cleared before each key; a row left from the previous round would be
        // the starting point, and the key would move from it.
        view->ClearFileSelection();
        view->ClearFolderSelection();
        EXPECT_TRUE(view->OnKeyDown(key, 0, 0));
        EXPECT_EQ(Selected(), (Strings {"a/"}));
    }
    EXPECT_FALSE(view->OnKeyDown('A', 0, 0));
    view->ClearFolderSelection();
    // Sets the root on the model, not the view, so `Refresh` is needed to bring the rows up to
    // date. Folder `a` is empty, which leaves no rows.
    view->GetModel().SetRootFolder(tree->PathOf("a"));
    view->Refresh();
    EXPECT_FALSE(view->OnKeyDown(Key::kDown, 0, 0)); // no rows: not handled
}

TEST_F(FileExplorerViewTest, OnAFolderLeftAndRightOpenAndCloseAndEnterNeedsTheProperty)
{
    Show({"a/b/", "a/in", "x"});
    Click(0);
    EXPECT_TRUE(view->OnKeyDown(Key::kLeft, 0, 0)); // closed already: nothing, no move
    EXPECT_EQ(Rows(), (Strings {"a/*", "x"}));
    EXPECT_TRUE(view->OnKeyDown(Key::kRight, 0, 0));
    EXPECT_EQ(Rows(), (Strings {"a/+*", " b/", " in", "x"}));
    EXPECT_TRUE(view->OnKeyDown(Key::kRight, 0, 0));
    EXPECT_EQ(Selected(), (Strings {"a/"}));
    // Opened by a key: not in the expanded paths and no hook, so a rescan closes it again.
    EXPECT_TRUE(view->GetExpandedPaths().empty());
    EXPECT_TRUE(view->hooks.empty());
    // A rescan rebuilds the open state from the expanded paths, and those are empty at this point.
    view->Rescan();
    EXPECT_EQ(Rows(), (Strings {"a/*", "x"}));
    EXPECT_FALSE(view->OnKeyDown(Key::kKeypadEnter, 0, 0));
    EXPECT_FALSE(view->OnKeyDown(Platform::Window::VK_RETURN, 0, 0));
    view->SetProperty<bool>("Allow Enter Functionality", true);
    EXPECT_TRUE(view->OnKeyDown(Key::kKeypadEnter, 0, 0));
    EXPECT_EQ(Rows()[0], "a/+*");
    // The property turns on the keypad Enter only; the main Return key stays unhandled, so a
    // caller can still use it.
    EXPECT_FALSE(view->OnKeyDown(Platform::Window::VK_RETURN, 0, 0));
    // On a file row Left and Right move like Up and Down.
    Click(3);
    EXPECT_TRUE(view->OnKeyDown(Key::kLeft, 0, 0));
    EXPECT_EQ(Selected(), (Strings {"a/in"}));
}

// Mouse.

TEST_F(FileExplorerViewTest, ClicksSelectAddAndExtendFileRowsSkippingFolders)
{
    Show({"a/a1", "a/a2", "m/", "x1", "x2", "x3", "x4"});
    // Eight rows need 8 * 19 = 152 pixels, so at this height every row is wholly visible and
    // nothing scrolls between clicks.
    view->SetBounds(0, 0, 200, 160);
    ClickArrow(0);
    ASSERT_EQ(Rows(), (Strings {"a/+", " a1", " a2", "m/", "x1", "x2", "x3", "x4"}));
    Click(2);
    // The view asks for the keyboard focus (the frame gives it once its window has it).
    EXPECT_TRUE(host.frame->GetFocusWindow() == view.get() || host.frame->GetFocusRestoreWindow() == view.get());
    // The release must give up the mouse capture, or later events would keep going to this view.
    EXPECT_EQ(host.frame->GetCaptureWindow(), nullptr);
    Click(7, kCtrl);
    Click(7, kCtrl); // Ctrl on a selected file keeps it
    EXPECT_EQ(Selected(), (Strings {"a/a2", "x4"}));
    Click(5, kShift);
    // The clicked x2 is added first, then the other unselected files between a2 and x4 from the
    // top: x1 and x3. The folder m/ lies in that range and is passed over.
    EXPECT_EQ(Selected(), (Strings {"a/a2", "x4", "x2", "x1", "x3"}));
    // A plain click on one of several keeps them all, unless editing: then the release takes one.
    Click(4);
    EXPECT_EQ(Selected().size(), 5u);
    view->GetModel().options.editingAllowed = true;
    // The press has to leave all five selected so that a drag could carry them; only a release
    // without a drag reduces them to the clicked file.
    Click(4);
    EXPECT_EQ(Selected(), (Strings {"x1"}));
    // A folder replaces the selection unless Ctrl or Shift adds it.
    Click(3);
    Click(0, kCtrl);
    // The plain click on m/ dropped the selected file x1, and the Ctrl click then added a/ after
    // it.
    EXPECT_EQ(Selected(), (Strings {"m/", "a/"}));
    EXPECT_EQ(log.back(), "folder a");
}

TEST_F(FileExplorerViewTest, AltClickOnAnArrowOpensTheWholeSubtreeAndARescanKeepsIt)
{
    Show({"a/b/c/", "a/b/in", "z/"});
    ClickArrow(0, UI::MouseFlag::kAlt);
    EXPECT_EQ(Rows(), (Strings {"a/+", " b/+", "  c/+", "  in", "z/"}));
    EXPECT_EQ(view->GetExpandedPaths().size(), 3u);
    // The hook runs once for each folder opened, parent before child. z/ isn't touched, as it lies
    // outside the subtree.
    EXPECT_EQ(view->hooks,
              (Strings {tree->At("a/") + " open", tree->At("a/b/") + " open", tree->At("a/b/c/") + " open"}));
    EXPECT_TRUE(Selected().empty()); // arrows select nothing
    view->Rescan();
    EXPECT_EQ(Rows(), (Strings {"a/+", " b/+", "  c/+", "  in", "z/"}));
    // A plain click closes one folder and forgets its path; a double click changes the flag only.
    ClickArrow(1);
    EXPECT_EQ(Rows(), (Strings {"a/+", " b/", "z/"}));
    // Closing b/ removes its own path only. The paths of a and a/b/c remain, so c/ would be open
    // again once b/ is.
    EXPECT_EQ(view->GetExpandedPaths().size(), 2u);
    view->OnDoubleClick(TestMouse::DoubleClick(RowPoint(2)));
    EXPECT_EQ(Rows()[2], "z/+");
    view->Rescan();
    EXPECT_EQ(Rows(), (Strings {"a/+", " b/", "z/"}));
}

// Drawing.

TEST_F(FileExplorerViewTest, SelectedFolderAndFileRowsFillWithTheSelectedColourAtEffectiveAlphaLess130)
{
    Show({"a/", "x"});
    Click(1);
    // Added by a direct call, because a plain click on the folder would replace the selected file.
    view->AddFolderToSelection(tree->PathOf("a"));
    TextFixture::Recorder recorder;
    recorder.SetSize({200, 100});
    // Rectangles are given as left, right, top, bottom with inclusive edges, so a width of 200
    // ends at 199.
    recorder.SetClipRect({0, 199, 0, 99});
    view->Draw(recorder);
    Strings fills;
    for (const auto& r : recorder.rects)
        if (r.style == 1)
            fills.push_back(std::to_string(r.rect.top) + ".." + std::to_string(r.rect.bottom) + " " +
                            std::to_string(r.color) + " " + std::to_string(r.alpha));
    const std::string green = std::to_string(0xFF00FF00u);
    // Each fill is 19 pixels high, 0 to 18 and 19 to 37, without a gap or overlap. The alpha is
    // 255 - 130 = 125.
    EXPECT_EQ(fills, (Strings {"0..18 " + green + " 125", "19..37 " + green + " 125"}));
    ASSERT_EQ(recorder.texts.size(), 2u);
    EXPECT_EQ(recorder.texts[0].text, "a");
    EXPECT_EQ(recorder.texts[0].at.x, 11 + 1 + 6 + 12); // past the arrow and the folder icon
    EXPECT_EQ(recorder.texts[1].at.x, 3);
    // Ten properties by name and type, and the font type's seventeen names.
    const char* const properties[][2] = {
        {"Text Font", "Text Font"},       {"Selected Text Color", "Color"},
        {"Text Color", "Color"},          {"Outline Color", "Color"},
        {"Selected Fill Color", "Color"}, {"Highlight Fill Color", "Color"},
        {"Selected Fill Alpha", "UInt"},  {"Built-in Icon Offset", "Point"},
        {"Text X-Offset", "Int"},         {"Allow Enter Functionality", "Bool"},
    };
    for (const auto& p : properties)
        EXPECT_EQ(view->GetPropertyEntry(p[0]).second.TypeName.ValueOr(String()), p[1]) << p[0];
    const std::vector<String> fonts = view->GetSerializer().GetEnumValueNames("Text Font");
    ASSERT_EQ(fonts.size(), 17u);
    EXPECT_EQ(fonts.back(), "DEFAULTFONT_MONOSPACE");
    // A colour property given something else falls back to the constant.
    view->SetProperty<unsigned>("Selected Fill Color", 0xFF0000FFu);
    view->SetProperty<unsigned>("Selected Fill Alpha", 0u);
    recorder.rects.clear();
    view->Draw(recorder);
    EXPECT_EQ(recorder.rects[0].color, 0xFF0000FFu);
    // The alpha property is subtracted from 255, so 0 gives an opaque fill and larger values a
    // fainter one.
    EXPECT_EQ(recorder.rects[0].alpha, 255u);
}

TEST_F(FileExplorerViewTest, Screenshot)
{
    // Names are bytes: invalid UTF-8 draws without harm.
    Show({"Drums/Kicks/Kick 1.wav", "Drums/Kicks/Kick 10.wav", "Drums/Snare 2.wav", "Drums/Snare 10.wav", "Pads/",
          "Take 2.wav", "Take 10.wav", "\xff\xfe broken.wav"},
         {String(".wav")});
    view->SetBounds(0, 0, 220, 160);
    ClickArrow(0, UI::MouseFlag::kAlt);
    // The row is looked up by path, not by a fixed index, so the click doesn't depend on how the
    // names sort.
    Click(RowOf("Drums/Snare 10.wav"));
    view->AddFolderToSelection(tree->PathOf("Drums/Kicks"));
    // Folders come before files on each level, and numbers sort by value: Snare 2 before Snare 10.
    // The filtered extension is left off the shown names.
    EXPECT_EQ(Rows(), (Strings {"Drums/+", " Kicks/+*", "  Kick 1", "  Kick 10", " Snare 2", " Snare 10*", "Pads/",
                                "\xff\xfe broken", "Take 2", "Take 10"}));
    UI::MemoryDrawContext context("FileExplorerView surface");
    context.SetSize({220, 160});
    context.SetClipRect({0, 219, 0, 159});
    // Paints a known background first, so that pixels drawn by the view can be told apart from
    // untouched ones below.
    context.DrawRect({0, 219, 0, 159}, 1, 0xFF202428u, 255);
    view->SetProperty<unsigned>("Selected Fill Color", 0xFF3060A0u);
    view->Draw(context);
    const uint32_t* pixels = context.GetSurface()->Pixels();
    const int stride = context.GetSurface()->Stride();
    // The outline ring, and the open arrow of the first row.
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x00FF00u);
    // This pixel lies inside the first row's arrow and has the colour of the third image passed in
    // `Show`, the one used for an open folder.
    EXPECT_EQ(pixels[9 * stride + 8] & 0xFFFFFFu, 0x60C060u);
    // The name that is not UTF-8 still shows: replacement marks, then " broken".
    int inked = 0;
    // Row 7 is the broken name. It isn't selected, so no fill covers the background and every
    // differing pixel comes from its text.
    for (int y = 7 * 19; y < 8 * 19; ++y)
        for (int x = 3; x < 120; ++x)
            inked += (pixels[y * stride + x] & 0xFFFFFFu) != 0x202428u;
    EXPECT_GT(inked, 100);
    EXPECT_NE(WriteScreenshotPng({pixels, pixels + stride * 160}, stride, 160, "file-explorer-view.png"), "");
}

// Editing.

TEST_F(FileExplorerViewTest, NewFolderTakesTheFirstFreeNumberAndOpensTheRename)
{
    // `existing` is what is on disk beforehand, `made` the name expected next. The plain name is
    // tried first, then numbers from 2 upwards.
    struct Case {
        Strings existing;
        const char* made;
    } cases[] = {
        {{}, "New Folder"},
        {{"New Folder/"}, "New Folder 2"},
        {{"New Folder/", "New Folder 2/"}, "New Folder 3"},
        {{"New Folder", "New Folder 2/"}, "New Folder 3"}, // a file of that name counts as taken
    };
    for (const Case& c : cases) {
        FileTree scratch(c.existing);
        // The parent is passed with a trailing slash and the result carries one too.
        EXPECT_EQ(std::string(UI::FileExplorer::UniqueFolderPath(scratch.Root() + "/", "New Folder").CStr()),
                  scratch.At(c.made) + "/");
    }
    EXPECT_EQ(UI::FileExplorer::CreateFolder(String(""), std::nullopt), std::nullopt);

    Show({"Kit/New Folder/", "Kit/New Folder 2/", "top.xml"});
    // The selected folder is where the new one is made, so Kit has to be clicked first.
    Click(0);
    host.TypeAndAccept(u"Drums");
    view->NewFolder();
    EXPECT_TRUE(tree->Has("Kit/Drums"));
    EXPECT_FALSE(tree->Has("Kit/New Folder 3"));
    // Kit was closed and is now open, so the new folder's row can be seen; Kit itself stays
    // selected.
    EXPECT_EQ(Rows(), (Strings {"Kit/+*", " Drums/", " New Folder/", " New Folder 2/", "top.xml"}));
    // The folder is first made as New Folder 3, the next free number, and then goes through an
    // ordinary rename, which is why a rename signal is sent.
    EXPECT_EQ(log.back(), "renamed Kit/New Folder 3 Kit/Drums");
}

TEST_F(FileExplorerViewTest, ARenamedFileGetsTheFirstFilterBackAndIsNamedWhenActivated)
{
    Show({"Pad.txt", "Lead.xml"}, {String(".xml"), String(".txt")});
    view->GetModel().options.editingAllowed = true;
    ASSERT_EQ(Rows(), (Strings {"Lead", "Pad"}));
    host.TypeAndAccept(u"Pad 2");
    // With editing allowed, a double click on a file opens the rename before the file is
    // activated.
    view->OnDoubleClick(TestMouse::DoubleClick(RowPoint(1)));
    EXPECT_TRUE(tree->Has("Pad 2.xml"));
    EXPECT_FALSE(tree->Has("Pad.txt"));
    // The move is reported first, and the activation carries the new path; a listener given the
    // old one would look for a file that no longer exists. The extension becomes .xml, the first
    // filter, though the file was .txt.
    EXPECT_EQ(log, (Strings {"moved Pad.txt Pad 2.xml", "activated Pad 2.xml"}));
    EXPECT_TRUE(view->IsFileSelected(tree->PathOf("Pad 2.xml")));
    // Unchanged, empty or cancelled: nothing.
    for (const char16_t* typed : {u"Pad 2", u""}) {
        host.TypeAndAccept(typed);
        // `RenamePath` returns the path that is valid afterwards, so a rename that did nothing
        // gives back the old one.
        EXPECT_EQ(Rel(view->RenamePath(tree->PathOf("Pad 2.xml"), false)), "Pad 2.xml");
    }
    host.TypeAndCancel(u"Other");
    EXPECT_EQ(Rel(view->RenamePath(tree->PathOf("Pad 2.xml"), false)), "Pad 2.xml");
    // There is no row 9, and a row that doesn't exist gives an empty path instead of an error.
    EXPECT_EQ(Rel(view->RenameRow(9, false)), "");
}

TEST_F(FileExplorerViewTest, ANameThatWouldLeaveTheFolderIsRefused)
{
    // Joined from pieces, because a C string would end at the zero byte and only "a" would be
    // tested.
    const String nul = String("a") + String('\0') + String("b");
    for (const String& name : {String("a/b"), String(".."), String("."), String("x\\y"), nul, String("")})
        EXPECT_FALSE(UI::FileExplorerView::IsPlainName(name)) << name.CStr();
    // Only "." and ".." are special among dotted names; longer runs, a leading dot, spaces and
    // bytes that aren't UTF-8 are allowed.
    for (const char* name : {"...", ".a", "a b", "\xff"})
        EXPECT_TRUE(UI::FileExplorerView::IsPlainName(String(name))) << name;
    // Typed into the rename of a file and of a folder: nothing moves.
    Show({"sub/", "Pad.xml"}, {String(".xml")});
    // "sub/Pad" points into a folder that does exist, so a plain file system rename could succeed;
    // the name check has to stop it. The text is entered again before the second call because each
    // rename uses up one edit.
    for (const char16_t* typed : {u"../Pad", u"sub/Pad", u".."}) {
        host.TypeAndAccept(typed);
        EXPECT_EQ(Rel(view->RenamePath(tree->PathOf("Pad.xml"), false)), "Pad.xml");
        host.TypeAndAccept(typed);
        EXPECT_EQ(Rel(view->RenamePath(tree->PathOf("sub"), false)), "sub");
    }
    EXPECT_TRUE(tree->Has("Pad.xml"));
    EXPECT_TRUE(tree->Has("sub"));
    EXPECT_TRUE(log.empty());
}

TEST_F(FileExplorerViewTest, ARenameReplacesAnExistingItemOnlyAfterOk)
{
    Show({"Kit.xml", "Pad.xml", "hidden/"}, {String(".xml")});
    // Gives Pad.xml contents of its own; the tree's files otherwise hold "x", so a replaced
    // Kit.xml can be recognised.
    std::ofstream(tree->At("Pad.xml")) << "pad";
    // Without the check the existing file is kept: no silent replacement.
    host.TypeAndAccept(u"Kit");
    // The second argument decides whether the user may be asked about replacing. With false, a
    // taken name simply fails.
    EXPECT_EQ(Rel(view->RenamePath(tree->PathOf("Pad.xml"), false)), "Pad.xml");
    EXPECT_TRUE(prompts.empty());
    host.TypeAndAccept(u"Kit");
    answer = false;
    EXPECT_EQ(Rel(view->RenamePath(tree->PathOf("Pad.xml"), true)), "Pad.xml");
    EXPECT_EQ(prompts, (Strings {"Overwrite? Do you want to overwrite " + tree->At("Kit.xml") + " ?"}));
    EXPECT_EQ(Contents("Kit.xml"), "x");
    host.TypeAndAccept(u"Kit");
    answer = true;
    EXPECT_EQ(Rel(view->RenamePath(tree->PathOf("Pad.xml"), true)), "Kit.xml");
    EXPECT_EQ(Contents("Kit.xml"), "pad");
    EXPECT_FALSE(tree->Has("Pad.xml"));
    // A folder onto an existing one that no row shows: refused without a prompt to answer.
    tree->Add("hidden/.keep");
    host.TypeAndAccept(u"other");
    // Added to the disk after the last scan, so the view has no row for it and must find the clash
    // on the file system. `answer` is still true, so a declined prompt can't be the reason for the
    // refusal.
    tree->Add("other/");
    prompts.clear();
    EXPECT_EQ(Rel(view->RenamePath(tree->PathOf("hidden"), true)), "hidden");
    EXPECT_TRUE(tree->Has("hidden/.keep"));
}

TEST_F(FileExplorerViewTest, RenamingAFolderRewritesTheExpandedPathsByWholeComponents)
{
    // Kicks begins with the letters of Kick, and kick differs only in case. A plain text prefix
    // match would turn Kicks into Basss; only Kick itself and paths below it may change.
    Show({"Kick/Sub/deep/", "Kicks/in.xml", "kick/"});
    view->AddExpandedPath(tree->PathOf("Kick"));
    view->AddExpandedPath(tree->PathOf("Kick/Sub"));
    view->AddExpandedPath(tree->PathOf("Kicks"));
    view->AddExpandedPath(tree->PathOf("kick"));
    // Added paths take effect on a scan, which opens the folders they name.
    view->Rescan();
    host.TypeAndAccept(u"Bass");
    EXPECT_EQ(Rel(view->RenamePath(tree->PathOf("Kick"), false)), "Bass");
    Strings expanded;
    for (const String& p : view->GetExpandedPaths())
        expanded.push_back(Rel(p));
    EXPECT_EQ(expanded, (Strings {"Bass", "Bass/Sub", "Kicks", "kick"}));
    EXPECT_EQ(Rows(), (Strings {"Bass/+", " Sub/+", "  deep/", "Kicks/+", " in.xml", "kick/+"}));
    EXPECT_EQ(log, (Strings {"renamed Kick Bass"}));
}

TEST_F(FileExplorerViewTest, DraggingMovesTheSelectionIntoTheFolderOfTheDropRow)
{
    Show({"a/x.xml", "a/y.xml", "b/z.xml"}, {String(".xml")});
    view->GetModel().options.editingAllowed = true;
    ClickArrow(0);
    ClickArrow(RowOf("b"));
    ASSERT_EQ(Rows(), (Strings {"a/+", " x", " y", "b/+", " z"}));
    // Onto the press row: nothing moves.
    view->OnMouseDown(TestMouse::Down(RowPoint(1)));
    // A move within the press row already counts as dragging, so the release has to compare rows
    // to decide that nothing moves.
    view->OnMouseMove(TestMouse::Move(RowPoint(1)));
    EXPECT_TRUE(view->IsDragging());
    view->OnMouseUp(TestMouse::Up(RowPoint(1)));
    EXPECT_TRUE(tree->Has("a/x.xml"));
    EXPECT_FALSE(view->IsDragging());
    // Onto a file row: into that file's folder.
    view->OnMouseDown(TestMouse::Down(RowPoint(1)));
    view->OnMouseMove(TestMouse::Move(RowPoint(4)));
    // Row 4 is the file z, so the drop goes to its folder b.
    EXPECT_EQ(view->GetDropRow(), 4u);
    TextFixture::Recorder recorder;
    view->Draw(recorder);
    bool outlined = false;
    for (const auto& r : recorder.rects)
        outlined = outlined || (r.style == 0 && r.rect.top == 4 * 19 && r.color == 0xFF008800u);
    EXPECT_TRUE(outlined) << "the drop row is outlined";
    view->OnMouseUp(TestMouse::Up(RowPoint(4)));
    EXPECT_TRUE(tree->Has("b/x.xml"));
    EXPECT_FALSE(tree->Has("a/x.xml"));
    // The moved file keeps its selection under the new path and is sorted in before z.
    EXPECT_EQ(Rows(), (Strings {"a/+", " y", "b/+", " x*", " z"}));
    EXPECT_EQ(log.back(), "moved a/x.xml b/x.xml");
    // Files already in the destination stay, and leave the selection when anything else moved.
    Click(1);
    // Row 1 is now y in folder a and row 4 is z, which is already in b. Only y can move, and z
    // drops out of the selection.
    Click(4, kCtrl);
    view->MoveSelectionTo(tree->PathOf("b"));
    EXPECT_EQ(Selected(), (Strings {"b/y.xml"}));
    EXPECT_TRUE(tree->Has("b/z.xml"));
    // Folders move too, unless folder moves are off.
    view->ClearFileSelection();
    view->AddFolderToSelection(tree->PathOf("a"));
    view->allowFolderMoves = false;
    view->MoveSelectionTo(tree->PathOf("b"));
    EXPECT_TRUE(tree->Has("a"));
    view->allowFolderMoves = true;
    view->MoveSelectionTo(tree->PathOf("b"));
    EXPECT_TRUE(tree->Has("b/a"));
    // The selection follows the folder to its new path, as it does for files.
    EXPECT_EQ(Selected(), (Strings {"b/a/"}));
}

TEST_F(FileExplorerViewTest, NoToReplaceKeepsBothFilesAndSelectsTheExistingTarget)
{
    Show({"a/x.xml", "a/w.xml", "b/x.xml", "b/sub/"}, {String(".xml")});
    // Different contents in the two files of the same name show which one survives.
    std::ofstream(tree->At("a/x.xml")) << "mine";
    view->AddFileToSelection(tree->PathOf("a/x.xml"));
    view->AddFileToSelection(tree->PathOf("a/w.xml"));
    answer = false;
    view->MoveSelectionTo(tree->PathOf("b"));
    EXPECT_EQ(prompts, (Strings {"Replace file? File " + tree->At("b/x.xml") + " already exists. Replace?"}));
    EXPECT_EQ(Contents("a/x.xml"), "mine");
    EXPECT_EQ(Contents("b/x.xml"), "x");
    // Declining one file doesn't stop the rest: w.xml still moves. The refused x.xml is
    // represented by the file already in the destination.
    EXPECT_EQ(Selected(), (Strings {"b/x.xml", "b/w.xml"}));
    // Yes replaces.
    prompts.clear();
    answer = true;
    view->ClearFileSelection();
    view->AddFileToSelection(tree->PathOf("a/x.xml"));
    view->MoveSelectionTo(tree->PathOf("b"));
    EXPECT_EQ(Contents("b/x.xml"), "mine");
    // A folder onto an existing folder asks the folder's question.
    tree->Add("sub/");
    prompts.clear();
    answer = false;
    view->ClearFileSelection();
    view->AddFolderToSelection(tree->PathOf("sub"));
    view->MoveSelectionTo(tree->PathOf("b"));
    EXPECT_EQ(prompts, (Strings {"Replace folder? Folder " + tree->At("b/sub") + " already exists. Replace?"}));
    EXPECT_TRUE(tree->Has("sub"));
}

TEST_F(FileExplorerViewTest, AcrossFileSystemsAFolderIsCopiedThenRemoved)
{
    // /dev/shm is normally a memory file system on Linux, separate from the one holding the
    // scratch tree. The process id keeps parallel runs apart.
    const fs::path other = fs::path("/dev/shm") / ("vesk-explorer-" + std::to_string(::getpid()));
    Show({"kit/one.xml", "kit/inner/two.xml", "loose.xml"}, {String(".xml")});
    struct stat here {
    }, there {};
    std::error_code error;
    fs::create_directories(other / "dest", error);
    // A differing device number proves there are two file systems. With equal ones a plain rename
    // would work and the copy path wouldn't be tested.
    if (error || ::stat(tree->path.c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        // `GTEST_SKIP` returns from the test, so the folder must be removed before it.
        fs::remove_all(other, error);
        GTEST_SKIP() << "no second file system";
    }
    view->AddFolderToSelection(tree->PathOf("kit"));
    view->AddFileToSelection(tree->PathOf("loose.xml"));
    // A rename can't cross file systems, so folder and file alike have to be copied to the
    // destination and then deleted at the source.
    view->MoveSelectionTo(Bytes((other / "dest").string()));
    EXPECT_TRUE(fs::exists(other / "dest" / "kit" / "inner" / "two.xml"));
    EXPECT_TRUE(fs::exists(other / "dest" / "loose.xml"));
    EXPECT_FALSE(tree->Has("kit"));
    EXPECT_FALSE(tree->Has("loose.xml"));
    // Only EXPECT checks stand between the move and this line; they carry on after a failure, so
    // the cleanup is still reached.
    fs::remove_all(other, error);
}
