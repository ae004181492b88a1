/*
 * Drives the selection overlay of a loaded sample through mouse, wheel and direct calls, and
 * checks what reaches the controllers, the settings and the pool's element. The fixture loads one
 * channel of 1000 frames and connects a handler for the undo command, so a finished gesture leaves
 * both a label in a list and a new state in the undo controller. The tests read results back
 * through a different object from the one they drove where they can, such as the selection
 * controller after a drag. Tool choice and selection live in the shared selection controller, so a
 * test sets them before it touches the overlay.
 */
#include "OverlayFixture.h"

#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "dsp/selection/Region.h"
#include "platform/window/Messages.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandInvocation.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Frame.h"

#include <string>
#include <vector>

namespace {

using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;

// The overlay of pool 0 holding a 1000-frame sample; "Add to Undo Stack" is answered as the root
// view answers it.
class SelectionOverlayTest : public OverlayFixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Load({std::vector<float>(1000, 0.25f)}, "pool.wav");
        undo = canvas.GetCommandManager()
                   .Register("Add to Undo Stack", String(), false)
                   .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                       // The cast gives null for an invocation of another type; the placeholder
                       // label then fails the comparison in the test instead of crashing here.
                       const auto* step = dynamic_cast<const Command::UndoCommandInvocation*>(&invocation);
                       labels.push_back(step ? step->undoLabel.CStr() : "(no label)");
                       // Pushing the state is what moves the undo cursor that the first test
                       // counts.
                       Controller().GetUndoRedoController()->PushState(true);
                       handled = true;
                   });
    }
    // held: the keys down throughout, which the frame sees with a key event first.
    void Drag(int from, int to, unsigned held = 0)
    {
        // The key event has to come before the press, so that the frame's view of the modifiers
        // agrees with the flags the mouse events carry.
        Overlay().GetFrame()->DispatchKeyEvent(0, 0, 0, held, false);
        Overlay().OnMouseDown(TestMouse::Down({from, 50}, UI::MouseFlag::kLeft | held));
        Overlay().OnMouseMove(TestMouse::Move({(from + to) / 2, 50}, UI::MouseFlag::kLeft | held));
        Overlay().OnMouseMove(TestMouse::Move({to, 50}, UI::MouseFlag::kLeft | held));
        Overlay().OnMouseUp(TestMouse::Up({to, 50}, held));
    }
    // Reads the start offset from the element itself, past the overlay, so it shows what was
    // really written. std::get throws if the parameter holds something other than a float.
    float Offset() { return std::get<float>(Element().GetParamValue(1, String("Pool0_Start_Offset"))); }

    std::vector<std::string> labels;
    // Declared after labels and so destroyed before it: the handler is disconnected while the list
    // it appends to still exists.
    boost::signals2::scoped_connection undo;
};

TEST_F(SelectionOverlayTest, EveryGestureIsOneUndoStepNamedAfterThePool)
{
    Controller().GetSelectionController()->SetCurrentTool(int32_t(Tool::TimeSelect));
    const unsigned shiftCtrl = UI::MouseFlag::kShift | UI::MouseFlag::kCtrl;
    const size_t steps = Controller().GetUndoRedoController()->GetCursorIndex();
    Drag(100, 200, shiftCtrl);
    // Two moves and a release still give a single label: the step belongs to the gesture, not to
    // its mouse events.
    EXPECT_EQ(labels, (std::vector<std::string> {"Pool 0 Selection Changed"}));
    EXPECT_EQ(Controller().GetUndoRedoController()->GetCursorIndex(), steps + 1);
    const auto region = Controller().GetSelectionController()->GetRegion(0);
    ASSERT_TRUE(region);
    // The release column is exclusive: dragging from 100 to 200 selects frames 100 to 199.
    EXPECT_EQ(region->GetPolygonBag().GetBoundsX(), (value_range<double> {100, 199}));
    Drag(200, 100, shiftCtrl);
    EXPECT_EQ(labels.size(), 2u);
}

TEST_F(SelectionOverlayTest, TheBrushAndTheEraserKeepTheirOwnDiameters)
{
    auto& settings = *Controller().GetSettings();
    // Stored diameters would hide the default, so both are removed first; 24 is then what each
    // tool starts from.
    settings.DeleteValue(String("BrushToolDiameter"));
    settings.DeleteValue(String("EraserToolDiameter"));
    int changes = 0;
    Overlay().BrushDiameterChanged.connect([&] { ++changes; });
    auto& tools = *Controller().GetSelectionController();
    tools.SetCurrentTool(int32_t(Tool::Brush));
    EXPECT_EQ(Overlay().GetBrushDiameter(), 24.0f);
    Overlay().SetBrushDiameter(24.0f);
    EXPECT_EQ(changes, 0) << "an unchanged diameter writes nothing";
    Overlay().SetBrushDiameter(40.0f);
    EXPECT_EQ(settings.GetFloat(String("BrushToolDiameter"), 0.0f), 40.0f);
    tools.SetCurrentTool(int32_t(Tool::Eraser));
    EXPECT_EQ(Overlay().GetBrushDiameter(), 24.0f);
    Overlay().SetBrushDiameter(10.0f);
    EXPECT_EQ(settings.GetFloat(String("EraserToolDiameter"), 0.0f), 10.0f);
    EXPECT_EQ(settings.GetFloat(String("BrushToolDiameter"), 0.0f), 40.0f);
    // Only the writes of 40 and 10 count; setting 24 over 24 did not signal.
    EXPECT_EQ(changes, 2);
}

// An axis whose first value is above its last is empty and widens to its full extent: 1 to 0 in
// time becomes frames 0 to 999, and 1 to 0 in frequency becomes 0 to 22050 Hz. With both axes
// empty there is no selection at all.
TEST_F(SelectionOverlayTest, RectanglesTakeTheWholeOfAnEmptyAxis)
{
    auto& overlay = Overlay();
    overlay.SelectRectangle(1, 0, 1000.0f, 2000.0f);
    auto region = overlay.GetSelection();
    ASSERT_TRUE(region && region->HasPolygons());
    EXPECT_EQ(region->GetPolygonBag().GetBoundsX(), (value_range<double> {0, 999}));
    overlay.SelectRectangle(10, 20, 1.0f, 0.0f);
    region = overlay.GetSelection();
    EXPECT_EQ(region->GetPolygonBag().GetBoundsY(), (value_range<double> {0, 22050}));
    overlay.SelectRectangle(1, 0, 1.0f, 0.0f);
    // Either a null selection or one without polygons passes.
    EXPECT_FALSE(overlay.GetSelection() && overlay.GetSelection()->HasPolygons());
}

TEST_F(SelectionOverlayTest, TheStartOffsetIsWrittenOnceFromWholeFramesWhereAccepted)
{
    auto& overlay = Overlay();
    int told = 0;
    overlay.StartPositionChanged.connect([&] { ++told; });
    overlay.SetStartPosition(300);
    // The signal fires although there is no selection to hold the position.
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(overlay.GetStartPosition()) << "no selection: nothing stored";

    // A selection far into a long sample: single-precision positions would be 4 frames apart.
    const uint64_t first = (1u << 24) + 1;
    // The region starts at 16777217, which a float cannot hold. Rounded to 16777216, it would turn
    // the start at 16777220 into an offset of 4; subtracting in whole frames first gives 3, which
    // a float holds exactly.
    Controller().GetSelectionController()->SetRegion(
        std::make_shared<DSP::Region>(double(first), double(first + 1000), 0.0, 20000.0, 20.0f), 0);
    overlay.SetStartPosition(int64_t(first) + 3);
    EXPECT_EQ(Offset(), 3.0f);
    EXPECT_EQ(overlay.GetStartPosition(), checked_value<uint64_t>(first + 3));
    // One position before the region, one on its end and one past it: each leaves the stored
    // offset at 3.
    for (const int64_t refused : {int64_t(-5), int64_t(first + 1000), int64_t(first + 5000)}) {
        overlay.SetStartPosition(refused);
        EXPECT_EQ(Offset(), 3.0f) << refused;
    }
    // One call without a selection, one accepted and three refused: refused calls signal too.
    EXPECT_EQ(told, 5);
}

TEST_F(SelectionOverlayTest, TheStartLineFollowsAStartSetThroughThePoolsSynthController)
{
    auto& overlay = Overlay();
    // The controller's selection and the engine's mirror of it, as the engine's reply leaves them.
    const auto region = std::make_shared<DSP::Region>(100.0, 600.0, 0.0, 20000.0, 20.0f);
    Element().SetPoolSelection(0, region);
    Controller().GetSelectionController()->SetRegion(region, 0);
    ASSERT_TRUE(overlay.GetStartColumn());
    EXPECT_NEAR(*overlay.GetStartColumn(), 100, 1) << "the selection's start";
    // Not through the overlay: the line has only the synth controller's signal to go by.
    Controller().GetSynthController(0, true)->SetSelectionPlayStart(400);
    ASSERT_TRUE(overlay.GetStartColumn());
    EXPECT_NEAR(*overlay.GetStartColumn(), 400, 1);
    overlay.SetStartPosition(250);
    ASSERT_TRUE(overlay.GetStartColumn());
    EXPECT_NEAR(*overlay.GetStartColumn(), 250, 1);
}

TEST_F(SelectionOverlayTest, TheWheelGoesToTheHandlerUnlessDelegated)
{
    auto& overlay = Overlay();
    Controller().GetSelectionController()->SetCurrentTool(int32_t(Tool::Brush));
    const float before = overlay.GetBrushDiameter();
    int passed = 0;
    // Summing the deltas shows both that the wheel was passed on and, later, that it no longer is.
    overlay.WheelPassed.connect([&](const UI::Point&, int delta, unsigned) { passed += delta; });
    overlay.SetDelegatedWheel(true);
    EXPECT_TRUE(overlay.OnMouseWheel(TestMouse::Wheel({10, 10}, 120, UI::MouseFlag::kCtrl)));
    EXPECT_EQ(passed, 120);
    EXPECT_EQ(overlay.GetBrushDiameter(), before);
    overlay.SetDelegatedWheel(false);
    EXPECT_TRUE(overlay.OnMouseWheel(TestMouse::Wheel({10, 10}, 120, UI::MouseFlag::kCtrl)));
    // One notch of 120 multiplies the diameter by 1.2, up to 100. The starting value is read
    // rather than assumed because this test does not clear the stored setting.
    EXPECT_NEAR(overlay.GetBrushDiameter(), std::min(before * 1.2f, 100.0f), 1e-4);
    EXPECT_EQ(passed, 120);
    EXPECT_TRUE(overlay.OnRightMouseUp(TestMouse::RightUp({10, 10})));
}

TEST_F(SelectionOverlayTest, FramesPerMinuteNeedASample)
{
    // 44100 frames a second for 60 seconds is 2646000; once the sample is detached the result is
    // invalid rather than zero.
    EXPECT_EQ(Overlay().GetFramesPerMinute(), checked_value<uint32_t>(44100u * 60u));
    Overlay().DetachSample();
    EXPECT_FALSE(Overlay().GetFramesPerMinute());
}

} // namespace
