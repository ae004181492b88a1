// Selections drawn with the editor's tools, rendered through the selection extractor as a
// pool renders them: what the box or the brush covers stays, what it leaves is removed.
#include "HandlerFixture.h"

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

struct SelectionExtractTest : HandlerFixture {
    SelectionExtractTest() : HandlerFixture(1, kLength) {}
    int Column(double seconds) const { return int(pool.time.PositionToPixel(seconds * kRate, false).value); }

    void ExpectThe1000HzKept()
    {
        ASSERT_TRUE(pool.selection && pool.selection->HasPolygons());
        const Signal x = Scene();
        const Signal y = Render(pool.selection, x);
        EXPECT_NEAR(Db(Level(y, 1000, 1.1, 1.3) / Level(x, 1000, 1.1, 1.3)), 0.0, 1.0);
        EXPECT_LT(Db(Level(y, 3000, 1.1, 1.3) / Level(x, 3000, 1.1, 1.3)), -30.0);
    }
};

TEST_F(SelectionExtractTest, ABoxAroundTheLowToneKeepsItAndDropsTheHighOne)
{
    pool.tool = Tool::TimeFreqSelect;
    Keys(true, true, false);
    Gesture({{Column(0.6), Row(1600)}, {Column(1.0), Row(1000)}, {Column(1.45), Row(500)}});
    ExpectThe1000HzKept();
}

TEST_F(SelectionExtractTest, ABrushStrokeAlongTheLowToneKeepsItAndDropsTheHighOne)
{
    pool.tool = Tool::Brush;
    Keys(false, false, false);
    Gesture({{Column(0.9), Row(1000)}, {Column(1.1), Row(1000)}, {Column(1.3), Row(1000)}, {Column(1.45), Row(1000)}});
    ExpectThe1000HzKept();
}

} // namespace
