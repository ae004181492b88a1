#include "vesk/timestretch/RunningHann.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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
    ASSERT_EQ(bank.GetCount(), 4);
    EXPECT_EQ(bank.GetLength(), 19);
    // A constant input stays the constant whenever each average recomputes.
    bank.SetRecomputePeriod(2);
    const float twos[4] = {2.0f, 2.0f, 2.0f, 2.0f};
    double out[4];
    for (int n = 0; n < 200; ++n) {
        bank.Push(0, 4, twos, out);
        if (n >= 18) {
            for (double value : out)
                ASSERT_NEAR(value, 2.0, 1e-9) << n;
        }
    }
}

// The bank keeps its averages side by side; each must still give what one average on
// its own gives, to the bit, its recomputations staggered as the bank spreads them, and
// pushed in runs that start anywhere: whole (runs of four in lanes), split, and with one
// average now and then pushed once more, so that its ring's age parts from its
// neighbours' and their run must not be taken in lanes.
TEST(RunningHann, BankGivesEachAveragesOwnBits)
{
    constexpr int kCount = 11, kHalf = 3, kPeriod = 5;
    struct Pattern {
        int split;      // 0: one push of all
        int extraEvery; // 0: never; else average 5 takes an extra push every so many
    };
    for (const Pattern pattern : {Pattern {3, 0}, Pattern {0, 0}, Pattern {0, 7}, Pattern {6, 3}}) {
        RunningHanns<double> bank;
        bank.Configure(kCount, kHalf, 0.25);
        bank.SetRecomputePeriod(kPeriod);
        std::vector<RunningHann<double>> ones(kCount);
        for (int i = 0; i < kCount; ++i) {
            ones[size_t(i)].Configure(kHalf, 0.25);
            ones[size_t(i)].SetRecompute(kPeriod, int(std::lround(double(i) * (kPeriod - 1) / kCount)));
        }
        const std::vector<float> noise = DSPTest::Noise(size_t(kCount) * 300, 4);
        double out[kCount];
        for (size_t n = 0; n < 300; ++n) {
            const float* values = noise.data() + n * kCount;
            if (pattern.split > 0) {
                bank.Push(0, pattern.split, values, out);
                bank.Push(pattern.split, kCount - pattern.split, values + pattern.split, out + pattern.split);
            } else {
                bank.Push(0, kCount, values, out);
            }
            for (int i = 0; i < kCount; ++i) {
                const double expected = ones[size_t(i)].Push(double(values[i]));
                ASSERT_EQ(std::memcmp(&out[i], &expected, sizeof expected), 0)
                    << "split " << pattern.split << ", n " << n << ", average " << i;
            }
            if (pattern.extraEvery > 0 && n % size_t(pattern.extraEvery) == 0) {
                double extra = 0.0;
                bank.Push(5, 1, values, &extra);
                const double expected = ones[5].Push(double(values[0]));
                ASSERT_EQ(std::memcmp(&extra, &expected, sizeof expected), 0) << "extra push, n " << n;
            }
        }
    }
}

} // namespace
