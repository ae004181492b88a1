/*
 * Drives a palette editor against a small fixed palette, a settings store and a map of fake screen
 * pixels. The fixture puts the palette on a canvas and makes the editor the root window of a
 * frame. The tests call the editor's handlers directly instead of waiting for messages or timer
 * ticks, so a change to the rows or the search text is followed by the matching handler call.
 * Results are read back from the canvas palette, the settings, the clipboard or the editor's own
 * widgets.
 */
#include "ui/design/PaletteEditor.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TestFonts.h"
#include "kvbase/util/Clipboard.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "platform/window/Messages.h"
#include "support/TestHive.h"
#include "ui/composite/Box.h"
#include "ui/composite/ListBox.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/Palette.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/design/PalettePersistence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// This flag is a value directly under kKey, so listing the values of kKey also returns it, as
// "CustomPaletteEnable".
const String kEnable("Palette/CustomPaletteEnable");
const String kKey("Palette");

// Two reds (one translucent, one a twin of the first), a blue, and one of each other kind; "Shared"
// is both a colour and an int, so only the colour is an entry.
int Top(const UI::Window& w)
{
    return w.GetBounds().top;
}
int Bottom(const UI::Window& w)
{
    return w.GetBounds().bottom;
}

struct SmallPalette : UI::Palette {
    SmallPalette()
    {
        SetColor("Red", 0xffff0000u);
        SetColor("RedTwin", 0xffff0000u);
        // Colours are packed as alpha, red, green, blue. This is the red above at alpha 0x80, so
        // selecting identical colours must leave it out, while the screen search, which ignores
        // alpha, must find it.
        SetColor("SoftRed", 0x80ff0000u);
        SetColor("Blue", 0xff0000ffu);
        SetColor("Shared", 0xff00ff00u);
        // The name is taken by the colour above, so this int gets no row, yet saving must still
        // write it as Int.Shared.
        SetInt("Shared", 7);
        SetAlpha("Dim", 100);
        SetBool("Flat", true);
        SetInt("Gap", 4);
    }
};

// Bases are constructed before members, so the TestHive::Private part exists before settings is
// opened.
struct PaletteEditorTest : ::testing::Test, TestHive::Private {
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }
    PaletteEditorTest()
    {
        // Values left in the store must be gone before the editor is built on it. The names are
        // collected first and deleted afterwards, so the listing does not change while it is
        // walked.
        settings.DeleteValue(kEnable);
        std::vector<String> names;
        settings.ListValues(names, kKey);
        for (const String& name : names)
            settings.DeleteValue(kKey + "/" + name);
        // The palette goes in before the editor exists, because the tests expect its rows without
        // calling FillList first.
        canvas.SetPalette(std::make_unique<SmallPalette>());
        editor = new UI::PaletteEditor(&frame, nullptr, &settings);
        frame.SetRootWindow(editor);
        editor->SetBounds(0, 0, 410, 400);
        // A point missing from the map reads as opaque black. No colour in SmallPalette is black,
        // so an unmapped point matches no entry.
        editor->readScreenPixel = [this](const UI::Point& p) {
            const auto found = screen.find({p.x, p.y});
            return found != screen.end() ? found->second : 0xff000000u;
        };
    }
    // The editor is detached first so the frame does not keep a pointer to a deleted root. Members
    // are destroyed after this body, so the frame, settings and screen map are still alive during
    // the delete.
    ~PaletteEditorTest() override { frame.SetRootWindow(nullptr), delete editor; }

    // Adds the named rows to the current selection without clearing it, then reports the change
    // once for the whole group.
    void Select(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            editor->SetEntryRowSelected(name, true);
        editor->OnSelectionChanged();
    }
    // Throws on an unknown name, so a misspelt entry fails the test instead of checking the wrong
    // one.
    const UI::PaletteEditor::Entry& EntryNamed(const char* name) const
    {
        for (const auto& entry : editor->GetEntries())
            if (entry.name == name)
                return entry;
        throw std::runtime_error(name);
    }
    // Reads the list widget itself, so the names come in row order and rows hidden by the search
    // cannot appear.
    std::vector<std::string> SelectedRows() const
    {
        std::vector<std::string> rows;
        for (size_t i = 0; i < editor->GetList().GetItemCount(); ++i)
            if (editor->GetList().IsItemSelected(i))
                rows.emplace_back(editor->GetList().GetItemText(i).Data());
        return rows;
    }

    // Members are built from top to bottom and destroyed in reverse. The frame takes pointers to
    // the canvas and the context, so it must stay below both.
    HeadlessWindows windows;
    Util::ConfigFile settings {String("SOFTWARE\\Tolvane\\Palette Editor Test")};
    UI::Canvas canvas {"PaletteEditorTest"};
    UI::MemoryDrawContext context {"Palette editor"};
    // Rectangles are left, right, top, bottom with inclusive ends, so 0 to 409 by 0 to 399 is the
    // 410 by 400 given to the editor.
    UI::Frame frame {&canvas, 0, &context, {}, {0, 409, 0, 399}};
    UI::PaletteEditor* editor = nullptr;
    std::map<std::pair<int, int>, uint32_t> screen;
};

TEST_F(PaletteEditorTest, EntriesAreSortedUniqueByNameAndTheSearchFiltersRowsIgnoringCase)
{
    // The palette's nine Set calls give eight rows, because "Shared" is set twice. Rows are
    // ordered by name and not grouped by kind.
    const std::vector<String> all {"Blue", "Dim", "Flat", "Gap", "Red", "RedTwin", "Shared", "SoftRed"};
    EXPECT_EQ(editor->GetList().GetItemTexts(), all);
    EXPECT_EQ(EntryNamed("Shared").kind, UI::PaletteEditor::kColor) << "the colour was built first";

    // The match may fall anywhere in a name: "Shared" stays because it ends in "red".
    editor->GetSearchEdit().SetText("RED");
    editor->OnSearchChanged();
    EXPECT_EQ(editor->GetList().GetItemTexts(), (std::vector<String> {"Red", "RedTwin", "Shared", "SoftRed"}));
    EXPECT_FALSE(editor->IsEntrySelected("Blue")) << "a hidden row is never selected";
    // Selecting a filtered-out row must do nothing, which shows in the reset button staying
    // disabled.
    editor->SetEntryRowSelected("Blue", true);
    editor->OnSelectionChanged();
    EXPECT_FALSE(editor->GetResetItemButton().IsEnabled());
}

TEST_F(PaletteEditorTest, NumberEditsRoundHalfAwayFromZeroAndAlphasStayInAByte)
{
    // Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3, where rounding up would give
    // -2. Alphas are also held to 0..255, so 300 becomes 255 and -4.5 becomes 0. The int 9000000
    // is cut to kIntLimit.
    const struct Case {
        const char* name;
        float typed;
        int stored;
    } cases[] = {
        {"Dim", 300.0f, 255}, {"Dim", -4.5f, 0},  {"Dim", 127.5f, 128},
        {"Gap", 2.5f, 3},     {"Gap", -2.5f, -3}, {"Gap", 9000000.0f, UI::PaletteEditor::kIntLimit},
    };
    for (const Case& c : cases) {
        EntryNamed(c.name).number->SetValue(c.typed);
        // The typed value must reach the canvas without a save or a timer tick. The fallback of -1
        // is no case's expected result, so a missing entry fails too.
        const int stored = c.name == std::string("Dim") ? canvas.GetPaletteAlpha(c.name).value_or(-1)
                                                        : canvas.GetPaletteInt(c.name).value_or(-1);
        EXPECT_EQ(stored, c.stored) << c.name << " typed " << c.typed;
    }
    EXPECT_TRUE(editor->IsDirty());
}

TEST_F(PaletteEditorTest, SelectionPicksIdenticalColoursCountsThemAndEnablesTheButtons)
{
    Select({"Red"});
    EXPECT_EQ(SelectedRows(), (std::vector<std::string> {"Red", "RedTwin"})) << "not the translucent red";
    EXPECT_EQ(editor->GetCountLabel().GetText(), "2 colors selected");
    EXPECT_TRUE(editor->GetSetButton().IsEnabled());

    // Refilling the list drops the selection. Without it Blue would join the two reds and the
    // label would count three colours.
    editor->FillList();
    Select({"Blue"});
    EXPECT_EQ(editor->GetCountLabel().GetText(), "") << "one colour";

    editor->FillList();
    // Neither entry is a colour, so setting and grabbing are off, but resetting works on other
    // kinds as well.
    Select({"Dim", "Flat"});
    EXPECT_EQ(editor->GetCountLabel().GetText(), "");
    EXPECT_FALSE(editor->GetSetButton().IsEnabled());
    EXPECT_FALSE(editor->GetGrabButton().IsEnabled());
    EXPECT_TRUE(editor->GetResetItemButton().IsEnabled());
}

TEST_F(PaletteEditorTest, CancelRestoresTheColoursOfTheLastSelectionChangeAndResetReturnsToTheSnapshot)
{
    ASSERT_NE(editor->GetColorDialog(), nullptr);
    EXPECT_FALSE(editor->GetColorDialog()->IsVisible()) << "the picker waits hidden until asked for";
    // Red brings RedTwin with it, so three colours change below. This selection change also fixes
    // the values that a cancel returns to.
    Select({"Red", "Blue"});
    editor->ShowColorDialog();
    ASSERT_NE(editor->GetColorDialog(), nullptr);
    EXPECT_TRUE(editor->GetColorDialog()->IsVisible());
    // Fifteen edits in a row, ending at 0xff00000f, stand for dragging in the picker. Restoring
    // must go back to the colours before the first edit, not to those before the last.
    for (uint32_t c = 0xff000001u; c < 0xff000010u; ++c)
        editor->SetSelectedColors(c);
    EXPECT_EQ(canvas.GetPaletteColor("RedTwin"), 0xff00000fu);
    editor->RestoreDialogColors();
    EXPECT_EQ(canvas.GetPaletteColor("Red"), 0xffff0000u);
    EXPECT_EQ(canvas.GetPaletteColor("RedTwin"), 0xffff0000u);
    EXPECT_EQ(canvas.GetPaletteColor("Blue"), 0xff0000ffu);

    // Keeping moves the restore point to the current colours, so the restore that follows changes
    // nothing.
    editor->SetSelectedColors(0xff123456u);
    editor->KeepDialogColors();
    editor->RestoreDialogColors();
    EXPECT_EQ(canvas.GetPaletteColor("Blue"), 0xff123456u) << "accepted colours stay";

    // Gap is not selected and Blue's new colour was accepted, yet a full reset must bring back
    // both.
    EntryNamed("Gap").number->SetValue(40.0f);
    editor->OnResetAll();
    EXPECT_EQ(canvas.GetPaletteColor("Blue"), 0xff0000ffu);
    EXPECT_EQ(canvas.GetPaletteInt("Gap"), 4);
}

TEST_F(PaletteEditorTest, AHundredEditsInOneTickRedrawOnce)
{
    // Another frame of the canvas, whose dirty region shows the redraws.
    UI::MemoryDrawContext otherContext {"Other frame"};
    UI::Frame other {&canvas, 0, &otherContext, {}, {0, 49, 0, 49}};
    UI::Window root {&other, nullptr, "Root"};
    other.SetRootWindow(&root);
    root.SetBounds(0, 0, 50, 50);
    other.SetPaintEnabled(true);
    // Painting empties the dirty region left by the setup, so rectangles found later come from the
    // edits.
    other.Paint();
    ASSERT_TRUE(other.GetDirtyRects().empty());
    // Every step differs from the value before it, 4 to 0 and then 0 to 1 and so on, so each one
    // is a real change.
    for (int i = 0; i < 100; ++i)
        EntryNamed("Gap").number->SetValue(static_cast<float>(i));
    EXPECT_TRUE(other.GetDirtyRects().empty()) << "edits alone redraw nothing";
    editor->OnRefreshTimer();
    EXPECT_FALSE(other.GetDirtyRects().empty());
    // The region is emptied again so that anything found after the second tick must come from that
    // tick.
    other.Paint();
    editor->OnRefreshTimer();
    EXPECT_TRUE(other.GetDirtyRects().empty()) << "nothing changed since the last tick";
    // The root is a local declared after the frame, so it is destroyed first and has to be
    // detached before that.
    other.SetRootWindow(nullptr);
}

TEST_F(PaletteEditorTest, SaveWritesEveryEntryAndResetAllDeletesOnlyThePrefixedValues)
{
    canvas.SetPaletteColor("Sub/Name", 0xff010203u);
    canvas.SetPaletteColor("Back\\Slash", 0xff010203u);
    // This value has no kind prefix such as "Color.", so the reset further down must leave it
    // alone.
    settings.SetString(kKey + "/Unrelated", "kept");
    editor->OnSave();
    EXPECT_EQ(settings.GetInt(kEnable, -1), 1);
    EXPECT_EQ(settings.GetString(kKey + "/Color.Red", ""), "#FF0000");
    // An opaque colour is stored as plain RGB. Any other alpha follows as a hex suffix, so
    // 0x80ff0000 becomes "#FF0000.80".
    EXPECT_EQ(settings.GetString(kKey + "/Color.SoftRed", ""), "#FF0000.80");
    EXPECT_EQ(settings.GetInt(kKey + "/Alpha.Dim", -1), 100);
    EXPECT_EQ(settings.GetInt(kKey + "/Bool.Flat", -1), 1);
    EXPECT_EQ(settings.GetInt(kKey + "/Int.Shared", -1), 7);
    std::vector<String> keys;
    settings.ListKeys(keys, kKey);
    EXPECT_TRUE(keys.empty()) << "a name with a separator makes no sub-key";

    // What was saved comes back through Load.
    canvas.SetPaletteColor("SoftRed", 0xff000000u);
    editor->OnLoad();
    EXPECT_EQ(canvas.GetPaletteColor("SoftRed"), 0x80ff0000u);

    editor->OnResetAll();
    EXPECT_EQ(settings.GetInt(kEnable, -1), 0);
    std::vector<String> names;
    settings.ListValues(names, kKey);
    // Sorting keeps the comparison independent of the order in which the store lists its values.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<String> {"CustomPaletteEnable", "Unrelated"}));

    // The stored black differs from the palette's red, so a load that ignored the cleared enable
    // flag would show.
    settings.SetString(kKey + "/Color.Red", "#000000");
    editor->OnLoad();
    EXPECT_EQ(canvas.GetPaletteColor("Red"), 0xffff0000u) << "disabled: nothing loads";
}

TEST_F(PaletteEditorTest, TheExportNeedsAllThreeModifiersAndWritesTheWholeSource)
{
    auto two = std::make_unique<UI::Palette>();
    two->SetColor("Ink", 0x80102a0bu);
    two->SetInt("Gap", -3);
    // The palette is swapped after the editor was built, so the export has to read the canvas's
    // current palette and not the rows made earlier.
    canvas.SetPalette(std::move(two));
    const std::string rule = "\t//- " + std::string(73, '-') + ";\r\n";
    // Colour bytes are written in hex but alpha in decimal, so 0x80 appears as 128. A group
    // without entries still gets its heading and a line holding one tab.
    const std::string expected = rule + "\t//\tBegin pasted code from palette editor\r\n" + rule +
                                 "\t// Colors\r\n\tSetColor( \"Ink\", MakePixel(0x10,0x2A,0x0B,128) );\r\n\t\r\n"
                                 "\t// Alphas\r\n\t\r\n\t// Bools\r\n\t\r\n"
                                 "\t// Ints\r\n\tSetInt( \"Gap\", -3 );\r\n\t\r\n" +
                                 rule + "\t//\tEnd pasted code from palette editor\r\n" + rule;
    // Known text goes in first, so an export that should be refused can be seen to leave the
    // clipboard untouched.
    Util::Clipboard::SetData(nullptr, {}, {}, "before");
    // The right click's keys, as the editor's frame last saw them.
    const auto held = [&](unsigned keys) { editor->GetFrame()->DispatchKeyEvent(1, 0, 0, keys, false); };
    const unsigned all = UI::MouseFlag::kCtrl | UI::MouseFlag::kShift | UI::MouseFlag::kAlt;
    // Each pass leaves out one of the three keys, so no pair may be enough.
    for (unsigned left : {UI::MouseFlag::kCtrl, UI::MouseFlag::kShift, UI::MouseFlag::kAlt}) {
        held(all & ~left);
        editor->OnExportCode();
        EXPECT_EQ(std::string(Util::Clipboard::GetText(nullptr, 1 << 16).Data()), "before") << "without " << left;
    }
    held(all);
    editor->OnExportCode();
    EXPECT_EQ(std::string(Util::Clipboard::GetText(nullptr, 1 << 16).Data()), expected);
    held(0);
}

TEST_F(PaletteEditorTest, FindSelectsByTheFirstMatchingSampleIgnoringAlpha)
{
    // Samples are taken around this cursor position. The mouse events below all carry 0, 0, so
    // their own coordinates do not choose the pixel.
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {50, 50});
    screen[{50, 50}] = 0xff777777u; // nobody's colour
    screen[{49, 49}] = 0xff0000ffu; // Blue, sampled before the left neighbour
    screen[{49, 50}] = 0xffff0000u; // the reds
    editor->OnFindPressed();
    ASSERT_EQ(editor->GetDragMode(), UI::PaletteEditor::kFindDrag);
    EXPECT_EQ(frame.GetCaptureWindow(), editor);
    editor->OnGrabPressed();
    EXPECT_EQ(editor->GetDragMode(), UI::PaletteEditor::kFindDrag) << "a press during a drag is ignored";

    EXPECT_TRUE(editor->OnMouseMove(TestMouse::Move({0, 0})));
    EXPECT_EQ(SelectedRows(), (std::vector<std::string> {"Blue"}));
    EXPECT_EQ(editor->GetEyedropperText().GetText(), "0x0000FF");

    // The erased point now reads as black and matches nothing, so the search goes on to 49, 50.
    // Its red also picks SoftRed, because alpha is ignored.
    screen.erase({49, 49});
    editor->OnMouseMove(TestMouse::Move({0, 0}));
    EXPECT_EQ(SelectedRows(), (std::vector<std::string> {"Red", "RedTwin", "SoftRed"}));
    EXPECT_EQ(editor->GetEyedropperText().GetText(), "0xFF0000");

    // With black everywhere no sample matches, and the earlier selection must be cleared rather
    // than kept.
    screen.clear();
    editor->OnMouseMove(TestMouse::Move({0, 0}));
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_TRUE(editor->OnMouseUp(TestMouse::Up({0, 0})));
    EXPECT_EQ(editor->GetDragMode(), UI::PaletteEditor::kNoDrag);
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(editor->GetEyedropperText().GetText(), "");
    // The drag has already ended, so a second release is reported as not handled.
    EXPECT_FALSE(editor->OnMouseUp(TestMouse::Up({0, 0})));
}

TEST_F(PaletteEditorTest, GrabGivesTheSelectedColoursTheOpaqueScreenColour)
{
    // Dim is selected as well to show that a grab changes colours only and leaves an alpha entry
    // at 100.
    Select({"SoftRed", "Dim"});
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {5, 6});
    // The sample has alpha 0, but the stored colour must come out with alpha 0xff.
    screen[{5, 6}] = 0x00336699u;
    editor->OnGrabPressed();
    editor->OnMouseMove(TestMouse::Move({0, 0}));
    editor->OnMouseUp(TestMouse::Up({0, 0}));
    EXPECT_EQ(canvas.GetPaletteColor("SoftRed"), 0xff336699u);
    EXPECT_EQ(canvas.GetPaletteColor("Red"), 0xffff0000u);
    EXPECT_EQ(canvas.GetPaletteAlpha("Dim"), 100);
}

} // namespace

namespace {

TEST_F(PaletteEditorTest, TheLayoutFollowsTheEditorsSize)
{
    editor->SetBounds(0, 0, 410, 400);
    // The bottom buttons are 70 wide and 75 apart, counted from a right margin of 10: 330 to 399,
    // then 255, then 180. The Set and Grab rows are given relative to the search box, so they
    // follow its height.
    const struct Case {
        UI::Window* window;
        UI::Rect bounds;
    } cases[] = {
        {&editor->GetList(), {10, 399, 10, 289}},
        {&editor->GetSetButton(), {10, 79, Bottom(editor->GetSearchEdit()) + 6, Bottom(editor->GetSearchEdit()) + 25}},
        {&editor->GetGrabButton(), {235, 304, Top(editor->GetSetButton()), Bottom(editor->GetSetButton())}},
        {&editor->GetLoadButton(), {330, 399, 375, 394}},
        {&editor->GetSaveButton(), {255, 324, 375, 394}},
        {&editor->GetResetAllButton(), {180, 249, 375, 394}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.window->GetBounds(), c.bounds) << c.window->GetName().CStr();
    EXPECT_EQ(editor->GetEyedropperSwatch().Width(), 25) << "its own size stays";

    frame.SetPaintEnabled(true);
    frame.Invalidate({0, 409, 0, 399}, false);
    frame.Paint();
    // The picture is only written out and nothing is asserted on it. The step is skipped when the
    // context gives no bitmap or no pixels.
    if (const auto picture = context.GrabBitmap(); picture && picture->Pixels()) {
        const auto* pixels = static_cast<const uint32_t*>(picture->Pixels());
        WriteScreenshotPng(std::vector<uint32_t>(pixels, pixels + picture->Width() * picture->Height()),
                           picture->Width(), picture->Height(), "PaletteEditor.png");
    }
}

} // namespace
