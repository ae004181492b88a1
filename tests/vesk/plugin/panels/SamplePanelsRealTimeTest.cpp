// Test labels: realtime
// The effects mode switched from the master panel's FX mode button, and the send and master switches
// flipped under the sample and master panels, while the audio thread runs the whole synthesizer's
// blocks: the audio side allocates nothing and takes no lock but the processing lock (and the host
// pools' few-instruction ones).
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/panels/MasterPanelView.h"
#include "vesk/panels/PopupManager.h"
#include "vesk/panels/SamplePanel.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "vesk/plugin/controllers/ControllerFixture.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/Window.h"

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"

#include <string>
#include <vector>

#include "vesk/plugin/controllers/BlocksRunning.h"

namespace {

using SamplePanelsRealTime = RealTimeTest::BlocksRunning;

TEST_F(SamplePanelsRealTime, FXModeAndEffectSwitchesWhileBlocksRun)
{
    UI::Canvas canvas("SamplePanelsRealTime", 0, 0, String(), "UI/Layout");
    RegisterWidgetTypes(canvas);
    UI::PrepareCanvas(canvas);
    canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&set));
    canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(&set));
    UI::MemoryDrawContext surface("SamplePanelsRealTime");
    UI::Frame frame(&canvas, 7, &surface, {}, {0, 999, 0, 699});
    std::vector<std::string> log;
    ControllerTest::FakeView view(log);
    root.SetView(&view);
    {
        UI::PopupManager popups(&root);
        UI::Window editor(&frame, nullptr, String("Root"));
        editor.SetBounds(0, 0, 1000, 700);
        auto* master = new UI::MasterPanelView(&frame, &editor, String("Master Panel View"), &popups, 4);
        auto* panel = new UI::SamplePanel(&frame, &editor, String("Sample Panel 0"), 0, &editor, &popups, 4, 13);
        auto* fxMode = canvas.ValueForKeyPathAs<Controller::EnumParam>(String("dsp.EffectCanopy.FX Mode"));
        auto* chorusSend = canvas.ValueForKeyPathAs<Controller::BoolParam>(
            String("dsp.EffectCanopy.Chorus_SendEnabled"));
        ASSERT_NE(fxMode, nullptr);
        ASSERT_NE(chorusSend, nullptr);

        WhileBlocksRun([&] {
            for (int round = 0; round < 20; ++round) {
                master->GetFXModeButton()->SetOn(round % 2 != 0);
                panel->GetEnableButton(1)->SetOn(round % 3 == 0);
                master->GetEnableButton(2)->SetOn(round % 4 == 0);
                set.ServiceUI();
            }
        });
        // The last round (19) left the effects on the master: the send section is off.
        EXPECT_EQ(fxMode->GetValue(), 0u);
        EXPECT_TRUE(master->GetFXModeButton()->IsOn());
        EXPECT_FALSE(panel->GetSendKnob(0)->IsEnabled());
        master->GetFXModeButton()->SetOn(false);
        EXPECT_EQ(fxMode->GetValue(), 1u);
        EXPECT_EQ(panel->GetSendKnob(1)->IsEnabled(), chorusSend->GetValue());
    }
    root.SetView(nullptr);
}

} // namespace
