/*
 * Checks a ring of the latest float samples whose capacity is fixed at construction by a rate and
 * a longest duration, while the length in use is set afterwards. Push overwrites the oldest
 * samples and moves the write index round the ring. GetSamples exposes the raw ring, so
 * expectations follow ring order, not time order. The length is zero until SetLength gives one,
 * and changing it silences the ring and rewinds the index.
 */
#include "dsp/blocks/SampleWindow.h"

#include <cstddef> // before the probe, which uses std::max_align_t

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Consecutive values let a sample's value tell its place in the input, so one stored in the wrong
// slot shows.
std::vector<float> Ramp(int first, int count)
{
    std::vector<float> v(static_cast<size_t>(count));
    std::iota(v.begin(), v.end(), float(first));
    return v;
}

struct CapacityCase {
    float rate;
    float ms;
    uint32_t capacity;
};

class SampleWindowCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(SampleWindowCapacity, IsTheLongestWindowRoundedUp)
{
    const CapacityCase c = GetParam();
    DSP::SampleWindow window(c.rate, c.ms);
    EXPECT_EQ(window.GetCapacity(), c.capacity);
    EXPECT_EQ(window.GetLengthFrames(), 0);
    EXPECT_TRUE(window.GetSamples().empty());
}

// Capacity is rate times milliseconds over 1000, rounded up: 44100 x 0.01 / 1000 = 0.441 gives 1
// frame, while zero and negative durations give 0.
INSTANTIATE_TEST_SUITE_P(Cases, SampleWindowCapacity,
                         ::testing::Values(CapacityCase {44100.0f, 10.0f, 441}, CapacityCase {48000.0f, 300.0f, 14400},
                                           CapacityCase {44100.0f, 0.01f, 1}, CapacityCase {96000.0f, 0.0f, 0},
                                           CapacityCase {44100.0f, -5.0f, 0}));

TEST(SampleWindowTest, LengthIsClampedToTheCapacityAndReportedInMilliseconds)
{
    DSP::SampleWindow window(44100.0f, 10.0f);
    window.SetLength(1000);
    EXPECT_EQ(window.GetLengthFrames(), 441);
    EXPECT_EQ(window.GetSamples().size(), 441u);
    EXPECT_FLOAT_EQ(window.GetLengthMilliseconds(), 10.0f);
    window.SetLength(-3);
    EXPECT_EQ(window.GetLengthFrames(), 0);
    EXPECT_TRUE(window.GetSamples().empty());
}

TEST(SampleWindowTest, PushKeepsTheNewestSamplesInRingOrder)
{
    DSP::SampleWindow window(44100.0f, 10.0f);
    window.SetLength(441);
    const std::vector<float> input = Ramp(0, 1000);
    window.Push(1000, input.data());
    // 1000 = 2 x 441 + 118, so the next write goes to slot 118, which holds the oldest kept
    // sample, 1000 - 441 = 559.
    EXPECT_EQ(window.GetWriteIndex(), 118u);
    // Sample i of the input sits at i mod 441 for the newest 441.
    for (int i = 1000 - 441; i < 1000; ++i)
        ASSERT_EQ(window.GetSamples()[size_t(i % 441)], float(i)) << i;

    // The same in small pieces that wrap.
    DSP::SampleWindow pieces(44100.0f, 10.0f);
    pieces.SetLength(441);
    // This makes 142 pushes of 7 and a last one of 6, hence the min.
    for (int done = 0; done < 1000; done += 7)
        pieces.Push(uint32_t(std::min(7, 1000 - done)), input.data() + done);
    EXPECT_EQ(pieces.GetWriteIndex(), 118u);
    EXPECT_EQ(pieces.GetSamples(), window.GetSamples());
}

TEST(SampleWindowTest, ANewLengthStartsSilentAndAnUnchangedOneKeepsTheSamples)
{
    // At 1000 Hz one frame lasts one millisecond, so 20 frames read as 20 ms below, and the
    // capacity of 100 clamps neither length.
    DSP::SampleWindow window(1000.0f, 100.0f);
    window.SetLength(10);
    const std::vector<float> input = Ramp(1, 13);
    window.Push(13, input.data());
    const std::vector<float> before = window.GetSamples();
    window.SetLength(10);
    EXPECT_EQ(window.GetSamples(), before);
    // 13 samples into 10 slots leave the index at 3; a 0 here would mean that setting the same
    // length had rewound the ring.
    EXPECT_EQ(window.GetWriteIndex(), 3u);

    window.SetLength(20);
    EXPECT_EQ(window.GetSamples(), std::vector<float>(20, 0.0f));
    EXPECT_EQ(window.GetWriteIndex(), 0u);
    EXPECT_FLOAT_EQ(window.GetLengthMilliseconds(), 20.0f);

    window.Push(5, input.data());
    window.Clear();
    EXPECT_EQ(window.GetSamples(), std::vector<float>(20, 0.0f));
    EXPECT_EQ(window.GetWriteIndex(), 0u);
}

TEST(SampleWindowTest, AnEmptyWindowIgnoresPushes)
{
    DSP::SampleWindow window(44100.0f, 10.0f);
    window.SetLength(0);
    const std::vector<float> input = Ramp(1, 4);
    window.Push(4, input.data());
    EXPECT_TRUE(window.GetSamples().empty());
    EXPECT_EQ(window.GetWriteIndex(), 0u);
}

// Lengths within the capacity reuse the reserved storage.
TEST(SampleWindowTest, PushAndLengthChangesAllocateNothing)
{
    // 50 ms at 44100 Hz is exactly 2205 frames, so the first length fills the whole capacity and
    // the push of 3000 has to drop 795 samples.
    DSP::SampleWindow window(44100.0f, 50.0f);
    const std::vector<float> input = Ramp(1, 3000);
    {
        RealTimeProbe::Scope scope;
        window.SetLength(2205);
        window.Push(3000, input.data());
        window.SetLength(100);
        window.Push(33, input.data());
        window.Clear();
    }
    EXPECT_EQ(RealTimeProbe::gAllocations, 0);
    EXPECT_EQ(RealTimeProbe::gBlockingLocks, 0);
}

} // namespace
