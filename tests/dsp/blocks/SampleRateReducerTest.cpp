/*
 * Exercises a block that lowers the effective sample rate in place: it averages each run of
 * samples one period long and holds that mean until the next run completes. The running sum and a
 * newly requested period both outlast a Process call, so the tests split their input across calls.
 * Small integer ramps keep the means exact in float, which allows comparison without a tolerance.
 */
#include "dsp/blocks/SampleRateReducer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SampleRateReducerTest, PeriodOneLeavesTheInputAlone)
{
    DSP::SampleRateReducer reducer(1);
    std::vector<float> x {1.0f, 2.0f, 3.0f};
    float* channels[] = {x.data()};
    reducer.Process(3, channels);
    EXPECT_EQ(x, (std::vector<float> {1.0f, 2.0f, 3.0f}));
}

// Period 4: each group's mean from its fourth sample to the third of the next group.
TEST(SampleRateReducerTest, HoldsTheMeanOfEachPeriod)
{
    DSP::SampleRateReducer reducer(2);
    reducer.SetPeriod(4);
    std::vector<float> a, b;
    for (int i = 0; i < 12; ++i) {
        a.push_back(float(i));
        b.push_back(float(-2 * i));
    }
    float* channels[] = {a.data(), b.data()};
    reducer.Process(5, channels);
    // The cut after frame 4 falls inside the second group, whose mean (4 + 5 + 6 + 7) / 4 = 5.5
    // comes out only if frame 4 was carried over.
    float* rest[] = {a.data() + 5, b.data() + 5};
    reducer.Process(7, rest);
    const std::vector<float> expected {0, 0, 0, 1.5f, 1.5f, 1.5f, 1.5f, 5.5f, 5.5f, 5.5f, 5.5f, 9.5f};
    EXPECT_EQ(a, expected);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(b[i], -2.0f * expected[i]);
}

TEST(SampleRateReducerTest, PeriodChangesLandAtThePeriodEndAndOutOfRangeIsIgnored)
{
    DSP::SampleRateReducer reducer(1);
    for (const uint32_t bad : {0u, 33u})
        reducer.SetPeriod(bad);
    // Reset adopts a waiting period, as the end of this test shows, so a 0 or 33 kept as pending
    // would surface here.
    reducer.Reset();
    EXPECT_EQ(reducer.GetPeriod(), 1u);
    reducer.SetPeriod(2);
    std::vector<float> x {1, 3, 5, 7, 9, 11, 13, 15};
    float* channels[] = {x.data()};
    reducer.Process(1, channels); // from period 1 it lands at once
    EXPECT_EQ(reducer.GetPeriod(), 2u);
    reducer.SetPeriod(3);
    float* rest[] = {x.data() + 1};
    reducer.Process(1, rest); // the running period of 2 ends here
    EXPECT_EQ(reducer.GetPeriod(), 3u);
    EXPECT_EQ(x[1], 2.0f);
    reducer.SetPeriod(32);
    reducer.Reset();
    EXPECT_EQ(reducer.GetPeriod(), 32u);
}

} // namespace
