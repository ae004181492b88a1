// Test labels: realtime
// A knob, a scrub text and an on/off button on the synthesizer's own parameters, moved by drags,
// keys, the wheel and typed text on the UI thread while the audio thread runs the whole
// synthesizer's blocks: the audio side allocates nothing and takes no lock but the processing
// lock (and the host pools' few-instruction ones).
#include <memory>
#include <string>
#include <vector>

#include "vesk/plugin/controllers/BlocksRunning.h"

#include "vesk/panels/MacroView.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskScrubText.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/FloatParam.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/VirtualKeys.h"
#include "ui/core/Window.h"

namespace {

// The blocks running, and a headless canvas with twelve fonts on which the set's parameters resolve.
class ProductWidgetsRealTimeTest : public RealTimeTest::BlocksRunning {
protected:
    // Runs once the members are built, so the canvas and the set both exist. Fonts 0 to 11 get
    // sizes 8 to 19, and the "dsp" key must be in place before a widget looks up a path that
    // starts with it, such as "dsp.Vesk Element.ENV0_Attack".
    ProductWidgetsRealTimeTest()
    {
        for (unsigned i = 0; i < 12; ++i)
            canvas.SetFont(i, std::make_shared<UI::Font>(&canvas, TextFixture::Mono(8.0f + float(i))));
        canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&set));
    }

    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"Test"};
    UI::Frame frame {&canvas};
};
namespace Key = UI::VirtualKey;

TEST_F(ProductWidgetsRealTimeTest, KnobScrubTextAndOnOffButtonMoveSynthesizerParameters)
{
    UI::Window view(&frame, nullptr, "View");
    view.SetBounds(0, 0, 400, 300);

    Controller::FloatParam& rate = *element.GetFloatController(String("LFO0_Rate"));
    Controller::BoolParam& sync = *element.GetBoolController(String("LFO0_Sync"));
    auto* knob = new UI::VeskKnob(&frame, &view, "Rate", "Rate", &rate, UI::VeskKnob::Normal, UI::VeskKnob::Below,
                                  false, UI::VeskKnob::Numeric, 2, 0);
    knob->SetBounds(10, 10, 62, 60);
    // Given a key path instead of a pointer, this widget has to find its parameter through the
    // canvas. The reads of ENV0_Attack before and after the run go to the element directly, so
    // they also check where the path led.
    auto* scrub = new UI::VeskScrubText(&frame, &view, "Attack", "dsp.Vesk Element.ENV0_Attack");
    scrub->SetBounds(100, 10, 60, 15);
    auto* button = new UI::VeskProperOnOffButton(&frame, &view, "Sync", "Sync", UI::VeskProperOnOffButton::Normal,
                                                 &sync);
    button->SetBounds(200, 10, 62, 25);
    const bool syncBefore = sync.GetValue();
    const float attackBefore = element.GetFloatController(String("ENV0_Attack"))->GetValue();

    WhileBlocksRun([&] {
        for (int round = 0; round < 20; ++round) {
            knob->OnMouseDown(TestMouse::Down({20, 40}, UI::MouseFlag::kLeft));
            // The move goes to y 40, 35, 30 or 25 by turns, so rounds 0, 4, 8 and so on are a
            // press and release without movement.
            knob->OnMouseMove(TestMouse::Move({20, 40 - 5 * (round % 4)}, UI::MouseFlag::kLeft));
            knob->OnMouseUp(TestMouse::Up({20, 40}, UI::MouseFlag::kLeft));
            knob->OnKeyDown(round % 2 == 0 ? Key::kUp : Key::kDown, 0, 0);
            knob->OnKeyUp(round % 2 == 0 ? Key::kUp : Key::kDown, 0);
            // Even rounds turn the wheel by 120 and odd ones by -240, a net -1200 over the twenty
            // rounds; where the knob ends is settled by the text typed after the loop.
            knob->OnMouseWheel(TestMouse::Wheel({5, 5}, round % 2 == 0 ? 120 : -240));
            scrub->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft));
            // Moves up by 0, 1 or 2 pixels, and the wheel below turns one way only, so the rounds
            // don't undo one another before the final comparison.
            scrub->OnMouseMove(TestMouse::Move({5, 5 - round % 3}, UI::MouseFlag::kLeft));
            scrub->OnMouseUp(TestMouse::Up({5, 5 - round % 3}, UI::MouseFlag::kLeft));
            scrub->OnMouseWheel(TestMouse::Wheel({5, 5}, 120));
            button->PerformClick();
            set.ServiceUI();
        }
        // Typing the range's lower end last gives the knob a known result whatever the gestures
        // did. The click after it is the odd one: twenty in the loop bring the switch back to its
        // start.
        knob->ApplyTypedText(std::to_string(rate.GetRange().first).c_str());
        button->PerformClick();
        set.ServiceUI();
    });
    const auto range = rate.GetRange();
    EXPECT_NEAR(rate.GetValue(), range.first, (range.last - range.first) * 1e-4f);
    EXPECT_NE(sync.GetValue(), syncBefore); // 21 clicks
    EXPECT_NE(element.GetFloatController(String("ENV0_Attack"))->GetValue(), attackBefore);
}

TEST_F(ProductWidgetsRealTimeTest, MacroKnobsMoveTheMacroParametersWhileBlocksRun)
{
    UI::MacroView view(&frame, nullptr, "Macro View", root.GetMacroController().get());
    view.SetBounds(0, 0, 320, 220);
    std::vector<Controller::FloatParam*> macros;
    for (uint32_t i = 0; i < UI::MacroView::kMacroCount; ++i) {
        // Names count from 1 and indexes from 0, so knob 0 belongs to Macro_Knob_1. Comparing
        // pointers shows that the knob drives the very parameter the path leads to.
        macros.push_back(element.GetFloatController(String("Macro_Knob_%1").ArgUInt(i + 1)));
        const String path = String("dsp.Vesk Element.Macro_Knob_%1").ArgUInt(i + 1);
        ASSERT_NE(view.GetKnob(i)->GetController(), nullptr);
        ASSERT_EQ(view.GetKnob(i)->GetController(), frame.ValueForKeyPathAs<Controller::FloatParam>(path));
        view.GetKnob(i)->SetBounds(10 + 40 * int(i), 60, 27, 32);
    }

    WhileBlocksRun([&] {
        for (int round = 0; round < 16; ++round) {
            // Sixteen rounds over eight knobs reach each knob twice, the first in rounds 0 and 8.
            // Drag, key and wheel all push upwards, so no later gesture takes back what the check
            // for a value above zero relies on.
            UI::VeskKnob& knob = *view.GetKnob(uint32_t(round % 8));
            knob.OnMouseDown(TestMouse::Down({10, 20}, UI::MouseFlag::kLeft));
            knob.OnMouseMove(TestMouse::Move({10, 20 - 10}, UI::MouseFlag::kLeft));
            knob.OnMouseUp(TestMouse::Up({10, 10}, UI::MouseFlag::kLeft));
            knob.OnKeyDown(Key::kUp, 0, 0);
            knob.OnKeyUp(Key::kUp, 0);
            knob.OnMouseWheel(TestMouse::Wheel({5, 5}, 120));
            set.ServiceUI();
        }
    });
    for (uint32_t i = 0; i < UI::MacroView::kMacroCount; ++i)
        EXPECT_GT(macros[i]->GetValue(), 0.0f) << "macro " << i + 1;
}

} // namespace
