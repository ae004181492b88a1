// Amount drags, source assignments and meter re-targeting on the UI thread while the audio
// thread runs the whole synthesizer's blocks: the audio side allocates nothing and takes no lock
// but the processing lock.
#include "vesk/plugin/controllers/BlocksRunning.h"

#include "vesk/controllers/ModController.h"
#include "vesk/modulation/VeskMiniKnob.h"
#include "vesk/modulation/VeskModControllerCommon.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/modulation/VeskModKnobAmountContainer.h"
#include "vesk/modulation/VeskModMeter.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

namespace {

using ModControlsRealTimeTest = RealTimeTest::BlocksRunning;

TEST_F(ModControlsRealTimeTest, AmountDragsAssignmentsAndMeterRetargeting)
{
    UI::Canvas canvas("Test");
    canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&set));
    canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(&set));
    canvas.SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(contents.GetModRouting().get()));
    canvas.SetValueForKey("ModMeterDelegates", &element.GetModMeterDelegatesByKey());
    UI::Frame frame(&canvas);
    UI::Window root(&frame, nullptr, "Root");
    UI::Window modView(&frame, &root, "Mod View");
    UI::ModController mod(&element, &element, &canvas, &modView);
    mod.Initialize();
    auto* knob = new UI::VeskModKnob(&frame, &root, "Cutoff");
    knob->SetBounds(0, 0, 88, 77);
    knob->SetControllerKeyPath(String("dsp.Vesk Element.Filter_Cutoff"));
    UI::VeskMiniKnob& mini = *knob->GetAmounts()->GetKnob(0);
    UI::VeskModMeterContainer& meter = *knob->GetMeterContainer();
    const char* const paths[] = {"Mod.LFO_Shape", "dsp.Vesk Element.Master_Gain", "dsp.Vesk Element.Filter_Cutoff"};

    WhileBlocksRun([&] {
        for (int round = 0; round < 30; ++round) {
            mini.AssignSource(String(round % 3 == 0 ? "LFO1" : round % 3 == 1 ? "ENV0" : "None"));
            mini.OnMouseDown({10, 20}, UI::MouseFlag::kLeft);
            mini.OnMouseMove({10, 20 - round % 7}, UI::MouseFlag::kLeft);
            mini.OnMouseUp({10, 20 - round % 7}, 0);
            knob->GetTargetState().HandleModAssignItem(String(round % 2 ? "Macro2" : "Clear"));
            meter.SetKeyPath(String(paths[round % 3]));
            meter.SetSourceIndex(round % 5);
            set.ServiceUI();
        }
    });
    EXPECT_EQ(std::string(meter.GetMeterPath().CStr()), "Filter_Cutoff");
    delete knob;
}

} // namespace
