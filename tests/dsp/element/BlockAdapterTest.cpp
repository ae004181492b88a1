/*
 * Follows a processing call through the adapter: BeginCall takes the buffers with a start and an
 * end value, NextSubBlock is asked for pieces until it returns false, and EndCall closes the call.
 * No test here sets a granularity before a call. Beside this runs a reset state, which a finished
 * call or an explicit mark takes away and Reset restores.
 */
#include "dsp/element/BlockAdapter.h"

#include <gtest/gtest.h>

namespace {

using DSP::BlockAdapter;

TEST(BlockAdapterTest, PassThroughHandsTheWholeCallOnce)
{
    BlockAdapter adapter(2, 2);
    adapter.Prepare(8192, 0);
    float left[4] = {}, right[4] = {};
    float* in[] = {left, right};
    // The start value is known and the end value is empty, and the piece must carry both on as
    // they are.
    adapter.BeginCall(4, in, nullptr, nullptr, checked_value<int32_t>(3), {});
    EXPECT_TRUE(adapter.IsInCall());
    EXPECT_EQ(adapter.GetInputChannelsInUse(), 2u);

    uint32_t frames = 0;
    float* sub[2] = {};
    checked_value<int32_t> start, end;
    ASSERT_TRUE(adapter.NextSubBlock(frames, sub, nullptr, start, end, nullptr));
    EXPECT_EQ(frames, 4u);
    // Equal pointers show that the caller's own buffers are handed on, with no copy between.
    EXPECT_EQ(sub[0], left);
    EXPECT_EQ(sub[1], right);
    EXPECT_EQ(start, checked_value<int32_t>(3));
    EXPECT_FALSE(end);

    // Once the call is used up, the outputs are overwritten too, so a caller cannot mistake the
    // previous piece for a new one.
    ASSERT_FALSE(adapter.NextSubBlock(frames, sub, nullptr, start, end, nullptr));
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(sub[0], nullptr);
    EXPECT_EQ(start, checked_value<int32_t>(0)); // value 0, known
    EXPECT_EQ(end, checked_value<int32_t>(0));
    adapter.EndCall(true);
    EXPECT_FALSE(adapter.IsInCall());
}

TEST(BlockAdapterTest, StereoWithoutASecondChannelIsMono)
{
    BlockAdapter adapter(2, 2);
    float left[2] = {}, outLeft[2] = {}, outRight[2] = {};
    // The null second pointer alone marks the channel as absent, though the adapter is built for
    // two.
    float* in[] = {left, nullptr};
    float* out[] = {outLeft, outRight};
    adapter.BeginCall(2, in, nullptr, nullptr, {}, {});
    EXPECT_EQ(adapter.GetInputChannelsInUse(), 1u);
    EXPECT_EQ(adapter.GetOutputChannelsInUse(), 1u); // judged on the inputs
    adapter.EndCall(true);
    adapter.BeginCall(2, in, out, nullptr, {}, {});
    EXPECT_EQ(adapter.GetOutputChannelsInUse(), 2u); // judged on the outputs
    adapter.EndCall(true);
}

TEST(BlockAdapterTest, EmptyCallHandsNothing)
{
    BlockAdapter adapter(1, 1);
    float* in[] = {nullptr};
    adapter.BeginCall(0, in, nullptr, nullptr, {}, {});
    // Starts at 9 so that a 0 afterwards proves the count is written even when false is returned.
    uint32_t frames = 9;
    checked_value<int32_t> start, end;
    EXPECT_FALSE(adapter.NextSubBlock(frames, in, nullptr, start, end, nullptr));
    EXPECT_EQ(frames, 0u);
}

TEST(BlockAdapterTest, ResetActsOnlyAfterUseOrMark)
{
    BlockAdapter adapter(1, 1);
    EXPECT_TRUE(adapter.IsReset());
    float buffer[1] = {};
    float* in[] = {buffer};
    adapter.BeginCall(1, in, nullptr, nullptr, {}, {});
    adapter.EndCall(true);
    EXPECT_FALSE(adapter.IsReset());
    adapter.Reset();
    EXPECT_TRUE(adapter.IsReset());
    adapter.MarkNotReset();
    EXPECT_FALSE(adapter.IsReset());
    adapter.Reset();
    EXPECT_TRUE(adapter.IsReset());
}

TEST(BlockAdapterTest, PrepareOnlyGrows)
{
    BlockAdapter adapter(1, 1);
    adapter.Prepare(8192, 0);
    // The smaller request leaves the capacity at 8192.
    adapter.Prepare(512, 0);
    EXPECT_EQ(adapter.GetFrameCapacity(), 8192u);
    adapter.SetGranularity(64);
    EXPECT_EQ(adapter.GetGranularity(), 64u);
    // Neither preparing nor setting the granularity leaves the adapter in need of a reset.
    EXPECT_TRUE(adapter.IsReset());
}

} // namespace
