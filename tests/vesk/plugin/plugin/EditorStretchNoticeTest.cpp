// Test labels: editor
// The time-stretch notice as a user reaches it in the editor opened through the entry point: pool 0
// holds a sample and its pitch mode is switched to the time-stretch mode in the drop-down, as the
// gallery's state does; the global strip's "Voices:" label, lit from then on, opens the notice too.
#include "EditorSceneFixture.h"

#include "EditorStates.h"

#include "vesk/panels/PopupManager.h"
#include "vesk/panels/VennicRTPopup.h"
#include "vesk/views/GlobalView.h"

#include "ui/controls/MultiText.h"
#include "ui/controls/PixmapButton.h"

#include <algorithm>

namespace {

class EditorStretchNoticeTest : public EditorSceneFixture, public ::testing::WithParamInterface<bool> {
protected:
    static constexpr int kNotice = 26;

    UI::VeskView& Root() { return *Window()->GetRootView(); }
    UI::VennicRTPopup* Notice() { return dynamic_cast<UI::VennicRTPopup*>(Root().GetManager().GetPopup(kNotice)); }
    bool NoticeShown() { return Notice() != nullptr && Notice()->IsVisible(); }
    UI::Window& VoicesLabel() { return *Root().GetPanels().global->GetChild(String("Voices Scrub Label")); }

    // A left press and release at a frame point, as the host hands them on (opcode 30).
    void ClickAt(UI::Point at)
    {
        for (const uint32_t type : {6u, 0u, 1u}) {
            KvMouseRecord record {at.x, at.y, 0, type, type == 0 ? 1u : 0u, 0, 0};
            EXPECT_EQ(Call(30, 1, slot, &record), kPluginOk);
        }
        Tick();
    }
    void Click(const UI::Window& window)
    {
        const UI::Point at = window.GetAbsolutePosition();
        ClickAt({at.x + window.Width() / 2, at.y + window.Height() / 2});
    }
    // The clicks of the gallery's state that picks the time-stretch pitch mode for pool 0.
    void SwitchToStretch()
    {
        const auto& states = PluginHost::EditorStates();
        const auto state = std::find_if(states.begin(), states.end(), [](const PluginHost::EditorState& s) {
            return std::string(s.name) == "vennic-pitch-mode";
        });
        ASSERT_NE(state, states.end());
        for (const PluginHost::EditorAction& action : state->actions)
            ClickAt({action.x, action.y});
    }
};

// Switching to the time-stretch mode shows the notice, telling of the pool now using it, unless
// the user turned it off; either way the lit "Voices:" label opens it, before which it opens nothing.
TEST_P(EditorStretchNoticeTest, TheSwitchAndThenTheVoicesLabelOpenTheNotice)
{
    const bool dontShow = GetParam();
    BringInScene(PluginHost::Selection {0.0, 2.5, 80.0, 4000.0});
    OpenEditor();
    ASSERT_NE(Notice(), nullptr);
    Notice()->GetSettings()->SetBool(String("VennicRTDontShow"), dontShow);
    ASSERT_FALSE(VoicesLabel().IsEnabled()) << "no pool stretches yet";
    Click(VoicesLabel());
    EXPECT_FALSE(NoticeShown());

    SwitchToStretch();
    ASSERT_TRUE(PumpUntil([&] { return VoicesLabel().IsEnabled(); })) << "the label stays unlit";
    EXPECT_EQ(NoticeShown(), !dontShow);
    const std::string loaded(Notice()->GetLoadedStatusText()->GetProperty<String>("Text").ValueOr(String()).CStr());
    EXPECT_TRUE(loaded.starts_with("1 loaded sample is using Vennic RT")) << loaded;
    if (NoticeShown())
        Click(*Notice()->GetCloseButton());
    ASSERT_FALSE(NoticeShown());

    Click(VoicesLabel());
    EXPECT_TRUE(NoticeShown());
}

INSTANTIATE_TEST_SUITE_P(Notice, EditorStretchNoticeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TurnedOff" : "Shown"; });

} // namespace
