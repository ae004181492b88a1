// Test labels: realtime
// The modulation panel's edits on the UI thread while the audio thread runs the whole
// synthesizer's blocks: the audio side allocates nothing and takes no lock but the processing
// lock (and the host pools' few-instruction ones).
#include "BlocksRunning.h"

#include "vesk/controllers/ModController.h"
#include "vesk/controllers/PianoController.h"
#include "vesk/display/MeterUI.h"
#include "vesk/meter/ModResult.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

namespace {

using ModRealTimeTest = RealTimeTest::BlocksRunning;

TEST_F(ModRealTimeTest, DepthEditsNotesAndShapeSubscriptionsAcrossAnLFOSwitch)
{
    UI::Canvas canvas("Test");
    canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&set));
    canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(&set));
    canvas.SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(contents.GetModRouting().get()));
    UI::Frame frame(&canvas);
    UI::Window modView(&frame, nullptr, "Mod View");
    UI::ModController mod(&element, &element, &canvas, &modView);
    mod.Initialize();
    // The path is resolved after Initialize. The any_cast below matches the exact pointer type and
    // throws on another one, while the assertion catches a null pointer.
    const std::any bound = canvas.ResolveKeyPath(String("Mod.LFO_Depth"));
    Controller::FloatParam* depth = std::any_cast<Controller::FloatParam*>(bound);
    ASSERT_NE(depth, nullptr);
    Controller::EnumParam& selected = *element.GetEnumController(String("Selected_LFO"));
    UI::PianoController& piano = *root.GetPianoController();
    const auto shape = element.GetModMeterDelegate(String("LFO0_Shape"));

    WhileBlocksRun([&] {
        for (int round = 0; round < 60; ++round) {
            // From round 30 on, the same bound depth parameter edits the LFO at index 3. The last
            // round is 59, and 59 % 10 / 10 leaves its depth at 0.9, as checked at the end.
            if (round == 30)
                selected.SetValue(3);
            depth->SetValue(float(round % 10) / 10.0f);
            // An odd round releases the note of the even round before it: round 12 starts 60, and
            // round 13 computes 61 and stops 60. The wrap at 12 falls on an even round, so the
            // subtraction never leaves the octave.
            const uint8_t note = uint8_t(60 + round % 12);
            if (round % 2 == 0)
                piano.NoteOn(note);
            else
                piano.NoteOff(uint8_t(note - 1));
            // The meter lives for one ServiceUI call and is destroyed at the closing brace, so
            // subscribing and unsubscribing both happen while blocks run. The count of 0 at the
            // end shows that none of the six stayed subscribed.
            if (round % 10 == 0) {
                UI::MeterUI<MeterResults::ModResult> meter(nullptr, shape.get());
                set.ServiceUI();
            }
            set.ServiceUI();
        }
    });
    EXPECT_EQ(mod.GetSelectedLFO(), 3);
    EXPECT_FLOAT_EQ(element.GetFloatController(String("LFO3_Depth"))->GetValue(), 0.9f);
    EXPECT_EQ(shape->GetSubscriberCount(), 0);
}

} // namespace
