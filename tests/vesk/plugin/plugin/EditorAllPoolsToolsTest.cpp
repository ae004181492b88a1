// Test labels: editor
// The tool strip around the all-pools view, used as a user does through the host's mouse and key
// events: pool 0 holds the sample, pool 1 is empty. Picking a pool in the all-pools view greys the
// strip while that pool is empty; back in the single-pool view of pool 0 the strip takes clicks
// at once.
#include "EditorSceneFixture.h"

#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/views/AllView.h"
#include "vesk/views/GenPickerView.h"
#include "vesk/views/ToolsView.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int32_t kTimeSelectTool = 2;
constexpr int32_t kBrushTool = 6;

class EditorAllPoolsTools : public EditorSceneFixture {
protected:
    void SetUp() override
    {
        EditorSceneFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(BringInScene(std::nullopt));
        ASSERT_NO_FATAL_FAILURE(OpenEditor());
        ASSERT_EQ(Controller().GetSelectedPool(), 0u);
        ASSERT_TRUE(PumpUntil([&] { return Tools().IsEnabled(); }));
    }

    UI::VeskView& Root() { return *Window()->GetRootView(); }
    UI::VeskController& Controller() { return *Root().GetController(); }
    UI::ToolsView& Tools() { return *Root().GetPanels().tools; }
    UI::Window& PickerButton(const char* name)
    {
        UI::Window* button = Root().GetPanels().genPicker->GetChild(String(name));
        EXPECT_NE(button, nullptr) << name;
        return button != nullptr ? *button : *Root().GetPanels().genPicker;
    }
    // Every button of the strip usable, as the user sees it: not one greyed.
    bool StripUsable()
    {
        const std::vector<UI::Window*>& buttons = Tools().GetChildren();
        return Tools().IsEnabled() &&
               std::all_of(buttons.begin(), buttons.end(), [](UI::Window* b) { return b->IsEnabled(); });
    }
    bool StripGreyed()
    {
        const std::vector<UI::Window*>& buttons = Tools().GetChildren();
        return std::none_of(buttons.begin(), buttons.end(), [](UI::Window* b) { return b->IsEnabled(); });
    }

    // Mouse event kinds of the frame: 0 left down, 1 left up, 6 move.
    void Mouse(uint32_t type, UI::Point at, uint32_t modifiers)
    {
        KvMouseRecord record {at.x, at.y, 0, type, modifiers, 0, 0};
        EXPECT_EQ(Call(30, 1, slot, &record), kPluginOk);
    }
    void ClickAt(UI::Point at)
    {
        Mouse(6, at, 0);
        Mouse(0, at, 1);
        Mouse(1, at, 0);
        Tick();
    }
    void Click(const UI::Window& window)
    {
        const UI::Rect r = window.GetFrameRect();
        ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    void Key(uint32_t key)
    {
        KvKeyRecord down {0, key, 0, 0, 0, 0};
        EXPECT_EQ(Call(29, 1, slot, &down), kPluginOk);
        KvKeyRecord up {1, key, 0, 0, 0, 0};
        EXPECT_EQ(Call(29, 1, slot, &up), kPluginOk);
        Tick();
    }

    // The picker's "All", then a click in pool 1's row, near its top left where the empty
    // pool's own controls are not.
    void EnterAllPoolsAndPickTheEmptyPool()
    {
        Click(PickerButton("All Full Picker Button"));
        ASSERT_TRUE(PumpUntil([&] { return Root().GetPanels().allPools->IsActive(); }));
        EXPECT_TRUE(StripUsable()) << "pool 0, selected, holds a sample";
        const UI::Rect row = Root().GetPanels().pools[1]->GetFrameRect();
        ClickAt({row.left + 60, row.top + 10});
        ASSERT_EQ(Controller().GetSelectedPool(), 1u);
        EXPECT_TRUE(PumpUntil([&] { return StripGreyed(); })) << "pool 1, selected, is empty";
    }
};

TEST_F(EditorAllPoolsTools, BackInPoolZerosViewTheStripTakesAClickAtOnce)
{
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"the picker's pool 1 button", [&] { Click(PickerButton("1 Full Picker Button")); }},
        {"Tab", [&] { Key(9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tools().SetRadioButtonSelected(String("Time Select"), true);
        ASSERT_EQ(Controller().GetSelectionController()->GetCurrentTool(), kTimeSelectTool);
        ASSERT_NO_FATAL_FAILURE(EnterAllPoolsAndPickTheEmptyPool());
        c.leave();
        ASSERT_TRUE(PumpUntil([&] { return !Root().GetPanels().allPools->IsActive(); }));
        ASSERT_EQ(Controller().GetDockedPanel(), 0);
        ASSERT_EQ(Controller().GetSelectedPool(), 0u);
        // No drag over the spectrogram in between: the strip is usable as the view comes back.
        EXPECT_TRUE(StripUsable());
        UI::Window* brush = Tools().GetChild(String("Brush"));
        ASSERT_NE(brush, nullptr);
        Click(*brush);
        EXPECT_EQ(Controller().GetSelectionController()->GetCurrentTool(), kBrushTool);
    }
}

// Within the all-pools view the strip follows the picked pool both ways.
TEST_F(EditorAllPoolsTools, PickingThePoolWithASampleInTheAllPoolsViewMakesTheStripUsable)
{
    ASSERT_NO_FATAL_FAILURE(EnterAllPoolsAndPickTheEmptyPool());
    const UI::Rect row = Root().GetPanels().pools[0]->GetFrameRect();
    ClickAt({row.left + 60, row.top + 10});
    ASSERT_EQ(Controller().GetSelectedPool(), 0u);
    EXPECT_TRUE(StripUsable());
    Click(*Tools().GetChild(String("Brush")));
    EXPECT_EQ(Controller().GetSelectionController()->GetCurrentTool(), kBrushTool);
}

} // namespace
