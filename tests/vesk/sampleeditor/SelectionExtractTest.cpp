// Selections drawn with the editor's tools, rendered through the selection extractor as a
// pool renders them: what the box, the brush or the wand covers stays, what it leaves is removed.
#include "HandlerFixture.h"

#include "OverlayFixture.h"

#include "vesk/controllers/SelectionController.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "ToneScene.h"

namespace {

using namespace ToneScene;
using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;

struct SelectionExtractTest : HandlerFixture {
    SelectionExtractTest() : HandlerFixture(1, kLength) {}
    int Column(double seconds) const { return int(pool.time.PositionToPixel(seconds * kRate, false).value); }
};

TEST_F(SelectionExtractTest, ABoxAroundTheLowToneKeepsItAndDropsTheHighOne)
{
    pool.tool = Tool::TimeFreqSelect;
    Keys(true, true, false);
    Gesture({{Column(0.6), Row(1600)}, {Column(1.0), Row(1000)}, {Column(1.45), Row(500)}});
    ExpectThe1000HzKept(pool.selection);
}

TEST_F(SelectionExtractTest, ABrushStrokeAlongTheLowToneKeepsItAndDropsTheHighOne)
{
    pool.tool = Tool::Brush;
    Keys(false, false, false);
    Gesture({{Column(0.9), Row(1000)}, {Column(1.1), Row(1000)}, {Column(1.3), Row(1000)}, {Column(1.45), Row(1000)}});
    ExpectThe1000HzKept(pool.selection);
}

// The wand traces what it is clicked on in the pool's own sample: the scene in pool 0.
class WandExtractTest : public OverlayFixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Load(Scene(), "scene.wav");
    }
};

TEST_F(WandExtractTest, AWandClickOnTheLowToneKeepsItAndDropsTheHighOne)
{
    Controller().GetSelectionController()->SetCurrentTool(int32_t(Tool::Wand));
    windows->SetKeyState(Platform::Window::VK_SHIFT, false, false);
    windows->SetKeyState(Platform::Window::VK_CONTROL, false, false);
    windows->SetKeyState(Platform::Window::VK_MENU, false, false);
    const UI::Point at {int(time.PositionToPixel(1.2 * kRate, false).value),
                        freq.ValueToPixelRounded(0, 1000.0, true).value};
    Overlay().OnMouseDown(TestMouse::Down(at, UI::MouseFlag::kLeft));
    Overlay().OnMouseUp(TestMouse::Up(at));
    ExpectThe1000HzKept(Controller().GetSelectionController()->GetRegion(0));
}

} // namespace
