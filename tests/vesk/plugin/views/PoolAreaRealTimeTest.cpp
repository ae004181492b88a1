// The pool menu's loads, copies, pastes and clears and the time view's edits while the audio
// thread runs the synth element's blocks: the audio side allocates nothing and waits on no lock
// but the processing lock.
#include "vesk/views/PoolMenu.h"
#include "vesk/views/TimeView.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/VeskScrubText.h"

#include "ViewFixture.h"

#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "support/HostAudioSide.h"

namespace {

class PoolAreaRealTime : public ViewTest::Fixture {};

TEST_F(PoolAreaRealTime, MenuActionsAndTimingEditsLeaveTheAudioSideAlone)
{
    const String path = SampleTest::WriteWav(folder, "s.wav", {std::vector<float>(22050, 0.25f)}, 44100);
    auto* view = new UI::TimeView(&frame, rootView.get(), &Controller());
    view->SetBounds(0, 0, 1000, 27);
    DSP::Vesk::VeskElement& element = Element();
    std::vector<float> left(32), right(32);
    float* channels[] = {left.data(), right.data()};
    const auto block = [&] {
        DSP::ReferenceElementHost::ProcessCall call(host);
        element.ProcessMainBus(32, channels);
    };
    bool cleared = false;
    const auto report = TestSupport::RunBlocksWhileEditing(host, block, [&] {
        Controller().GetSynthController(0, true)->LoadSampleFile(path, 0);
        Controller().GetTimeController()->Refresh();
        const UI::PoolMenu::State state = UI::PoolMenu::State::Of(true, nullptr);
        UI::PoolMenu::Run(Controller(), 0, UI::PoolMenu::kCopyParameters, state, nullptr);
        UI::PoolMenu::Run(Controller(), 1, UI::PoolMenu::kPasteParameters, state, nullptr);
        UI::PoolMenu::Run(Controller(), 0, UI::PoolMenu::kLoadSample, state, nullptr);
        view->OnXFadeLengthChanged(300.0f);
        view->OnLoopStartChanged(100.5);
        view->GetStartOffset()->SetValue(20.0);
        view->GetStartDelay()->SetValue(10.0);
        UI::PoolMenu::Run(Controller(), 0, UI::PoolMenu::kClearSample, state, nullptr);
        cleared = element.GetPoolClip(0) == nullptr;
    });
    EXPECT_TRUE(cleared);
    TestSupport::ExpectAudioSideAlone(report);
}

} // namespace
