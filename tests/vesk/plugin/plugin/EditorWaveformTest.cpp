// The pool's waveform in the editor opened through the entry point, with the opacity slider at
// the waveform's end as a user leaves it: the curve fills the lane about its zero line.
// Test labels: editor slow

#include "EditorSceneFixture.h"

#include "vesk/display/Waveform.h"

namespace {

struct EditorWaveform : EditorSceneFixture {};

TEST_F(EditorWaveform, TheCurveFillsTheLaneAboutItsZeroLine)
{
    Util::ConfigFile("SOFTWARE\\Tolvane\\Vesk2").SetInt(String("EditorPanelOpacityPosition"), 0);
    BringInScene(std::nullopt);
    OpenEditor();
    UI::Waveform* waveform = Pool()->GetWaveform();
    ASSERT_TRUE(PumpUntil([&] { return waveform->IsPictureSettled(); }));
    const std::shared_ptr<UI::DIBits> shot = Screenshot("waveform.png");
    ASSERT_NE(shot, nullptr);

    // Lit pixels (the curve is light on a dark ground) in the lane's upper and lower halves:
    // the partials swing as far below zero as above it.
    const UI::Rect lane = waveform->GetFrameRect();
    ASSERT_GT(lane.Height(), 100);
    const int middle = (lane.top + lane.bottom) / 2;
    size_t upper = 0, lower = 0;
    for (int y = lane.top; y <= lane.bottom; ++y)
        for (int x = lane.left; x <= lane.right; ++x) {
            const uint32_t p = shot->At(x, y);
            const int grey = (int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF)) / 3;
            if (grey > 96)
                ++(y < middle ? upper : lower);
        }
    const double area = double(lane.Width()) * lane.Height() / 2;
    EXPECT_GT(upper, area * 0.2);
    EXPECT_GT(lower, area * 0.2);
    EXPECT_NEAR(double(upper) / double(std::max<size_t>(lower, 1)), 1.0, 0.25);
}

} // namespace
