#include "vesk/effects/ReverseDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

using DSP::Delay::ReverseDelayLine;

TEST(ReverseDelayLineTest, ConstantInputStaysConstantOnceFilled)
{
    for (const uint32_t fade : {1u, 2u, 20u, 64u}) {
        ReverseDelayLine line(100, fade);
        for (int i = 0; i < 6000; ++i) {
            const float y = line.ProcessSample(1.0f);
            if (i >= 3000) {
                ASSERT_NEAR(y, 1.0f, 1e-6f) << "fade " << fade << " at " << i;
            }
        }
    }
}

// Outside crossfades the head runs backwards: a rising ramp comes out falling by one per
// sample within each chunk.
TEST(ReverseDelayLineTest, ARampComesOutBackwardsWithinEachChunk)
{
    ReverseDelayLine line(100, 16);
    float previous = 0.0f;
    bool previousSteady = false;
    int steadyPairs = 0;
    // Long enough for a head that drifted by a sample per chunk to cross the write index.
    for (int i = 0; i < 200000; ++i) {
        if (i == 100000)
            line.SetTargetLength(60);
        const bool steady = !line.IsCrossfading();
        const float y = line.ProcessSample(float(i));
        if (i > 3000 && steady && previousSteady) {
            ASSERT_EQ(y, previous - 1.0f) << i;
            ++steadyPairs;
        }
        previous = y;
        previousSteady = steady;
    }
    EXPECT_GT(steadyPairs, 100000);
}

TEST(ReverseDelayLineTest, ATargetChangeOf100TakesHundredSamplesOutsideCrossfades)
{
    for (const int step : {100, -100}) {
        ReverseDelayLine line(400, 20);
        line.SetTargetLength(200);
        for (int i = 0; i < 5000; ++i)
            line.ProcessSample(0.5f);
        ASSERT_EQ(line.GetLength(), 200u);
        line.SetTargetLength(uint32_t(200 + step));
        int outside = 0;
        int total = 0;
        while (line.GetLength() != uint32_t(200 + step) && total < 10000) {
            outside += line.IsCrossfading() ? 0 : 1;
            line.ProcessSample(0.5f);
            ++total;
        }
        EXPECT_EQ(outside, 100) << step;
    }
}

TEST(ReverseDelayLineTest, StartsWithACrossfadeAndFadesTheInputIn)
{
    const uint32_t n = 8;
    ReverseDelayLine line(50, n);
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_TRUE(line.IsCrossfading()) << i;
        line.ProcessSample(1.0f);
    }
    EXPECT_FALSE(line.IsCrossfading());
    // The fade-in is the Hann ramp: after a reset, write n ones and read them back later.
    line.Reset();
    std::vector<float> out;
    for (int i = 0; i < 2000; ++i)
        out.push_back(line.ProcessSample(1.0f));
    bool sawRamp = false;
    for (float v : out)
        sawRamp = sawRamp || (v > 0.01f && v < 0.99f);
    EXPECT_TRUE(sawRamp);
}

// The first chunk reads what came before the start; the next ones play the input
// backwards: two clicks come back in the other order, as far apart as they went in,
// within two chunk-and-fade lengths. So from construction, with the fade shortened
// before the first sample, and after a reset with the length already glided.
TEST(ReverseDelayLineTest, TheInputComesBackReversedWithinTwoChunks)
{
    struct Case {
        uint32_t fade;
        bool reset;
    };
    const uint32_t length = 300;
    for (const Case c : {Case {40, false}, Case {8, false}, Case {40, true}, Case {1, true}}) {
        SCOPED_TRACE(testing::Message() << "fade " << c.fade << (c.reset ? ", after a reset" : ""));
        ReverseDelayLine line(4000, 40);
        line.SetFadeLength(c.fade);
        line.SetTargetLength(length);
        if (c.reset) {
            for (int i = 0; i < 3000; ++i)
                line.ProcessSample(0.25f);
            ASSERT_EQ(line.GetLength(), length);
            line.Reset();
        }
        const uint32_t first = c.fade + length / 4, second = c.fade + length / 2;
        std::vector<float> out;
        for (uint32_t i = 0; i < 2 * (length + c.fade) + second; ++i)
            out.push_back(line.ProcessSample(i == first ? 1.0f : i == second ? 0.5f : 0.0f));
        uint32_t heard = 0;
        while (heard < out.size() && out[heard] == 0.0f)
            ++heard;
        ASSERT_LT(heard + (second - first), out.size()) << "not heard in time";
        EXPECT_EQ(out[heard], 0.5f);
        EXPECT_EQ(out[heard + (second - first)], 1.0f);
        double energy = 0.0;
        for (float y : out)
            energy += double(y) * y;
        EXPECT_EQ(energy, 1.25);
    }
}

// Without a fade nothing is faded in (no table to read) and no crossfade ever starts.
TEST(ReverseDelayLineTest, FadeLengthZeroNeverCrossfades)
{
    ReverseDelayLine line(64, 0);
    bool one = false;
    for (int i = 0; i < 3000; ++i) {
        ASSERT_FALSE(line.IsCrossfading());
        const float y = line.ProcessSample(1.0f);
        ASSERT_TRUE(y == 0.0f || y == 1.0f);
        one = one || y == 1.0f;
    }
    EXPECT_TRUE(one);
    line.Reset();
    EXPECT_EQ(line.ProcessSample(1.0f), 0.0f);
}

// Lengths beyond the construction values are clamped to them, so the heads stay inside
// the ring and the fade table is never rebuilt larger.
TEST(ReverseDelayLineTest, LengthsAboveTheConstructionValuesAreClamped)
{
    ReverseDelayLine line(100, 20);
    line.SetTargetLength(100000);
    line.SetFadeLength(5000);
    EXPECT_EQ(line.GetTargetLength(), 100u);
    EXPECT_EQ(line.GetFadeLength(), 20u);
    line.SetFadeLength(0);
    line.SetFadeLength(7);
    EXPECT_EQ(line.GetFadeLength(), 7u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(std::isfinite(line.ProcessSample(1.0f)));
    ReverseDelayLine empty(0, 0);
    EXPECT_EQ(empty.ProcessSample(1.0f), 0.0f);
}

} // namespace

// Runs as long as GetReadAhead allows, read before their inputs are written, give the
// samples of ProcessSample bit for bit: across crossfades, length glides and short chunks
// whose heads come near the write index.
TEST(ReverseDelayLineTest, RunsReadAheadGiveTheSamplesOfProcessSample)
{
    struct Case {
        uint32_t maxChunk, fade, firstTarget, secondTarget;
    };
    const Case cases[] = {{100, 16, 100, 60}, {400, 20, 3, 300}, {64, 1, 0, 64}, {64, 0, 10, 2}, {8, 4, 1, 8}};
    uint32_t shortRuns = 0;
    for (const Case& c : cases) {
        ReverseDelayLine single(c.maxChunk, c.fade), runs(c.maxChunk, c.fade);
        uint32_t longRuns = 0;
        uint32_t x = 7;
        const auto next = [&] {
            x = x * 1664525u + 1013904223u;
            return float(int32_t(x)) / 2147483648.0f;
        };
        for (int i = 0; i < 20000;) {
            if (i == 0 || i == 10000) {
                const uint32_t target = i == 0 ? c.firstTarget : c.secondTarget;
                single.SetTargetLength(target);
                runs.SetTargetLength(target);
            }
            const uint32_t ahead = runs.GetReadAhead(64);
            const uint32_t count = std::max(ahead, 1u);
            float input[64], expected[64], got[64];
            for (uint32_t k = 0; k < count; ++k) {
                input[k] = next();
                expected[k] = single.ProcessSample(input[k]);
            }
            if (ahead == 0) {
                got[0] = runs.ProcessSample(input[0]);
            } else {
                runs.ReadAhead(count, got);
                runs.WriteBehind(count, input);
            }
            for (uint32_t k = 0; k < count; ++k)
                ASSERT_EQ(std::bit_cast<uint32_t>(got[k]), std::bit_cast<uint32_t>(expected[k]))
                    << "chunk " << c.maxChunk << " fade " << c.fade << " at " << i + int(k);
            shortRuns += ahead < 64 ? 1 : 0;
            longRuns += ahead >= 2 ? 1 : 0;
            i += int(count);
        }
        EXPECT_GT(longRuns, 0u) << "chunk " << c.maxChunk << " fade " << c.fade;
    }
    EXPECT_GT(shortRuns, 0u);
}
