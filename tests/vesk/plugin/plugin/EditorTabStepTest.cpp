// Test labels: editor
// Tab and Shift+Tab in the editor opened through the entry point, handed over as a host hands key
// events: they step through the four pools and the all-pools panel.
#include "EditorInputFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr uint32_t kTab = 9;
constexpr uint32_t kShift = 16;

class EditorTabStepTest : public EditorInputFixture {
protected:
    // (docked panel, selected pool)
    std::pair<int32_t, uint32_t> Where() { return {Controller().GetDockedPanel(), Controller().GetSelectedPool()}; }
};

TEST_F(EditorTabStepTest, TabAndShiftTabStepThroughThePoolsAndTheAllPoolsPanel)
{
    Controller().SetDockedPanel(0);
    Controller().SelectPool(0);
    Tick();
    ASSERT_EQ(Where(), std::make_pair(0, 0u));

    const std::vector<std::pair<int32_t, uint32_t>> forward {{0, 1}, {0, 2}, {0, 3}, {1, 3}, {0, 0}, {0, 1}};
    for (const auto& expected : forward) {
        EXPECT_TRUE(Key(kTab, 0));
        EXPECT_EQ(Where(), expected);
    }
    const std::vector<std::pair<int32_t, uint32_t>> backward {{0, 0}, {1, 0}, {0, 3}, {0, 2}};
    for (const auto& expected : backward) {
        EXPECT_TRUE(Key(kTab, kShift));
        EXPECT_EQ(Where(), expected);
    }
}

// Even with a widget holding the keyboard focus (a knob clicked before), Tab steps the pools.
TEST_F(EditorTabStepTest, TabStepsThePoolsWhileAWidgetHasTheFocus)
{
    Controller().SetDockedPanel(0);
    Controller().SelectPool(1);
    Tick();
    UI::Window* strip = Root().GetPanels().global;
    ASSERT_NE(strip, nullptr);
    UI::Window* knob = strip->GetChild(String("Glide"));
    ASSERT_NE(knob, nullptr);
    Click(*knob);
    EXPECT_TRUE(Key(kTab, 0));
    EXPECT_EQ(Where(), std::make_pair(0, 2u));
    EXPECT_TRUE(Key(kTab, kShift));
    EXPECT_EQ(Where(), std::make_pair(0, 1u));
}

// Other keys are left to the focused widget and the host.
TEST_F(EditorTabStepTest, OtherKeysDoNotStepThePools)
{
    Controller().SetDockedPanel(0);
    Controller().SelectPool(1);
    Tick();
    Key('A', 0);
    Key(13, 0);
    EXPECT_EQ(Where(), std::make_pair(0, 1u));
}

} // namespace
