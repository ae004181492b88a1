// Test labels: realtime
// Brush strokes in the sample editor while the audio thread renders the pool: every stamp
// reaches the pool as a new selection, and the audio side allocates nothing and waits on no
// lock but the processing lock (and the host pools' few-instruction ones).
#include "vesk/sampleeditor/EditorSelectionOverlay.h"

#include "EditorScales.h"

#include "vesk/controllers/SelectionController.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "dsp/selection/Region.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include <vector>

#include "Canvas/UI/support/MouseEvents.h"
#include "vesk/plugin/controllers/BlocksRunning.h"

namespace {

using SelectionBrushRealTimeTest = RealTimeTest::BlocksRunning;

TEST_F(SelectionBrushRealTimeTest, BrushStampsWhileThePoolRendersLeaveTheAudioSideAllocationFree)
{
    FileTestSupport::ScratchFolder folder;
    const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(44100, 0.25f)}, 44100);
    ASSERT_NE(clip, nullptr);
    element.SetPoolClip(0, clip);
    element.SetPoolSample(0, element.MakePoolSample(0, clip, nullptr));

    HeadlessWindows windows;
    UI::Canvas canvas {"SampleEditor", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    UI::TimeScale time {"Time", 1 << 20, 0};
    UI::FreqScale freq {"Freq", true};
    UI::AmpScale amp {"Amp"};
    EditorScales::ShowWhole(time, 44100, 1000);
    EditorScales::LinearLanes(freq, 1, 200);
    UI::EditorSelectionOverlay overlay(&frame, nullptr, "EditorSelectionOverlay 1", &root, &time, &freq, &amp, 0);
    overlay.SetBounds(0, 0, 1000, 200);
    overlay.AttachSample(clip);
    root.GetSelectionController()->SetCurrentTool(int32_t(UI::EditorSelectionMouseHandlerDelegate::Tool::Brush));

    WhileBlocksRun([&] {
        overlay.OnMouseDown(TestMouse::Down({100, 100}, UI::MouseFlag::kLeft));
        for (int stamp = 1; stamp < 200; ++stamp) {
            overlay.OnMouseMove(TestMouse::Move({100 + stamp * 4, 100 + (stamp % 20) - 10}, UI::MouseFlag::kLeft));
            set.ServiceUI();
        }
        overlay.OnMouseUp(TestMouse::Up({900, 100}));
    });
    const auto region = root.GetSelectionController()->GetRegion(0);
    ASSERT_TRUE(region && region->HasPolygons());
    EXPECT_GT(region->GetTimeRange().last, 44100u * 3 / 4) << "the stroke reached the pool";
}

} // namespace
