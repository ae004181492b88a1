// Test labels: realtime
// Undo and redo on the UI thread while the audio thread runs the whole synthesizer's blocks:
// the restored states reach the audio side as commands, and the audio side allocates nothing
// and waits on no lock but the processing lock (and the host pools' few-instruction ones).
#include "BlocksRunning.h"

#include "vesk/controllers/UndoRedoController.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "dsp/selection/Region.h"

#include "kvbase/util/params/FloatParam.h"

namespace {

using UndoRedoRealTimeTest = RealTimeTest::BlocksRunning;

TEST_F(UndoRedoRealTimeTest, UndoAndRedoWhileBlocksRunLeaveTheAudioSideAllocationFree)
{
    UI::UndoRedoController& undo = *root.GetUndoRedoController();
    // Three steps: nothing, a pool with a selected sample, another gain and no sample.
    FileTestSupport::ScratchFolder folder;
    undo.PushInitialState();
    const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(4410, 0.25f)}, 44100);
    ASSERT_NE(clip, nullptr);
    std::shared_ptr<const DSP::Region> region = DSP::Region::MakeRectangle(0, 4000, 0.0f, 22050.0f, 20.0f);
    element.SetPoolClip(0, clip);
    element.SetPoolSelection(0, region);
    element.SetPoolSample(0, element.MakePoolSample(0, clip, region));
    undo.PushState(true);
    element.GetFloatController(String("Master_Gain"))->SetValue(-6.0f);
    element.ClearPool(0);
    undo.PushState(true);
    ASSERT_EQ(undo.GetHistory().size(), 3u);

    WhileBlocksRun([&] {
        for (int round = 0; round < 20; ++round) {
            for (bool back : {true, true, false, false}) {
                if (back)
                    undo.Undo();
                else
                    undo.Redo();
                set.ServiceUI();
            }
        }
    });
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(element.GetPoolClip(0), nullptr);
}

TEST_F(UndoRedoRealTimeTest, KillAllVoicesWhileNotesPlayLeavesTheAudioSideAllocationFree)
{
    const uint32_t on[] = {0x90403F00u, 0x90473F00u};
    const uint32_t offsets[] = {0, 0};
    WhileBlocksRun([&] {
        for (int round = 0; round < 50; ++round) {
            transform.QueueMIDI(2, on, offsets);
            root.KillAllVoices();
            set.ServiceUI();
        }
    });
}

} // namespace
