#include "dsp/blocks/CrossfadeDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Line = DSP::CrossfadeDelayLine<float>;

// 1, 2, 3, ... so every output names the input it came from.
float Ramp(int i)
{
    return float(i + 1);
}

TEST(CrossfadeDelayLineTest, FreshLineTakesTheDelayAtOnce)
{
    Line line(10, 128);
    EXPECT_TRUE(line.IsFresh());
    line.SetDelay(4);
    EXPECT_EQ(line.GetDelay(), 4u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(line.ProcessSample(Ramp(i)), i >= 4 ? Ramp(i - 4) : 0.0f) << i;
    EXPECT_FALSE(line.IsFresh());
}

// Silent once every sample it holds is +0 and it is neither fresh nor changing.
TEST(CrossfadeDelayLineTest, SilentOnlyWithPositiveZerosAndNoChange)
{
    Line line(8, 4);
    line.SetDelay(3);
    EXPECT_FALSE(line.IsSilent()) << "fresh";
    line.ProcessSample(0.0f);
    EXPECT_TRUE(line.IsSilent());
    line.ProcessSample(-0.0f);
    EXPECT_FALSE(line.IsSilent()) << "a -0 is held";
    for (int i = 0; i < 9; ++i)
        line.ProcessSample(0.0f);
    EXPECT_TRUE(line.IsSilent());
    line.SetDelay(5);
    EXPECT_FALSE(line.IsSilent()) << "a change waits";
    line.ProcessSample(0.0f);
    EXPECT_FALSE(line.IsSilent()) << "a change fades";
    for (int i = 0; i < 4; ++i)
        line.ProcessSample(0.0f);
    EXPECT_TRUE(line.IsSilent());
    line.ProcessSample(1e-30f);
    EXPECT_FALSE(line.IsSilent());
}

TEST(CrossfadeDelayLineTest, DelayZeroPassesTheInput)
{
    Line line(3, 128);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(line.ProcessSample(Ramp(i)), Ramp(i));
}

TEST(CrossfadeDelayLineTest, ChangeOnACarryingLineFadesLinearly)
{
    Line line(10, 128);
    int i = 0;
    line.ProcessSample(Ramp(i++)); // one sample has passed: no longer fresh
    line.SetDelay(4);
    EXPECT_EQ(line.GetDelay(), 4u); // the target while pending
    for (int k = 1; k <= 128; ++k, ++i) {
        const float y = line.ProcessSample(Ramp(i));
        const float w = float(k) / 128.0f;
        const float expected = (1.0f - w) * Ramp(i) + w * (i >= 4 ? Ramp(i - 4) : 0.0f);
        EXPECT_NEAR(y, expected, 1e-4f) << k;
    }
    EXPECT_FALSE(line.IsFading());
    EXPECT_EQ(line.ProcessSample(Ramp(i)), Ramp(i - 4));
    EXPECT_EQ(line.GetDelay(), 4u);
}

TEST(CrossfadeDelayLineTest, ChangeDuringAFadeWaitsForItsEnd)
{
    Line line(20, 4);
    line.ProcessSample(1.0f);
    line.SetDelay(2);
    line.ProcessSample(2.0f); // fade to 2 under way
    line.SetDelay(6);
    EXPECT_EQ(line.GetDelay(), 6u);
    line.ProcessSample(3.0f);
    line.ProcessSample(4.0f);
    EXPECT_FALSE(line.IsFading()); // the first fade is over: 3 mixed samples, then pure
    line.ProcessSample(6.0f);
    EXPECT_TRUE(line.IsFading()); // the second started right after
}

TEST(CrossfadeDelayLineTest, OutOfRangeDelayIsIgnored)
{
    Line line(10, 128);
    line.SetDelay(3);
    line.SetDelay(11);
    EXPECT_EQ(line.GetDelay(), 3u);
}

TEST(CrossfadeDelayLineTest, ClearAppliesAPendingTargetAndIsFresh)
{
    Line line(10, 128);
    for (int i = 0; i < 5; ++i)
        line.ProcessSample(Ramp(i));
    line.SetDelay(7);
    line.Clear();
    EXPECT_TRUE(line.IsFresh());
    EXPECT_EQ(line.GetDelay(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(line.ProcessSample(Ramp(i)), 0.0f); // silent ring
    EXPECT_EQ(line.ProcessSample(Ramp(7)), Ramp(0));
}

TEST(CrossfadeDelayLineTest, EmptyBlockKeepsALineFresh)
{
    Line line(10, 128);
    line.ProcessBlock(0, nullptr);
    EXPECT_TRUE(line.IsFresh());
    line.SetDelay(5);
    EXPECT_EQ(line.GetDelay(), 5u);
    EXPECT_FALSE(line.IsFading());
}

TEST(CrossfadeDelayLineTest, RampBelowOneIsAnImmediateChange)
{
    Line line(8, 0);
    line.ProcessSample(1.0f);
    line.SetDelay(2);
    for (int i = 0; i < 6; ++i) {
        const float y = line.ProcessSample(Ramp(i));
        EXPECT_FALSE(std::isnan(y)) << i;
    }
    EXPECT_FALSE(line.IsFading());
    EXPECT_EQ(line.ProcessSample(100.0f), Ramp(4));
}

// The block path must give the very samples the per-sample path gives, and leave
// the line in the same state: a block as long as the ring (or longer) once made a
// line that had carried audio look fresh, so a later change jumped instead of fading.
struct BlockCase {
    uint32_t maxDelay;
    std::vector<uint32_t> blocks;
    std::vector<int> delays; // delay set before each block, -1 for none
};

class CrossfadeDelayLineBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(CrossfadeDelayLineBlocks, BlockPathMatchesPerSamplePath)
{
    const BlockCase c = GetParam();
    Line perSample(c.maxDelay, 16);
    Line block(c.maxDelay, 16);
    int next = 0;
    for (size_t b = 0; b < c.blocks.size(); ++b) {
        if (c.delays[b] >= 0) {
            perSample.SetDelay(uint32_t(c.delays[b]));
            block.SetDelay(uint32_t(c.delays[b]));
        }
        std::vector<float> samples(c.blocks[b]);
        std::vector<float> expected(c.blocks[b]);
        for (uint32_t i = 0; i < c.blocks[b]; ++i, ++next) {
            samples[i] = Ramp(next);
            expected[i] = perSample.ProcessSample(samples[i]);
        }
        block.ProcessBlock(c.blocks[b], samples.data());
        for (uint32_t i = 0; i < c.blocks[b]; ++i)
            ASSERT_EQ(samples[i], expected[i]) << "block " << b << " sample " << i;
        ASSERT_EQ(block.IsFresh(), perSample.IsFresh()) << "block " << b;
        ASSERT_EQ(block.GetDelay(), perSample.GetDelay()) << "block " << b;
        ASSERT_EQ(block.IsFading(), perSample.IsFading()) << "block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrossfadeDelayLineBlocks,
                         ::testing::Values(
                             // A first block as long as the ring, then a change that must fade.
                             BlockCase {7, {8, 4, 20}, {3, 5, -1}},
                             // Blocks longer than the ring, more than twice.
                             BlockCase {7, {17, 25, 40, 3}, {-1, 2, 6, 1}},
                             // Ordinary blocks through fades and steady stretches.
                             BlockCase {31, {32, 32, 5, 64, 1, 1, 30}, {0, 9, 9, 30, -1, 4, -1}},
                             // A one-sample ring.
                             BlockCase {0, {1, 3, 2}, {0, -1, 0}}));

// Reading ahead and writing behind in runs of what the line allows gives the samples of
// ProcessSample one at a time: from fresh, steady across the ring's end, through a fade,
// with a change waiting for a fade to end, and at a delay shorter than the run.
TEST(CrossfadeDelayLineTest, ReadAheadAndWriteBehindGiveTheSamplesOfProcessSample)
{
    struct Change {
        int at;
        uint32_t delay;
    };
    struct Case {
        uint32_t first;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        {40, {}},
        {40, {{300, 70}}},
        {90, {{200, 30}, {210, 55}}},
        {60, {{100, 3}, {400, 0}, {600, 60}}},
    };
    for (const Case& c : cases) {
        Line one(100, 16), runs(100, 16);
        one.SetDelay(c.first);
        runs.SetDelay(c.first);
        std::vector<float> expected, got;
        std::size_t next = 0;
        for (int k = 0; k < 1000; ++k) {
            if (next < c.changes.size() && c.changes[next].at == k)
                one.SetDelay(c.changes[next++].delay);
            expected.push_back(one.ProcessSample(Ramp(k)));
        }
        next = 0;
        for (int i = 0; i < 1000;) {
            if (next < c.changes.size() && c.changes[next].at <= i)
                runs.SetDelay(c.changes[next++].delay);
            const int until = next < c.changes.size() ? c.changes[next].at : 1000;
            const auto ahead = uint32_t(std::min<int>(int(std::min<uint32_t>(runs.GetReadAhead(), 64)), until - i));
            if (ahead == 0) {
                got.push_back(runs.ProcessSample(Ramp(i++)));
                continue;
            }
            std::vector<float> out(ahead), in(ahead);
            runs.ReadAhead(ahead, out.data());
            for (uint32_t j = 0; j < ahead; ++j)
                in[j] = Ramp(i + int(j));
            runs.WriteBehind(ahead, in.data());
            got.insert(got.end(), out.begin(), out.end());
            i += int(ahead);
        }
        EXPECT_EQ(got, expected) << c.first;
    }
}

// The steady spans hand out what ReadAhead and WriteBehind would copy, in place: taken
// wherever the line offers them (steady, inside the ring, no longer than the delay) and
// ReadAhead and WriteBehind elsewhere, the samples are those of ProcessSample. They are
// refused during a fade, with a change waiting, across the ring's end and past the delay.
TEST(CrossfadeDelayLineTest, SteadySpansGiveTheSamplesOfProcessSample)
{
    Line one(100, 16), spans(100, 16);
    one.SetDelay(40);
    spans.SetDelay(40);
    const int changeAt = 300;
    std::vector<float> expected, got;
    for (int k = 0; k < 1000; ++k) {
        if (k == changeAt)
            one.SetDelay(70);
        expected.push_back(one.ProcessSample(Ramp(k)));
    }
    uint32_t taken = 0, refusedAtTheEnd = 0;
    for (int i = 0; i < 1000;) {
        if (i == changeAt) {
            spans.SetDelay(70);
            EXPECT_EQ(spans.SteadyOutputs(1), nullptr) << "a change waits";
        }
        const int until = i < changeAt ? changeAt : 1000;
        const auto ahead = uint32_t(std::min<int>(int(std::min<uint32_t>(spans.GetReadAhead(), 37)), until - i));
        EXPECT_EQ(spans.SteadyOutputs(spans.GetReadAhead() + 1), nullptr) << "past the delay, frame " << i;
        if (spans.IsFading()) {
            EXPECT_EQ(spans.SteadyOutputs(1), nullptr) << "fading, frame " << i;
        }
        if (ahead == 0) {
            got.push_back(spans.ProcessSample(Ramp(i++)));
            continue;
        }
        if (const float* out = spans.SteadyOutputs(ahead)) {
            got.insert(got.end(), out, out + ahead);
            float* in = spans.TakeSteadySpans(ahead);
            for (uint32_t j = 0; j < ahead; ++j)
                in[j] = Ramp(i + int(j));
            ++taken;
        } else {
            refusedAtTheEnd += spans.IsSteady() ? 1 : 0;
            std::vector<float> copied(ahead), in(ahead);
            spans.ReadAhead(ahead, copied.data());
            for (uint32_t j = 0; j < ahead; ++j)
                in[j] = Ramp(i + int(j));
            spans.WriteBehind(ahead, in.data());
            got.insert(got.end(), copied.begin(), copied.end());
        }
        i += int(ahead);
    }
    EXPECT_EQ(got, expected);
    EXPECT_GT(taken, 0u) << "no span was taken";
    EXPECT_GT(refusedAtTheEnd, 0u) << "no run crossed the ring's end";
}

} // namespace
