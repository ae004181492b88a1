#include "vesk/sampleeditor/EditorSelectionLoopControlView.h"

#include "vesk/plugin/controllers/ControllerFixture.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/ui/VeskPalette.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/Messages.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "zoriduz/audio/Clip.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using Target = UI::EditorSelectionLoopControlView::Target;

constexpr int kWidth = 1000;
constexpr uint64_t kFrames = 44100;
constexpr double kPeriod = 441.0;    // 100 Hz at 44100
constexpr uint64_t kCrossing = 4389; // an upward zero crossing of the sine below

// The strip of pool 0 over real controllers: one second of a 100 Hz sine seen whole over 1000
// columns (44.1 frames a column), so 20 columns span 882 frames, less than the 100 ms search.
class LoopControlViewTest : public ControllerTest::Fixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"))); }
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
        SampleTest::Channels x(1, std::vector<float>(kFrames));
        for (size_t i = 0; i < kFrames; ++i)
            x[0][i] = float(0.5 * std::sin(2.0 * std::numbers::pi * double(i) / kPeriod + 0.3));
        clip = SampleTest::MakeClip(folder, x, 44100, "loop.wav");
        ASSERT_NE(clip, nullptr);
        Element().SetPoolClip(0, clip);
        pool = Controller().GetPoolController(0).get();
        pool->SetClip(clip);
        pool->GetTimeScale().SetPixelWidth(kWidth);
        pool->GetFreqScale().laneCount = 1;
        SetLoop(kCrossing, 22050);
        view = std::make_unique<UI::EditorSelectionLoopControlView>(&frame, nullptr, "Loop", &Controller(), pool, 0);
        view->SetBounds(0, 0, kWidth, UI::EditorSelectionLoopControlView::kHeight);
        view->Refresh();
    }
    void SetLoop(uint64_t start, uint64_t end)
    {
        Element().SetPoolLoopStartFrame(0, start);
        Element().SetPoolLoopEndFrame(0, end);
    }
    uint64_t Start() { return Element().GetPoolLoopStartFrame(0); }
    uint64_t End() { return Element().GetPoolLoopEndFrame(0); }
    size_t UndoSteps() { return Controller().GetUndoRedoController()->GetHistory().size(); }
    void Drag(int from, int to, int y = 5)
    {
        view->OnMouseDown(TestMouse::Down({from, y}, UI::MouseFlag::kLeft));
        view->OnMouseMove(TestMouse::Move({to, y}, UI::MouseFlag::kLeft));
        view->OnMouseUp(TestMouse::Up({to, y}));
    }
    static double Periods(int64_t frames) { return double(frames) / kPeriod; }

    HeadlessWindows windows;
    UI::Canvas canvas {"LoopStrip", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    FileTestSupport::ScratchFolder folder;
    std::shared_ptr<Velmar::Clip> clip;
    UI::PoolController* pool = nullptr;
    std::unique_ptr<UI::EditorSelectionLoopControlView> view;
};

TEST_F(LoopControlViewTest, HandlesSitOnTheLoopPixelsOverTheBand)
{
    EXPECT_EQ(view->Height(), 10);
    const int x1 = int(pool->GetTimeScale().SamplePositionToPixel(kCrossing, false).value);
    const int x2 = int(pool->GetTimeScale().SamplePositionToPixel(22050, false).value);
    // 8 x 7 glyphs: rows 2 ... 8, the right one ending on its pixel.
    EXPECT_EQ(view->GetLeftHandle(), (UI::Rect {x1, x1 + 7, 2, 8}));
    EXPECT_EQ(view->GetRightHandle(), (UI::Rect {x2 - 7, x2, 2, 8}));

    const uint32_t band = canvas.GetPaletteColor(String("VeskLoopBackground")).value() | 0xFF000000u;
    Painted painted(*view);
    painted.Save("loop-strip.png");
    const int middle = (x1 + x2) / 2;
    EXPECT_EQ(painted.At(middle, 2), 0xFF000000u) << "the band starts on row 3";
    EXPECT_EQ(painted.At(middle, 3), band);
    EXPECT_EQ(painted.At(middle, 9), band) << "and ends on row h + 2";
    EXPECT_NE(painted.At(x2 + 2, 5), 0xFF000000u) << "the right glyph is drawn two pixels right";
    EXPECT_EQ(painted.At(x2 + 3, 3), 0xFF000000u);

    // Scrolled so that the start lies left of the view: no left handle, the band from column 0.
    pool->GetTimeScale().SetVisibleRange({8820, 30869});
    EXPECT_TRUE(view->GetLeftHandle().IsEmpty());
    EXPECT_LT(*view->GetLoopStartPixel(), 0);
    EXPECT_FALSE(view->GetRightHandle().IsEmpty());
    EXPECT_EQ(Painted(*view).At(0, 5), band);

    // A disabled loop shows nothing and a press takes and releases the capture, no undo step.
    Element().SetParamValue(1, String("Pool0_Loop_Enabled"), false);
    view->Refresh();
    EXPECT_FALSE(view->GetLoopStartPixel());
    const size_t steps = UndoSteps();
    view->OnMouseDown(TestMouse::Down({middle, 5}, UI::MouseFlag::kLeft));
    EXPECT_EQ(frame.GetCaptureWindow(), view.get());
    EXPECT_TRUE(view->OnMouseUp(TestMouse::Up({middle, 5})));
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(LoopControlViewTest, DraggedPointsSnapToMatchingCrossings)
{
    const size_t steps = UndoSteps();
    const int x2 = *view->GetLoopEndPixel();
    Drag(x2, x2 + 123);
    EXPECT_NEAR(double(End()), pool->GetTimeScale().PixelToPositionF(x2 + 123, false, false), kPeriod)
        << "a crossing near the pointer";
    const double periods = Periods(int64_t(End()) - int64_t(Start()));
    EXPECT_NEAR(periods, std::round(periods), 1.0 / kPeriod) << "whole periods from the start";
    EXPECT_EQ(UndoSteps(), steps + 1);

    // The band drags both ends: the end snaps against the already snapped start.
    const uint64_t length = End() - Start();
    const int middle = (*view->GetLoopStartPixel() + *view->GetLoopEndPixel()) / 2;
    Drag(middle, middle - 57);
    EXPECT_LT(Start(), kCrossing);
    const double moved = Periods(int64_t(End()) - int64_t(Start()));
    EXPECT_NEAR(moved, std::round(moved), 1.0 / kPeriod);
    EXPECT_NEAR(double(End() - Start()), double(length), kPeriod);
    EXPECT_EQ(UndoSteps(), steps + 2);

    // A press on a handle that never moves still records one step.
    const int x1 = *view->GetLoopStartPixel();
    view->OnMouseDown(TestMouse::Down({x1 + 1, 5}, UI::MouseFlag::kLeft));
    EXPECT_EQ(view->GetTarget(), Target::Start);
    view->OnMouseUp(TestMouse::Up({x1 + 1, 5}));
    EXPECT_EQ(UndoSteps(), steps + 3);
}

TEST_F(LoopControlViewTest, PointsDraggedOutsideTheStripStopAtTheEnds)
{
    struct Case {
        const char* name;
        bool start;
        int to;
        uint64_t startAtMost, endAtLeast;
    };
    // Left of the strip the start is frame 0 (and no wrap to the sample's end); the start dragged
    // past the end takes the end along; the end left of the start takes the start along.
    const Case cases[] = {
        {"start far left", true, -400, 441, 22050},
        {"start past the end", true, 900, kFrames - 1, 39000},
        {"end far left", false, -400, 441, 0},
    };
    for (const Case& c : cases) {
        SetLoop(4410, 22050);
        view->Refresh();
        const int from = c.start ? *view->GetLoopStartPixel() + 1 : *view->GetLoopEndPixel() - 1;
        Drag(from, c.to);
        EXPECT_LE(Start(), c.startAtMost) << c.name;
        EXPECT_GE(End(), c.endAtLeast) << c.name;
        EXPECT_LE(Start(), End()) << c.name;
        EXPECT_LT(End(), kFrames) << c.name;
    }
}

} // namespace
