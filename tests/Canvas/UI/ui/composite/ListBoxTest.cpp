/*
 * Drives a scrolling list of text rows through its own handlers, its design properties and a
 * frame, and checks what it selects, signals, places and draws. The fixture's list is called
 * directly, and its signals are stored in the order they fire, so tests can compare the whole
 * sequence. Its helpers add numbered rows, press a row by its index and read back the rows'
 * selection flags. Two tests need focus, hit testing or painting on screen and build frames and
 * native windows of their own, which they tear down in the order list, frame, window.
 */
#include "ui/composite/ListBox.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "platform/window/Messages.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/PlainScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/ScrubText.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace Key = UI::VirtualKey;
constexpr unsigned kCtrl = UI::MouseFlag::kCtrl;
constexpr unsigned kShift = UI::MouseFlag::kShift;

// A list of rows "Row 0" ... with every signal recorded.
struct ListBoxTest : TextFixture::Canvas {
    ListBoxTest()
    {
        // A signal without a selection is stored as ~0u, so it still takes a place in the
        // sequence.
        list.SelectionChanged.connect([this](checked_value<unsigned> s) { changes.push_back(s.ValueOr(~0u)); });
        list.KeyNavigated.connect([this](int d) { steps.push_back(d); });
    }
    // Numbering starts at 0 on each call and rows go to the end, so on an empty list the text and
    // the index agree.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list.InsertItem(String("Row %1").ArgInt(i));
    }
    // The press at the centre of a row, in the list's coordinates.
    bool Press(unsigned row, unsigned modifiers = 0)
    {
        const UI::Rect r = list.GetItem(row)->GetFrameRect();
        const UI::Point at = list.GetAbsolutePosition();
        return list.OnMouseDown(
            TestMouse::Down({(r.left + r.right) / 2 - at.x, (r.top + r.bottom) / 2 - at.y}, modifiers));
    }
    // Reads each row's own flag, which can differ from GetSelection() when several rows may be
    // selected.
    std::vector<unsigned> Flags() const
    {
        std::vector<unsigned> selected;
        for (size_t i = 0; i < list.GetItemCount(); ++i)
            if (list.IsItemSelected(i))
                selected.push_back(static_cast<unsigned>(i));
        return selected;
    }
    void Hold(uint32_t key, bool down) { windows->SetKeyState(key, down, false); }

    HeadlessWindows windows;
    // Has no parent window, so tests call its handlers directly.
    UI::ListBox list {&frame, nullptr, "List"};
    std::vector<unsigned> changes;
    std::vector<int> steps;
};

TEST_F(ListBoxTest, ConstructedAtItsSizeWithRowsStackedByCellHeight)
{
    EXPECT_EQ(list.Width(), 200);
    EXPECT_EQ(list.Height(), 250);
    EXPECT_EQ(list.GetScrollView()->GetBounds(), list.LocalBounds());
    EXPECT_EQ(list.GetScrollView()->GetName(), String("Scroll View"));
    Fill(3);
    // An index puts the new row before the one that stood there, and an index past the end
    // appends.
    list.InsertItem("Middle", 1u);
    list.InsertItem("Past", 99u);
    const std::vector<std::string> texts {"Row 0", "Middle", "Row 1", "Row 2", "Past"};
    // Names count the rows in the order they were made, not by place: "Middle" came fourth, so it
    // is number 3 although it stands second.
    const std::vector<std::string> names {"ListBoxItem 0", "ListBoxItem 3", "ListBoxItem 1", "ListBoxItem 2",
                                          "ListBoxItem 4"};
    ASSERT_EQ(list.GetItemCount(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const UI::ListBoxItem& row = *list.GetItem(i);
        EXPECT_EQ(row.GetText().CStr(), texts[i]);
        EXPECT_EQ(row.GetName().CStr(), names[i]);
        EXPECT_EQ(row.GetBounds().top, static_cast<int>(18 * i));
        EXPECT_EQ(row.Height(), 18);
        EXPECT_EQ(row.Width(), 200);
    }
    EXPECT_EQ(list.FindItemByText("Row 2"), checked_value<unsigned>(3u));
    // The search minds upper and lower case.
    EXPECT_FALSE(list.FindItemByText("row 2"));
    // An index past the end is answered with null, an empty text or false.
    EXPECT_EQ(list.GetItem(5), nullptr);
    EXPECT_EQ(list.GetItemText(5), String());
    EXPECT_FALSE(list.IsItemSelected(5));
    list.SetCellHeight(20);
    // Rows already in the list move as well: row 4 now starts at 4 * 20 = 80.
    EXPECT_EQ(list.GetItem(4)->GetBounds().top, 80);
    EXPECT_EQ(list.GetItem(4)->Height(), 20);
    list.Clear();
    EXPECT_EQ(list.GetItemCount(), 0u);
    // Clearing must take the rows out of the scroll view too.
    EXPECT_TRUE(list.GetScrollView()->GetEntries().empty());
    EXPECT_FALSE(list.GetSelection());
}

TEST_F(ListBoxTest, InsertingAboveTheSelectionKeepsItOnTheSameRow)
{
    Fill(4);
    // The false keeps this selection from being signalled, so the list of changes starts empty.
    list.SetSelectedIndex(2, false);
    list.InsertItem("Top", checked_value<unsigned>(0u));
    // The selected index goes from 2 to 3 because the row itself moved down, and its flag moves
    // with it.
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(3u));
    EXPECT_EQ(Flags(), (std::vector<unsigned> {3}));
    // A row added below the selection leaves the index at 3.
    list.InsertItem("End");
    list.InsertItem("At", 3u); // at the selection itself: it moves down too
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(4u));
    EXPECT_EQ(list.GetItemText(4), String("Row 2"));
    // The same row stayed selected throughout, so nothing was signalled, though its index changed
    // twice.
    EXPECT_TRUE(changes.empty());
}

TEST_F(ListBoxTest, KeysMoveTheSelectionWithoutWrapping)
{
    list.SetBounds(0, 0, 200, 100); // Page Down: 100 / 18 = 5 rows
    Fill(12);
    // A page step is reported as asked for, not as far as it got: Page Down from 9 stops at 11 and
    // still gives 5. Home and End report the real distance, such as 7 from 4 to 11. Where the
    // selection cannot move, no signal fires.
    struct Case {
        int from; // -1: no selection
        int key;
        int to;
        int step; // 0: nothing fired
    } cases[] = {
        {3, Key::kDown, 4, 1},
        {3, Key::kUp, 2, -1},
        {0, Key::kUp, 0, 0},
        {11, Key::kDown, 11, 0},
        {2, Key::kPageDown, 7, 5},
        {9, Key::kPageDown, 11, 5},
        {4, Key::kPageUp, 0, -5},
        {4, Key::kEnd, 11, 7},
        {4, Key::kHome, 0, -4},
        {5, Key::kLeft, 4, -1},
        {5, Key::kRight, 6, 1},
        // Without a selection any key selects the first row.
        {-1, Key::kPageDown, 0, 5},
        {-1, Key::kUp, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        // The list is emptied and filled anew, so no selection is carried over from the case
        // before.
        list.Clear();
        Fill(12);
        if (c.from >= 0)
            list.SetSelectedIndex(static_cast<size_t>(c.from), false);
        // Setting up the case may have signalled, and only what the key causes should count.
        changes.clear();
        steps.clear();
        // The key counts as handled even at an edge where nothing moves.
        EXPECT_TRUE(list.OnKeyDown(c.key, 0, 1));
        EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(static_cast<unsigned>(c.to)));
        EXPECT_EQ(Flags(), (std::vector<unsigned> {static_cast<unsigned>(c.to)}));
        if (c.from >= 0) {
            // A plain key takes the anchor along, so a later Shift range starts at the new row.
            EXPECT_EQ(list.GetAnchor(), static_cast<unsigned>(c.to));
        }
        if (c.step == 0) {
            EXPECT_TRUE(changes.empty());
            EXPECT_TRUE(steps.empty());
        } else {
            EXPECT_EQ(changes, (std::vector<unsigned> {static_cast<unsigned>(c.to)}));
            EXPECT_EQ(steps, (std::vector<int> {c.step}));
        }
    }
    // Other keys are left for someone else to handle.
    EXPECT_FALSE(list.OnKeyDown('A', 0, 1));
    // The selected row is scrolled into view.
    list.SetSelectedIndex(0, false);
    // The last row ends at 12 * 18 = 216 and the list shows 100, so it comes fully into view at a
    // scroll of 116. The check below asks for more than 98, one row less.
    list.OnKeyDown(Key::kEnd, 0, 1);
    EXPECT_TRUE(list.GetItem(11)->IsVisible());
    EXPECT_GT(list.GetScrollView()->GetScrollPosition().y, 12 * 18 - 100 - 18);
}

TEST_F(ListBoxTest, KeysInTheOtherModes)
{
    UI::ListBox empty {&frame, nullptr, "Empty"};
    // Without rows even a navigation key is not handled.
    EXPECT_FALSE(empty.OnKeyDown(Key::kDown, 0, 1));
    Fill(30);
    bool left = false;
    int horizontal = 0;
    list.HorizontalKey.connect([&](bool l) {
        left = l;
        ++horizontal;
    });
    // Left and Right now only fire their own signal, true for Left, and the selection stays where
    // it is.
    list.LeftRightNotify = true;
    // This press also sets the anchor that the Shift keys below extend from.
    Press(4);
    EXPECT_TRUE(list.OnKeyDown(Key::kLeft, 0, 1));
    EXPECT_TRUE(left);
    EXPECT_TRUE(list.OnKeyDown(Key::kRight, 0, 1));
    EXPECT_FALSE(left);
    EXPECT_EQ(horizontal, 2);
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(4u));
    // Shift+arrows extend from the anchor in multiple selection.
    list.MultipleSelection = true;
    list.OnKeyDown(Key::kDown, kShift, 1);
    list.OnKeyDown(Key::kDown, kShift, 1);
    // Two steps down from row 4 select 4 to 6. The anchor stays at 4, so the range keeps growing
    // from the same end.
    EXPECT_EQ(Flags(), (std::vector<unsigned> {4, 5, 6}));
    EXPECT_EQ(list.GetAnchor(), 4u);
    // Scroll only: whole cells, the selection untouched.
    list.ScrollOnly = true;
    changes.clear();
    EXPECT_TRUE(list.OnKeyDown(Key::kPageDown, 0, 1));
    // A page is 250 / 18 = 13 whole rows, so the scroll goes to 13 * 18 = 234. Thirty rows are 540
    // high, which leaves room for that.
    EXPECT_EQ(list.GetScrollView()->GetScrollPosition().y, (250 / 18) * 18);
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(6u));
    EXPECT_TRUE(changes.empty());
}

TEST_F(ListBoxTest, ClicksSelectAndReselectOnlyWhenAsked)
{
    EXPECT_FALSE(list.OnMouseDown(TestMouse::Down({10, 10}))); // no rows
    Fill(5);
    EXPECT_TRUE(Press(2));
    EXPECT_EQ(changes, (std::vector<unsigned> {2}));
    EXPECT_TRUE(Press(2));
    // A second press on the selected row is handled but signals nothing until reselecting is asked
    // for.
    EXPECT_EQ(changes.size(), 1u);
    list.ReselectNotifies = true;
    Press(2);
    EXPECT_EQ(changes, (std::vector<unsigned> {2, 2}));
    EXPECT_EQ(Flags(), (std::vector<unsigned> {2}));
    // Below the last row: nothing changes.
    EXPECT_TRUE(list.OnMouseDown(TestMouse::Down({50, 200})));
    // Five rows end at y = 90, so the press at 200 hit the empty space below them.
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(2u));
    // The accessible default action presses the row's centre.
    list.ClickItem(4);
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(4u));
    list.ScrollOnly = true;
    Press(1);
    // With scrolling only, a press leaves the selection alone.
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(4u));
}

TEST_F(ListBoxTest, ClickItemFindsARowOfAScrolledList)
{
    Fill(40);
    list.ScrollToItem(30u);
    // If the list had not scrolled, the click below would pass without testing anything.
    ASSERT_GT(list.GetScrollView()->GetScrollPosition().y, 0);
    // Row 30 starts at 30 * 18 = 540 in a list 250 high, so the point pressed has to take the
    // scroll into account.
    list.ClickItem(30);
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(30u));
    EXPECT_EQ(changes, (std::vector<unsigned> {30}));
}

TEST_F(ListBoxTest, MultipleSelectionByControlAndShift)
{
    Fill(10);
    list.MultipleSelection = true;
    // A plain press selects one row and sets the anchor to it.
    Press(7);
    Press(3, kShift);
    // The range runs from the anchor to the pressed row in either direction.
    EXPECT_EQ(Flags(), (std::vector<unsigned> {3, 4, 5, 6, 7}));
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(3u));
    EXPECT_EQ(list.GetAnchor(), 7u);
    Press(9, kShift);
    // A new Shift press replaces the old range, so rows 3 to 6 are dropped while the anchor at 7
    // stays.
    EXPECT_EQ(Flags(), (std::vector<unsigned> {7, 8, 9}));
    // Control toggles one row and moves the anchor; the selection keeps naming a cleared row.
    Press(8, kCtrl);
    EXPECT_EQ(Flags(), (std::vector<unsigned> {7, 9}));
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(8u));
    EXPECT_EQ(list.GetAnchor(), 8u);
    Press(1, kCtrl);
    std::vector<unsigned> indices;
    list.GetSelectedIndices(indices);
    // Indices come in row order, not in the order of the presses.
    EXPECT_EQ(indices, (std::vector<unsigned> {1, 7, 9}));
    // One signal for each press, including the Control press that cleared row 8.
    EXPECT_EQ(changes, (std::vector<unsigned> {7, 3, 9, 8, 1}));
    // A modified press that hits no row fires nothing.
    list.OnMouseDown(TestMouse::Down({50, 240}, kCtrl));
    // Ten rows end at y = 180, so the press at 240 was below them.
    EXPECT_EQ(changes.size(), 5u);
    // Without multiple selection the modifiers are plain clicks.
    list.MultipleSelection = false;
    Press(5, kCtrl);
    // The rows selected before are dropped, as with any plain press.
    EXPECT_EQ(Flags(), (std::vector<unsigned> {5}));
    indices.clear();
    list.GetSelectedIndices(indices);
    EXPECT_EQ(indices, (std::vector<unsigned> {5}));
}

TEST_F(ListBoxTest, NotifyingPressesDoubleClicksAndTheWheel)
{
    Fill(6);
    int shift = 0, alt = 0;
    std::vector<unsigned> doubles;
    std::vector<std::pair<unsigned, float>> wheels;
    list.ShiftClicked.connect([&] { ++shift; });
    list.AltClicked.connect([&] { ++alt; });
    list.ItemDoubleClicked.connect([&](unsigned row) { doubles.push_back(row); });
    list.ItemWheel.connect([&](unsigned row, float s) { wheels.emplace_back(row, s); });
    list.ShiftClickNotifies = true;
    list.AltClickNotifies = true;
    // With these two options on, a Shift or Alt press fires only its own signal, and no row gets
    // selected.
    Press(1, kShift);
    Press(1, UI::MouseFlag::kAlt);
    EXPECT_EQ(shift, 1);
    EXPECT_EQ(alt, 1);
    EXPECT_FALSE(list.GetSelection());

    // The centre of row 3: 3 * 18 + 9 = 63.
    const UI::Point row3 {50, 3 * 18 + 9};
    EXPECT_TRUE(list.OnDoubleClick(TestMouse::DoubleClick(row3)));
    EXPECT_EQ(doubles, (std::vector<unsigned> {3}));
    list.DoubleClickNotifies = false;
    list.OnDoubleClick(TestMouse::DoubleClick(row3)); // a press instead
    EXPECT_EQ(doubles.size(), 1u);
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(3u));

    // Until the wheel signal is enabled the list leaves even a Ctrl+Shift wheel unhandled.
    EXPECT_FALSE(list.OnMouseWheel(TestMouse::Wheel({50, 5}, 240, kCtrl | kShift)));
    list.SetWheelSignalEnabled(true);
    // The scroll view must pass over these wheel events, or the list would scroll as well as
    // report them.
    EXPECT_TRUE(list.GetScrollView()->ignoreCtrlShiftWheel);
    // Control alone is not enough; Shift must be held too.
    EXPECT_FALSE(list.OnMouseWheel(TestMouse::Wheel({50, 5}, 120, kCtrl)));
    EXPECT_TRUE(list.OnMouseWheel(TestMouse::Wheel({50, 5}, -240, kCtrl | kShift)));
    // Taken as handled, but with no row under the pointer nothing is reported, so the count below
    // stays at 1.
    EXPECT_TRUE(list.OnMouseWheel(TestMouse::Wheel({50, 240}, 120, kCtrl | kShift))); // below the rows
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0].first, 0u);
    // The amount is in notches of 120 and keeps its sign, so -240 gives -2.
    EXPECT_FLOAT_EQ(wheels[0].second, -2.0f);
}

TEST_F(ListBoxTest, IconClicksWithTheIconOnTheLeft)
{
    auto icon = UI::DIBits::Create(10, 10, 0xFF808080u, true);
    list.InsertItem("Icon", icon);
    std::vector<unsigned> icons;
    list.IconClicked.connect([&](unsigned row) { icons.push_back(row); });
    // With the icon on the right, x = 12 lies on the text side.
    list.OnMouseDown(TestMouse::Down({12, 9}));
    EXPECT_TRUE(icons.empty()); // the icon sits on the right
    list.SetProperty<bool>("Icon On Left", true);
    // The room for the icon equals the cell height, so the text starts at x = 18.
    EXPECT_EQ(list.GetItem(0)->GetIconSpace(), 18);
    EXPECT_EQ(list.GetItem(0)->GetTextX(), 18);
    // 17 is the last column of the icon's room and 18 the first of the text, so only the first of
    // these two presses is an icon click.
    list.OnMouseDown(TestMouse::Down({17, 9}));
    list.OnMouseDown(TestMouse::Down({18, 9}));
    EXPECT_EQ(icons, (std::vector<unsigned> {0}));
    EXPECT_EQ(list.GetSelection(), checked_value<unsigned>(0u));
}

TEST_F(ListBoxTest, RowTextsSuffixesAndPlaces)
{
    Fill(4);
    struct Case {
        unsigned swatch;
        const char* text;
    } cases[] = {
        {0x80FF0000u, "Row 0: 0xff0000 (alpha: 0x80)"},
        {0xFF00FF00u, "Row 0: 0x00ff00"},
        {0x00000000u, "Row 0: 0x000000 (alpha: 0x00)"},
    };
    for (const Case& c : cases) {
        // Setting a swatch again replaces the old suffix instead of adding a second one.
        list.SetItemSwatch(0, c.swatch);
        EXPECT_EQ(list.GetItem(0)->GetDisplayText().CStr(), std::string(c.text));
    }
    list.GetItem(1)->SetNumberSuffix(-7);
    EXPECT_EQ(list.GetItem(1)->GetDisplayText(), String("Row 1: -7"));
    auto flag = std::make_shared<Controller::BoolParamMemory>(true);
    auto amount = std::make_shared<Controller::FloatParamMemory>(3.0f, 0.0f, 10.0f, "");
    list.GetItem(2)->AttachCheckBox(flag);
    // The second box is ignored; the row stays bound to the first value, which is why it is
    // checked below.
    list.GetItem(2)->AttachCheckBox(std::make_shared<Controller::BoolParamMemory>(false)); // one only
    list.GetItem(3)->AttachScrubText(amount);
    const UI::CheckBox* box = list.GetItem(2)->GetCheckBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetName(), String("Checkbox"));
    // As left, right, top, bottom with inclusive edges, this is a square of 14, two pixels in from
    // the top and bottom of an 18-pixel row.
    EXPECT_EQ(box->GetBounds(), (UI::Rect {4, 17, 2, 15}));
    EXPECT_TRUE(box->IsChecked());
    const UI::ScrubText* scrub = list.GetItem(3)->GetScrubText();
    ASSERT_NE(scrub, nullptr);
    EXPECT_EQ(scrub->GetBounds(), (UI::Rect {4, 28, 2, 15}));
    EXPECT_EQ(scrub->GetDecimals(), 0);
    EXPECT_TRUE(scrub->dottedUnderline);

    TextFixture::Recorder recorder;
    recorder.SetSize({200, 250});
    recorder.SetClipRect({0, 199, 0, 249});
    list.SetSelectedIndex(1, false);
    list.Draw(recorder);
    ASSERT_GE(recorder.texts.size(), 4u);
    const int textY = (18 - font->GetLineHeight()) / 2;
    // Rows with a swatch, a check box or a scrub text start their text at 35 to leave room for it.
    // Row 1 has only a number suffix and starts at 4, and its dark text is the selected colour.
    struct Expected {
        int x;
        uint32_t color;
    } expected[] = {{35, 0xFFBCBCBCu}, {4, 0xFF262626u}, {35, 0xFFBCBCBCu}, {35, 0xFFBCBCBCu}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Finds each text by how it starts, so the order in which the rows are drawn does not
        // matter.
        const auto& call = *std::find_if(recorder.texts.begin(), recorder.texts.end(), [&](const auto& t) {
            return t.text.rfind("Row " + std::to_string(i), 0) == 0;
        });
        EXPECT_EQ(call.at, (UI::Point {expected[i].x, textY})); // row coordinates
        EXPECT_EQ(call.color, expected[i].color);
    }
    // The selected row's background: white at 148; the list outlined in black.
    const auto fill = std::find_if(recorder.rects.begin(), recorder.rects.end(),
                                   [](const auto& r) { return r.style == 1 && r.color == 0xFFFFFFFFu; });
    ASSERT_NE(fill, recorder.rects.end());
    EXPECT_EQ(fill->color, 0xFFFFFFFFu);
    EXPECT_EQ(fill->rect, (UI::Rect {0, 199, 0, 17}));
    EXPECT_EQ(fill->alpha, 148u);
    // The outline is the last rectangle drawn, so no row can cover it.
    EXPECT_EQ(recorder.rects.back().rect, list.LocalBounds());
    EXPECT_EQ(recorder.rects.back().style, 0);
    EXPECT_EQ(recorder.rects.back().color, 0xFF000000u);
}

TEST_F(ListBoxTest, DimmingAfterTheSelectionAndWhileDisabled)
{
    Fill(4);
    list.DimAfterSelection = true;
    list.SetSelectedIndex(1, false);
    // Dimming begins with the row after the selected one, and the selected row itself stays at
    // full strength.
    const std::vector<unsigned> alphas {255, 255, 125, 125};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetItem(i)->GetEffectiveAlpha(), alphas[i]) << i;
    UI::ListBox off {&frame, nullptr, "Off"};
    // Disabled before the row is added, so the new row has to take the state from its list.
    off.SetEnabled(false);
    off.InsertItem("Dim");
    EXPECT_FALSE(off.GetItem(0)->IsEnabled());
    EXPECT_EQ(off.GetItem(0)->GetEffectiveAlpha(), 125);
}

TEST_F(ListBoxTest, TooWideTextsTipThemselves)
{
    list.InsertItem("Short");
    // One character more than fits in 200 pixels. With an advance of 7, for example, 200 / 7 + 1 =
    // 29 characters take 203.
    const String wide(std::string(200 / advance + 1, 'W').c_str());
    list.InsertItem(wide);
    EXPECT_EQ(list.GetItem(0)->GetToolTip(), String());
    EXPECT_EQ(list.GetItem(1)->GetToolTip(), wide);
    list.GetItem(1)->SetExplicitToolTip(String("Mine"));
    // A tip set by hand wins over the row's own text, and a row whose text fits can have one too.
    EXPECT_EQ(list.GetItem(1)->GetToolTip(), String("Mine"));
    list.GetItem(0)->SetExplicitToolTip(String("Mine too"));
    EXPECT_EQ(list.GetItem(0)->GetToolTip(), String("Mine too"));
}

TEST_F(ListBoxTest, DesignPropertiesReachTheRows)
{
    Fill(3);
    list.SetProperty<int>("Cell Height", 24);
    // The property reaches rows that exist already: 2 * 24 = 48.
    EXPECT_EQ(list.GetItem(2)->GetBounds().top, 48);
    list.SetProperty<int>("Cell Margin", 2);
    list.SetProperty<unsigned>("Divider Color", 0xFF00FF00u);
    // Added after the properties were set, so this row shows that new rows receive them too.
    list.InsertItem("New");
    TextFixture::Recorder recorder;
    recorder.SetSize({200, 250});
    recorder.SetClipRect({0, 199, 0, 249});
    list.SetSelectedIndex(3, false);
    list.Draw(recorder);
    const auto fill = std::find_if(recorder.rects.begin(), recorder.rects.end(),
                                   [](const auto& r) { return r.style == 1 && r.color == 0xFFFFFFFFu; });
    ASSERT_NE(fill, recorder.rects.end());
    // The margin of 2 is taken off each side of the 200 by 24 row, leaving 2 to 197 across and 2
    // to 21 down.
    EXPECT_EQ(fill->rect, (UI::Rect {2, 197, 2, 21}));
    const uint32_t* pixels = recorder.GetSurface()->Pixels();
    const int stride = recorder.GetSurface()->Stride();
    // The divider is the last pixel line of each cell, 24 * row + 23, and is there below the
    // selected and the newly added row too. Alpha is masked off.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(pixels[(24 * row + 23) * stride + 100] & 0xFFFFFFu, 0x00FF00u) << row;
}

// Presses and the wheel reach the list from the frame through a row and the scroll view.
TEST_F(ListBoxTest, EventsThroughTheFrame)
{
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    const UI::Native::NativeWindow native = platform.CreateNativeWindow(0, false);
    UI::MemoryDrawContext surface("ListBox frame");
    // The frame, its surface and its native window belong to this test, not to the fixture.
    auto host = std::make_unique<UI::Frame>(&canvas, native, &surface, UI::Point {}, UI::Rect {0, 199, 0, 249});
    auto shown = std::make_unique<UI::ListBox>(host.get(), nullptr, "Shown");
    // The frame is given a plain pointer and the test keeps ownership of the list.
    host->AddTopLevelWindow(shown.get());
    for (int i = 0; i < 30; ++i)
        shown->InsertItem(String("Row %1").ArgInt(i));
    std::vector<unsigned> selections, wheels;
    shown->SelectionChanged.connect([&](checked_value<unsigned> s) { selections.push_back(s.ValueOr(~0u)); });
    shown->ItemWheel.connect([&](unsigned row, float) { wheels.push_back(row); });
    const UI::Point row2 {40, 2 * 18 + 5};
    host->DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::LeftDown, row2, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
    host->DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, row2));
    EXPECT_EQ(selections, (std::vector<unsigned> {2}));
    // The press took the focus, so keys come to the list.
    EXPECT_TRUE(host->DispatchKeyEvent(0, Key::kDown, 0, 0, false));
    // The key goes to the frame without naming the list, so it arrives only if the press gave the
    // list the focus.
    EXPECT_EQ(selections, (std::vector<unsigned> {2, 3}));
    // A plain notch scrolls; Ctrl+Shift reports the row once the signal is on.
    host->DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Wheel, row2, {}, -120));
    const int scrolled = shown->GetScrollView()->GetScrollPosition().y;
    EXPECT_GT(scrolled, 0);
    shown->SetWheelSignalEnabled(true);
    host->DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::Wheel, {40, 5}, UI::MouseModifiers::FromBits(kCtrl | kShift), -120));
    // The Ctrl+Shift wheel is reported and must not scroll the list as well.
    EXPECT_EQ(shown->GetScrollView()->GetScrollPosition().y, scrolled);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0], *shown->ItemIndexAt({40, 5}));
    // The list has scrolled, so y = 5 is no longer over row 0; a 0 here would mean that the scroll
    // was left out.
    EXPECT_GT(wheels[0], 0u);
    // A press on a row's check box is the box's own: it toggles, the list selects nothing.
    auto flag = std::make_shared<Controller::BoolParamMemory>(false);
    // Row 0 has to be back in view, or its box could not be hit.
    shown->ScrollToItem(0u);
    shown->GetItem(0)->AttachCheckBox(flag);
    // Read after scrolling, because the rectangle is in frame coordinates and moves with the row.
    const UI::Rect box = shown->GetItem(0)->GetCheckBox()->GetFrameRect();
    ASSERT_TRUE(shown->GetItem(0)->GetCheckBox()->IsVisible());
    const UI::Point onBox {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    host->DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::LeftDown, onBox, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
    host->DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, onBox));
    EXPECT_TRUE(flag->GetValue());
    // Still the two selections from before, so the press on the box did not reach the list.
    EXPECT_EQ(selections.size(), 2u);
    // A zero cell height from a layout must not stop the keys.
    shown->SetProperty<int>("Cell Height", 0);
    // A page is the height divided by the cell height, so a zero has to be kept out of that
    // division.
    EXPECT_TRUE(shown->OnKeyDown(Key::kPageDown, 0, 1));
    // The list goes before the frame it was built on, and the frame before its native window.
    shown.reset();
    host.reset();
    platform.DestroyNativeWindow(native);
}

// A dozen wheel notches over a long list, each painted, leave on screen what a list put straight
// at the same place and painted once shows: the rows the notches showed and hid, their places and
// the dirty areas all agree.
TEST_F(ListBoxTest, WheelNotchesPaintWhatOnePaintAtTheSamePlaceShows)
{
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    // Filled in place and never moved, because the frame keeps the address of the surface. The
    // list is declared after the frame, so it is destroyed before it.
    struct Shown {
        UI::Native::NativeWindow native;
        UI::MemoryDrawContext surface {"ListBox frame"};
        std::unique_ptr<UI::Frame> frame;
        std::unique_ptr<UI::ListBox> list;
    };
    const auto make = [&](Shown& shown) {
        shown.native = platform.CreateNativeWindow(0, false);
        shown.frame = std::make_unique<UI::Frame>(&canvas, shown.native, &shown.surface, UI::Point {},
                                                  UI::Rect {0, 199, 0, 249});
        shown.frame->SetPaintEnabled(true);
        shown.list = std::make_unique<UI::ListBox>(shown.frame.get(), nullptr, "Shown");
        shown.frame->AddTopLevelWindow(shown.list.get());
        for (int i = 0; i < 300; ++i)
            shown.list->InsertItem(String("Row %1").ArgInt(i));
        // Starts in the middle of 300 rows, so there is room to scroll both ways.
        shown.list->ScrollToItem(150u);
        shown.frame->Paint();
    };
    Shown notched, straight;
    make(notched);
    make(straight);
    // Eight notches down and four up, a net four down, so rows are both shown and hidden along the
    // way.
    const int deltas[] = {-120, -120, 120, -120, -120, -120, 120, 120, -120, -120, -120, 120};
    for (const int delta : deltas) {
        notched.frame->DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Wheel, {100, 125}, {}, delta));
        // Painting after every notch draws only what that notch marked dirty, so an area missed
        // once stays wrong on screen until the comparison.
        notched.frame->Paint();
    }
    const UI::Point at = notched.list->GetScrollView()->GetScrollPosition();
    // Confirms that the notches moved the list; otherwise both pictures would match without any
    // scrolling.
    EXPECT_GT(at.y, straight.list->GetScrollView()->GetScrollPosition().y);
    // Jumps to the final place in one step and is painted once, as the picture to compare with.
    straight.list->GetScrollView()->ScrollTo(at);
    straight.frame->Paint();
    // Visibility is compared row by row first, so a difference names the row instead of only
    // failing the pixels.
    for (size_t i = 0; i < notched.list->GetItemCount(); ++i)
        ASSERT_EQ(notched.list->GetItem(i)->IsVisible(), straight.list->GetItem(i)->IsVisible()) << i;
    const UI::Native::FrontBuffer* a = platform.GetFrontBuffer(notched.native);
    const UI::Native::FrontBuffer* b = platform.GetFrontBuffer(straight.native);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    // Compared as a plain truth value, so a mismatch does not print both buffers.
    EXPECT_TRUE(a->pixels == b->pixels);
    // The locals would be destroyed only at the end of the test, so list and frame are let go by
    // hand before their native window is.
    for (Shown* shown : {&notched, &straight}) {
        shown->list.reset();
        shown->frame.reset();
        platform.DestroyNativeWindow(shown->native);
    }
}

// Sixteen rows of 18 in 250: the bar shows at the right and the rows stop at it; a list built
// with an elide mode ends a text that does not fit with "...".
TEST_F(ListBoxTest, Screenshot)
{
    // The last argument is the elide mode; the fixture's own list is built without one.
    UI::ListBox eliding {&frame, nullptr, "Eliding", {}, {}, {}, {}, nullptr, nullptr, {}, {}, 0};
    eliding.SetColor(0xFF303030u);
    for (int i = 0; i < 16; ++i)
        eliding.InsertItem(String("Row %1").ArgInt(i));
    eliding.SetItemSwatch(1, 0xFFE04040u);
    // Its alpha is not full, so this suffix also carries the alpha part and the text becomes too
    // long for the row.
    eliding.SetItemSwatch(2, 0x8040A0E0u);
    eliding.GetItem(3)->AttachCheckBox(std::make_shared<Controller::BoolParamMemory>(true));
    eliding.GetItem(4)->AttachScrubText(std::make_shared<Controller::FloatParamMemory>(42.0f, 0.0f, 100.0f, ""));
    eliding.GetItem(5)->SetNumberSuffix(12);
    eliding.MultipleSelection = true;
    // Selects one row first; the two calls below then add rows 7 and 8 to it.
    eliding.SetSelectedIndex(6, false);
    eliding.SetItemSelected(7, true);
    eliding.SetItemSelected(8, true);
    const UI::ScrollBar* bar = eliding.GetScrollView()->GetVerticalBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsVisible());
    // The bar stands flush with the right edge over the full height, and the rows give up exactly
    // its thickness.
    EXPECT_EQ(bar->GetBounds(), (UI::Rect {200 - UI::PlainScrollBar::kThickness, 199, 0, 249}));
    EXPECT_EQ(eliding.GetItem(0)->Width(), 200 - UI::PlainScrollBar::kThickness);

    TextFixture::Recorder context;
    context.SetSize({200, 250});
    context.SetClipRect({0, 199, 0, 249});
    eliding.Draw(context);
    const uint32_t* pixels = context.GetSurface()->Pixels();
    const int stride = context.GetSurface()->Stride();
    // The swatch's inside and its black outline.
    EXPECT_EQ(pixels[(18 + 8) * stride + 10] & 0xFFFFFFu, 0xE04040u);
    // Row 1 starts at y = 18, so this is the swatch's top edge, six lines above the pixel checked
    // before.
    EXPECT_EQ(pixels[(18 + 2) * stride + 10] & 0xFFFFFFu, 0u);
    // The bar's thumb beside row 1, not the list's colour.
    EXPECT_EQ(pixels[(18 + 8) * stride + 193] & 0xFFFFFFu, 0x808080u);
    // Row 2's text shortened to the room the row leaves: its width less twice the text's x.
    const auto row2 = std::find_if(context.texts.begin(), context.texts.end(),
                                   [](const auto& t) { return t.text.rfind("Row 2", 0) == 0; });
    ASSERT_NE(row2, context.texts.end());
    EXPECT_EQ(row2->text.substr(row2->text.size() - 3), "...");
    // The row is 200 less the bar, and 35 is kept free on both sides of the text.
    EXPECT_LE(font->GetStringWidth(row2->text.c_str()), 200 - UI::PlainScrollBar::kThickness - 2 * 35);
    // The stride is passed as the width, since the copied pixels include whatever padding each
    // line has.
    EXPECT_NE(WriteScreenshotPng({pixels, pixels + stride * 250}, stride, 250, "list-box.png"), "");
}

} // namespace
