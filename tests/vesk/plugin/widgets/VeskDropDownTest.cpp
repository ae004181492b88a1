/*
 * Checks a list box of several columns and the drop-down built around one, using clicks, keys and
 * hovering, with signals logged as strings so that their order and absence can be compared. A
 * choice in the items column makes the drop-down close, show the label and signal; when bound to a
 * parameter it also writes the value and may ask for an undo step. Rows come from a flat list,
 * from categories laid over that list, or from the parameter, and a forwarding switch reduces the
 * drop-down to signals. Several tests clear the log after setup, since ShowValue signals too.
 */
#include "vesk/widgets/VeskDropDown.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/VeskMultiListBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "kvbase/util/params/EnumParamMemory.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/core/CommandManager.h"
#include "ui/core/VirtualKeys.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "WidgetFixture.h"

#include <string>
#include <vector>

namespace {

using UI::MultiListBoxColumn;
using UI::VeskDropDown;
using UI::VeskMultiListBox;

constexpr int kRowPitch = 15; // cell height 12 and spacing 3

std::vector<String> Texts(std::initializer_list<const char*> texts)
{
    std::vector<String> out;
    for (const char* text : texts)
        out.emplace_back(text);
    return out;
}

// A two-column list box at the frame's origin: categories on the left, items on the right.
struct ListBoxTest : WidgetFixture {
    // The columns are 60 wide at x 0 and 100, so x from 60 to 100 is a gap that belongs to
    // neither. The left one holds three rows and the right one four, which the row numbers in the
    // tests rely on.
    ListBoxTest()
    {
        root.SetBounds(0, 0, 400, 300);
        left = box.AddColumn(String("Left"));
        right = box.AddColumn(String("Right"));
        for (MultiListBoxColumn* column : {left, right})
            column->SetSize(60, 200);
        right->SetPosition(100, 0);
        for (const char* text : {"A", "B", "C"})
            box.AddRow(0, String(text));
        for (const char* text : {"One", "Two", "Three", "Four"})
            box.AddRow(1, String(text));
        // These handlers log the column's side and the row. For a row clicked again the number is
        // the column, so again 1 means the right column and not row 1.
        left->RowSelected.connect([this](size_t row) { fired.push_back("left " + std::to_string(row)); });
        right->RowSelected.connect([this](size_t row) { fired.push_back("right " + std::to_string(row)); });
        box.SelectedRowClickedAgain.connect([this](size_t c) { fired.push_back("again " + std::to_string(c)); });
    }
    // x is the left edge of a column, 0 or 100. Five pixels below a row's top lie in its 12 high
    // cell and not in the spacing: row 2 is hit at y = 2 x 15 + 5 = 35.
    static UI::Point Row(int x, size_t row) { return {x + 5, int(row) * kRowPitch + 5}; }

    UI::Window root {&frame, nullptr, "Root"};
    // Declared after root, its parent, and so destroyed before it.
    VeskMultiListBox box {&frame, &root, "Box"};
    MultiListBoxColumn* left = nullptr;
    MultiListBoxColumn* right = nullptr;
    std::vector<std::string> fired;
};

TEST_F(ListBoxTest, ColumnsAndRowsAreNamedByTheirCountAndTheFirstColumnStartsActive)
{
    VeskMultiListBox made(&frame, &root, "Made", 2);
    EXPECT_EQ(made.GetColumn(0)->GetName(), String("Column0"));
    EXPECT_EQ(made.GetColumn(1)->GetName(), String("Column1"));
    EXPECT_EQ(made.GetActiveColumn(), std::optional<size_t>(0));
    // No bounds were set on this one, so this is the size a list box starts with.
    EXPECT_EQ(made.Width(), 400);
    EXPECT_EQ(made.Height(), 250);
    EXPECT_EQ(box.GetRow(1, 0)->GetName(), String("MultiListBoxItem 0"));
    EXPECT_EQ(box.GetRow(1, 3)->GetName(), String("MultiListBoxItem 3"));
    // A bad column answers empty and does nothing.
    EXPECT_EQ(box.GetColumn(5), nullptr);
    EXPECT_EQ(box.GetRowCount(5), 0u);
    box.AddRow(5, String("Lost"));
    box.SelectRow(5, 0, true);
    EXPECT_TRUE(fired.empty());
}

TEST_F(ListBoxTest, TheLastColumnSignalsAClickedRowWithoutKeepingItAndTheKeptOneAsClickedAgain)
{
    Click(Row(0, 1));
    EXPECT_EQ(box.GetSelection(0), std::optional<size_t>(1));
    // A click in the last column is a choice and not a lasting state: it signals right 2 and
    // leaves that column without a selection, while the first column keeps its row 1.
    Click(Row(100, 2));
    EXPECT_EQ(box.GetSelection(1), std::nullopt);
    EXPECT_EQ(box.GetActiveColumn(), std::optional<size_t>(1));

    // The false keeps this selection silent, so right 3 is absent from the log. With row 3 now
    // stored, a click on it gives the clicked-again signal for column 1.
    box.SelectRow(1, 3, false);
    Click(Row(100, 3));
    Click(Row(0, 1)); // the stored selection of a column that is not the last: nothing
    EXPECT_EQ(fired, (std::vector<std::string> {"left 1", "right 2", "again 1"}));
    // Between columns and below the rows nothing is hit.
    EXPECT_FALSE(box.OnMouseDown(TestMouse::Down({80, 5}, UI::MouseFlag::kLeft)));
    // Four rows end at 4 x 15 = 60, so y 150 is inside the column's height of 200 but below its
    // rows.
    EXPECT_FALSE(box.OnMouseDown(TestMouse::Down({105, 150}, UI::MouseFlag::kLeft)));
}

TEST_F(ListBoxTest, KeysMoveTheCursorAndSelectAsTheyGoOnlyWithoutConfirmation)
{
    const int up = UI::VirtualKey::kUp, down = UI::VirtualKey::kDown, home = UI::VirtualKey::kHome,
              end = UI::VirtualKey::kEnd, enter = 0x0D, keypad = UI::VirtualKey::kKeypadEnter;
    // Cursor and selection are separate. Without confirmation a key moves both; with it, Down
    // twice from row 0 puts the cursor on 2 and leaves row 0 selected until Enter. At either end a
    // key still counts as handled but changes and signals nothing.
    const struct {
        const char* what;
        bool confirm;
        size_t start;
        std::vector<int> keys;
        std::optional<size_t> selection;
        size_t cursor;
        std::vector<std::string> fired;
    } cases[] = {
        {"down selects", false, 0, {down, down}, 2, 2, {"right 1", "right 2"}},
        {"up at the top stays", false, 0, {up}, 0, 0, {}},
        {"down at the end stays", false, 3, {down}, 3, 3, {}},
        {"end and home", false, 1, {end, home}, 0, 0, {"right 3", "right 0"}},
        {"confirming: moves only", true, 0, {down, down}, 0, 2, {}},
        {"confirming: enter chooses", true, 0, {down, enter}, 1, 1, {"right 1"}},
        {"confirming: keypad enter", true, 0, {down, down, keypad}, 2, 2, {"right 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        right->confirmSelection = c.confirm;
        right->SetSelection(c.start, false);
        right->SetCursor(c.start, true);
        // The log starts empty for each case, so the comparison below covers the keys alone.
        fired.clear();
        for (int key : c.keys)
            EXPECT_TRUE(right->OnKeyDown(key, 0, 0));
        EXPECT_EQ(right->GetSelection(), c.selection);
        EXPECT_EQ(right->GetCursorRow(), c.cursor);
        EXPECT_EQ(fired, c.fired);
    }
    EXPECT_FALSE(right->OnKeyDown('A', 0, 0));
}

TEST_F(ListBoxTest, LeftAndRightStopAtANeighbourWithoutRowsAndHideAConfirmingColumnsCursor)
{
    VeskMultiListBox three(&frame, &root, "Three", 3);
    three.AddRow(0, String("A"));
    three.AddRow(2, String("Z"));
    // Column 1 is empty, and Right does not jump over it to column 2, though the key is still
    // taken.
    EXPECT_TRUE(three.OnKeyDown(UI::VirtualKey::kRight, 0, 0));
    EXPECT_EQ(three.GetActiveColumn(), std::optional<size_t>(0));

    right->confirmSelection = true;
    right->SetCursorShown(true);
    box.SelectRow(1, 2, true);
    ASSERT_EQ(box.GetActiveColumn(), std::optional<size_t>(1));
    // Moving left hands the cursor from the confirming column to the other one. The Down that
    // follows selects row 1 of left at once, as left does not wait for confirmation.
    EXPECT_TRUE(box.OnKeyDown(UI::VirtualKey::kLeft, 0, 0));
    EXPECT_EQ(box.GetActiveColumn(), std::optional<size_t>(0));
    EXPECT_FALSE(right->IsCursorShown());
    EXPECT_TRUE(left->IsCursorShown());
    // Keys other than Left and Right go to the active column.
    EXPECT_TRUE(box.OnKeyDown(UI::VirtualKey::kDown, 0, 0));
    EXPECT_EQ(left->GetSelection(), std::optional<size_t>(1));
}

TEST_F(ListBoxTest, RowsInsertedAboveMoveTheSelectionAndTheRowAHoverSelects)
{
    right->SetSelectOnHover(true);
    right->SetSelection(2, false);
    // Inserting at 0 pushes Three from row 2 to row 3, and the selection follows the row and not
    // its old number.
    right->AddRow(String("Zero"), 0);
    EXPECT_EQ(right->GetSelection(), std::optional<size_t>(3));
    EXPECT_EQ(box.GetRow(1, 3)->GetLabel(), String("Three"));
    // "Four", added fourth, now stands at 4: its hover selects row 4.
    box.GetRow(1, 4)->OnMouseEnter();
    // A row has to report where it stands now; an index fixed when it was added would select 3
    // here.
    EXPECT_EQ(right->GetSelection(), std::optional<size_t>(4));
    EXPECT_EQ(fired, (std::vector<std::string> {"right 4"}));
    // Past the end appends.
    right->AddRow(String("Last"), 99);
    EXPECT_EQ(box.GetRow(1, 5)->GetLabel(), String("Last"));
}

TEST_F(ListBoxTest, ClearingAColumnDropsItsRowsSelectionAndCursor)
{
    // The true makes this call signal. The two clears and the silent selection below add nothing,
    // so right 2 is the single entry at the end.
    box.SelectRow(1, 2, true);
    box.ClearSelection(1);
    EXPECT_EQ(box.GetSelection(1), std::nullopt);
    EXPECT_FALSE(right->IsCursorShown());
    EXPECT_FALSE(box.GetRow(1, 2)->IsHighlighted());
    box.SelectRow(0, 1, false);
    box.ClearColumn(0);
    EXPECT_EQ(box.GetRowCount(0), 0u);
    EXPECT_EQ(box.GetSelection(0), std::nullopt);
    EXPECT_EQ(fired, (std::vector<std::string> {"right 2"}));
}

TEST_F(ListBoxTest, HighlightedRowsFillInTheSelectedColourAtItsOwnAlphaAndHoverCanBeLeftUnlit)
{
    constexpr uint32_t kGreen = 0xFF20C020u;
    right->SetProperty<unsigned>("Selected Item Color", kGreen);
    right->SetProperty<unsigned>("Unselected Item Color", 0xFF202080u);
    box.SetSubtreeAlpha(60); // the window's alpha does not reach the fills
    box.SelectRow(1, 1, false);
    // Reads pixel (2, 2) of a row painted alone. Rows are as wide as their column, so 60 is the
    // stride of the index and must change with the column's width.
    const auto fill = [&](size_t row) { return PaintAlone(*box.GetRow(1, row))[size_t(2 * 60 + 2)]; };
    EXPECT_EQ(fill(1), kGreen);
    EXPECT_EQ(fill(0), 0xFF202080u);
    box.GetRow(1, 2)->OnMouseEnter();
    EXPECT_EQ(fill(2), kGreen);
    // Row 2 is still hovered, as no leave event was sent; the switch must work on it at once.
    right->SetHoverHighlightOff(true);
    EXPECT_EQ(fill(2), 0xFF202080u);
}

// The column's own fill over its rows is a faint wash, even across its top and bottom rows of
// pixels: a line there would run through the first and last rows' letters.
TEST_F(ListBoxTest, TheColumnsFillIsAFaintWashWithoutALineThroughItsRows)
{
    // Without rows the painting shows the column's own fill alone.
    right->Clear();
    const std::vector<uint32_t> column = PaintAlone(*right);
    const auto at = [&](int x, int y) { return column[size_t(y * right->Width() + x)]; };
    // 0x83 is 131, and 131 x 16 / 255 is about 8, so the limit of 16 leaves some room while a
    // solid fill would fail.
    const uint32_t inside = at(10, 50);
    EXPECT_LE(inside & 0xFFu, 16u) << "a wash of 16/255 of 0x838383 over black";
    EXPECT_GT(inside & 0xFFu, 0u) << "the wash is drawn";
    // Rows 1 and 198 are next to the column's edges, where a line would show; each sampled pixel
    // must equal the one at (10, 50).
    for (const int y : {1, 2, 100, right->Height() - 2})
        for (const int x : {0, 10, right->Width() - 8})
            EXPECT_EQ(at(x, y), inside) << "at " << x << ", " << y;
}

// A drop-down at (20, 10) of 200 x 150 with its button over the top 25 rows.
struct DropDownTest : WidgetFixture {
    // The images are put in place before any drop-down is made, so the layout checks work with
    // known sizes, such as arrows of 8 by 7.
    DropDownTest()
    {
        PutSolid("UI/png/Skin/ComboBox/lfotype_combobox_closed.png", 60, 25, kBlack);
        PutSolid("UI/png/Skin/ComboBox/arrow_prev_up.png", 8, 7, kBlack);
        PutSolid("UI/png/Skin/ComboBox/arrow_next_up.png", 8, 7, kBlack);
        PutSolid("UI/png/Skin/ModAssignControl/category_selector_arrow.png", 5, 6, kBlack);
        for (const char* piece : {"left", "right", "tab"})
            PutSolid(std::string("UI/png/Skin/Backgrounds/dropdown-") + piece + ".png", 30, 60, kBlack);
        root.SetBounds(0, 0, 400, 300);
        // Acts as the receiver of undo requests: it marks each one as handled and logs the label
        // of those that arrive as an UndoCommandInvocation.
        canvas.GetCommandManager()
            .Register(UI::kAddToUndoStack, String(), true)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                handled = true;
                if (auto* undo = dynamic_cast<const UndoCommandInvocation*>(&invocation))
                    undos.emplace_back(undo->label.CStr());
            });
    }
    // The button gets its bounds before the drop-down, whose layout is derived from it: the arrows
    // start at its right edge, x 150, and the popup on its last row, y 24. Signals are logged in
    // the order they come, so a label that is merely shown can be told from a choice, which adds
    // changed.
    VeskDropDown& Make()
    {
        auto* made = new VeskDropDown(&frame, &root, "Wave");
        made->GetButton()->SetBounds(0, 0, 150, 25);
        made->SetBounds(20, 10, 200, 150);
        made->LabelChosen.connect(
            [this](const String& label) { events.push_back(std::string("label ") + label.CStr()); });
        made->Changed.connect([this] { events.emplace_back("changed"); });
        made->PreviousRequested.connect([this] { events.emplace_back("previous"); });
        made->NextRequested.connect([this] { events.emplace_back("next"); });
        return *made;
    }
    // Frame point of row r of the items column of a drop-down made by Make.
    static UI::Point ItemRow(const VeskDropDown& d, size_t row)
    {
        // The column is asked for its position because it moves to the right when categories are
        // shown, so take the point after the categories are in place.
        const UI::Point at = d.GetItemColumn()->GetAbsolutePosition();
        return {at.x + 5, at.y + int(row) * kRowPitch + 5};
    }
    // Clicks the button at (30, 20). The button toggles, so the drop-down must be closed
    // beforehand. A failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
    void Open(VeskDropDown& d)
    {
        Click({20 + 10, 10 + 10});
        ASSERT_TRUE(d.IsOpen());
    }

    UI::Window root {&frame, nullptr, "Root"};
    std::vector<std::string> events;
    std::vector<std::string> undos;
};

TEST_F(DropDownTest, ItIsBuiltClosedFromItsNamedChildrenAndLaysThemOutFromTheButton)
{
    auto* made = dynamic_cast<VeskDropDown*>(canvas.GetWindowFactory().Create("Drop Down", &frame, &root, "Made"));
    ASSERT_NE(made, nullptr);
    VeskDropDown& d = Make();
    std::vector<std::string> names;
    // Children for MIDI mapping are passed over by their name endings, so the comparison covers
    // the four remaining parts and their order.
    for (UI::Window* child : d.GetChildren())
        if (!child->GetName().EndsWith(String(" MIDI Map Control"), true) &&
            !child->GetName().EndsWith(String(" MIDI Map Control Label"), true))
            names.emplace_back(child->GetName().CStr());
    EXPECT_EQ(names, (std::vector<std::string> {"Drop Down Popup", "Drop Down Button", "Up Arrow", "Down Arrow"}));
    EXPECT_EQ(d.GetListBox()->GetParent(), d.GetPopup());
    EXPECT_EQ(d.GetCategoryColumn()->GetName(), String("Drop Down Categories"));
    EXPECT_EQ(d.GetItemColumn()->GetName(), String("Drop Down Items"));
    EXPECT_EQ(d.GetCategoryArrow()->GetName(), String("Drop Down Category Selector Arrow"));
    EXPECT_EQ(d.GetCategoryArrow()->GetBounds().left, 60);
    EXPECT_FALSE(d.GetCategoryColumn()->IsVisible());
    EXPECT_FALSE(d.GetCategoryArrow()->IsVisible());
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.GetButton()->GetStyle(), UI::VeskProperOnOffButton::DropDown);
    EXPECT_EQ(d.GetUpArrow()->GetStyle(), UI::VeskProperPushButton::DropDownArrowUp);
    EXPECT_EQ(d.GetDownArrow()->GetStyle(), UI::VeskProperPushButton::DropDownArrowDown);
    EXPECT_EQ(d.GetProperty<int>("TabXOffset").ValueOr(0), 50);
    EXPECT_EQ(d.GetPopup()->GetLeftPiece()->GetAlpha(), 242);

    EXPECT_EQ(d.GetUpArrow()->GetBounds().left, 150);
    EXPECT_EQ(d.GetDownArrow()->GetBounds().left, 150);
    EXPECT_EQ(d.GetDownArrow()->GetBounds().top, d.GetUpArrow()->GetBounds().bottom + 2);
    // The edges are left, right, top, bottom, and they are inclusive: 0..199 is 200 wide and
    // 24..149 is 126 high. The popup's top row lies on the button's last one.
    EXPECT_EQ(d.GetPopup()->GetBounds(), (UI::Rect {0, 199, 24, 149}));
    EXPECT_EQ(d.GetListBox()->Width(), 200);
    EXPECT_EQ(d.GetListBox()->Height(), 126);
    // The pieces: left up to the tab offset, the tab and the right piece each from the last column before.
    const UI::Rect left = d.GetPopup()->GetLeftPiece()->GetBounds(), tab = d.GetPopup()->GetTabPiece()->GetBounds(),
                   right = d.GetPopup()->GetRightPiece()->GetBounds();
    EXPECT_EQ(left.Width(), 50);
    EXPECT_EQ(tab.left, left.right);
    EXPECT_EQ(right.left, tab.right);
    EXPECT_EQ(right.Width(), 200 - tab.Width() - left.Width());

    // One property feeds both columns in different ways: it becomes the fill of a selected item
    // and the text colour of a selected category.
    d.SetProperty<unsigned>("Selection Color", 0xFF112233u);
    EXPECT_EQ(d.GetItemColumn()->GetProperty<unsigned>("Selected Item Color").ValueOr(0), 0xFF112233u);
    EXPECT_EQ(d.GetCategoryColumn()->GetProperty<unsigned>("Selected Text Color").ValueOr(0), 0xFF112233u);
}

TEST_F(DropDownTest, InListModeRowsStandForTheirPositionsWhenChosenShownAndStepped)
{
    VeskDropDown& d = Make();
    d.SetItems(Texts({"Sine", "Saw", "Square"}));
    // Signals label Saw without changed, as the first entry of the log below shows.
    d.ShowValue(1);
    EXPECT_EQ(d.GetShownLabel(), String("Saw"));
    EXPECT_EQ(d.GetListBox()->GetSelection(1), std::optional<size_t>(1));

    // Opening drops the stored selection of row 1. If it stayed, a click on the current row would
    // count as clicked again and close the list without a choice.
    Open(d);
    // Opening without categories shows no selected row; the cursor, lit, marks the current one.
    EXPECT_EQ(d.GetListBox()->GetSelection(1), std::nullopt);
    for (size_t row = 0; row < 3; ++row)
        EXPECT_EQ(d.GetItemColumn()->GetRow(row)->IsHighlighted(), row == 1) << row;
    EXPECT_EQ(frame.GetCaptureWindow(), &d);
    Click(ItemRow(d, 2));
    EXPECT_FALSE(d.IsOpen());
    EXPECT_FALSE(d.GetButton()->IsOn());
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(d.GetShownLabel(), String("Square"));
    EXPECT_EQ(d.GetCurrentIndex(), 2);

    // From Square at 2 this goes to Sine at 0; the first step back wraps to Square and the second
    // reaches Saw. Each step signals the label and then changed.
    d.StepNext(); // wraps
    d.StepPrevious();
    d.StepPrevious();
    EXPECT_EQ(events, (std::vector<std::string> {"label Saw", "label Square", "changed", "label Sine", "changed",
                                                 "label Square", "changed", "label Saw", "changed"}));
    // The drop-down is not bound to a parameter here, and neither the choice nor the steps ask for
    // an undo step.
    EXPECT_TRUE(undos.empty());
    // A value without a label shows an empty one and selects no row.
    d.ShowValue(7);
    EXPECT_EQ(d.GetShownLabel(), String());
}

TEST_F(DropDownTest, AClickOutsideTheListOrAWheelThereClosesItAsDoesTheSelectedRowAgain)
{
    VeskDropDown& d = Make();
    d.SetItems(Texts({"Sine", "Saw", "Square"}));
    Open(d);
    // The drop-down covers x 20..219 and y 10..159, so (300, 200) is outside it and the press
    // arrives through the capture taken on opening.
    Press({300, 200});
    Release({300, 200});
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);

    Open(d);
    frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Wheel, {300, 200}, {}, 120));
    EXPECT_FALSE(d.IsOpen());

    Open(d);
    Click({20 + 10, 10 + 10}); // the button again
    EXPECT_FALSE(d.IsOpen());

    Open(d);
    // With row 0 stored, the click below counts as clicked again. It closes the list without a
    // signal, like the three other ways above, so the log is still empty at the end.
    d.GetListBox()->SelectRow(1, 0, false);
    Click(ItemRow(d, 0));
    EXPECT_FALSE(d.IsOpen());
    EXPECT_TRUE(events.empty());
}

TEST_F(DropDownTest, StepsWrapAcrossCategoriesBothWaysAndPassOverEmptyOnes)
{
    VeskDropDown& d = Make();
    d.AddCategory(String("Basic"), Texts({"Sine", "Saw"}));
    d.AddCategory(String("Empty"), {});
    d.AddCategory(String("Noise"), Texts({"White", "Pink", "Brown"}));
    // The flat list gives each label its value, from Sine 0 to Brown 4, while the categories
    // supply the rows.
    d.SetItems(Texts({"Sine", "Saw", "White", "Pink", "Brown"}));
    // With categories the flat list adds no rows.
    EXPECT_EQ(d.GetListBox()->GetRowCount(1), 0u);
    EXPECT_TRUE(d.GetCategoryColumn()->IsVisible());
    EXPECT_EQ(d.GetItemColumn()->GetBounds().left, d.GetCategoryColumn()->GetBounds().right + 10);

    // value is the place in the flat list and not in the category: White is row 0 of category 2
    // but has value 2. A step on from Saw passes over the empty category 1, and Brown and Sine are
    // neighbours across the ends.
    const struct {
        const char* from;
        bool forward;
        const char* to;
        int category;
        unsigned value;
    } cases[] = {{"Brown", true, "Sine", 0, 0}, {"Sine", false, "Brown", 2, 4}, {"Saw", true, "White", 2, 2},
                 {"White", false, "Saw", 0, 1}, {"Sine", true, "Saw", 0, 1},    {"Pink", false, "White", 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.forward ? " forward" : " back"));
        // The label has to be in the flat list, or there is no value to show. The log is cleared
        // afterwards so that it holds the step alone.
        d.ShowValue(*d.GetValueForLabel(String(c.from)));
        events.clear();
        c.forward ? d.StepNext() : d.StepPrevious();
        EXPECT_EQ(d.GetShownLabel(), String(c.to));
        EXPECT_EQ(d.GetCurrentCategory(), c.category);
        EXPECT_EQ(events, (std::vector<std::string> {std::string("label ") + c.to, "changed"}));
        EXPECT_EQ(d.GetValueForLabel(String(c.to)), std::optional<unsigned>(c.value));
    }
}

TEST_F(DropDownTest, OpeningWithCategoriesShowsTheCurrentOneAndAChoiceTakesTheLabelsFlatValue)
{
    VeskDropDown& d = Make();
    d.AddCategory(String("Basic"), Texts({"Sine", "Saw"}));
    d.AddCategory(String("Noise"), Texts({"White", "Pink"}));
    d.SetItems(Texts({"Sine", "Saw", "White", "Pink"}));
    d.ShowValue(3);
    // Flat value 3 becomes category 1 and row 1 within it, since Basic takes up values 0 and 1.
    EXPECT_EQ(d.GetCurrentCategory(), 1);
    EXPECT_EQ(d.GetCurrentIndex(), 1);
    // A name that fits no category leaves the current one alone, so Basic is still current and is
    // what opening shows.
    d.SelectCategoryByName(String("Basic"));
    d.SelectCategoryByName(String("Missing"));
    EXPECT_EQ(d.GetCurrentCategory(), 0);

    Open(d);
    EXPECT_EQ(d.GetListBox()->GetSelection(0), std::optional<size_t>(0));
    EXPECT_EQ(d.GetListBox()->GetRow(1, 0)->GetLabel(), String("Sine"));
    // The arrow sits centred on the current category's row.
    const UI::Rect row = d.GetListBox()->GetRow(0, 0)->GetFrameRect();
    const UI::Rect arrow = d.GetCategoryArrow()->GetFrameRect();
    EXPECT_EQ(arrow.top, row.top + (row.Height() - arrow.Height()) / 2);
    // Hovering a category shows it.
    d.GetListBox()->GetRow(0, 1)->OnMouseEnter();
    EXPECT_EQ(d.GetListBox()->GetRow(1, 0)->GetLabel(), String("White"));
    events.clear();
    // This is row 1 of Noise, which the hover brought up, and not of Basic, so the choice is Pink
    // and Noise becomes the current category.
    Click(ItemRow(d, 1));
    EXPECT_EQ(events, (std::vector<std::string> {"label Pink", "changed"}));
    EXPECT_EQ(d.GetCurrentCategory(), 1);

    // Unknown labels are ignored; a known one is shown without signals.
    events.clear();
    d.SetSelectedLabel(String("Nothing"));
    // Sets the label, category and row without signalling, unlike ShowValue. White has index 0
    // because it is the first row of Noise, though its flat value is 2.
    d.SetSelectedLabel(String("White"));
    EXPECT_EQ(d.GetShownLabel(), String("White"));
    EXPECT_EQ(d.GetCurrentIndex(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(DropDownTest, TheKeyboardWalksCategoriesAndItemsAndEnterChooses)
{
    VeskDropDown& d = Make();
    d.AddCategory(String("Basic"), Texts({"Sine", "Saw"}));
    d.AddCategory(String("Noise"), Texts({"White", "Pink"}));
    d.SetItems(Texts({"Sine", "Saw", "White", "Pink"}));
    d.ShowValue(0);
    // Removes what ShowValue signalled, so that the log can prove the walk below stays silent
    // until Enter.
    events.clear();
    Open(d);
    EXPECT_TRUE(d.GetListBox()->IsFocused());
    VeskMultiListBox& list = *d.GetListBox();
    list.OnKeyDown(UI::VirtualKey::kDown, 0, 0); // the next category shows at once
    EXPECT_EQ(list.GetRow(1, 0)->GetLabel(), String("White"));
    // Right makes the items column active with its cursor on White, so a single Down reaches Pink,
    // which Enter, 0x0D, then chooses.
    list.OnKeyDown(UI::VirtualKey::kRight, 0, 0);
    list.OnKeyDown(UI::VirtualKey::kDown, 0, 0); // the items only move the cursor
    EXPECT_TRUE(d.IsOpen());
    EXPECT_TRUE(events.empty());
    list.OnKeyDown(0x0D, 0, 0);
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(events, (std::vector<std::string> {"label Pink", "changed"}));
    EXPECT_EQ(d.GetCurrentCategory(), 1);
}

TEST_F(DropDownTest, BoundToARangeFromThreeRowsAreValueNamesAndOnlyAChoiceAddsAnUndoStep)
{
    // The value is 4 in a range from 3 to 6, with one name per value. Row n stands for value n +
    // 3, so Four is row 1 and a click on row 2 writes 5.
    Controller::EnumParamMemory param(4, 3, 6, Texts({"Three", "Four", "Five", "Six"}));
    canvas.SetValueForKey(String("Shape"), static_cast<Controller::EnumParam*>(&param));
    VeskDropDown& d = Make();
    d.SetProperty<String>("Controller Key Path", String("Shape"));
    ASSERT_TRUE(d.IsBoundToParameter());
    EXPECT_EQ(d.GetUndoPrefix(), String("Shape"));
    ASSERT_EQ(d.GetListBox()->GetRowCount(1), 4u);
    EXPECT_EQ(d.GetListBox()->GetRow(1, 0)->GetLabel(), String("Three"));
    EXPECT_EQ(d.GetShownLabel(), String("Four"));
    EXPECT_EQ(d.GetListBox()->GetSelection(1), std::optional<size_t>(1));

    Open(d);
    Click(ItemRow(d, 2));
    EXPECT_EQ(param.GetValue(), 5u);
    EXPECT_EQ(d.GetShownLabel(), String("Five"));
    // The label is the prefix taken from the key path and the number written, not the name Five.
    EXPECT_EQ(undos, (std::vector<std::string> {"Shape: 5"}));
    // A choice must not leave the parameter grabbed.
    EXPECT_FALSE(param.IsGrabbed());

    // Steps wrap at the range's own ends, 6 to 3 and 3 to 6. They start from the parameter's
    // present value, which is set directly here, and write it without an undo step, so the count
    // stays at 1.
    const struct {
        unsigned from;
        bool forward;
        unsigned to;
    } steps[] = {{6, true, 3}, {3, false, 6}, {4, true, 5}, {4, false, 3}};
    for (const auto& s : steps) {
        param.SetValue(s.from);
        s.forward ? d.StepNext() : d.StepPrevious();
        EXPECT_EQ(param.GetValue(), s.to);
        EXPECT_EQ(d.GetShownLabel(), param.GetValueName(s.to));
    }
    EXPECT_EQ(undos.size(), 1u);

    // Without a prefix a choice asks for no undo step.
    d.SetUndoLabels(String(), String());
    // With the labels empty the choice still writes the parameter, row 0 being value 3; only the
    // undo request is dropped.
    Open(d);
    Click(ItemRow(d, 0));
    EXPECT_EQ(param.GetValue(), 3u);
    EXPECT_EQ(undos.size(), 1u);
    // The bound lists are not cleared.
    d.ClearLists();
    EXPECT_EQ(d.GetListBox()->GetRowCount(1), 4u);
}

TEST_F(DropDownTest, ForwardingOnlySignalsChoicesAndArrows)
{
    VeskDropDown& d = Make();
    // In this mode the drop-down keeps no label of its own: ShowValue and SetSelectedLabel leave
    // it empty, and a click on a row signals the label without changed.
    d.forwardsChoices = true;
    d.SetItems(Texts({"kick.wav", "snare.wav"}));
    d.ShowValue(1);
    EXPECT_EQ(d.GetShownLabel(), String());
    d.SetSelectedLabel(String("kick.wav"));
    EXPECT_EQ(d.GetShownLabel(), String());
    events.clear();
    Open(d);
    Click(ItemRow(d, 0));
    // The arrows signal previous and next in place of stepping, so no label follows them in the
    // log. Click points are taken from their frame rectangles, two pixels inside.
    for (UI::Window* arrow : {static_cast<UI::Window*>(d.GetUpArrow()), static_cast<UI::Window*>(d.GetDownArrow())})
        Click({arrow->GetFrameRect().left + 2, arrow->GetFrameRect().top + 2});
    EXPECT_EQ(events, (std::vector<std::string> {"label kick.wav", "previous", "next"}));
    EXPECT_EQ(d.GetShownLabel(), String());
}

} // namespace
