#include "vesk/effects/TappedDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

using DSP::Reverb::TappedDelayLine;

TEST(TappedDelayLineTest, DelayAllpassAndTaps)
{
    TappedDelayLine line(20);
    line.SetLength(5);
    line.SetTap(0, 2);
    std::vector<float> out, tap;
    for (int i = 0; i < 12; ++i) {
        out.push_back(line.ProcessDelay(float(i + 1)));
        tap.push_back(line.Tap(0));
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(out[std::size_t(i)], i >= 5 ? float(i + 1 - 5) : 0.0f) << i;
        EXPECT_EQ(tap[std::size_t(i)], i >= 2 ? float(i + 1 - 2) : 0.0f) << i;
    }
    // As an all-pass the ring delays by length + 1: h = -k, then (1 - k^2) at 6.
    TappedDelayLine allpass(20);
    allpass.SetLength(5);
    allpass.coefficient = 0.5f;
    std::vector<float> h;
    for (int i = 0; i < 8; ++i)
        h.push_back(allpass.ProcessAllpass(i == 0 ? 1.0f : 0.0f));
    EXPECT_EQ(h[0], -0.5f);
    EXPECT_EQ(h[6], 0.75f);
    EXPECT_EQ(h[3], 0.0f);
}

// A new length keeps the newest samples: growing puts silence behind the oldest,
// shrinking drops the oldest.
TEST(TappedDelayLineTest, LengthChangesKeepTheNewestSamples)
{
    TappedDelayLine line(10);
    line.SetLength(4);
    for (int i = 1; i <= 7; ++i)
        line.ProcessDelay(float(i)); // the ring holds 3..7 and writes next over 3
    line.SetLength(2);               // keeps 5, 6, 7
    EXPECT_EQ(line.ProcessDelay(0.0f), 6.0f);
    EXPECT_EQ(line.ProcessDelay(0.0f), 7.0f);
    line.SetLength(4); // holds 7, 0, 0: two samples of silence go in before the 7
    EXPECT_EQ(line.ProcessDelay(0.0f), 0.0f);
    EXPECT_EQ(line.ProcessDelay(0.0f), 7.0f);
    EXPECT_EQ(line.ProcessDelay(0.0f), 0.0f);
    line.SetLength(100);
    EXPECT_EQ(line.GetLength(), 10u);
}

// Runs of every length up to the limit, starting anywhere on the ring (across its end
// too), give the bits of the one-sample calls: the answers, the taps after each write and
// what the ring holds afterwards.
TEST(TappedDelayLineTest, RunsGiveTheSamplesOfTheOneSampleCalls)
{
    struct Case {
        uint32_t length;
        uint32_t taps[3];
        bool allpass;
    };
    const Case cases[] = {{40, {0, 0, 0}, false},  {40, {0, 0, 0}, true}, {40, {0, 17, 33}, false},
                          {40, {5, 12, 20}, true}, {9, {2, 5, 0}, true},  {9, {0, 3, 8}, false},
                          {1, {0, 1, 0}, false}};
    for (const Case& c : cases) {
        TappedDelayLine one(64), runs(64);
        for (TappedDelayLine* line : {&one, &runs}) {
            line->SetLength(c.length);
            for (uint32_t k = 0; k < 3; ++k)
                line->SetTap(k, c.taps[k]);
            line->coefficient = 0.625f;
        }
        const uint32_t limit = runs.RunLimit();
        ASSERT_LE(limit, c.length);
        ASSERT_LE(limit + *std::max_element(c.taps, c.taps + 3), c.length + 1);
        uint32_t n = 1, step = 0;
        for (int run = 0; run < 60 && limit > 0; ++run, n = n % limit + 1) {
            SCOPED_TRACE(testing::Message() << "length " << c.length << " run " << run << " of " << n);
            std::vector<float> in(n), expected(n), got(n), expectedTaps(3 * n), gotTaps(n);
            for (float& x : in)
                x = float(int(step++ * 37 % 101) - 50) / 16.0f;
            for (uint32_t i = 0; i < n; ++i) {
                expected[i] = c.allpass ? one.ProcessAllpass(in[i]) : one.ProcessDelay(in[i]);
                for (uint32_t k = 0; k < 3; ++k)
                    expectedTaps[k * n + i] = one.Tap(k);
            }
            if (c.allpass)
                runs.AllpassRun(n, in.data(), got.data());
            else
                runs.DelayRun(n, in.data(), got.data());
            for (uint32_t i = 0; i < n; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(expected[i])) << "sample " << i;
            for (uint32_t k = 0; k < 3; ++k) {
                runs.TapRun(k, n, gotTaps.data());
                for (uint32_t i = 0; i < n; ++i)
                    ASSERT_EQ(gotTaps[i], expectedTaps[k * n + i]) << "tap " << k << " sample " << i;
            }
            ASSERT_EQ(runs.Peak(), one.Peak());
        }
        // Whatever stands in the ring now comes out the same way from both.
        for (uint32_t i = 0; i < c.length + 2; ++i)
            ASSERT_EQ(runs.ProcessDelay(0.0f), one.ProcessDelay(0.0f)) << "length " << c.length << " sample " << i;
    }
}

} // namespace
