/*
 * Checks a group that gives buttons ids and, when exclusive, keeps one of them on. Tests create
 * the buttons, add them to a group and click them, then look at the pressed state or the bound
 * parameter and at the ids the group signals. Push buttons, on/off buttons and radio buttons are
 * covered separately, since the group sets their mode differently. The last two tests end the life
 * of a button or of the group first and check that the other side no longer reaches it.
 */
#include "ui/controls/ButtonGroup.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/RadioButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The tests own the buttons through unique pointers, and the group merely refers to them. The
// panel is a member of the fixture, so it outlives the buttons a test creates in it.
struct ButtonGroupTest : TextFixture::Canvas {
    std::unique_ptr<UI::PushButton> Push(const char* name)
    {
        auto button = std::make_unique<UI::PushButton>(&frame, &panel, name, String(name), 0, String(""), false);
        button->SetBounds(0, 0, 20, 10);
        return button;
    }
    std::unique_ptr<UI::OnOffButton> OnOff(const char* name, Controller::BoolParam* param)
    {
        // Starts in Latching mode, so the change to Momentary that the group makes can be
        // observed.
        auto button = std::make_unique<UI::OnOffButton>(&frame, &panel, name, UI::Button::Latching, param);
        button->SetBounds(0, 0, 20, 10);
        return button;
    }

    HeadlessWindows windows;
    UI::Window panel {&frame, nullptr, "Panel"};
    std::vector<unsigned> selected;
};

TEST_F(ButtonGroupTest, IdsCountOnFromTheLargestAndAPresentIdIsRefused)
{
    // A, B and C get 0, 1 and 2, D asks for 7, and E gets 7 + 1 = 8. F asks for 1, which belongs
    // to B, and is left out.
    auto a = Push("A"), b = Push("B"), c = Push("C"), d = Push("D"), e = Push("E"), f = Push("F");
    UI::ButtonGroup group(nullptr, "Group", true);
    group.Add(a.get());
    group.Add(b.get());
    group.Add(c.get());
    group.Add(d.get(), 7u);
    group.Add(e.get());
    group.Add(f.get(), 1u); // taken
    std::vector<unsigned> ids;
    for (const auto& [id, button] : group.GetMembers())
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<unsigned> {0, 1, 2, 7, 8}));
    EXPECT_EQ(group.Find(1), b.get());
    EXPECT_EQ(group.Find(3), nullptr);
    std::vector<UI::Button*> buttons;
    group.GetButtons(buttons);
    // The buttons come out in the order of their ids, and the refused one is not among them.
    EXPECT_EQ(buttons, (std::vector<UI::Button*> {a.get(), b.get(), c.get(), d.get(), e.get()}));
    EXPECT_EQ(a->GetMode(), UI::Button::Latching);
    EXPECT_EQ(f->GetMode(), UI::Button::Momentary); // untouched
}

TEST_F(ButtonGroupTest, ExclusiveOnOffButtonsKeepOneOnAndReportIt)
{
    // The third parameter starts on, so the first click has to switch another button off as well
    // as its own on.
    Controller::BoolParamMemory p0 {false}, p1 {false}, p2 {true};
    auto a = OnOff("A", &p0), b = OnOff("B", &p1), c = OnOff("C", &p2);
    UI::ButtonGroup group(nullptr, "Group", true);
    group.Selected.connect([this](unsigned id) { selected.push_back(id); });
    std::vector<unsigned> right;
    group.RightClicked.connect([&right](unsigned id) { right.push_back(id); });
    for (auto* button : {a.get(), b.get(), c.get()})
        group.Add(button);
    // An on/off button is made Momentary by the group, whereas a push button is made Latching.
    EXPECT_EQ(a->GetMode(), UI::Button::Momentary);
    b->PerformClick();
    EXPECT_EQ((std::vector<bool> {p0.GetValue(), p1.GetValue(), p2.GetValue()}),
              (std::vector<bool> {false, true, false}));
    EXPECT_EQ(selected, (std::vector<unsigned> {1}));
    // Clicking the one on keeps it on.
    b->PerformClick();
    EXPECT_TRUE(p1.GetValue());
    // The second click changes no parameter but is still reported, so listeners may get the same
    // id twice in a row.
    EXPECT_EQ(selected, (std::vector<unsigned> {1, 1}));

    group.SelectId(2); // no signal
    EXPECT_EQ((std::vector<bool> {p0.GetValue(), p1.GetValue(), p2.GetValue()}),
              (std::vector<bool> {false, false, true}));
    EXPECT_EQ(selected.size(), 2u);

    // The right click is switched on for this button before the press and the release, both at a
    // point inside its 20 by 10 area.
    c->rightClickEnabled = true;
    c->OnRightMouseDown(TestMouse::RightDown({1, 1}, UI::MouseFlag::kRight));
    c->OnRightMouseUp(TestMouse::RightUp({1, 1}, UI::MouseFlag::kRight));
    EXPECT_EQ(right, (std::vector<unsigned> {2}));
}

TEST_F(ButtonGroupTest, PushButtonsLatchAndAGroupThatIsNotExclusiveChangesNoOther)
{
    auto a = Push("A"), b = Push("B");
    {
        // The block ends the first group before the same buttons join the second, so just one
        // group reacts to the later clicks.
        UI::ButtonGroup group(nullptr, "Exclusive", true);
        group.Add(a.get());
        group.Add(b.get());
        a->PerformClick();
        b->PerformClick();
        EXPECT_FALSE(a->IsPressed());
        EXPECT_TRUE(b->IsPressed());
    }
    // The modes are set back by hand, so the second group starts from Momentary buttons. B stays
    // pressed from the first part, which the checks below rely on.
    a->SetMode(UI::Button::Momentary);
    b->SetMode(UI::Button::Momentary);
    UI::ButtonGroup group(nullptr, "Free", false);
    group.Selected.connect([this](unsigned id) { selected.push_back(id); });
    group.Add(a.get());
    group.Add(b.get());
    a->PerformClick();
    EXPECT_TRUE(a->IsPressed());
    EXPECT_TRUE(b->IsPressed());
    EXPECT_EQ(selected, (std::vector<unsigned> {0}));
    // Selecting from code follows the same rule as a click: B keeps its state in a group that is
    // not exclusive.
    group.Select(a.get());
    EXPECT_TRUE(b->IsPressed());
}

TEST_F(ButtonGroupTest, RadioMembersFollowTheirParameter)
{
    // Declared before the radio buttons that point to it, so it is destroyed after them.
    Controller::EnumParamMemory mode {0, 0, 2, {"Poly", "Mono", "Legato"}};
    UI::ButtonGroup group(nullptr, "Group", true);
    group.Selected.connect([this](unsigned id) { selected.push_back(id); });
    std::vector<std::unique_ptr<UI::RadioButton>> radios;
    for (unsigned i = 0; i < 3; ++i) {
        radios.push_back(std::make_unique<UI::RadioButton>(&frame, &panel, String::NumberUnsigned(i), String()));
        // The number ties a button to one value of the parameter. It also equals the id the group
        // hands out, because the buttons are added in the same order.
        radios.back()->SetProperty<unsigned>("ButtonNumber", i);
        radios.back()->SetController(&mode);
        radios.back()->SetBounds(0, 0, 12, 12);
        group.Add(radios.back().get());
    }
    EXPECT_EQ(radios[0]->GetMode(), UI::Button::Momentary);
    radios[2]->PerformClick();
    EXPECT_EQ(mode.GetValue(), 2u);
    EXPECT_EQ(selected, (std::vector<unsigned> {2})); // the value change notifies nothing
    // A change from outside moves the selection from button 2 to button 1, but the list of
    // signalled ids does not grow.
    mode.SetValue(1);
    EXPECT_EQ(selected.size(), 1u);
    EXPECT_TRUE(radios[1]->IsSelected());
    EXPECT_FALSE(radios[2]->IsSelected());
}

TEST_F(ButtonGroupTest, AMemberLeavesWhenItsWindowIsDestroyed)
{
    auto a = Push("A"), b = Push("B"), c = Push("C");
    UI::ButtonGroup group(nullptr, "Group", true);
    group.Add(a.get());
    group.Add(b.get());
    group.Add(c.get());
    // Destroying the button is all it takes to leave the group. The ids of the others do not move
    // up: C keeps 2.
    b.reset();
    EXPECT_EQ(group.Find(1), nullptr);
    std::vector<UI::Button*> buttons;
    group.GetButtons(buttons);
    EXPECT_EQ(buttons, (std::vector<UI::Button*> {a.get(), c.get()}));
    group.SelectId(2); // walks only live members
    EXPECT_TRUE(c->IsPressed());
    // The temporary pointer dies at the end of this statement, so D has left before the members
    // are counted.
    group.Add(Push("D").get()); // gone at once
    EXPECT_EQ(group.GetMembers().size(), 2u);
    c->PerformClick();
    EXPECT_FALSE(a->IsPressed());
}

TEST_F(ButtonGroupTest, AnOwnerDeletesTheGroupAndItsConnectionsEnd)
{
    auto a = Push("A");
    auto owner = std::make_unique<Object>("Owner");
    // Created with an owner and never deleted here; destroying the owner below ends the group,
    // while the button lives on.
    auto* group = new UI::ButtonGroup(owner.get(), "Group", true);
    group->Selected.connect([this](unsigned id) { selected.push_back(id); });
    group->Add(a.get());
    owner.reset();
    a->PerformClick(); // reaches no dead group
    EXPECT_TRUE(selected.empty());
}

} // namespace
