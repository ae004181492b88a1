/*
 * Checks how Sample turns interleaved input into one block of separate channels, and when it
 * counts as loaded. A sample is built from its frame count, channel count and rate, and becomes
 * loaded through SetInterleaved, even with no frames.
 */
#include "vesk/instrument/Sample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(SampleTest, DeinterleavesFrameMajorData)
{
    Instrument::Sample sample(3, 2, 48000.0f);
    EXPECT_FALSE(sample.IsLoaded());
    const float source[] = {1.0f, -1.0f, 2.0f, -2.0f, 3.0f, -3.0f};
    sample.SetInterleaved(source);
    EXPECT_TRUE(sample.IsLoaded());
    EXPECT_EQ(std::vector<float>(sample.GetChannel(0), sample.GetChannel(0) + 3), (std::vector<float> {1, 2, 3}));
    EXPECT_EQ(std::vector<float>(sample.GetChannel(1), sample.GetChannel(1) + 3), (std::vector<float> {-1, -2, -3}));
    // One block, channel after channel.
    EXPECT_EQ(sample.GetChannel(1), sample.GetChannel(0) + 3);
}

TEST(SampleTest, OneChannelTakesValuesUnchanged)
{
    // Holds a subnormal and a negative zero, which arithmetic on the way could change. The bytes
    // are compared because -0.0f == 0.0f is true.
    const std::vector<float> source = {0.0f, 1e-40f, -0.0f, 3.0e38f, -1.25f};
    Instrument::Sample sample(source.size(), 1, 44100.0f);
    sample.SetInterleaved(source.data());
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ(std::memcmp(&sample.GetChannel(0)[i], &source[i], sizeof(float)), 0) << i;
}

TEST(SampleTest, EmptySampleStillBecomesLoaded)
{
    Instrument::Sample sample(0, 2, 44100.0f);
    sample.SetInterleaved(nullptr);
    EXPECT_TRUE(sample.IsLoaded());
}

TEST(SampleTest, FrameCountKeepsAllSixtyFourBits)
{
    // The count needs 33 bits; cut to 32 it would read 0x23456789. With zero channels there are no
    // sample values to store.
    Instrument::Sample sample(0x1'2345'6789ull, 0, 44100.0f);
    EXPECT_EQ(sample.GetFrameCount(), 0x1'2345'6789ull);
    EXPECT_EQ(sample.GetChannelCount(), 0u);
    EXPECT_EQ(sample.GetSampleRate(), 44100.0f);
}

} // namespace
