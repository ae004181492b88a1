// Test labels: realtime
// Amount drags, source assignments, meter re-targeting and the delay panel's linked knobs on the UI
// thread while the audio thread runs the whole synthesizer's blocks: the audio side allocates
// nothing and takes no lock but the processing lock.
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/controllers/BlocksRunning.h"

#include "vesk/controllers/EffectsController.h"
#include "vesk/controllers/ModController.h"
#include "vesk/modulation/VeskMiniKnob.h"
#include "vesk/modulation/VeskModControllerCommon.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/modulation/VeskModKnobAmountContainer.h"
#include "vesk/modulation/VeskModMeter.h"
#include "vesk/panels/DelayPanel.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

namespace {

using ModControlsRealTimeTest = RealTimeTest::BlocksRunning;

// Each round assigns a source, drags an amount, assigns through the knob's menu path and points
// the meter elsewhere. The periods 2, 3, 5 and 7 differ, so the 30 rounds combine these edits in
// many ways.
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
    // On the heap and deleted at the end of the test, while the windows on the stack that it was
    // built under still exist.
    auto* knob = new UI::VeskModKnob(&frame, &root, "Cutoff");
    knob->SetBounds(0, 0, 88, 77);
    knob->SetControllerKeyPath(String("dsp.Vesk Element.Filter_Cutoff"));
    UI::VeskMiniKnob& mini = *knob->GetAmounts()->GetKnob(0);
    UI::VeskModMeterContainer& meter = *knob->GetMeterContainer();
    // The first path names no LFO, so the container adds the source index to it; the other two are
    // complete.
    const char* const paths[] = {"Mod.LFO_Shape", "dsp.Vesk Element.Master_Gain", "dsp.Vesk Element.Filter_Cutoff"};

    WhileBlocksRun([&] {
        for (int round = 0; round < 30; ++round) {
            mini.AssignSource(String(round % 3 == 0 ? "LFO1" : round % 3 == 1 ? "ENV0" : "None"));
            mini.OnMouseDown(TestMouse::Down({10, 20}, UI::MouseFlag::kLeft));
            // The drag goes up by 0 to 6 pixels, so some rounds press and release without moving.
            mini.OnMouseMove(TestMouse::Move({10, 20 - round % 7}, UI::MouseFlag::kLeft));
            mini.OnMouseUp(TestMouse::Up({10, 20 - round % 7}));
            // Even rounds clear all slots, including the one the small knob has just filled; odd
            // rounds add a source to a free slot. Connections are thus both made and broken while
            // blocks run.
            knob->GetTargetState().HandleModAssignItem(String(round % 2 ? "Macro2" : "Clear"));
            meter.SetKeyPath(String(paths[round % 3]));
            meter.SetSourceIndex(round % 5);
            set.ServiceUI();
        }
    });
    // Round 29 is the last and 29 % 3 is 2, the cutoff path. It already names its parameter, so
    // the source index 4 set after it leaves no trace.
    EXPECT_EQ(std::string(meter.GetMeterPath().CStr()), "Filter_Cutoff");
    delete knob;
}

TEST_F(ModControlsRealTimeTest, LinkedDelayEdits)
{
    UI::Canvas canvas("Test", 0, 0, String(), "UI/Layout");
    UI::PrepareCanvas(canvas);
    RegisterWidgetTypes(canvas);
    canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&set));
    canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(&set));
    canvas.SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(contents.GetModRouting().get()));
    UI::EffectsController effects(canvas);
    UI::Frame frame(&canvas);
    UI::Window root(&frame, nullptr, "Root");
    // The member root of the fixture, hidden here by the local window of the same name. The link
    // is set before the panel is built, so the panel's button must come up switched on.
    this->root.SetDelayTimeLinked(true);
    auto* delay = new UI::DelayPanel(&frame, &root, &this->root);
    UI::VeskModKnob* time[] = {delay->GetTimeKnob(0), delay->GetTimeKnob(1)};
    UI::VeskModKnob* feedback[] = {delay->GetFeedbackKnob(0), delay->GetFeedbackKnob(1)};
    ASSERT_TRUE(delay->GetLinkButton()->IsOn());
    // A knob on a private parameter would still turn, but its edits would miss the shared
    // parameters and the test would prove nothing about the audio thread.
    for (UI::VeskModKnob* knob : {time[0], time[1], feedback[0], feedback[1]})
        ASSERT_FALSE(knob->IsBoundToPrivateParam()) << knob->GetName().CStr();

    WhileBlocksRun([&] {
        for (int round = 0; round < 30; ++round) {
            // Host sync is off for five rounds and on for the next five, so the time knobs are
            // edited in both modes.
            delay->GetHostSyncButton()->SetOn(round % 10 >= 5);
            // The edited side alternates, so the link has to carry changes from either knob to the
            // other.
            UI::VeskModKnob* edited = time[round % 2];
            edited->ApplyTypedText(String::Number(100 + 10 * round));
            edited->OnMouseDown(TestMouse::Down({44, 60}, UI::MouseFlag::kLeft));
            edited->OnMouseMove(TestMouse::Move({44, 60 - round % 7}, UI::MouseFlag::kLeft));
            edited->OnMouseUp(TestMouse::Up({44, 60 - round % 7}));
            feedback[round % 2]->ApplyTypedText(String::Number(round));
            set.ServiceUI();
        }
    });
    // The two times are compared with each other and not with a number, because a drag follows the
    // typed text and moves the value on.
    EXPECT_FLOAT_EQ(time[0]->GetController()->GetValue(), time[1]->GetController()->GetValue());
    EXPECT_FLOAT_EQ(feedback[0]->GetController()->GetValue(), 29.0f);
    // Round 29 types 29 into the second feedback knob; the first one can hold 29 just because the
    // link copied it there.
    EXPECT_FLOAT_EQ(feedback[1]->GetController()->GetValue(), 29.0f);
    delete delay;
}

} // namespace
