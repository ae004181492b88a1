#include "vesk/effects/TappedDelayLine.h"

#include <gtest/gtest.h>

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

} // namespace
