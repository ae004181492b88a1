// Test labels: realtime
// The piano strip played while the audio thread runs the synth element's blocks: keyboard notes
// and glides, key-range drags on the key map and both wheels leave the audio side alone (no
// allocation, no lock but the processing lock).
#include "vesk/views/PianoView.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/panels/KeyMapView.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/Wheel.h"

#include "ViewFixture.h"

#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "Canvas/UI/support/MouseEvents.h"
#include "support/HostAudioSide.h"

namespace {

class PianoViewRealTime : public ViewTest::Fixture {};

TEST_F(PianoViewRealTime, NotesRangeDragsAndWheelsLeaveTheAudioSideAlone)
{
    LoadPool(0, 441000);
    auto* view = new UI::PianoView(&frame, rootView.get(), &Controller());
    view->SetBounds(0, 600, 900, view->Height());
    UI::PianoRollKeyboard& keyboard = *view->GetKeyboard();
    UI::KeyMapView& keyMap = *view->GetKeyMapView();
    DSP::Vesk::VeskElement& element = Element();
    std::vector<float> left(32), right(32);
    float* channels[] = {left.data(), right.data()};
    const auto block = [&] {
        DSP::ReferenceElementHost::ProcessCall call(host);
        element.ProcessMainBus(32, channels);
    };
    const auto low = [&](unsigned note) {
        for (const auto& key : keyboard.GetKeys())
            if (key.note == note)
                return UI::Point {(key.left + key.right) / 2, key.bottom - 5};
        return UI::Point {};
    };
    bool sounded = false;
    const auto report = TestSupport::RunBlocksWhileEditing(host, block, [&] {
        for (int round = 0; round < 3; ++round) {
            keyboard.OnMouseDown(TestMouse::Down(low(60)));
            keyboard.OnMouseMove(TestMouse::Move(low(62)));
            keyboard.OnMouseMove(TestMouse::Move(low(64)));
            // The engine reports the note through its two words while the key is held.
            sounded = TestSupport::Eventually([&] { return element.GetSoundingNotes().test(64); }) || sounded;
            view->RefreshKeyboard();
            keyboard.OnMouseUp(TestMouse::Up(low(64)));

            const UI::Rect bar = keyMap.RangeRect(0);
            const int y = bar.top + 2;
            keyMap.OnMouseDown(TestMouse::Down({(bar.left + bar.right) / 2, y}));
            keyMap.OnMouseMove(TestMouse::Move({(bar.left + bar.right) / 2 - 100, y}));
            keyMap.OnMouseUp(TestMouse::Up({(bar.left + bar.right) / 2 - 100, y}));
            keyMap.OnMouseDown(TestMouse::Down({bar.right, y}));
            keyMap.OnMouseMove(TestMouse::Move({bar.right - 40, y}));
            keyMap.OnMouseUp(TestMouse::Up({bar.right - 40, y}));

            view->GetPitchWheel()->ValueChanged(6000.0f);
            view->GetModWheel()->ValueChanged(90.0f);
            view->OnPitchWheelReleased();
            for (int tick = 0; tick < 4; ++tick)
                view->RefreshKeyboard();
            view->GetModWheel()->ValueChanged(0.0f);
        }
    });
    EXPECT_TRUE(sounded);
    EXPECT_EQ(element.GetPitchWheelPosition(), 0);
    TestSupport::ExpectAudioSideAlone(report);
}

} // namespace
