// Test labels: realtime
// Shape and envelope drags and LFO switches in the LFO and envelope panels on the UI thread while
// the audio thread runs the whole synthesizer's blocks: the audio side allocates nothing and
// takes no lock but the processing lock.
#include "vesk/plugin/controllers/BlocksRunning.h"

#include "vesk/controllers/ModController.h"
#include "vesk/modulation/ADSRView.h"
#include "vesk/modulation/EnvelopeView.h"
#include "vesk/modulation/LFOView.h"
#include "vesk/modulation/LFOWavetableView.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <memory>

namespace {

using LFOEnvelopeRealTimeTest = RealTimeTest::BlocksRunning;
using UI::MouseFlag::kLeft;

TEST_F(LFOEnvelopeRealTimeTest, ShapeAndEnvelopeDragsAndLFOSwitches)
{
    UI::Canvas canvas("Test", 0, 0, String(), "UI/Layout");
    // Key paths in the layouts start with these names, so they are set before any view is built.
    // "dsp" and "DSPSet" lead to the same object.
    canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&set));
    canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(&set));
    canvas.SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(contents.GetModRouting().get()));
    canvas.SetValueForKey("ModMeterDelegates", &element.GetModMeterDelegatesByKey());
    UI::Frame frame(&canvas);
    UI::Window root(&frame, nullptr, "Root");
    UI::Window modView(&frame, &root, "Mod View");
    // Both views share this controller. Initialize comes after they are built, so they are there
    // to receive the first selection.
    auto mod = std::make_shared<UI::ModController>(&element, &element, &canvas, &modView);
    auto* lfo = new UI::LFOView(&frame, &modView, String("LFO View"), mod);
    auto* envelope = new UI::EnvelopeView(&frame, &modView, String("Envelope View"), mod);
    mod->Initialize();
    UI::LFOWavetableView& wave = *lfo->GetWaveformView();
    UI::ADSRView& graph = *envelope->GetGraph();
    // Looked up once before the audio blocks start. The references are then used in every round.
    Controller::EnumParam& selectedLFO = *element.GetEnumController(String("Selected_LFO"));
    Controller::EnumParam& selectedEnvelope = *element.GetEnumController(String("Selected_ENV"));

    WhileBlocksRun([&] {
        for (int round = 0; round < 30; ++round) {
            // n runs from 0 to 4 over and over, while the envelope runs the other way. Round 29
            // ends with LFO 4 and envelope 0, which the checks at the end expect.
            const unsigned n = static_cast<unsigned>(round % 5);
            selectedLFO.SetValue(n);
            selectedEnvelope.SetValue(4 - n);
            // The periods 2, 3 and 5 share no factor, so the 30 rounds meet each combination of
            // LFO, sync and restart once.
            element.GetBoolController(String("LFO%1_Sync").ArgUInt(n))->SetValue(round % 2 == 0);
            element.GetBoolController(String("LFO%1_Restart").ArgUInt(n))->SetValue(round % 3 == 0);

            wave.OnMouseDown(TestMouse::Down({20, 40}, kLeft));
            // The drag goes right by as many pixels as the round's number, with Shift in odd
            // rounds. Round 0 moves to the point of the press.
            wave.OnMouseMove(TestMouse::Move({20 + round, 40}, kLeft | (round % 2 ? UI::MouseFlag::kShift : 0u)));
            wave.OnMouseUp(TestMouse::Up({20 + round, 40}));

            for (const UI::Point& node : graph.GetNodes()) {
                graph.OnMouseDown(TestMouse::Down(node, kLeft));
                // Offsets run from -4 to 4 across and -2 to 2 down, so nodes are pushed both ways.
                graph.OnMouseMove(TestMouse::Move({node.x + round % 9 - 4, node.y + round % 5 - 2}, kLeft));
                graph.OnMouseUp(TestMouse::Up({node.x + round % 9 - 4, node.y + round % 5 - 2}));
            }
            // One pixel inside the plot's left edge, where the attack segment begins. The vertical
            // drag runs from -15 to 14 pixels.
            const UI::Point curve {graph.GetGeometry().x0 + 1, 40};
            graph.OnMouseDown(TestMouse::Down(curve, kLeft));
            graph.OnMouseMove(TestMouse::Move({curve.x, curve.y + round - 15}, kLeft));
            graph.OnMouseUp(TestMouse::Up({curve.x, curve.y + round - 15}));
            // Serviced on this thread in each round, while blocks are running, so that traffic
            // between the two sides is part of the test.
            set.ServiceUI();
        }
    });
    EXPECT_EQ(mod->GetSelectedLFO(), 4);
    EXPECT_GT(element.GetFloatController(String("LFO4_Shape"))->GetValue(), 0.0f); // the drags reached it
    EXPECT_EQ(mod->GetSelectedEnvelope(), 0);
    // Deleted by hand while the windows, frame and canvas they were built on still exist.
    delete envelope;
    delete lfo;
}

} // namespace
