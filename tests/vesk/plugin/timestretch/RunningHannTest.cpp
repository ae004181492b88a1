#include "vesk/timestretch/RunningHann.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using DSP::RunningHann;
using DSP::RunningHanns;

// (1 / L) x sum over the last L values of x[n - m] (1 - cos(2 pi (m + 0.5) / L)),
// values before the start counting as start.
double DirectHann(const std::vector<double>& x, size_t n, int a, double start)
{
    const int l = 2 * a + 1;
    double sum = 0.0;
    for (int m = 0; m < l; ++m) {
        const double v = n >= size_t(m) ? x[n - size_t(m)] : start;
        sum += v * (1.0 - std::cos(2.0 * std::numbers::pi * (m + 0.5) / l));
    }
    return sum / l;
}

TEST(RunningHann, PushGivesTheHannWeightedAverageAcrossRecomputations)
{
    for (int a : {0, 1, 9}) {
        RunningHann<double> average;
        average.Configure(a, 0.5);
        average.SetRecompute(3, 0); // exact recomputation every third ring cycle
        const std::vector<float> noise = DSPTest::Noise(500, uint32_t(a + 1));
        const std::vector<double> x(noise.begin(), noise.end());
        for (size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR(average.Push(x[n]), DirectHann(x, n, a, 0.5), 1e-12) << "a " << a << " n " << n;
    }
}

TEST(RunningHann, BankStaggersItsRecomputations)
{
    RunningHanns<double> bank;
    bank.Configure(4, 9, 0.0);
    ASSERT_EQ(bank.size(), 4u);
    EXPECT_EQ(bank[0].GetLength(), 19);
    // A constant input stays the constant whenever each average recomputes.
    bank.SetRecomputePeriod(2);
    for (int n = 0; n < 200; ++n)
        for (auto& average : bank) {
            const double value = average.Push(2.0);
            if (n >= 18) {
                ASSERT_NEAR(value, 2.0, 1e-9) << n;
            }
        }
}

} // namespace
