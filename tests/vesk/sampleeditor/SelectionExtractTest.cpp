// Selections drawn with the editor's tools, rendered through the selection extractor as a
// pool renders them: what the box, the brush or the wand covers stays, what it leaves is removed.
#include "HandlerFixture.h"

#include "OverlayFixture.h"

#include "vesk/controllers/SelectionController.h"

#include "dsp/selection/SelExtractorRender.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace {

using namespace SelExtractorRender;
using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;

constexpr uint64_t kLength = 3 * kRate;

// 1000 Hz from 0.5 s to 1.5 s and 3000 Hz from 1.0 s to 2.0 s, each faded in and out.
Signal Scene()
{
    Signal x(2, std::vector<float>(kLength, 0.0f));
    for (const auto& [hz, from] : {std::pair {1000.0, 0.5}, std::pair {3000.0, 1.0}}) {
        const Signal tone = Tones(kRate, {hz});
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < tone[c].size(); ++i)
                x[c][size_t(from * kRate) + i] += tone[c][i];
    }
    return x;
}

// The amplitude of one frequency in channel 0 from second a to second b.
double Level(const Signal& x, double hz, double a, double b)
{
    std::complex<double> sum;
    const size_t first = size_t(a * kRate), last = size_t(b * kRate);
    for (size_t i = first; i < last; ++i)
        sum += double(x[0][i]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(i) / kRate);
    return 2.0 * std::abs(sum) / double(last - first);
}

double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// The low tone stays within 1 dB where both sound, the high one falls by more than 30 dB.
void ExpectThe1000HzKept(const std::shared_ptr<const DSP::Region>& selection)
{
    ASSERT_TRUE(selection && selection->HasPolygons());
    const Signal x = Scene();
    const Signal y = Render(selection, x);
    EXPECT_NEAR(Db(Level(y, 1000, 1.1, 1.3) / Level(x, 1000, 1.1, 1.3)), 0.0, 1.0);
    EXPECT_LT(Db(Level(y, 3000, 1.1, 1.3) / Level(x, 3000, 1.1, 1.3)), -30.0);
}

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
    Overlay().OnMouseDown(at, UI::MouseFlag::kLeft);
    Overlay().OnMouseUp(at, 0);
    ExpectThe1000HzKept(Controller().GetSelectionController()->GetRegion(0));
}

} // namespace
