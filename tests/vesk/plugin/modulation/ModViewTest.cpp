/*
 * Checks the modulation view and its button groups by building them on the fixture's canvas and
 * calling their handlers directly, without pumping an event loop. Make puts the view under
 * rootView, and the small helpers then read back its widgets, the stored element parameters and
 * the child offsets. SetUp has to run before a view is built, because it prepares the canvas and
 * connects the command whose arguments collect in sent. Clicks enter through the widgets, and
 * their results are read from the element, the root controller's flags and the on states of the
 * groups. Two tests change the surroundings: one swaps the canvas's "dsp" object for a forwarding
 * one, the other builds a canvas that has no such object.
 */
#include "vesk/modulation/ModView.h"
#include "vesk/modulation/VeskModButtonGroup.h"

#include "vesk/controllers/ModController.h"
#include "vesk/modulation/EnvelopeView.h"
#include "vesk/modulation/LFOView.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/widgets/CommandInvocationString.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskModDragButton.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "kvbase/util/params/PersistentEnumParam.h"
#include "ui/core/CommandManager.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "vesk/plugin/views/ViewFixture.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Copies the text into a std::string, which gtest can compare and print and which no longer
// depends on the argument, so passing a temporary is fine.
std::string Str(const String& text)
{
    return text.CStr();
}

// The names and on states of a group's members, in id order.
std::vector<std::pair<std::string, bool>> Members(const UI::ButtonGroup& group)
{
    std::vector<std::pair<std::string, bool>> members;
    // The cast below is unchecked, so a group passed here must hold on/off buttons and nothing
    // else. GetMembers yields pairs of id and button, and the id is dropped; tests that care about
    // ids read the map themselves.
    for (const auto& [id, button] : group.GetMembers())
        members.emplace_back(Str(button->GetName()), static_cast<UI::OnOffButton*>(button)->IsOn());
    return members;
}

class ModViewTest : public ViewTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        UI::PrepareCanvas(canvas);
        // A right click on a source sends this command with the source's name as its argument. The
        // handler records the argument and marks the command handled, so the menu tests can
        // compare names in the order they were sent.
        canvas.GetCommandManager()
            .Register(String(UI::ModView::kOutputContextCommand), String(), false)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                // The cast gives null for an invocation without a string argument. That case is
                // recorded as "?" so that it shows up as a mismatch in sent instead of being lost.
                const auto* text = dynamic_cast<const Command::CommandInvocationString*>(&invocation);
                sent.push_back(text ? Str(text->argument) : "?");
                handled = true;
            });
    }
    // The default width of 620 lies under the 996 at which the view turns wide, so a test starts
    // narrow until it resizes. Child, Selector and Positions read the view through the member set
    // here, so Make has to run before them.
    UI::ModView& Make(int width = 620)
    {
        view = new UI::ModView(&frame, rootView.get(), String("Modulation View"));
        view->SetBounds(0, 0, width, 189);
        return *view;
    }
    // A path with slashes descends through nested children, as in "Controller View/Dock Button"; a
    // plain name means a direct child of the view.
    UI::Window* Child(const std::string& path) { return FindLayoutChild(*view, path); }
    // Ids count from 0, so Selector("LFO Selector", 2) looks for "LFO Selector 2 Button", the
    // third button. The cast is unchecked and relies on that name belonging to a button.
    UI::Button* Selector(const char* group, unsigned id)
    {
        return static_cast<UI::Button*>(Child(std::string(group) + " " + std::to_string(id) + " Button"));
    }
    // Reads the value from the element instead of asking a widget, which proves that a click was
    // stored and not merely shown. std::get throws if the parameter does not hold a uint32_t, and
    // that fails the test.
    unsigned Param(const char* id) { return std::get<uint32_t>(Element().GetParamValue(0, String(id))); }
    // Maps the name of each direct child to its left and top. Nested children are left out because
    // their bounds are relative to their parent and do not move with it. Two children of the same
    // name would share one entry, the later one winning.
    std::map<std::string, std::pair<int, int>> Positions() const
    {
        std::map<std::string, std::pair<int, int>> at;
        for (UI::Window* child : view->GetChildren())
            at[Str(child->GetName())] = {child->GetBounds().left, child->GetBounds().top};
        return at;
    }

    // Set by Make. A test that deletes the view itself puts this back to null.
    UI::ModView* view = nullptr;
    // Arguments of the context commands, oldest first.
    std::vector<std::string> sent;
};

// Runs the group over two ranges of values, then once with no parameter at all.
TEST_F(ModViewTest, TheButtonGroupHasOneProductButtonPerValueAndNoneWithoutAParameter)
{
    UI::Window& parent = *rootView;
    // The second range starts at 2 to tell values from positions: its buttons are named 0 and 1 by
    // position, while their ids in the group are the values 2 and 3.
    const struct {
        unsigned first, last, value;
        std::vector<std::pair<std::string, bool>> members;
    } cases[] = {
        {0,
         2,
         1,
         {{"Voice Mode Buttons 0 Button", false},
          {"Voice Mode Buttons 1 Button", true},
          {"Voice Mode Buttons 2 Button", false}}},
        {2, 3, 3, {{"Voice Mode Buttons 0 Button", false}, {"Voice Mode Buttons 1 Button", true}}},
    };
    for (const auto& c : cases) {
        std::vector<String> names;
        // Both ends belong to the range, so 2 to 3 gives the two names "V2" and "V3".
        for (unsigned v = c.first; v <= c.last; ++v)
            names.push_back(String("V") + String::NumberUnsigned(v));
        // The arguments are the current value, then the first and last value, then one name per
        // value.
        Controller::EnumParamMemory param {c.value, c.first, c.last, names};
        // Declared after param and therefore destroyed before it, so the parameter bound to the
        // buttons outlives their row.
        UI::Window row(&frame, &parent, String("Row"));
        auto* group = new UI::VeskModButtonGroup(&frame, &row, String("Voice Mode Buttons"), nullptr, &param);
        EXPECT_EQ(Members(*group), c.members);
        // The members are kept in id order, so the first key is the lowest value of the range: 0
        // in the first case, 2 in the second.
        EXPECT_EQ(group->GetMembers().begin()->first, c.first);
        for (const auto& [id, button] : group->GetMembers()) {
            ASSERT_NE(dynamic_cast<UI::VeskProperOnOffButton*>(button), nullptr);
            // The buttons are children of the row that was passed in, not of the group, so their
            // layout coordinates are relative to the row.
            EXPECT_EQ(button->GetParent(), &row);
            // The label is the name of the value and not of the position: in the range from 2 to
            // 3, id 3 shows "V3" although its button is named 1.
            EXPECT_EQ(Str(static_cast<UI::VeskProperOnOffButton*>(button)->GetLabel()), "V" + std::to_string(id));
        }
        // A click picks its value, and the parameter's changes move the selection.
        group->Find(c.first)->Clicked();
        EXPECT_EQ(param.GetValue(), c.first);
        // Sets the parameter directly, without a click, to check the path from parameter to
        // buttons. It picks the last value because the click above has just selected the first.
        param.SetValue(c.last);
        EXPECT_TRUE(static_cast<UI::OnOffButton*>(group->Find(c.last))->IsOn());
    }
    UI::Window row(&frame, &parent, String("Empty"));
    // With both parameters null the group can still be constructed, but it adds no member to
    // itself and no child to its row.
    auto* empty = new UI::VeskModButtonGroup(&frame, &row, String("Empty"), nullptr, nullptr);
    EXPECT_TRUE(empty->GetMembers().empty());
    EXPECT_TRUE(row.GetChildren().empty());
}

// Runs once from each starting value, so that both the step to true and the step to false are made
// by a click and by a direct change.
TEST_F(ModViewTest, ABooleanGroupHasAFalseAndATrueButtonThatFollowAndSetTheParameter)
{
    // Counts the gestures opened on it.
    struct CountingBool : Controller::BoolParamMemory {
        using BoolParamMemory::BoolParamMemory;
        // Called when a gesture begins, so the count tells one click with one gesture from a click
        // that opens several.
        void OnGrab() override { ++grabs; }
        int grabs = 0;
    };
    UI::Window& parent = *rootView;
    for (const bool start : {false, true}) {
        SCOPED_TRACE(start);
        CountingBool param {start};
        // Given both, the boolean one is bound and the enumerated one ignored.
        Controller::EnumParamMemory ignored {0, 0, 2, {String("A"), String("B"), String("C")}};
        UI::Window row(&frame, &parent, String("Row"));
        auto* group = new UI::VeskModButtonGroup(&frame, &row, String("Legato"), &param, &ignored);
        group->undoPrefix = String("Legato");
        std::vector<std::string> undo;
        // The recorded text is the group's undoPrefix, a colon and the label of the chosen value.
        // When start is true the first click goes to id 0 and records "Legato: Off".
        group->UndoLabel.connect([&undo](const String& text) { undo.push_back(Str(text)); });
        EXPECT_EQ(Members(*group), (std::vector<std::pair<std::string, bool>> {{"Legato False Button", !start},
                                                                               {"Legato True Button", start}}));
        // Id 0 stands for false and id 1 for true, in the same order as the member list above.
        for (const auto& [id, label] : {std::pair<unsigned, const char*> {0, "Off"}, {1, "On"}}) {
            auto* button = dynamic_cast<UI::VeskProperOnOffButton*>(group->Find(id));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->GetParent(), &row);
            EXPECT_EQ(Str(button->GetLabel()), label);
        }

        // Each button sets its value as one gesture; the selection follows.
        group->Find(start ? 0 : 1)->Clicked();
        EXPECT_EQ(param.GetValue(), !start);
        // One click opens exactly one gesture, and the next check makes sure that it was closed
        // again.
        EXPECT_EQ(param.grabs, 1);
        EXPECT_FALSE(param.IsGrabbed());
        EXPECT_EQ(undo, (std::vector<std::string> {start ? "Legato: Off" : "Legato: On"}));
        // Clicks back to the starting value, so the second undo entry comes from the opposite
        // button.
        group->Find(start ? 1 : 0)->Clicked();
        EXPECT_EQ(param.GetValue(), start);
        EXPECT_EQ(undo.size(), 2u);
        // Two clicks have gone through by now and the enumerated parameter still holds 0, which
        // shows that the group did not write to it.
        EXPECT_EQ(ignored.GetValue(), 0u);

        // A change from elsewhere lights the matching button and records nothing.
        param.SetValue(!start);
        EXPECT_EQ(Members(*group), (std::vector<std::pair<std::string, bool>> {{"Legato False Button", start},
                                                                               {"Legato True Button", !start}}));
        // Still the two entries of the two clicks: following the parameter must not look like a
        // user edit.
        EXPECT_EQ(undo.size(), 2u);
    }
}

// Compares the narrow view with a table of rows, then checks the drag handles: their names and
// sources, their kinds and their place in the stacking order.
TEST_F(ModViewTest, TheLayoutPlacesEditorsSelectorsAndSources)
{
    UI::ModView& v = Make();
    EXPECT_EQ(v.GetExpandedWidth(), 996);
    EXPECT_EQ(v.GetExpandedHeight(), 189);
    // A row holds the child's path, its type name, left, top, width, height and the layout
    // properties to compare.
    std::vector<LayoutRow> rows {
        {"LFO View", "UI::LFOView", 102, 2, 390, 182, {}},
        {"Envelope View", "UI::EnvelopeView", 102, 2, 390, 182, {}},
        {"Controller View", "UI::Window", 496, 2, 106, 182, {}},
        {"Controller View/Dock Button", "On Off Button", 86, 4, 16, 16, {{"Proper On/Off Button Style", "Undock"}}},
        {"Controller View/Macro View CheckBox",
         "Check Box",
         4,
         4,
         16,
         16,
         {{"ToolTip", "Shows the Macro Controls panel in a separate window"}}},
    };
    // The two arrays run in parallel: entry g of one is the button style of the group in entry g
    // of the other.
    const char* styles[] = {"LFO Picker", "ENV Picker", "ENV Picker Expanded"};
    const char* groups[] = {"LFO Selector", "Env Selector", "Env Selector Expanded"};
    // The LFO pickers stand at x 6 and both envelope groups at x 54, since the narrow and the
    // expanded envelope buttons share one place and are shown in turn. Rows are 34 apart, so
    // button 4 sits at 8 + 34 * 4 = 144. The name counts from 0 while the Index property counts
    // from 1.
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 5; ++i)
            rows.push_back({std::string(groups[g]) + " " + std::to_string(i) + " Button",
                            "On Off Button",
                            g == 0 ? 6 : 54,
                            8 + 34 * i,
                            44,
                            0,
                            {{"Proper On/Off Button Style", styles[g]}, {"Index", std::to_string(i + 1)}}});
    // Height 0 is a marker for rows whose height comes from the button itself. It is filled in
    // before the comparison, so these rows pin the place and width of a picker but not its height.
    for (LayoutRow& row : rows)
        if (row.height == 0) // a picker is as tall as its image
            row.height = Child(row.child)->Height();
    ExpectLayoutRows(v, rows);

    std::vector<std::pair<std::string, std::string>> drags;
    for (UI::VeskModDragButton* button : v.GetDragButtons())
        drags.emplace_back(Str(button->GetName()), Str(button->GetSourceName()));
    std::vector<std::pair<std::string, std::string>> expected;
    // The handle's name counts from 1 and its source from 0: "Mod Drag LFO 1" carries "LFO0". The
    // envelopes below follow the same rule.
    for (int i = 1; i <= 5; ++i)
        expected.emplace_back("Mod Drag LFO " + std::to_string(i), "LFO" + std::to_string(i - 1));
    for (int i = 1; i <= 5; ++i)
        expected.emplace_back("Mod Drag Envelope " + std::to_string(i), "ENV" + std::to_string(i - 1));
    // Macros count from 1 on both sides, so "Mod Drag Macro 1" carries "Macro1". Sharing one
    // numbering rule with the loops above would shift them by one.
    for (int i = 1; i <= 8; ++i)
        expected.emplace_back("Mod Drag Macro " + std::to_string(i), "Macro" + std::to_string(i));
    expected.insert(expected.end(), {{"Mod Drag Velocity", "Velocity"},
                                     {"Mod Drag Key Tracking", "KeyTracking"},
                                     {"Mod Drag After Touch", "Aftertouch"},
                                     {"Mod Drag Mod Wheel", "ModWheel"}});
    // The order counts as well: 5 LFOs, 5 envelopes, 8 macros and 4 single sources, 22 in total.
    EXPECT_EQ(drags, expected);
    // The kinds their layout gives them, which the modulation knobs' layouts name through the same
    // property type.
    std::vector<DSP::Vesk::ModSourceType> kinds, expectedKinds;
    for (UI::VeskModDragButton* button : v.GetDragButtons())
        kinds.push_back(button->GetSourceType());
    using Kind = DSP::Vesk::ModSourceType;
    // Follows the order of the names above, so an entry here describes the handle at the same
    // index.
    expectedKinds.insert(expectedKinds.end(), 5, Kind::LFO);
    expectedKinds.insert(expectedKinds.end(), 5, Kind::Envelope);
    expectedKinds.insert(expectedKinds.end(), 8, Kind::Macro);
    expectedKinds.insert(expectedKinds.end(), {Kind::Velocity, Kind::KeyTracking, Kind::Aftertouch, Kind::ModWheel});
    EXPECT_EQ(kinds, expectedKinds);
    // Knobs on the two editors carry the kind of the source they edit. A missing property reads as
    // None and fails the comparison.
    for (const auto& [knob, kind] :
         {std::pair {"LFO View/LFO Rate", Kind::LFO}, {"Envelope View/Env Attack Knob", Kind::Envelope}})
        EXPECT_EQ(Child(knob)->GetProperty<Kind>("Modulation Source Type").ValueOr(Kind::None), kind) << knob;
    // The handles lie over everything else of their parent.
    for (UI::VeskModDragButton* button : v.GetDragButtons()) {
        // Later children lie above earlier ones, so it is enough that whatever follows a handle in
        // the list is a handle too. Stepping one past the result of find relies on the button
        // being in the list, which holds because the list is its own parent's.
        const auto& siblings = button->GetParent()->GetChildren();
        const auto after = std::find(siblings.begin(), siblings.end(), button) + 1;
        EXPECT_TRUE(std::all_of(after, siblings.end(), [](UI::Window* w) {
            return dynamic_cast<UI::VeskModDragButton*>(w) != nullptr;
        })) << Str(button->GetName());
    }
}

// While narrow, one editor is visible at a time, and the two selector groups behave like a single
// choice: a click in one clears the other. Selected_Mod_View stores which editor is shown, 0 for
// the LFO and 1 for the envelope.
TEST_F(ModViewTest, NarrowSelectorsSwitchTheEditorAndStoreIt)
{
    UI::ModView& v = Make();
    ASSERT_FALSE(v.IsWide());
    Selector("Env Selector", 3)->Clicked();
    EXPECT_EQ(Param("Selected_ENV"), 3u);
    EXPECT_EQ(Param("Selected_Mod_View"), 1u);
    EXPECT_TRUE(v.GetEnvelopeView()->IsVisible());
    EXPECT_FALSE(v.GetLFOView()->IsVisible());
    // No LFO button stays lit, although Selected_LFO keeps its own value; the lit button also
    // tells which editor is shown.
    EXPECT_EQ(Members(*v.GetLFOSelector()),
              (std::vector<std::pair<std::string, bool>> {{"LFO Selector 0 Button", false},
                                                          {"LFO Selector 1 Button", false},
                                                          {"LFO Selector 2 Button", false},
                                                          {"LFO Selector 3 Button", false},
                                                          {"LFO Selector 4 Button", false}}));
    EXPECT_TRUE(static_cast<UI::OnOffButton*>(Selector("Env Selector", 3))->IsOn());

    // The way back, which checks that the envelope group is cleared in the same manner.
    Selector("LFO Selector", 2)->Clicked();
    EXPECT_EQ(Param("Selected_LFO"), 2u);
    EXPECT_EQ(Param("Selected_Mod_View"), 0u);
    EXPECT_TRUE(v.GetLFOView()->IsVisible());
    EXPECT_FALSE(v.GetEnvelopeView()->IsVisible());
    EXPECT_TRUE(static_cast<UI::OnOffButton*>(Selector("LFO Selector", 2))->IsOn());
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_FALSE(static_cast<UI::OnOffButton*>(Selector("Env Selector", i))->IsOn());
}

TEST_F(ModViewTest, CrossingTheExpandedWidthShowsBothEditors)
{
    UI::ModView& v = Make();
    // Exactly one of the two envelope groups is visible for every index. They occupy the same
    // place, so showing both would stack the buttons.
    const auto expanded = [&](bool shown) {
        for (unsigned i = 0; i < 5; ++i) {
            EXPECT_EQ(Selector("Env Selector Expanded", i)->IsVisible(), shown) << i;
            EXPECT_EQ(Selector("Env Selector", i)->IsVisible(), !shown) << i;
        }
    };
    expanded(false);
    // 996 is the smallest wide width; the step to 995 further down is the largest narrow one.
    v.SetBounds(0, 0, 996, 189);
    EXPECT_TRUE(v.IsWide());
    // The envelope editor takes the place the controller panel has while narrow, and that panel
    // moves right by the editor's width of 390, to 886.
    EXPECT_EQ(v.GetEnvelopeView()->GetBounds().left, 496);
    EXPECT_EQ(v.GetControllerView()->GetBounds().left, 496 + 390);
    EXPECT_TRUE(v.GetLFOView()->IsVisible() && v.GetEnvelopeView()->IsVisible());
    expanded(true);
    // An envelope chosen while wide is the editor shown once narrow again.
    Selector("Env Selector Expanded", 4)->Clicked();
    EXPECT_EQ(Param("Selected_ENV"), 4u);
    v.SetBounds(0, 0, 995, 189);
    EXPECT_FALSE(v.IsWide());
    // Back at 995 both editors share x 102 again and one of them has to be hidden.
    EXPECT_EQ(v.GetEnvelopeView()->GetBounds().left, 102);
    EXPECT_EQ(v.GetControllerView()->GetBounds().left, 496);
    EXPECT_TRUE(v.GetEnvelopeView()->IsVisible());
    EXPECT_FALSE(v.GetLFOView()->IsVisible());
    EXPECT_TRUE(static_cast<UI::OnOffButton*>(Selector("Env Selector", 4))->IsOn());
    // The stored choice has to agree with the editor left visible, or the next show would switch
    // to the other one.
    EXPECT_EQ(Param("Selected_Mod_View"), 1u);
    expanded(false);
}

// Undocking takes two steps: the button changes the controller's flags, and UpdateDockState makes
// the view follow them. The test calls the second step itself.
TEST_F(ModViewTest, UndockingShiftsEveryChildAndDockingPutsThemBack)
{
    UI::ModView& v = Make();
    const auto before = Positions();
    // Starts from docked, so that the click below means undock.
    Controller().SetModViewDocked(true);
    v.GetDockButton()->Clicked();
    EXPECT_FALSE(Controller().IsModViewDocked());
    EXPECT_TRUE(Controller().IsUndockedModViewVisible());
    v.UpdateDockState();
    EXPECT_TRUE(v.IsUndocked());
    // The view grows to its expanded size by itself, which also makes it wide.
    EXPECT_EQ(v.Width(), 996);
    EXPECT_EQ(v.Height(), 189);
    EXPECT_TRUE(v.IsWide());
    EXPECT_FALSE(v.GetDockButton()->IsVisible());
    auto shifted = Positions();
    // Every direct child moves down by 5. Two also change x because the view is now wide:
    // Controller View goes from (496, 2) to (886, 7), while LFO View only goes from (102, 2) to
    // (102, 7). A child missing from shifted would read as (0, 0) and fail, since the expected top
    // is at least 5.
    for (auto& [name, at] : before) {
        const int x = name == "Envelope View" ? 496 : name == "Controller View" ? 886 : at.first;
        EXPECT_EQ(shifted[name], std::make_pair(x, at.second + 5)) << name;
    }
    v.UpdateDockState(); // still undocked: no second shift
    EXPECT_EQ(Positions(), shifted);

    Controller().SetModViewDocked(true);
    v.UpdateDockState();
    // Docking takes back the vertical shift; the narrow width has to be set separately, as a
    // parent would do, before the positions can match.
    v.SetBounds(0, 0, 620, 189);
    EXPECT_FALSE(v.IsUndocked());
    EXPECT_TRUE(v.GetDockButton()->IsVisible());
    EXPECT_FALSE(v.GetDockButton()->IsOn());
    EXPECT_EQ(Positions(), before);
}

TEST_F(ModViewTest, RightClicksOpenTheSourcesAssignmentMenus)
{
    UI::ModView& v = Make();
    // Selector buttons send their zero-based source name, so the button with id 2 gives "LFO2".
    // The handles below send the same names that they carry when dragged.
    Selector("LFO Selector", 2)->RightClicked();
    Selector("Env Selector", 0)->RightClicked();
    Selector("Env Selector Expanded", 4)->RightClicked();
    for (const char* name : {"Mod Drag Velocity", "Mod Drag Macro 3", "Mod Drag Key Tracking"})
        static_cast<UI::VeskModDragButton*>(v.GetControllerView()->GetChild(String(name)))->rightClicked();
    EXPECT_EQ(sent, (std::vector<std::string> {"LFO2", "ENV0", "ENV4", "Velocity", "Macro3", "KeyTracking"}));
    // The selector takes modulation sources as drops too, so one source can be dragged onto
    // another's button.
    EXPECT_TRUE(Selector("LFO Selector", 2)->GetAcceptedDragTypes().count(String("DragDataTypeModSource")));
}

// The corner covers the pixels 0 to 19 in both directions, so (19, 19) is the last point that
// works.
TEST_F(ModViewTest, ShiftRightDoubleClickInTheCornerShowsTheConsole)
{
    UI::ModView& v = Make();
    UI::Window* console = v.GetModConsole();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(Str(console->GetName()), "Mod Console");
    EXPECT_FALSE(console->IsVisible());
    // Each entry breaks a single condition: x too far right, y too far down, no key held, and the
    // wrong key held.
    const struct {
        UI::Point at;
        unsigned flags;
    } ignored[] = {{{20, 5}, UI::MouseFlag::kShift},
                   {{5, 20}, UI::MouseFlag::kShift},
                   {{19, 19}, 0},
                   {{19, 19}, UI::MouseFlag::kCtrl}};
    for (const auto& c : ignored) {
        // False means the view did not take the click.
        EXPECT_FALSE(v.OnRightDoubleClick(TestMouse::RightDoubleClick(c.at, c.flags)))
            << c.at.x << "," << c.at.y << " " << c.flags;
        EXPECT_FALSE(console->IsVisible());
    }
    EXPECT_TRUE(v.OnRightDoubleClick(TestMouse::RightDoubleClick({19, 19}, UI::MouseFlag::kShift)));
    EXPECT_TRUE(console->IsVisible());
    // The last child lies on top, so the console covers the editors it opens over.
    EXPECT_EQ(v.GetChildren().back(), console);
}

// Shows and resizes write the shown editor only when it changed: each write is a host gesture.
TEST_F(ModViewTest, TheShownEditorIsWrittenOnlyWhenItChanges)
{
    // Wraps the element's real enumeration, so that values still reach it while the gestures are
    // counted.
    struct CountingEnum : Controller::PersistentEnumParam {
        using PersistentEnumParam::PersistentEnumParam;
        // Counts first and then lets the base class open the gesture, so the wrapped parameter
        // behaves as usual.
        void OnGrab() override
        {
            ++grabs;
            PersistentEnumParam::OnGrab();
        }
        int grabs = 0;
    };
    // Stands in front of the element and answers two keys itself: the watched parameter, and the
    // element, for which it returns itself so that further lookups also come through here. Other
    // keys go to inner. Neither pointer is owned.
    struct Forward : Controller::KeyValueCoding {
        std::any ValueForKey(const String& key) override
        {
            // std::any hands a value back only under the exact type it was stored as, so the
            // pointer is converted to EnumParam* before it is stored; a CountingEnum* would not be
            // found under the base type.
            if (key == "Selected_Mod_View")
                return static_cast<Controller::EnumParam*>(watched);
            if (key == "Vesk Element")
                return static_cast<Controller::KeyValueCoding*>(this);
            return inner->ValueForKey(key);
        }
        Controller::KeyValueCoding* inner = nullptr;
        Controller::EnumParam* watched = nullptr;
    };
    CountingEnum watched(Element().GetEnumController(String("Selected_Mod_View")));
    Forward element;
    element.watched = &watched;
    // Kept in a named variable because the pointer taken from it on the next line points into it.
    // The set must store its element as KeyValueCoding*, since the result of the cast is
    // dereferenced at once.
    const std::any real = set->ValueForKey(String("Vesk Element"));
    element.inner = *std::any_cast<Controller::KeyValueCoding*>(&real);
    // Replaces the canvas's "dsp" object. It swaps in the forwarding element and leaves the other
    // keys to the real set.
    struct Dsp : Controller::KeyValueCoding {
        std::any ValueForKey(const String& key) override
        {
            return key == "Vesk Element" ? std::any(static_cast<Controller::KeyValueCoding*>(element))
                                         : set->ValueForKey(key);
        }
        Controller::KeyValueCoding* set = nullptr;
        Forward* element = nullptr;
    } dsp;
    dsp.set = set.get();
    dsp.element = &element;
    // The exchange comes before Make, so that the view finds the counting parameter when it looks
    // up its controllers.
    canvas.RemoveValueForKey(String("dsp"));
    canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&dsp));

    UI::ModView& v = Make();
    // Building the view may write the parameter, so the later counts are measured from here and
    // not from 0.
    const int built = watched.grabs;
    v.Hide();
    v.Show();
    // The three widths cross the 996 limit both ways: narrow, wide, narrow. Neither this nor the
    // hide and show before it picks another editor, so no gesture may be opened.
    v.SetBounds(0, 0, 700, 189);
    v.SetBounds(0, 0, 996, 189);
    v.SetBounds(0, 0, 640, 189);
    EXPECT_EQ(watched.grabs, built);
    // Picking an envelope changes the shown editor from 0 to 1 and costs one gesture. Hiding and
    // showing after it must not add a second.
    Selector("Env Selector", 1)->Clicked();
    EXPECT_EQ(watched.grabs, built + 1);
    EXPECT_EQ(watched.GetValue(), 1u);
    v.Hide();
    v.Show();
    EXPECT_EQ(watched.grabs, built + 1);
    // The view goes first, while the counting parameter and the two forwarding objects still
    // exist. They are locals and end with this test, so the canvas also gets the real set back
    // before the fixture is torn down.
    delete view;
    view = nullptr;
    canvas.RemoveValueForKey(String("dsp"));
    canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
}

// The controller's flag is the shared state: the box reads it when the view is built, and both
// ways of changing it below have to leave the two in agreement.
TEST_F(ModViewTest, TheMacroViewCheckBoxFollowsTheRootController)
{
    Controller().SetMacroViewVisible(true);
    UI::ModView& v = Make();
    UI::VeskProperCheckBox* box = v.GetMacroViewCheckBox();
    EXPECT_TRUE(box->IsChecked());
    // Stands for the separate window being closed: the view clears both the box and the flag.
    v.OnMacroViewClosed();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_FALSE(Controller().IsMacroViewVisible());
    box->Toggle();
    EXPECT_TRUE(Controller().IsMacroViewVisible());
}

TEST_F(ModViewTest, WithoutTheDSPSetTheViewHasNoControllerAndNoSelectorButtons)
{
    // Uses a layout folder but publishes no "dsp" object, so the widgets get their places and find
    // no parameters.
    UI::Canvas bare {"Bare", 0, 0, String(), "UI/Layout"};
    UI::PrepareCanvas(bare);
    RegisterWidgetTypes(bare);
    // The rectangle lists left, right, top and bottom with inclusive ends, which makes a frame of
    // 1000 by 700. The locals are destroyed in reverse order: view, root window, frame, canvas.
    UI::Frame bareFrame {&bare, ViewTest::kNative, &surface, {}, {0, 999, 0, 699}};
    UI::Window bareRoot(&bareFrame, nullptr, String("Bare Root"));
    UI::ModView v(&bareFrame, &bareRoot, String("Modulation View"));
    v.SetBounds(0, 0, 996, 189);
    EXPECT_EQ(v.GetModController(), nullptr);
    EXPECT_TRUE(v.GetLFOSelector()->GetMembers().empty());
    // The handles come without the set: 5 + 5 + 8 + 4 = 22, as in the full view, while the
    // selector groups stay empty for want of a parameter.
    EXPECT_EQ(v.GetDragButtons().size(), 22u);
    // With no controller there is no dock flag to change, so the click and the update have to pass
    // without effect.
    v.GetDockButton()->Clicked();
    v.UpdateDockState();
    EXPECT_FALSE(v.IsUndocked());
}

} // namespace
