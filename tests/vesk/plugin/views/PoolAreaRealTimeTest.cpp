// Test labels: realtime
// The pool menu's loads, copies, pastes and clears and the time view's edits while the audio
// thread runs the whole synthesizer's blocks: the audio side allocates nothing and waits on no
// lock but the processing lock.
#include <memory>
#include <vector>

#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/controllers/BlocksRunning.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/TimeController.h"
#include "vesk/views/PoolMenu.h"
#include "vesk/views/TimeView.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskScrubText.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

namespace {

using PoolAreaRealTime = RealTimeTest::BlocksRunning;

TEST_F(PoolAreaRealTime, MenuActionsAndTimingEditsLeaveTheAudioSideAlone)
{
    HeadlessWindows windows;
    FileTestSupport::ScratchFolder folder;
    UI::Canvas canvas {"PoolArea", 0, 0, String(), "UI/Layout"};
    RegisterWidgetTypes(canvas);
    canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&set));
    UI::Frame frame {&canvas};
    UI::Window parent {&frame, nullptr, "Root"};
    parent.SetBounds(0, 0, 1000, 700);
    // 22050 frames at 44100 Hz make half a second of a constant 0.25.
    const String path = SampleTest::WriteWav(folder, "s.wav", {std::vector<float>(22050, 0.25f)}, 44100);
    auto* view = new UI::TimeView(&frame, &parent, &root);
    view->SetBounds(0, 0, 1000, 27);
    bool cleared = false;
    // The windows and the wave file are made before this call, so only the edits under test run
    // against the audio blocks.
    WhileBlocksRun([&] {
        root.GetSynthController(0, true)->LoadSampleFile(path, 0);
        root.GetTimeController()->Refresh();
        // One menu state, taken once, serves all four Run calls, though the last of them clears
        // pool 0.
        const UI::PoolMenu::State state = UI::PoolMenu::State::Of(true, nullptr);
        // The copy from pool 0 has to come before the paste into pool 1, which takes what was
        // copied.
        UI::PoolMenu::Run(root, 0, UI::PoolMenu::kCopyParameters, state, nullptr);
        UI::PoolMenu::Run(root, 1, UI::PoolMenu::kPasteParameters, state, nullptr);
        UI::PoolMenu::Run(root, 0, UI::PoolMenu::kLoadSample, state, nullptr);
        // The timing edits stand between pool 0's load and its clear, so that they are made while
        // it holds a sample.
        view->OnXFadeLengthChanged(300.0f);
        view->OnLoopStartChanged(100.5);
        view->GetStartOffset()->SetValue(20.0);
        view->GetStartDelay()->SetValue(10.0);
        UI::PoolMenu::Run(root, 0, UI::PoolMenu::kClearSample, state, nullptr);
        // Read straight after the clear and kept in a flag, so the check itself can wait until
        // WhileBlocksRun has returned.
        cleared = element.GetPoolClip(0) == nullptr;
    });
    EXPECT_TRUE(cleared);
}

} // namespace
