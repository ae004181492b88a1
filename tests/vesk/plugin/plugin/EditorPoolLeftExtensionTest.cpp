// Test labels: editor slow
// The current pool, showing its sample with the frequency ruler on (the ruler's default), reaches
// 25 pixels further left than the pool frame's inside, into the tools column's margin, so its
// display gains that width; turned off in the options, the pool lines up with the time strip again.
// The all-pools view, without a frequency ruler, keeps to the inside.
#include "EditorSceneFixture.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/display/AudioDisplayFrame.h"
#include "vesk/display/VeskFreqRuler.h"
#include "vesk/views/AllView.h"
#include "vesk/views/OptionsView.h"
#include "vesk/views/TimeView.h"
#include "vesk/views/ToolsView.h"
#include "vesk/widgets/VeskProperCheckBox.h"

#include "ui/controls/Button.h"

#include <algorithm>

namespace {

class EditorPoolLeftExtension : public EditorSceneFixture {
protected:
    void SetUp() override
    {
        EditorSceneFixture::SetUp();
        BringInScene(std::nullopt);
        OpenEditor();
    }
    UI::Rect PoolRect() { return Pool()->GetFrameRect(); }
    // The time strip spans the pool frame's inside, as the empty pool does.
    UI::Rect Inside() { return Window()->GetRootView()->GetPanels().time->GetFrameRect(); }
    int DisplayWidth() { return Pool()->GetDisplayFrame()->Width(); }
};

TEST_F(EditorPoolLeftExtension, TheRulerTakesTwentyFivePixelsOfTheMarginWhileItShows)
{
    ASSERT_TRUE(Pool()->IsFreqRulerEnabled()) << "the ruler shows by default";
    EXPECT_EQ(PoolRect().left, Inside().left - 25);
    EXPECT_EQ(PoolRect().right, Inside().right);
    const int extended = DisplayWidth();
    // The ruler's part over the margin is bare: its labels stay clear of the tool buttons.
    int buttonsRight = 0;
    for (const UI::Window* button : Window()->GetRootView()->GetPanels().tools->GetChildren())
        if (button->IsVisible() && dynamic_cast<const UI::Button*>(button) != nullptr)
            buttonsRight = std::max(buttonsRight, button->GetFrameRect().right);
    ASSERT_GT(buttonsRight, 0);
    int labels = 0;
    for (const UI::Window* label : Pool()->GetFreqRuler()->GetChildren())
        if (label->IsVisible()) {
            ++labels;
            EXPECT_GT(label->GetFrameRect().left, buttonsRight + 4);
        }
    EXPECT_GE(labels, 5);

    auto* box = dynamic_cast<UI::VeskProperCheckBox*>(
        Window()->GetRootView()->GetOptionsView()->GetChild(String("Show Freq Ruler CheckBox")));
    ASSERT_NE(box, nullptr);
    box->Toggle();
    ASSERT_TRUE(PumpUntil([&] { return !Pool()->IsFreqRulerEnabled(); }));
    EXPECT_EQ(PoolRect().left, Inside().left);
    EXPECT_EQ(PoolRect().right, Inside().right);
    // Without the ruler the display takes the ruler's room as well.
    EXPECT_EQ(DisplayWidth(), extended - 25 + 41);

    box->Toggle();
    ASSERT_TRUE(PumpUntil([&] { return Pool()->IsFreqRulerEnabled(); }));
    EXPECT_EQ(PoolRect().left, Inside().left - 25);
    EXPECT_EQ(DisplayWidth(), extended);
}

// The all-pools view draws no frequency ruler: it keeps to the pool frame's inside and leaves
// the tools column alone, with the ruler on.
TEST_F(EditorPoolLeftExtension, TheAllPoolsViewKeepsToTheInside)
{
    UI::AllView* all = Window()->GetRootView()->GetPanels().allPools;
    ASSERT_NE(all, nullptr);
    Window()->GetRootView()->GetController()->SetDockedPanel(1); // as the picker's "All" does
    ASSERT_TRUE(PumpUntil([&] { return all->IsVisible() && Pool()->IsAllPoolsMode(); }));
    EXPECT_EQ(all->GetFrameRect().left, Inside().left);
    EXPECT_EQ(all->GetFrameRect().right, Inside().right);

    Window()->GetRootView()->GetController()->SetDockedPanel(0);
    ASSERT_TRUE(PumpUntil([&] { return !Pool()->IsAllPoolsMode() && Pool()->IsVisible(); }));
    EXPECT_EQ(PoolRect().left, Inside().left - 25);
}

} // namespace
