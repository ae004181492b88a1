/*
 * Checks the interpolator's filter tables, and its output against signals whose values between
 * samples are known. The tests call Init with a phase count and an order first; Interpolate then
 * reads a sample array at a fractional index. Longer filters reach across neighbouring samples, so
 * signals are padded by at least Margin() at both ends and positions are shifted by the same
 * amount.
 */
#include "vesk/display/WaveformInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using UI::WaveformInterpolator;

TEST(WaveformInterpolatorTest, TheDefaultOrderDesignsItsFilters)
{
    WaveformInterpolator interpolator;
    interpolator.Init(255, 30);
    // Order 30 gives 31 taps, and the prototype holds 31 x 255 = 7905 values. The 256th filter is
    // the closing phase, one whole sample on. Phase 0 reads from -15 to +15 and the last phase
    // from -14 to +16, hence a margin of 16.
    EXPECT_EQ(interpolator.GetTaps(), 31u);
    EXPECT_EQ(interpolator.GetPrototype().size(), 7905u);
    EXPECT_EQ(interpolator.Margin(), 16);
    ASSERT_EQ(interpolator.GetFilters().size(), 256u);
    // Taps that sum to 1 pass a constant at its own level, whatever the phase.
    for (const auto& filter : interpolator.GetFilters()) {
        double sum = 0.0;
        for (double v : filter)
            sum += v;
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }
    // Phase 0 is a whole sample: a unit tap on the sample itself.
    const auto& f0 = interpolator.GetFilters()[0];
    const int offset0 = interpolator.GetOffsets()[0];
    EXPECT_EQ(offset0, -15);
    EXPECT_NEAR(f0[static_cast<size_t>(-offset0)], 1.0, 1e-9);
    // The last phase is the next sample's phase 0.
    EXPECT_EQ(interpolator.GetOffsets()[255], offset0 + 1);
}

std::vector<float> Padded(int count, int margin, double (*signal)(double))
{
    std::vector<float> s(static_cast<size_t>(count + 2 * margin));
    // Index i holds signal(i - margin), so signal position p is found at index p + margin.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(signal(static_cast<double>(i) - margin));
    return s;
}

TEST(WaveformInterpolatorTest, EveryOrderReproducesAConstant)
{
    for (unsigned order : {0u, 1u, 3u, 7u, 30u, 63u}) {
        SCOPED_TRACE(order);
        WaveformInterpolator interpolator;
        interpolator.Init(255, order);
        const int margin = interpolator.Margin();
        const std::vector<float> s = Padded(40, margin, [](double) { return 0.75; });
        // The range runs half a sample past both ends, and the 0.173 step keeps landing between
        // sample positions.
        for (double p = -0.5; p <= 39.5; p += 0.173)
            EXPECT_NEAR(interpolator.Interpolate(s.data(), p + margin), 0.75f, 1e-5) << p;
    }
}

TEST(WaveformInterpolatorTest, ASineComesBackWithinEightyDecibels)
{
    WaveformInterpolator interpolator;
    interpolator.Init(255, 30);
    const int margin = interpolator.Margin();
    const double w = 2.0 * std::numbers::pi * 0.1;
    const std::vector<float> s = Padded(200, margin + 64,
                                        [](double i) { return std::sin(2.0 * std::numbers::pi * 0.1 * i); });
    double error = 0.0;
    // On the phase grid: what is left is the filters' own error, not the grid's.
    for (int i = 0; i < 40 * 255; ++i) {
        const double p = 50.0 + i / 255.0;
        // The worst error counts, not the average. Against a sine of amplitude 1, -80 dB allows
        // 0.0001.
        error = std::max(error, std::fabs(interpolator.Interpolate(s.data(), p + margin + 64) - std::sin(w * p)));
    }
    EXPECT_LT(20.0 * std::log10(error), -80.0);
}

TEST(WaveformInterpolatorTest, ShortFiltersUseTheirClosedForms)
{
    // The samples are the squares of their indices. There is no padding, so x stays far enough
    // inside: the cubic at 3.25 needs samples 2 to 5, the last one here.
    const std::vector<float> s = {0.0f, 1.0f, 4.0f, 9.0f, 16.0f, 25.0f};
    const struct {
        unsigned order;
        double x;
        float expected;
    } cases[] = {
        {0, 2.4, 4.0f},
        {0, 2.5, 4.0f},
        {0, 3.5, 16.0f}, // nearest, ties to even
        {1, 2.25, 5.25f},
        {1, 2.0, 4.0f}, // linear
        // Catmull-Rom is exact on a quadratic.
        {3, 2.5, 6.25f},
        {3, 2.0, 4.0f},
        {3, 3.25, 10.5625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << " at " << c.x);
        WaveformInterpolator interpolator;
        interpolator.Init(255, c.order);
        // The tolerance rules out rounding to the phase grid: linear at 2.25 is 4 + 0.25 x 5 =
        // 5.25, while the nearest phase, 64/255, would give about 5.2549.
        EXPECT_NEAR(interpolator.Interpolate(s.data(), c.x), c.expected, 1e-5);
    }
}

} // namespace
