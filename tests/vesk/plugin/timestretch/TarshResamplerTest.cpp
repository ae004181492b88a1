/*
 * Checks the resampler's filter tables, the choice of a table from a ratio, and the samples read
 * from a ring through those tables or by plain copy. Most tests share one lazily built instance
 * with 1024 phases and a maximum ratio of 16; the others build small ones of their own. A read
 * takes a start position, a step between frames and a separate ratio that picks the table, and its
 * last argument permits the copy path. Expected values come from closed formulas, from the ring
 * itself or from an unwrapped copy of it.
 */
#include "vesk/timestretch/TarshResampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using KvTarsh::Resampler;

// Built on the first call and never deleted, so the tables are computed once per test process. The
// reference is mutable and shared: a setting changed through it stays changed for later tests.
Resampler& Sixteen()
{
    static Resampler* resampler = [] {
        auto* r = new Resampler(1024, 16);
        r->SetKernelWidth(8.0f);
        return r;
    }();
    return *resampler;
}

// The loop includes j equal to the phase count, because a table holds one phase more than its
// count.
int MaxTaps(const Resampler& r, int table)
{
    int taps = 0;
    for (int j = 0; j <= r.GetPhaseCount(table); ++j)
        taps = std::max(taps, r.GetPhaseLength(table, j));
    return taps;
}

TEST(TarshResampler, TablesStretchTheKernelByTheirRatio)
{
    const Resampler& r = Sixteen();
    // 8 samples either side at 1024 points each, plus the centre: 2 x 8 x 1024 + 1.
    EXPECT_EQ(r.GetPrototypeLength(), 16385);
    double sum = 0.0;
    for (float v : r.GetPrototype())
        sum += v;
    // The 1024 phases of the unstretched table share out these points, so a total of 1024 leaves
    // each phase a sum of about 1.
    EXPECT_NEAR(sum, 1024.0, 1e-2);
    struct Case {
        double stretch;
        int maxTaps;
    };
    // The stretches follow 1 + 15 x (t / 5)^2, the inverse of the table choice: t = 2 gives 1 + 15
    // x 0.16 = 3.4. The tap limits are the whole part of 16384 / phase count, plus 1: for 10.6 the
    // count is 97, and 16384 / 97 = 168.9 gives 169.
    const Case cases[] = {{1.0, 17}, {1.6, 26}, {3.4, 55}, {6.4, 103}, {10.6, 169}, {16.0, 257}};
    for (int t = 0; t < 6; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(r.GetPhaseCount(t), int(std::trunc(1024.0 / cases[t].stretch + 0.5)));
        EXPECT_LE(MaxTaps(r, t), cases[t].maxTaps);
        // The longest phase may fall one tap short of the limit, but no more.
        EXPECT_GE(MaxTaps(r, t), cases[t].maxTaps - 1);
    }
    // Each phase of each table sums to about 1: unity gain at DC.
    for (int t = 0; t < 6; ++t)
        for (int j : {0, 1, r.GetPhaseCount(t) / 2, r.GetPhaseCount(t)}) {
            double s = 0.0;
            for (int k = 0; k < r.GetPhaseLength(t, j); ++k)
                s += r.GetPhase(t, j)[k];
            EXPECT_NEAR(s, 1.0, 2e-3) << t << " " << j;
        }
}

TEST(TarshResampler, EveryPhaseStartsOnACacheLine)
{
    // A 16-tap phase of the unstretched table is one line to fetch ahead of its products.
    const Resampler& r = Sixteen();
    for (int t = 0; t < Resampler::kTableCount; ++t)
        for (int j = 0; j <= r.GetPhaseCount(t); ++j)
            ASSERT_EQ(reinterpret_cast<uintptr_t>(r.GetPhase(t, j)) % 64, 0u) << "table " << t << " phase " << j;
}

TEST(TarshResampler, RatioPicksTheTable)
{
    const Resampler& r = Sixteen();
    EXPECT_EQ(r.SelectTable(0.25f), 0);
    EXPECT_EQ(r.SelectTable(1.0f), 0);
    EXPECT_EQ(r.SelectTable(16.0f), 5);
    EXPECT_EQ(r.SelectTable(40.0f), 5);
    EXPECT_EQ(r.SelectTable(3.4f), 2);
    // Not-a-number has to land on a valid index, since the result is used to address a table.
    EXPECT_EQ(r.SelectTable(std::nanf("")), 0);
    EXPECT_EQ(r.SelectTable(std::numeric_limits<float>::infinity()), 5);
    EXPECT_EQ(r.SelectTable(std::numeric_limits<float>::max()), 5);
    // 4.75 lies exactly halfway between tables 2 and 3 (sqrt(3.75 / 15) x 5 = 2.5): ties go to even.
    EXPECT_EQ(r.SelectTable(4.75f), 2);
}

TEST(TarshResampler, RatioPicksTheTableToTheLastBitAtEveryStep)
{
    // The table is round(sqrt((max(ratio, 1) - 1) / (maximum ratio - 1)) x 5), ties to even:
    // every float near each step between two tables, and near the top, must read the table
    // that works out to, not one either side.
    const int maximumRatios[] = {1, 2, 3, 7, 16, 17, 64};
    for (const int maximum : maximumRatios) {
        const Resampler r(64, maximum);
        // Works in double as the reference for the float argument. A maximum of 1 returns early
        // because the division below would be by zero.
        const auto expected = [maximum](float ratio) {
            if (maximum <= 1)
                return 0;
            const double t = (std::max(double(ratio), 1.0) - 1.0) / double(maximum - 1);
            const double index = std::nearbyint(std::sqrt(t) * 5.0);
            return index > 0.0 ? int(std::min(index, 5.0)) : 0;
        };
        for (int k = 0; k <= 5; ++k) {
            // Table k gives way to k + 1 where sqrt(t) x 5 = k + 0.5, so t = (k + 0.5)^2 / 25. For
            // a maximum of 16 and k = 2 that is 1 + 15 x 6.25 / 25 = 4.75. The last k probes the
            // maximum itself.
            const double step = k == 5 ? double(maximum) : 1.0 + double(maximum - 1) * (k + 0.5) * (k + 0.5) / 25.0;
            float ratio = float(step);
            // Backs up 300 adjacent floats, so that the 600 checked next lie on both sides of the
            // step.
            for (int i = 0; i < 300; ++i)
                ratio = std::nextafter(ratio, 0.0f);
            for (int i = 0; i < 600; ++i, ratio = std::nextafter(ratio, 1e30f))
                ASSERT_EQ(r.SelectTable(ratio), expected(ratio))
                    << "maximum ratio " << maximum << " ratio " << std::hexfloat << ratio;
        }
        EXPECT_EQ(r.SelectTable(-std::numeric_limits<float>::infinity()), 0);
        EXPECT_EQ(r.SelectTable(std::numeric_limits<float>::denorm_min()), 0);
        EXPECT_EQ(r.SelectTable(std::numeric_limits<float>::infinity()), maximum > 1 ? 5 : 0);
    }
}

TEST(TarshResampler, CopyPathIsBitExactAndWraps)
{
    const Resampler& r = Sixteen();
    std::vector<float> ring(50);
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = float(std::sin(double(i) * 0.37)) * 0.9f + 1e-7f * float(i);
    const float* in[1] = {ring.data()};
    for (double start : {0.0, 10.0, 39.5, 40.5, 45.2}) {
        std::vector<float> out(30, -1.0f);
        float* o[1] = {out.data()};
        const_cast<Resampler&>(r).Process(in, 1, 50, start, o, 0, 30, 1.0, 1.0f, true);
        // The copy starts at the nearest whole sample, ties to even: 39.5 and 40.5 both start at
        // 40, and their 30 frames read samples 40 to 49 and then 0 to 19.
        const int e = int(std::nearbyint(start)) % 50;
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(out[size_t(i)], ring[size_t((e + i) % 50)]) << start << " " << i;
    }
}

TEST(TarshResampler, StraddledRingReadsLikeTheUnwrappedInput)
{
    Resampler& r = Sixteen();
    const int n = 400;
    std::vector<float> ring(n), unrolled(2 * n);
    for (int i = 0; i < n; ++i)
        ring[size_t(i)] = float(std::sin(i * 0.11) + 0.3 * std::cos(i * 0.023));
    for (int i = 0; i < 2 * n; ++i)
        unrolled[size_t(i)] = ring[size_t(i % n)];
    for (float ratio : {1.0f, 2.5f, 16.0f}) {
        SCOPED_TRACE(ratio);
        // The step is independent of the ratio that picks the table: ratio 16 reads with its long
        // windows but advances only 5.68 samples a frame.
        const double step = 1.37 * ratio / 4.0 + 0.2;
        for (double start : {n - 150.3, 3.6}) { // across the end, and before the start
            std::vector<float> a(100), b(100);
            const float* inRing[1] = {ring.data()};
            const float* inUnrolled[1] = {unrolled.data()};
            float* oa[1] = {a.data()};
            float* ob[1] = {b.data()};
            r.Process(inRing, 1, n, start, oa, 0, 100, step, ratio, false);
            // Starting one ring length later puts the window around 3.6 at 403.6, with real
            // samples before it. At ratio 16 the reads run past the doubled ring too, which does
            // no harm as its content repeats every 400 samples.
            r.Process(inUnrolled, 1, 2 * n, start + n, ob, 0, 100, step, ratio, false);
            // Compared with a tolerance because adding 400 to the position rounds its fraction
            // differently.
            for (int i = 0; i < 100; ++i)
                ASSERT_NEAR(a[size_t(i)], b[size_t(i)], 1e-5) << start << " " << i;
        }
    }
}

TEST(TarshResampler, FractionalReadsOfASineMatchTheExactSine)
{
    Resampler& r = Sixteen();
    const double rate = 44100.0;
    const int n = 8192;
    std::vector<float> ring(n);
    for (int i = 0; i < n; ++i)
        ring[size_t(i)] = float(std::sin(2.0 * std::numbers::pi * 1000.0 * i / rate));
    const float* in[1] = {ring.data()};
    std::vector<float> out(2000);
    float* o[1] = {out.data()};
    // The last frame reads near 1000.123 + 1999 x 0.7391 = 2477.6, well inside the ring, so the
    // jump in the sine where the ring wraps never enters a window.
    const double start = 1000.123, step = 0.7391;
    r.Process(in, 1, n, start, o, 0, 2000, step, float(step), false);
    double error = 0.0, signal = 0.0;
    for (int i = 0; i < 2000; ++i) {
        const double exact = std::sin(2.0 * std::numbers::pi * 1000.0 * (start + i * step) / rate);
        error += (out[size_t(i)] - exact) * (out[size_t(i)] - exact);
        signal += exact * exact;
    }
    // Both sums are energies, hence 10 rather than 20 times the logarithm.
    EXPECT_LT(10.0 * std::log10(error / signal), -70.0);
}

TEST(TarshResampler, IntegerPositionsPassTheInputAtUnityGain)
{
    Resampler& r = Sixteen();
    std::vector<float> ring(256);
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = float(std::sin(double(i) * 0.05));
    const float* in[1] = {ring.data()};
    std::vector<float> out(100);
    float* o[1] = {out.data()};
    // With the last argument false, even whole positions at a step of 1 go through the kernel, so
    // the match is close rather than exact.
    r.Process(in, 1, 256, 50.0, o, 0, 100, 1.0, 1.0f, false);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(out[size_t(i)], ring[size_t(50 + i)], 2e-3) << i;
    // Tap 8 is the middle of the 17 in phase 0, the one that falls on the sample being read.
    EXPECT_NEAR(r.GetPhase(0, 0)[8], 1.0f, 1e-3);
}

TEST(TarshResampler, WidthZeroIsABoxKernel)
{
    Resampler r(16, 2);
    r.SetKernelWidth(0.0f);
    EXPECT_EQ(r.GetPrototypeLength(), 33);
    int ones = 0;
    for (float v : r.GetPrototype())
        ones += v == 1.0f;
    // One sample spans 16 points here, so 16 ones make a box one sample wide.
    EXPECT_EQ(ones, 16);
}

} // namespace
