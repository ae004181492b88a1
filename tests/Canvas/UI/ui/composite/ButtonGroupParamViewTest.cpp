/*
 * Checks that a button group mirrors an enum parameter: one button per value, the current one lit,
 * and a click written back as a single edit. CountingEnum counts opened edits, and OnOffGroup
 * supplies buttons whose on state can be read. Changes run both ways, from a click to the
 * parameter and from the parameter to the buttons, and the tests tell them apart by the undo
 * label, which follows a click alone.
 */
#include "ui/composite/ButtonGroupParamView.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "ui/controls/OnOffButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the edits opened on it.
struct CountingEnum : Controller::EnumParamMemory {
    using EnumParamMemory::EnumParamMemory;
    // Counts openings alone; whether an edit was closed again is checked through IsGrabbed.
    void OnGrab() override { ++grabs; }
    int grabs = 0;
};

// Creates on/off buttons, as the product's groups do.
struct OnOffGroup : UI::ButtonGroupParamView {
    OnOffGroup(UI::Frame* frame, UI::Window* parent, const String& name, Controller::EnumParam* param)
        : ButtonGroupParamView(frame, parent, name, param)
    {
        // Called here and not left to the base constructor, because a virtual call made there
        // would not reach the CreateButton override below.
        CreateButtons();
    }
    UI::Button* CreateButton(UI::Frame* frame, UI::Window* parent, const String& name, const String& caption) override
    {
        auto* button = new UI::OnOffButton(frame, parent, name, UI::Button::Latching, String(""));
        button->SetCaption(caption);
        button->SetBounds(0, 0, 30, 12);
        return button;
    }
};

struct ButtonGroupParamViewTest : TextFixture::Canvas {
    // The on state of the members, in id order.
    static std::vector<bool> States(const UI::ButtonGroup& group)
    {
        // The cast to OnOffButton further down holds because OnOffGroup creates no other kind of
        // button.
        std::vector<UI::Button*> buttons;
        group.GetButtons(buttons);
        std::vector<bool> on;
        for (UI::Button* button : buttons)
            on.push_back(static_cast<UI::OnOffButton*>(button)->IsOn());
        return on;
    }

    HeadlessWindows windows;
    UI::Window panel {&frame, nullptr, "Panel"};
};

TEST_F(ButtonGroupParamViewTest, OneButtonPerValueNamedByIndexUnderTheValue)
{
    // The second range starts above 0, which separates ids from positions: ids 3, 4, 5 sit at
    // positions 0, 1, 2. The third has its first value above its last and stands for an empty
    // range.
    struct Case {
        unsigned first, last, value;
        std::vector<unsigned> ids;
        std::vector<bool> on;
    } cases[] = {
        {0, 2, 1, {0, 1, 2}, {false, true, false}},
        {3, 5, 5, {3, 4, 5}, {false, false, true}},
        {4, 3, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<String> names;
        if (c.first <= c.last)
            for (unsigned v = c.first; v <= c.last; ++v)
                names.push_back(String("V") + String::NumberUnsigned(v));
        CountingEnum param {c.value, c.first, c.last, names};
        // Declared after the parameter, so it is destroyed first and the group it owns goes while
        // the parameter is still alive.
        UI::Window parent(&frame, &panel, "Row");
        auto* group = new OnOffGroup(&frame, &parent, "Voice Mode Buttons", &param); // the parent owns it
        std::vector<unsigned> ids;
        for (const auto& [id, button] : group->GetMembers())
            ids.push_back(id);
        EXPECT_EQ(ids, c.ids);
        std::vector<UI::Button*> buttons;
        group->GetButtons(buttons);
        // Fatal on a mismatch, since the loop below uses the same index into c.ids.
        ASSERT_EQ(buttons.size(), c.ids.size()); // no nulls for a range above 0
        for (size_t i = 0; i < buttons.size(); ++i) {
            ASSERT_NE(buttons[i], nullptr);
            // The name counts positions and the caption shows the value. In the range 3 to 5 the
            // middle button is named with 1 and captioned V4.
            EXPECT_EQ(buttons[i]->GetName(), String("Voice Mode Buttons %1 Button").Arg(String::NumberUnsigned(i)));
            EXPECT_EQ(buttons[i]->GetParent(), &parent);
            EXPECT_EQ(static_cast<UI::OnOffButton*>(buttons[i])->GetCaption(),
                      String("V") + String::NumberUnsigned(c.ids[i]));
        }
        EXPECT_EQ(States(*group), c.on);
        // Building the group and lighting the current button must not open an edit on the
        // parameter.
        EXPECT_EQ(param.grabs, 0);
    }
}

TEST_F(ButtonGroupParamViewTest, ClickWritesTheValueAsOneGestureWithAnUndoLabel)
{
    CountingEnum param {0, 0, 2, {"Poly", "Mono", "Legato"}};
    auto* group = new OnOffGroup(&frame, &panel, "Voice Mode Buttons", &param);
    group->undoPrefix = "Voice Mode";
    std::vector<std::string> undo;
    group->UndoLabel.connect([&undo](const String& text) { undo.push_back(text.CStr()); });
    std::vector<UI::Button*> buttons;
    group->GetButtons(buttons);

    buttons[0]->PerformClick(); // the current value: nothing
    EXPECT_EQ(param.GetValue(), 0u);
    EXPECT_TRUE(undo.empty());
    EXPECT_EQ(States(*group), (std::vector<bool> {true, false, false}));

    // Starts the count afresh, so the 1 expected below belongs to the next click alone.
    param.grabs = 0;
    buttons[1]->PerformClick();
    EXPECT_EQ(param.GetValue(), 1u);
    EXPECT_EQ(param.grabs, 1);
    // Together with the count of one, this shows that the edit was opened once and closed again.
    EXPECT_FALSE(param.IsGrabbed());
    // The label joins the prefix and the name of the new value, here value 1 of the three names.
    EXPECT_EQ(undo, (std::vector<std::string> {"Voice Mode: Mono"}));
    EXPECT_EQ(States(*group), (std::vector<bool> {false, true, false}));

    // From elsewhere (automation, a preset): the selection follows, no undo label.
    param.SetValue(2);
    EXPECT_EQ(States(*group), (std::vector<bool> {false, false, true}));
    EXPECT_EQ(undo.size(), 1u);

    group->undoPrefix = "";
    buttons[0]->PerformClick();
    EXPECT_EQ(param.GetValue(), 0u);
    EXPECT_EQ(undo.size(), 1u);
}

TEST_F(ButtonGroupParamViewTest, WithoutAParameterNothingIsCreated)
{
    auto* group = new OnOffGroup(&frame, &panel, "Empty", nullptr);
    EXPECT_TRUE(group->GetMembers().empty());
    // Both calls are made directly, as there is no button to click; they have to cope with a null
    // parameter and add nothing to the panel.
    group->OnButtonSelected(1);
    group->PostUndoLabel();
    EXPECT_TRUE(panel.GetChildren().empty());
}

} // namespace
