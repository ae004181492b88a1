/*
 * Drives a file explorer view with simulated input and checks its selection, folder expansion,
 * dragging and drawing. Each test calls the fixture's Show to build a scratch tree and a view over
 * it, with the view's signals logged as text. Mouse input goes through the frame in frame
 * coordinates; the log or the view's state is then compared. A drag goes from state 0 to 1 on the
 * press and to 2 once the pointer has moved far enough. Drawing is checked through a recorder that
 * collects text and rectangle calls.
 */
#include "vesk/widgets/VeskFileExplorerView.h"

#include "WidgetFixture.h"

#include "Canvas/UI/support/FileTree.h"
#include "platform/window/Messages.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/ScrollBar.h"
#include "ui/core/DIBits.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using UI::VeskFileExplorerView;

std::shared_ptr<UI::DIBits> Square(int side, uint32_t color)
{
    return UI::DIBits::Create(side, side, color, true);
}

// A view at (20, 10), 200 x 120 (eight rows of 15 pixels), over a scratch tree, with its three
// signals logged; the frame's client area at (100, 50) on the screen.
struct FileViewTest : WidgetFixture {
    FileViewTest()
    {
        PutSolid(VeskFileExplorerView::kDragImage, 26, 31, 0xFF3060C0u);
        platform.SetClientScreenOrigin(native, {100, 50});
    }
    // The view goes first, while the log its signals write to still exists; left to the members'
    // reverse order, the log would be destroyed before the view. The cursor position belongs to
    // the platform singleton, which outlives the test, so it is put back for the next one.
    ~FileViewTest() override
    {
        view.reset();
        windows->SetKeyState(Platform::Window::VK_MENU, false, false);
        platform.SetCursorPosition({});
    }

    // A file list (no sub-folders, dragging on) or a folder tree.
    void Show(const Strings& entries, bool fileList)
    {
        tree = std::make_unique<FileTree>(entries);
        UI::FileExplorerView::Images images {Square(11, 0xFF808080u), Square(11, 0xFFA0A0A0u), Square(11, 0xFF60C060u),
                                             Square(11, 0xFF80E080u), Square(12, 0xFFC0A040u), Square(12, 0xFFE0C060u)};
        view = std::make_unique<VeskFileExplorerView>(&frame, nullptr, "Sample FileExplorer", 0, "", 0, images);
        view->SetBounds(20, 10, 200, 120);
        view->GetModel().SetFilters({".aif", ".aiff", ".wav", ".vess"});
        // Filters, options and signal handlers are in place before SetRootFolder, so the first
        // listing already obeys them and no signal from it is missed.
        view->GetModel().options.noSubFolders = fileList;
        view->SetDragEnabled(fileList);
        view->dragMoved.connect([this](const UI::Point& p) { log.push_back("moved " + Text(p)); });
        view->dropped.connect(
            [this](const UI::Point& p, const String& path) { log.push_back("dropped " + Text(p) + " " + Rel(path)); });
        view->activated.connect([this](const String& path) { log.push_back("activated " + Rel(path)); });
        view->SetRootFolder(tree->Root());
    }
    static std::string Text(const UI::Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    // Makes paths comparable wherever the scratch tree lies: a file under the root loses the root,
    // an empty path stays empty, and a path from elsewhere is put in brackets, so a pinned Desktop
    // reads [Desktop].
    std::string Rel(const String& path) const
    {
        const std::string text = path.CStr();
        const std::string root = tree->path.string() + "/";
        if (text.empty())
            return text;
        return text.rfind(root, 0) == 0 ? text.substr(root.size()) : "[" + text + "]";
    }
    Strings Selected() const
    {
        Strings out;
        for (const String& p : view->GetSelectedFiles())
            out.push_back(Rel(p));
        return out;
    }
    Strings Expanded() const
    {
        Strings out;
        for (const String& p : view->GetExpandedPaths())
            out.push_back(Rel(p));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Frame points: the middle of a row's name, and a point moved from it.
    UI::Point Row(unsigned row, int dx = 0, int dy = 0) const { return {20 + 100 + dx, 10 + 15 * int(row) + 7 + dy}; }
    void Move(UI::Point at)
    {
        // The platform cursor is in screen coordinates and is set before the event, so both agree
        // when the event is handled. With the client area at (100, 50), frame point (150, 90)
        // becomes (250, 140).
        platform.SetCursorPosition(UI::Point {at.x + 100, at.y + 50});
        frame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::Move, at, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
    }
    void PressKeys(unsigned modifiers, UI::Point at)
    {
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftDown, at,
                                                UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft | modifiers)));
    }
    void FullDoubleClick(UI::Point at)
    {
        Click(at);
        DoubleClick(at);
        Release(at);
    }
    bool ImageShown() const { return view->GetDragBitmap() != nullptr && view->GetDragBitmap()->IsVisible(); }

    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    std::unique_ptr<FileTree> tree;
    std::unique_ptr<VeskFileExplorerView> view;
    Strings log;
};

// The view lists these by name as one.wav, three.aif, two.wav, so Row(1) is three.aif and not the
// second entry here.
const Strings kFiles {"one.wav", "two.wav", "three.aif"};

} // namespace

TEST_F(FileViewTest, BuildsRowsOfFifteenAndAHiddenHalfOpaqueDragImage)
{
    Show(kFiles, true);
    EXPECT_EQ(view->rowHeight, 15);
    UI::Bitmap* image = view->GetDragBitmap();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetName(), String("Drag Bitmap"));
    EXPECT_EQ(image->GetParent(), nullptr);
    EXPECT_EQ(frame.FindTopLevelWindow("Drag Bitmap"), image);
    EXPECT_EQ(image->GetAlpha(), 128);
    EXPECT_FALSE(image->IsVisible());
    ASSERT_TRUE(image->GetImage());
    EXPECT_EQ(image->Width(), 26);
    EXPECT_EQ(image->Height(), 31);
    // The view going takes its image along.
    view.reset();
    EXPECT_EQ(frame.FindTopLevelWindow("Drag Bitmap"), nullptr);
}

TEST_F(FileViewTest, APressMovedAtMostThreePixelsDropsNothing)
{
    Show(kFiles, true);
    // The distances are 3, about 2.83 and 3, which covers the limit itself: moving exactly three
    // pixels must not start a drag.
    for (const UI::Point step : {UI::Point {3, 0}, UI::Point {2, 2}, UI::Point {0, -3}}) {
        Press(Row(0));
        EXPECT_EQ(view->GetDragState(), 1);
        Move(Row(0, step.x, step.y));
        EXPECT_EQ(view->GetDragState(), 1) << Text(step);
        EXPECT_FALSE(ImageShown());
        Release(Row(0, step.x, step.y));
        EXPECT_EQ(view->GetDragState(), 0);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
}

TEST_F(FileViewTest, ADragPastThreePixelsShowsTheImageAndDropsTheFileOnce)
{
    Show(kFiles, true);
    Press(Row(1));
    Move(Row(1, 3, 1)); // 3.16 pixels
    EXPECT_EQ(view->GetDragState(), 2);
    EXPECT_EQ(view->GetCursor().GetKind(), 18u);
    EXPECT_TRUE(view->IsCursorSetByCode());
    EXPECT_TRUE(ImageShown());
    EXPECT_EQ(frame.GetTopLevelWindows().back(), view->GetDragBitmap());
    EXPECT_TRUE(log.empty()); // the image is placed from the next move on

    Move({150, 90});
    EXPECT_EQ(log, (Strings {"moved 150,90"}));
    // The pointer sits at the middle of the image's bottom edge: 13 is half the width of 26 and 31
    // the full height, giving (137, 59).
    EXPECT_EQ(view->GetDragBitmap()->GetAbsolutePosition(), (UI::Point {150 - 13, 90 - 31}));
    Release({160, 95});
    EXPECT_EQ(log, (Strings {"moved 150,90", "dropped 160,95 three.aif"}));
    EXPECT_FALSE(ImageShown());
    EXPECT_EQ(view->GetCursor().GetKind(), 0u);
    EXPECT_EQ(view->GetDragState(), 0);
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
}

TEST_F(FileViewTest, RowsThatAreNoFileDragWithoutMovesAndDropTheSelectedPath)
{
    Show(kFiles, true);
    view->GetModel().GetPinnedEntries().push_back({"Desktop", Square(9, 0xFF0000FFu), Square(9, 0xFF000080u)});
    view->Refresh(); // rows: Desktop, one.wav, three.aif, two.wav
    struct Case {
        const char* what;
        unsigned row;
        bool clearFirst;
        const char* dropped;
    };
    // The order matters: the second case drops Desktop only because the first left it selected,
    // and the third clears that selection. Row 6 lies below the four listed rows but still inside
    // the view's eight. No case logs a move, although the pointer moves again while the image is
    // shown.
    const Case cases[] = {
        {"a pinned row", 0, false, "dropped 130,80 [Desktop]"},
        {"below the last row, after a selection", 6, false, "dropped 130,80 [Desktop]"},
        {"below the last row, nothing selected", 6, true, "dropped 130,80 "},
    };
    for (const Case& c : cases) {
        log.clear();
        if (c.clearFirst)
            view->ClearFileSelection();
        Press(Row(c.row));
        Move(Row(c.row, 10, 0));
        EXPECT_TRUE(ImageShown()) << c.what;
        Move({125, 75});
        Release({130, 80});
        EXPECT_EQ(log, (Strings {c.dropped})) << c.what;
    }
}

TEST_F(FileViewTest, DragsArmOnlyInAFileListWithDraggingOn)
{
    struct Case {
        bool noSubFolders;
        bool dragEnabled;
        int state;
    };
    for (const Case c : {Case {true, true, 1}, Case {true, false, 0}, Case {false, true, 0}, Case {false, false, 0}}) {
        Show(kFiles, true);
        view->GetModel().options.noSubFolders = c.noSubFolders;
        view->SetDragEnabled(c.dragEnabled);
        log.clear();
        Press(Row(1));
        EXPECT_EQ(view->GetDragState(), c.state) << c.noSubFolders << c.dragEnabled;
        Move(Row(1, 20, 0));
        Move(Row(1, 30, 0));
        Release(Row(1, 30, 0));
        // An armed drag gives two entries: the first move only starts it, the second logs a move
        // and the release logs a drop. An unarmed one logs nothing.
        EXPECT_EQ(log.size(), c.state == 1 ? 2u : 0u) << c.noSubFolders << c.dragEnabled;
    }
}

TEST_F(FileViewTest, CtrlAndShiftClicksLeaveOnePathSelected)
{
    Show(kFiles, true);
    Click(Row(0));
    for (const unsigned modifiers : {UI::MouseFlag::kCtrl, UI::MouseFlag::kShift}) {
        // The other file is selected at this point, so a modifier that extended the selection
        // would leave more than one path. The check comes before the release because the press
        // itself must replace the selection.
        PressKeys(modifiers, Row(2));
        EXPECT_EQ(Selected(), (Strings {"two.wav"})) << modifiers;
        Release(Row(2));
        PressKeys(modifiers, Row(0));
        EXPECT_EQ(Selected(), (Strings {"one.wav"})) << modifiers;
        Release(Row(0));
    }
}

TEST_F(FileViewTest, AClickOnAFoldersNameOpensItAndAltClicksTheWholeSubtree)
{
    Show({"a/b/c/", "a/x.wav", "z/"}, false);
    // Rows: a, z. A click on the name, not the triangle, opens and closes.
    Click(Row(0));
    EXPECT_TRUE(view->GetRows()[0].expanded);
    EXPECT_EQ(Expanded(), (Strings {"a"}));
    Click(Row(0));
    EXPECT_FALSE(view->GetRows()[0].expanded);
    EXPECT_EQ(Expanded(), Strings {});

    // Alt on a closed folder opens the folders below it too, here a, a/b and a/b/c, but not the
    // sibling z. The second Alt click closes them all, so none stays recorded as open under a
    // closed parent.
    PressKeys(UI::MouseFlag::kAlt, Row(0));
    Release(Row(0));
    EXPECT_EQ(Expanded(), (Strings {"a", "a/b", "a/b/c"}));
    ASSERT_GE(view->GetRows().size(), 4u);
    EXPECT_TRUE(view->GetRows()[1].expanded); // a/b
    PressKeys(UI::MouseFlag::kAlt, Row(0));
    Release(Row(0));
    EXPECT_EQ(Expanded(), Strings {});
    EXPECT_FALSE(view->GetRows()[0].expanded);
}

TEST_F(FileViewTest, DoubleClicksAndKeypadEnterActivateTheSelectedPath)
{
    Show(kFiles, true);
    FullDoubleClick(Row(2));
    EXPECT_EQ(log, (Strings {"activated two.wav"}));
    log.clear();

    struct Case {
        int key;
        bool selected;
        bool activates;
    };
    // The first two cases use the selection left by the double click. The case that clears it must
    // stay last, or the ones after it would run with nothing selected.
    for (const Case c : {Case {UI::VirtualKey::kKeypadEnter, true, true}, Case {13, true, false},
                         Case {UI::VirtualKey::kKeypadEnter, false, false}}) {
        if (!c.selected)
            view->ClearFileSelection();
        log.clear();
        view->OnKeyDown(c.key, 0, 0);
        EXPECT_EQ(log.size(), c.activates ? 1u : 0u) << c.key << c.selected;
    }
}

TEST_F(FileViewTest, ADoubleClickOnAFolderLeavesItAsItWas)
{
    Show({"a/b/", "a/x.wav", "top.wav"}, false);
    // Rows: a, top.wav. With a file selected the folder's first press clears it: no activation.
    Click(Row(1));
    FullDoubleClick(Row(0));
    EXPECT_FALSE(view->GetRows()[0].expanded);
    EXPECT_TRUE(log.empty());
}

TEST_F(FileViewTest, DrawsMarksEllipsesAndTheSelectedFolderInTheAccentColour)
{
    Show({"a/b/leaf/", "a/b/other/", "a/short.wav", "a/a-name-much-too-long-for-the-row-to-show.wav"}, false);
    std::vector<String> opened;
    // Opening row 0 opens b as well, which is why leaf and other are expected among the rows. The
    // model is changed directly, and Refresh then brings the view's rows up to date.
    view->GetModel().SetExpanded(view->GetRows()[0].path, true, opened);
    view->Refresh();
    // Rows: a, b, leaf, other, the long name, short.wav.
    std::vector<std::string> names;
    for (const auto& row : view->GetRows())
        names.push_back(row.displayName.CStr());
    ASSERT_EQ(names, (Strings {"a", "b", "leaf", "other", "a-name-much-too-long-for-the-row-to-show", "short"}));
    view->AddFolderToSelection(view->GetRows()[2].path); // leaf
    view->SetMarkedPath(view->GetRows()[5].path);
    view->AddFileToSelection(view->GetRows()[5].path);
    const uint32_t accent = Palette("VeskAccentColor");
    const uint32_t plain = Palette("VeskDropDownTextOff");

    const auto draw = [this](TextFixture::Recorder& recorder) {
        recorder.SetSize({view->Width(), view->Height()});
        // The clip rectangle is given as left, right, top, bottom with both ends included, so 200
        // by 120 becomes 0 to 199 and 0 to 119. The size is read on each call, so the same lambda
        // serves the smaller view later.
        recorder.SetClipRect({0, view->Width() - 1, 0, view->Height() - 1});
        view->Draw(recorder);
    };
    TextFixture::Recorder first;
    draw(first);
    ASSERT_EQ(first.texts.size(), 6u);
    // The parents of the selected folder in accent, the leaf filled and black, others plain.
    EXPECT_EQ(first.texts[0].color, accent);
    EXPECT_EQ(first.texts[1].color, accent);
    EXPECT_EQ(first.texts[2].color, 0xFF000000u);
    EXPECT_EQ(first.texts[3].color, plain);
    EXPECT_EQ(first.texts[5].text, "*short");
    EXPECT_EQ(first.texts[5].color, 0xFF000000u);
    const auto fills = std::count_if(first.rects.begin(), first.rects.end(),
                                     [&](const auto& r) { return r.style == 1 && r.color == accent; });
    EXPECT_EQ(fills, 2); // the leaf folder and the selected file
    // A file row at depth 2: its text may take the row's width less one indent, plus two.
    const String longName = view->GetRows()[4].displayName;
    const auto font = canvas.GetFont(VeskFileExplorerView::kDragFont, false);
    ASSERT_TRUE(font);
    // That is 195 for the row, less 13 for one indent, plus 2: 184 pixels. The name must be wider
    // than this for the test to mean anything, which the search for the dots confirms.
    const int elideWidth = (200 - 6 + 1) - (11 + 2) + 2;
    EXPECT_EQ(first.texts[4].text, font->ElideText(longName, elideWidth, 0).CStr());
    EXPECT_NE(first.texts[4].text.find("..."), std::string::npos) << first.texts[4].text;

    // With the scroll bar shown the width shrinks by the bar's.
    view->SetBounds(20, 10, 200, 45);
    // At 45 pixels only three of the six rows fit, so the bar appears and the long name in row 4
    // must be scrolled into view before it can be drawn.
    view->EnsureRowVisible(view->GetRows()[4].path);
    ASSERT_TRUE(view->GetScrollBar()->IsVisible());
    const int bar = view->GetScrollBar()->Width();
    ASSERT_GT(bar, 0);
    TextFixture::Recorder narrow;
    draw(narrow);
    // Scrolling changes which rows are drawn, so the name is found by its start and not by index
    // 4.
    const auto it = std::find_if(narrow.texts.begin(), narrow.texts.end(),
                                 [](const auto& t) { return t.text.rfind("a-name", 0) == 0; });
    ASSERT_NE(it, narrow.texts.end());
    EXPECT_EQ(it->text, font->ElideText(longName, elideWidth - bar, 0).CStr());
}

TEST_F(FileViewTest, NamesThatAreNoUtf8DrawWithReplacementCharacters)
{
    // The byte ff cannot occur in UTF-8, and e2 82 begins a three-byte character that the dot cuts
    // short.
    Show({"bad\xff"
          "name.wav",
          "cut\xe2\x82.wav"},
         true);
    TextFixture::Recorder recorder;
    recorder.SetSize({view->Width(), view->Height()});
    recorder.SetClipRect({0, view->Width() - 1, 0, view->Height() - 1});
    view->Draw(recorder);
    Strings texts;
    for (const auto& call : recorder.texts)
        texts.push_back(call.text);
    // EF BF BD is the replacement character U+FFFD in UTF-8. The cut sequence gives two of them,
    // one for each byte, not one for the whole; the extension is left off the drawn names.
    EXPECT_EQ(texts, (Strings {"bad\xEF\xBF\xBDname", "cut\xEF\xBF\xBD\xEF\xBF\xBD"}));
}
