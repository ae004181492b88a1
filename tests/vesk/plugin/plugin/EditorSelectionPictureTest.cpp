// Test labels: editor slow
// The pool's spectral selection as the editor's screenshot shows it: the selected region in its
// own colours, everything outside it dimmed, pixel for pixel against the same editor without a
// selection.
#include "EditorSceneFixture.h"

#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr PluginHost::Selection kSelection {0.5, 2.0, 200.0, 3000.0};

double Luminance(uint32_t pixel)
{
    return 0.3 * double(pixel >> 16 & 0xFFu) + 0.59 * double(pixel >> 8 & 0xFFu) + 0.11 * double(pixel & 0xFFu);
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 0xFFu) - int(b >> shift & 0xFFu)) > 2)
            return false;
    return true;
}

struct Region {
    size_t pixels = 0, matching = 0; // matching: as the rule for the region says
    double plain = 0.0, shown = 0.0; // luminance sums without and with the selection
    double Ratio() const { return plain > 0.0 ? shown / plain : 0.0; }
    double Matching() const { return pixels > 0 ? double(matching) / double(pixels) : 0.0; }
};

class EditorSelectionPicture : public EditorSceneFixture {};

TEST_F(EditorSelectionPicture, TheSpectrogramDimsOnlyWhatLiesOutsideTheSelection)
{
    BringInScene(std::nullopt);
    OpenEditor();
    const std::shared_ptr<UI::DIBits> plain = Screenshot("editor-without-selection.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(Editor(1), kPluginOk);

    BringInScene(kSelection);
    OpenEditor();
    const std::shared_ptr<UI::DIBits> shown = Screenshot("editor-with-selection.png");
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->Width(), plain->Width());
    ASSERT_EQ(shown->Height(), plain->Height());

    // Each pixel of the display by where its time and frequency fall; the three pixels next to
    // the selection's edge, where its outline and loop lines are drawn, count as neither.
    UI::VeskSpectrogram& display = *Spectrogram();
    const UI::Rect frame = display.GetFrameRect();
    const UI::TimeScale& time = *display.GetTimeScale();
    const UI::FreqScale& freq = *display.GetFreqScale();
    const auto selected = [&](int lane, int x, int y) {
        const double seconds = time.PixelToPositionF(x, false, false) / kRate;
        const double hz = freq.PixelToValue(lane, y, false);
        return seconds >= kSelection.firstSecond && seconds <= kSelection.lastSecond && hz >= kSelection.lowHz &&
               hz <= kSelection.highHz;
    };
    Region inside, outside;
    for (int lane = 0; lane < display.GetLaneCount(); ++lane) {
        const auto rows = display.GetLane(lane);
        for (int y = rows.first + 3; y <= rows.last - 3; ++y) {
            for (int x = 3; x < display.Width() - 3; ++x) {
                int in = 0;
                for (int dy = -3; dy <= 3; dy += 3)
                    for (int dx = -3; dx <= 3; dx += 3)
                        in += selected(lane, x + dx, y + dy);
                if (in != 0 && in != 9)
                    continue;
                const uint32_t before = plain->At(frame.left + x, frame.top + y);
                const uint32_t after = shown->At(frame.left + x, frame.top + y);
                Region& region = in == 9 ? inside : outside;
                ++region.pixels;
                region.plain += Luminance(before);
                region.shown += Luminance(after);
                region.matching += Near(after, in == 9 ? before : UI::VeskSpectrogram::DimPixel(before));
            }
        }
    }
    ASSERT_GT(inside.pixels, 2000u);
    ASSERT_GT(outside.pixels, 2000u);
    EXPECT_GT(inside.Matching(), 0.95) << "inside the selection the picture keeps its colours";
    EXPECT_GT(outside.Matching(), 0.95) << "outside it every pixel is dimmed";
    EXPECT_GT(inside.Ratio(), 0.97);
    // The dimming keeps 64 % of a pixel's luminance as grey and a fifth of its colour: the
    // outside keeps about 84 % of its light, against all of it inside.
    EXPECT_LT(outside.Ratio(), 0.9 * inside.Ratio());
    EXPECT_GT(outside.Ratio(), 0.75);
}

} // namespace
