// Test labels: realtime
// Controls dragged on the UI thread while the audio thread runs the synthesizer element's blocks:
// the edits reach the audio side as commands, and the audio side allocates nothing and waits on
// no lock but the processing lock (and the host pools' few-instruction ones).
#include "vesk/plugin/synth/element/ElementControlFixture.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "ui/composite/Slider.h"
#include "ui/composite/SliderGroup.h"
#include "ui/controls/Knob.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "Canvas/UI/support/MouseEvents.h"
#include "support/HostAudioSide.h"

namespace {

// Runs blocks on another thread while `drag` moves a control bound to `gain` on this one: step
// -1 presses, 0-299 move, 300 releases. Then as many blocks again as the drag left commands for.
void DragWhileBlocksRun(ElementControlTest::Element& e, Controller::FloatParam* gain,
                        const std::function<void(int)>& drag)
{
    float shown = 0;
    const auto report = TestSupport::RunBlocksWhileEditing(
        e.host, [&] { e.Block(); },
        [&] {
            for (int step = -1; step <= 300; ++step) {
                drag(step);
                if (step >= 0 && step % 10 == 0)
                    e->PollParameterChanges();
            }
            shown = gain->GetValue();
        });
    e->PollParameterChanges();

    TestSupport::ExpectAudioSideAlone(report);
    // The drag's last value reached the audio side.
    EXPECT_FLOAT_EQ(e.Float(ElementControlTest::kProcessing, "Master_Gain"), shown);
    EXPECT_NE(shown, gain->GetDefaultValue());
}

// To and fro along one axis, with a jump every seventh step.
int Travel(int step)
{
    return (step < 150 ? -1 : 1) - (step % 7 == 0 ? 3 : 0);
}

// A group with a 215-pixel slider: 200 positions over the gain's range.
struct GainGroup : UI::SliderGroup {
    GainGroup(UI::Frame* frame, Controller::FloatParam* param)
        : SliderGroup(frame, nullptr, "Gain", "", UI::Orientation::kHorizontal, param)
    {
        SetBounds(0, 0, 215, 20);
        slider_ = new UI::Slider(frame, this, "Gain Slider", 0);
        slider_->SetBounds(0, 0, 215, 20);
        ConnectSlider();
        UpdateSliderPosition();
        UpdateReadout();
    }
    String GetLabelText() const override { return String("Gain"); }
};

TEST(ControlDragRealTimeTest, DraggingAKnobWhileBlocksRunAllocatesNothingOnTheAudioSide)
{
    HeadlessWindows windows;
    ElementControlTest::Element e;
    e.host.SetForcedRunning(true);
    Controller::FloatParam* gain = e->GetFloatController(String("Master_Gain"));
    ASSERT_NE(gain, nullptr);
    UI::Canvas canvas("ControlDragRealTimeTest");
    UI::Frame frame(&canvas);
    UI::Knob knob(&frame, nullptr, "Gain", "Gain", gain, 1);
    knob.SetBounds(0, 0, 60, 40);

    UI::Point at {20, 30};
    DragWhileBlocksRun(e, gain, [&](int step) {
        if (step < 0) {
            knob.OnMouseDown(TestMouse::Down(at, UI::MouseFlag::kLeft));
            return;
        }
        if (step == 300) {
            knob.OnMouseUp(TestMouse::Up(at));
            return;
        }
        at.y += Travel(step);
        knob.OnMouseMove(TestMouse::Move(at, UI::MouseFlag::kLeft));
    });
}

TEST(ControlDragRealTimeTest, DraggingASliderGroupWhileBlocksRunAllocatesNothingOnTheAudioSide)
{
    HeadlessWindows windows;
    ElementControlTest::Element e;
    e.host.SetForcedRunning(true);
    Controller::FloatParam* gain = e->GetFloatController(String("Master_Gain"));
    ASSERT_NE(gain, nullptr);
    UI::Canvas canvas("ControlDragRealTimeTest");
    UI::Frame frame(&canvas);
    GainGroup group(&frame, gain);
    UI::Slider& slider = *group.GetSlider();

    // A press on the track away from the thumb, then to and fro along it.
    UI::Point at {200, 10};
    DragWhileBlocksRun(e, gain, [&](int step) {
        if (step < 0) {
            slider.OnMouseDown(TestMouse::Down(at, UI::MouseFlag::kLeft));
            return;
        }
        if (step == 300) {
            slider.OnMouseUp(TestMouse::Up(at));
            return;
        }
        at.x += Travel(step);
        slider.OnMouseMove(TestMouse::Move(at, UI::MouseFlag::kLeft));
    });
}

} // namespace
